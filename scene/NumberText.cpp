// Number conversion for the statement reader: a short exact path for the numbers scene files are
// made of, and std::from_chars, wrapped to accept and refuse what classic-locale extraction does,
// for every other float.
#include "scene/NumberText.h"

#include <cfloat>
#include <charconv>
#include <system_error>

using number_text_detail::IsDigit;
using number_text_detail::kPowersOfTen;

namespace {

// Decides for a float text that from_chars found out of range whether it is too large (true) or
// too small (false): the decimal exponent of its first significant digit has the answer's sign,
// since a float's range ends far from 10^0 on both sides.
bool Overflows(const char* p, const char* end) {
    bool seenSignificant = false;
    bool afterPoint = false;
    long long leadingFractionZeros = 0;
    long long integerDigits = 0;
    for (; p < end; ++p) {
        char c = *p;
        if (c == '.') { afterPoint = true; continue; }
        if (!IsDigit(c)) break;
        if (!afterPoint) {
            if (seenSignificant || c != '0') { seenSignificant = true; ++integerDigits; }
        } else if (!seenSignificant) {
            if (c == '0') ++leadingFractionZeros;
            else seenSignificant = true;
        }
    }
    // Decimal position of the first significant digit relative to the point.
    long long scale = integerDigits > 0 ? integerDigits : -leadingFractionZeros;
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        for (; p < end && IsDigit(*p); ++p) {
            if (exponent < 1000000000LL) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return scale + exponent > 0;
}


// The exact path. A number of at most 9 significant digits m and a decimal exponent q in
// [-12, 6] is m * 10^q or m / 10^-q in double arithmetic, one correctly rounded operation since m
// and the power are exact doubles. Rounding that double to float gives the correctly rounded float:
// such a decimal either equals a midpoint between two floats or lies farther from it than half a
// double's spacing (its distance to a midpoint is a nonzero multiple of 1 / (5^-q * 2^k), or at
// least 1 for the whole numbers), so the double cannot land on a midpoint it is not.
// Answers false, leaving everything alone, for any other number.
bool ParseShortFloat(const char* p, const char* end, bool negative, NumberRead* read, float* value) {
    std::uint64_t m = 0;
    int significant = 0;  // digits from the first nonzero one on
    int fractionDigits = 0;
    for (; p < end && IsDigit(*p); ++p) {
        if (significant > 0 || *p != '0') {
            if (++significant > 9) return false;
            m = m * 10 + static_cast<unsigned>(*p - '0');
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p) {
            ++fractionDigits;
            if (significant > 0 || *p != '0') {
                if (++significant > 9) return false;
                m = m * 10 + static_cast<unsigned>(*p - '0');
            }
        }
    }
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        bool expNegative = false;
        if (e < end && (*e == '+' || *e == '-')) expNegative = *e++ == '-';
        if (e < end && IsDigit(*e)) {
            for (; e < end && IsDigit(*e); ++e) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*e - '0');
            }
            if (expNegative) exponent = -exponent;
            p = e;
        }
        // A mark without digits is not part of the number: p stays on it.
    }
    float f = 0.0f;
    if (m != 0) {
        const int q = exponent - fractionDigits;
        if (q < -12 || q > 6) return false;
        const double d = q >= 0 ? static_cast<double>(m) * kPowersOfTen[q] : static_cast<double>(m) / kPowersOfTen[-q];
        f = static_cast<float>(d);
    }
    *value = negative ? -f : f;
    *read = {NumberStatus::kOk, p};
    return true;
}

}  // namespace

NumberRead ParseFloat(const char* p, const char* end, float* value) {
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // A number starts with a digit, or a point and a digit.
    if (p >= end || !(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1])))) {
        return {NumberStatus::kNoNumber, start};
    }
    NumberRead read;
    if (ParseShortFloat(p, end, negative, &read, value)) return read;
    float f = 0.0f;
    auto [ptr, ec] = std::from_chars(p, end, f, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (Overflows(p, ptr)) {
            *value = negative ? -FLT_MAX : FLT_MAX;
            return {NumberStatus::kOutOfRange, ptr};
        }
        // Too small for any float but zero (subnormals convert without error).
        *value = negative ? -0.0f : 0.0f;
        return {NumberStatus::kOk, ptr};
    }
    if (ec != std::errc()) return {NumberStatus::kNoNumber, start};
    *value = negative ? -f : f;
    return {NumberStatus::kOk, ptr};
}
