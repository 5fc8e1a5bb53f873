// Number conversion for the statement reader: decimal numbers as the classic-locale formatted
// extraction of a stream reads them, over a byte range, without allocation.
#pragma once
#include <cstdint>

// The outcome of one conversion. end: the first byte after what the conversion consumed; on
// kNoNumber it is the start (nothing consumed), on kOutOfRange it is after the number's text.
enum class NumberStatus { kOk, kNoNumber, kOutOfRange };

struct NumberRead {
    NumberStatus status;
    const char* end;
};

// A 32-bit float at p (no white space skipped): optional "+" or "-", decimal digits with an optional
// fraction and an optional exponent ("1e+020", "1.57e-005", ".5", "5."). An exponent mark without
// digits is not part of the number. Words such as "inf" or "nan" and hexadecimal forms are no number.
// A value too large for a float is kOutOfRange with *value = +-FLT_MAX, as extraction stores it;
// a value too small rounds to the nearest float (zero or subnormal) and reads successfully.
NumberRead ParseFloat(const char* p, const char* end, float* value);

// A 32-bit signed decimal integer at p: optional "+" or "-", then digits. Out of range: kOutOfRange
// with *value clamped to INT32_MIN or INT32_MAX.
NumberRead ParseInt(const char* p, const char* end, std::int32_t* value);

// A 32-bit unsigned decimal integer at p. As extraction of an unsigned does, a "-" is accepted and
// negates the value modulo 2^32 ("-1" gives 4294967295). A magnitude above 4294967295: kOutOfRange
// with *value = UINT32_MAX.
NumberRead ParseUnsigned(const char* p, const char* end, std::uint32_t* value);
