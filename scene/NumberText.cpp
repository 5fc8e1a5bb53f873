// Number conversion for the statement reader: std::from_chars, wrapped so that it accepts and
// refuses what classic-locale formatted extraction does.
#include "scene/NumberText.h"

#include <cfloat>
#include <charconv>
#include <system_error>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// Where a number may start after an optional sign: a digit, or a point followed by a digit.
bool StartsNumber(const char* p, const char* end) {
    if (p >= end) return false;
    if (IsDigit(*p)) return true;
    return *p == '.' && p + 1 < end && IsDigit(p[1]);
}

}  // namespace

NumberRead ParseFloat(const char* p, const char* end, float* value) {
    const char* start = p;
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (!StartsNumber(q, end)) return {NumberStatus::kNoNumber, start};
    float f = 0.0f;
    auto [ptr, ec] = std::from_chars(q, end, f, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (Overflows(q, ptr)) {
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

NumberRead ParseInt(const char* p, const char* end, std::int32_t* value) {
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p >= end || !IsDigit(*p)) return {NumberStatus::kNoNumber, start};
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(p, end, magnitude);
    const std::uint64_t limit = negative ? 0x80000000ULL : 0x7fffffffULL;
    if (ec != std::errc() || magnitude > limit) {
        // from_chars stops after the digits even when they do not fit.
        *value = negative ? INT32_MIN : INT32_MAX;
        return {NumberStatus::kOutOfRange, ptr};
    }
    *value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                      : static_cast<std::int32_t>(magnitude);
    return {NumberStatus::kOk, ptr};
}

NumberRead ParseUnsigned(const char* p, const char* end, std::uint32_t* value) {
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p >= end || !IsDigit(*p)) return {NumberStatus::kNoNumber, start};
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(p, end, magnitude);
    if (ec != std::errc() || magnitude > 0xffffffffULL) {
        *value = UINT32_MAX;
        return {NumberStatus::kOutOfRange, ptr};
    }
    std::uint32_t v = static_cast<std::uint32_t>(magnitude);
    *value = negative ? 0u - v : v;
    return {NumberStatus::kOk, ptr};
}
