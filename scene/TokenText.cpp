// Routines on the text of one token: text between delimiters and C-literal index conversion.
#include "scene/TokenText.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The common scan of both conversions: sign, base, and the magnitude saturated above 2^32.
struct Literal {
    bool found = false;
    bool negative = false;
    std::uint64_t magnitude = 0;
};

Literal Scan(std::string_view text, std::string_view* rest) {
    Literal lit;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) lit.negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '0') {
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            DigitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    size_t digitsStart = i;
    for (; i < text.size(); ++i) {
        int d = DigitValue(text[i]);
        if (d >= base) break;
        lit.magnitude = lit.magnitude * base + d;
        if (lit.magnitude > 0x100000000ULL) lit.magnitude = 0x100000001ULL;  // saturates
    }
    lit.found = i > digitsStart;
    if (rest) *rest = lit.found ? text.substr(i) : text;
    return lit;
}

}  // namespace

bool TextBetween(std::string_view source, char open, char close, std::string_view* out) {
    size_t first = source.find(open);
    if (first == std::string_view::npos) return false;
    std::string_view after = source.substr(first + 1);
    size_t second = after.find(close);
    if (second == std::string_view::npos) {
        *out = after;
        return false;
    }
    *out = after.substr(0, second);
    return true;
}

std::int32_t IndexSigned(std::string_view text, std::string_view* rest) {
    Literal lit = Scan(text, rest);
    if (!lit.found) return 0;
    if (lit.negative) {
        return lit.magnitude >= 0x80000000ULL ? INT32_MIN
                                              : static_cast<std::int32_t>(-static_cast<std::int64_t>(lit.magnitude));
    }
    return lit.magnitude > 0x7fffffffULL ? INT32_MAX : static_cast<std::int32_t>(lit.magnitude);
}

std::uint32_t IndexUnsigned(std::string_view text, std::string_view* rest) {
    Literal lit = Scan(text, rest);
    if (!lit.found) return 0;
    if (lit.magnitude > 0xffffffffULL) return UINT32_MAX;
    std::uint32_t v = static_cast<std::uint32_t>(lit.magnitude);
    return lit.negative ? 0u - v : v;
}
