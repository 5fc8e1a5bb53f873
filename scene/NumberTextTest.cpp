// Tests of the reader's number conversion: the syntax that classic formatted extraction accepts
// and refuses, out-of-range values, and agreement with std::from_chars on many random numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "scene/NumberText.h"

namespace {

// The digit mask and length of the token at the start of padded (up to its first white space).
int TokenOf(const std::string& padded, std::uint64_t* digits) {
    int len = 0;
    *digits = 0;
    while (len < 63 && padded[len] != ' ') {
        if (padded[len] >= '0' && padded[len] <= '9') *digits |= std::uint64_t{1} << len;
        ++len;
    }
    return padded[len] == ' ' ? len : 0;
}

// ParseFloat, and when the whole-token conversion takes the text's first token, a check that it
// gives the same value and that ParseFloat consumes that whole token.
NumberRead Parse(const std::string& text, float* value) {
    const char* end = text.data() + text.size();
    NumberRead slow = ParseFloat(text.data(), end, value);
    const std::string padded = text + std::string(kTokenRoom + 64, ' ');
    std::uint64_t digits;
    const int len = TokenOf(padded, &digits);
    float tokenValue = -321.0f;
    if (len > 0 && ParseFloatToken(padded.data(), len, digits, &tokenValue)) {
        EXPECT_EQ(slow.status, NumberStatus::kOk) << text;
        EXPECT_EQ(slow.end - text.data(), len) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(tokenValue), std::bit_cast<std::uint32_t>(*value)) << text;
    }
    return slow;
}

struct FloatCase {
    const char* text;
    NumberStatus status;
    float value;      // when not kNoNumber
    size_t consumed;  // bytes consumed
};

TEST(NumberText, FloatSyntax) {
    const FloatCase cases[] = {
        {"1", NumberStatus::kOk, 1.0f, 1},
        {"+2.5;", NumberStatus::kOk, 2.5f, 4},
        {"-.5", NumberStatus::kOk, -0.5f, 3},
        {"5.", NumberStatus::kOk, 5.0f, 2},
        {"5.e1", NumberStatus::kOk, 50.0f, 4},
        {"1e+020", NumberStatus::kOk, 1e20f, 6},
        {"1.57e-005", NumberStatus::kOk, 1.57e-5f, 9},
        {"-2.3841858e-07", NumberStatus::kOk, -2.3841858e-07f, 14},
        {"1E3x", NumberStatus::kOk, 1000.0f, 3},
        {"1e", NumberStatus::kOk, 1.0f, 1},
        {"1e+;", NumberStatus::kOk, 1.0f, 1},
        {"0x1p3", NumberStatus::kOk, 0.0f, 1},
        {"1.5.3", NumberStatus::kOk, 1.5f, 3},
        {"0.61199498", NumberStatus::kOk, 0.61199498f, 10},
        {"00012.50", NumberStatus::kOk, 12.5f, 8},
        {"340282346638528859811704183484516925440", NumberStatus::kOk, FLT_MAX, 39},
        {"1e-50", NumberStatus::kOk, 0.0f, 5},
        {"-1e-40", NumberStatus::kOk, -1e-40f, 6},
        {"1e40", NumberStatus::kOutOfRange, FLT_MAX, 4},
        {"-1e400", NumberStatus::kOutOfRange, -FLT_MAX, 6},
        {"1000000000000000000000000000000000000000000", NumberStatus::kOutOfRange, FLT_MAX, 43},
        {"inf", NumberStatus::kNoNumber, 0, 0},
        {"-infinity", NumberStatus::kNoNumber, 0, 0},
        {"nan", NumberStatus::kNoNumber, 0, 0},
        {"+-1", NumberStatus::kNoNumber, 0, 0},
        {".", NumberStatus::kNoNumber, 0, 0},
        {"-", NumberStatus::kNoNumber, 0, 0},
        {".e1", NumberStatus::kNoNumber, 0, 0},
        {";", NumberStatus::kNoNumber, 0, 0},
        {" 1", NumberStatus::kNoNumber, 0, 0},
        {"", NumberStatus::kNoNumber, 0, 0},
    };
    for (const FloatCase& c : cases) {
        float v = -123.0f;
        const std::string text = c.text;
        NumberRead r = Parse(text, &v);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(static_cast<size_t>(r.end - text.data()), c.consumed) << c.text;
        if (c.status != NumberStatus::kNoNumber) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.value)) << c.text << " " << v;
        }
    }
}

TEST(NumberText, FloatAgreesWithFromChars) {
    // Random decimals of the shapes scene files hold and beyond: the result must be the correctly
    // rounded float from_chars gives, and the same text must be consumed.
    std::mt19937 rng(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 400000; ++i) {
        std::string s;
        for (int k = pick(0, 11); k > 0; --k) s += static_cast<char>('0' + pick(0, 9));
        if (pick(0, 3) != 0) {
            s += '.';
            for (int k = pick(0, 13); k > 0; --k) s += static_cast<char>('0' + (pick(0, 4) ? pick(0, 9) : 0));
        }
        if (s.empty() || s == ".") s += '7';
        if (pick(0, 2) == 0) {
            s += "eE"[pick(0, 1)];
            if (pick(0, 1)) s += "+-"[pick(0, 1)];
            for (int k = pick(1, 3); k > 0; --k) s += static_cast<char>('0' + pick(0, 9));
            if (std::stoi(s.substr(s.find_first_of("eE") + 1 + (s.find_first_of("+-") != std::string::npos)))
                > 30) {
                continue;  // overflow is covered by the syntax table
            }
        }
        s += " ;"[pick(0, 1)];
        float expected = 0.0f, got = 0.0f;
        const char* end = s.data() + s.size();
        auto ref = std::from_chars(s.data(), end, expected, std::chars_format::general);
        if (ref.ec != std::errc()) continue;
        NumberRead r = Parse(s, &got);
        ASSERT_EQ(r.status, NumberStatus::kOk) << s;
        ASSERT_EQ(r.end - s.data(), ref.ptr - s.data()) << s;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected)) << s;
    }
}

TEST(NumberText, Integers) {
    struct IntCase {
        const char* text;
        NumberStatus status;
        std::int32_t value;
        size_t consumed;
    };
    const IntCase ints[] = {
        {"42;", NumberStatus::kOk, 42, 2},         {"+7", NumberStatus::kOk, 7, 2},
        {"-3 ", NumberStatus::kOk, -3, 2},         {"007", NumberStatus::kOk, 7, 3},
        {"1.5", NumberStatus::kOk, 1, 1},          {"0x10", NumberStatus::kOk, 0, 1},
        {"2147483647", NumberStatus::kOk, INT32_MAX, 10},
        {"-2147483648", NumberStatus::kOk, INT32_MIN, 11},
        {"2147483648", NumberStatus::kOutOfRange, INT32_MAX, 10},
        {"-99999999999999999999999", NumberStatus::kOutOfRange, INT32_MIN, 24},
        {"-", NumberStatus::kNoNumber, 0, 0},      {"+-1", NumberStatus::kNoNumber, 0, 0},
        {"x1", NumberStatus::kNoNumber, 0, 0},     {"", NumberStatus::kNoNumber, 0, 0},
    };
    for (const IntCase& c : ints) {
        std::int32_t v = 12345;
        NumberRead r = ParseInt(c.text, c.text + std::strlen(c.text), &v);
        const std::string padded = c.text + std::string(kTokenRoom + 64, ' ');
        std::uint64_t digits;
        const int len = TokenOf(padded, &digits);
        std::int32_t tokenValue;
        if (len > 0 && ParseIntToken(padded.data(), len, digits, &tokenValue)) {
            EXPECT_EQ(r.status, NumberStatus::kOk) << c.text;
            EXPECT_EQ(tokenValue, v) << c.text;
            EXPECT_EQ(r.end - c.text, len) << c.text;
        }
    }
    struct UnsignedCase {
        const char* text;
        NumberStatus status;
        std::uint32_t value;
    };
    const UnsignedCase unsigneds[] = {
        {"4294967295", NumberStatus::kOk, UINT32_MAX},  {"+3", NumberStatus::kOk, 3},
        {"-1", NumberStatus::kOk, UINT32_MAX},          {"-0", NumberStatus::kOk, 0},
        {"4294967296", NumberStatus::kOutOfRange, UINT32_MAX},
        {"-4294967296", NumberStatus::kOutOfRange, UINT32_MAX},
        {"f", NumberStatus::kNoNumber, 0},
    };
    for (const UnsignedCase& c : unsigneds) {
        std::uint32_t v = 12345;
        NumberRead r = ParseUnsigned(c.text, c.text + std::strlen(c.text), &v);
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.status != NumberStatus::kNoNumber) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
