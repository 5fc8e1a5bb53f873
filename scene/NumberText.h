// Number conversion for the statement reader: decimal numbers as the classic-locale formatted
// extraction of a stream reads them, over a byte range, without allocation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
NumberRead ParseInt(const char* p, const char* end, std::int32_t* value);

// A 32-bit unsigned decimal integer at p. As extraction of an unsigned does, a "-" is accepted and
// negates the value modulo 2^32 ("-1" gives 4294967295). A magnitude above 4294967295: kOutOfRange
// with *value = UINT32_MAX.
NumberRead ParseUnsigned(const char* p, const char* end, std::uint32_t* value);

namespace number_text_detail {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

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

// The same as ParseFloat for the plain decimals that fill scene files ("-0.48309001", "12", ".5"),
// with no loop over the characters: usable where at least kFastNumberRoom bytes are readable from
// p. Answers false, having written nothing, for any number it leaves to ParseFloat.
constexpr std::ptrdiff_t kFastNumberRoom = 32;
bool ParseFloatFast(const char* p, NumberRead* read, float* value);

namespace number_text_detail {

inline std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;  // little-endian: the first character in the lowest byte
}

// Bit i set when character i of the 16 at p is a decimal digit.
inline unsigned DigitMask16(const char* p) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x)));
#else
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) mask |= static_cast<unsigned>(IsDigit(p[i])) << i;
    return mask;
#endif
}

// The length of the run of set bits from bit 0.
inline int RunLength(unsigned mask) { return __builtin_ctz(~mask); }

// The value of the first n (0 to 8) characters of w, all digits.
inline std::uint64_t DigitValue(std::uint64_t w, int n) {
    // Digits to the top bytes, zeros (leading zero digits) below them; two shifts, since n = 0
    // shifts by 64 in all.
    std::uint64_t v = ((w & 0x0F0F0F0F0F0F0F0FULL) << (32 - 4 * n)) << (32 - 4 * n);
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
    return static_cast<std::uint32_t>(v);
}

}  // namespace number_text_detail

// ParseInt and ParseUnsigned for numbers of one to eight digits, where at least kFastNumberRoom
// bytes are readable from p; false, having written nothing, for any other text.
inline bool ParseIntFast(const char* p, NumberRead* read, std::int32_t* value) {
    const bool negative = *p == '-';
    const char* q = p + (negative || *p == '+');
    const int n = number_text_detail::RunLength(number_text_detail::DigitMask16(q));
    if (n == 0 || n > 8) return false;
    const auto v = static_cast<std::int32_t>(number_text_detail::DigitValue(number_text_detail::Load8(q), n));
    *value = negative ? -v : v;
    *read = {NumberStatus::kOk, q + n};
    return true;
}

inline bool ParseUnsignedFast(const char* p, NumberRead* read, std::uint32_t* value) {
    std::int32_t v;
    if (!ParseIntFast(p, read, &v)) return false;
    *value = static_cast<std::uint32_t>(v);  // a negative value wraps, as ParseUnsigned's does
    return true;
}
