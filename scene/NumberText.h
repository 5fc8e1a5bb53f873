// Number conversion for the statement reader: decimal numbers as the classic-locale formatted
// extraction of a stream reads them, over a byte range, without allocation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The outcome of one conversion. end: the first byte after what the conversion consumed; on
// kNoNumber it is the start (nothing consumed), on kOutOfRange it is after the number's text.
enum class NumberStatus { kOk, kNoNumber, kOutOfRange };

struct NumberRead {
    NumberStatus status;
    const char* end;
};

// A 32-bit float at p (no white space skipped): optional "+" or "-", decimal digits with an optional
// fraction and an optional exponent ("1e+020", "1.57e-005", ".5", "5."), correctly rounded. An
// exponent mark without digits is not part of the number. Words such as "inf" or "nan" and
// hexadecimal forms are no number. A value too large for a float is kOutOfRange with
// *value = +-FLT_MAX, as extraction stores it; a value too small for a float's range is not a
// failure: it rounds to the nearest float (a subnormal, or zero).
NumberRead ParseFloat(const char* p, const char* end, float* value);

// A 32-bit signed decimal integer at p: optional "+" or "-", then digits. Out of range: kOutOfRange
// with *value clamped to INT32_MIN or INT32_MAX.
inline NumberRead ParseInt(const char* p, const char* end, std::int32_t* value);

// A 32-bit unsigned decimal integer at p. As extraction of an unsigned does, a "-" is accepted and
// negates the value modulo 2^32 ("-1" gives 4294967295). A magnitude above 4294967295: kOutOfRange
// with *value = UINT32_MAX.
inline NumberRead ParseUnsigned(const char* p, const char* end, std::uint32_t* value);

// Whole-token conversions for the reader's number lists. The token is the len (1 to 63) characters
// at s, followed by white space; digits has bit i set when s[i] is a decimal digit; at least
// kTokenRoom bytes are readable from s. Each answers false, writing nothing, unless the whole token
// is one plain number of the short kind ([sign] digits [. digits] for a float, [sign] up to eight
// digits for an integer), which it converts exactly as ParseFloat / ParseInt would.
constexpr std::ptrdiff_t kTokenRoom = 96;
inline bool ParseFloatToken(const char* s, int len, std::uint64_t digits, float* value);
inline bool ParseIntToken(const char* s, int len, std::uint64_t digits, std::int32_t* value);

namespace number_text_detail {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
inline constexpr std::uint64_t kPowersOfTen64[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

inline constexpr double kSigns[] = {1.0, -1.0};

// Negates when negative is set, without a branch on the sign.
inline std::int32_t Signed(std::int32_t v, bool negative) {
    const std::int32_t n = negative;
    return (v ^ -n) + n;
}

inline std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;  // little-endian: the first character in the lowest byte
}

// The length of the run of set bits from bit 0, in a mask with a clear bit.
inline int RunLength(std::uint64_t mask) { return __builtin_ctzll(~mask); }

// The value of the first n (0 to 8) characters of w, all digits, eight at a time.
inline std::uint64_t DigitValue(std::uint64_t w, int n) {
    // Digits to the top bytes, zeros (leading zero digits) below them; two shifts, since n = 0
    // shifts by 64 in all.
    std::uint64_t v = ((w & 0x0F0F0F0F0F0F0F0FULL) << (32 - 4 * n)) << (32 - 4 * n);
    // Pairs, then quadruples, then the eight digits.
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
    return static_cast<std::uint32_t>(v);
}

// The same for n from 0 to 4, in 32 bits.
inline std::uint32_t DigitValue4(std::uint64_t w, int n) {
    std::uint32_t v = static_cast<std::uint32_t>((w & 0x0F0F0F0FULL) << (32 - 8 * n));
    v = (v * 10) + (v >> 8);  // bytes 0 and 2: the two pairs
    return (v & 0xFF) * 100 + ((v >> 16) & 0xFF);
}

// The same for n from 1 to 8, with one shift.
inline std::uint64_t DigitValue1To8(std::uint64_t w, int n) {
    std::uint64_t v = (w & 0x0F0F0F0F0F0F0F0FULL) << (64 - 8 * n);
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
    return static_cast<std::uint32_t>(v);
}

// Sign and decimal digits at p. Answers false when no digit follows the optional sign. The
// magnitude saturates at kSaturated, above every 32-bit value.
constexpr std::uint64_t kSaturated = 0x100000000ULL;
inline bool ScanInteger(const char*& p, const char* end, bool* negative, std::uint64_t* magnitude) {
    *negative = false;
    if (p < end && (*p == '+' || *p == '-')) *negative = *p++ == '-';
    if (p >= end || !IsDigit(*p)) return false;
    std::uint64_t m = 0;
    do {
        m = m * 10 + static_cast<unsigned>(*p - '0');
        if (m > kSaturated) m = kSaturated;
        ++p;
    } while (p < end && IsDigit(*p));
    *magnitude = m;
    return true;
}

}  // namespace number_text_detail

inline NumberRead ParseInt(const char* p, const char* end, std::int32_t* value) {
    const char* start = p;
    bool negative;
    std::uint64_t m;
    if (!number_text_detail::ScanInteger(p, end, &negative, &m)) return {NumberStatus::kNoNumber, start};
    if (m > (negative ? 0x80000000ULL : 0x7fffffffULL)) {
        *value = negative ? INT32_MIN : INT32_MAX;
        return {NumberStatus::kOutOfRange, p};
    }
    *value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m));
    return {NumberStatus::kOk, p};
}

inline NumberRead ParseUnsigned(const char* p, const char* end, std::uint32_t* value) {
    const char* start = p;
    bool negative;
    std::uint64_t m;
    if (!number_text_detail::ScanInteger(p, end, &negative, &m)) return {NumberStatus::kNoNumber, start};
    if (m > 0xffffffffULL) {
        *value = UINT32_MAX;
        return {NumberStatus::kOutOfRange, p};
    }
    const std::uint32_t v = static_cast<std::uint32_t>(m);
    *value = negative ? 0u - v : v;
    return {NumberStatus::kOk, p};
}

inline bool ParseFloatToken(const char* s, int len, std::uint64_t digits, float* value) {
    using namespace number_text_detail;
    const bool negative = *s == '-';
    const int sign = negative | (*s == '+');
    const std::uint64_t d = digits >> sign;
    const int integerDigits = RunLength(d);
    if (integerDigits > 8) return false;
    // After the integer digits: nothing, or a point and the fraction's digits up to the end.
    const int rest = len - sign - integerDigits;
    int fractionDigits = 0;
    if (rest != 0) {
        if (s[sign + integerDigits] != '.') return false;
        fractionDigits = rest - 1;
        if (RunLength(d >> (integerDigits + 1)) != fractionDigits || fractionDigits > 12) return false;
    }
    if (integerDigits + fractionDigits == 0) return false;  // "", "-", "." and the like
    // The digits' value: the integer part (usually of few digits), and the fraction in one part of
    // up to eight digits or, rarely, two.
    const std::uint64_t w = Load8(s + sign);
    const std::uint64_t whole = integerDigits <= 4 ? DigitValue4(w, integerDigits) : DigitValue(w, integerDigits);
    const char* fraction = s + sign + integerDigits + 1;
    std::uint64_t m;
    if (fractionDigits <= 8) [[likely]] {
        m = whole * kPowersOfTen64[fractionDigits] + DigitValue(Load8(fraction), fractionDigits);  // < 10^16
    } else {
        if (whole > 1) return false;  // at least 2 * 10^9: not below 2^30
        const int low = fractionDigits - 8;
        m = (whole * kPowersOfTen64[8] + DigitValue(Load8(fraction), 8)) * kPowersOfTen64[low] +
            DigitValue(Load8(fraction + 8), low);  // < 2 * 10^12
    }
    // Below 2^30 and over at most 10^12, the double quotient rounds to the correctly rounded float
    // (see ParseFloat's short path). The sign goes on before the division (exactly, keeping "-0"
    // negative), not through an integer register afterwards.
    if (m >= (1u << 30)) return false;
    *value = static_cast<float>(static_cast<double>(m) * kSigns[negative] / kPowersOfTen[fractionDigits]);
    return true;
}

inline bool ParseIntToken(const char* s, int len, std::uint64_t digits, std::int32_t* value) {
    using namespace number_text_detail;
    const bool negative = *s == '-';
    const int sign = negative | (*s == '+');
    const int n = len - sign;
    if (n < 1 || n > 8 || RunLength(digits >> sign) != n) return false;
    *value = Signed(static_cast<std::int32_t>(DigitValue1To8(Load8(s + sign), n)), negative);
    return true;
}
