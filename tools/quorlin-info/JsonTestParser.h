// JsonTestParser: a strict JSON parser for the tests of quorlin-info. It accepts only what RFC 8259
// allows (no trailing commas, no leading zeros, valid escapes and UTF-8, nothing after the document).
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
    bool boolean = false;
    double number = 0;
    std::string numberText;  // the number as written
    std::string text;        // UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in document order

    JsonValue();
    bool IsNull() const { return type == kNull; }
    // The member of that name; a null value when there is none.
    const JsonValue& operator[](std::string_view key) const {
        for (const auto& [name, value] : members)
            if (name == key) return value;
        static const JsonValue kMissing;
        return kMissing;
    }
    const JsonValue& operator[](size_t i) const {
        static const JsonValue kMissing;
        return i < items.size() ? items[i] : kMissing;
    }
    bool Has(std::string_view key) const {
        for (const auto& member : members)
            if (member.first == key) return true;
        return false;
    }
    size_t size() const { return type == kArray ? items.size() : members.size(); }
    // The number read as a 32-bit float, as the tool's floats are meant to be read back.
    float AsFloat() const {
        float f = 0;
        std::from_chars(numberText.data(), numberText.data() + numberText.size(), f);
        return f;
    }
};

// Defaulted once JsonValue is complete: asking whether std::pair<std::string, JsonValue> (the
// members) can be made by default needs JsonValue's default constructor, and an implicit one would
// make clang with libstdc++ instantiate that pair while it is still being instantiated.
inline JsonValue::JsonValue() = default;

class JsonTestParser {
public:
    // False (with the byte offset and reason in *error) when text is not exactly one JSON document.
    static bool Parse(std::string_view text, JsonValue* out, std::string* error) {
        JsonTestParser p(text);
        if (!p.Value(out, 0) || (p.SkipSpace(), p.at_ != text.size())) {
            if (p.error_.empty()) p.error_ = "text after the document";
            *error = "at byte " + std::to_string(p.at_) + ": " + p.error_;
            return false;
        }
        return true;
    }

private:
    explicit JsonTestParser(std::string_view text) : s_(text) {}

    bool Fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    void SkipSpace() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
    }
    bool Literal(std::string_view word) {
        if (s_.substr(at_, word.size()) != word) return Fail("bad literal");
        at_ += word.size();
        return true;
    }
    bool Value(JsonValue* v, int depth) {
        if (depth > 64) return Fail("nested too deep");
        SkipSpace();
        if (at_ >= s_.size()) return Fail("value expected");
        const char c = s_[at_];
        if (c == '{') return Object(v, depth);
        if (c == '[') return Array(v, depth);
        if (c == '"') {
            v->type = JsonValue::kString;
            return String(&v->text);
        }
        if (c == 't') {
            v->type = JsonValue::kBool;
            v->boolean = true;
            return Literal("true");
        }
        if (c == 'f') {
            v->type = JsonValue::kBool;
            return Literal("false");
        }
        if (c == 'n') {
            v->type = JsonValue::kNull;
            return Literal("null");
        }
        return Number(v);
    }
    bool Digits() {
        const size_t start = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        return at_ > start;
    }
    bool Number(JsonValue* v) {
        const size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        if (at_ < s_.size() && s_[at_] == '0') {
            ++at_;
        } else if (!Digits()) {
            return Fail("bad number");
        }
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (!Digits()) return Fail("digits expected after the point");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (!Digits()) return Fail("digits expected in the exponent");
        }
        v->type = JsonValue::kNumber;
        v->numberText = std::string(s_.substr(start, at_ - start));
        v->number = std::strtod(v->numberText.c_str(), nullptr);
        return true;
    }
    bool Hex4(unsigned* unit) {
        if (at_ + 4 > s_.size()) return Fail("short \\u escape");
        *unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[at_++];
            *unit <<= 4;
            if (h >= '0' && h <= '9') *unit |= h - '0';
            else if (h >= 'a' && h <= 'f') *unit |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') *unit |= h - 'A' + 10;
            else return Fail("bad hex digit");
        }
        return true;
    }
    static void AppendUtf8(std::string* out, unsigned cp) {
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out += static_cast<char>(0xC0 | (cp >> 6));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += static_cast<char>(0xE0 | (cp >> 12));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (cp >> 18));
            *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // One UTF-8 sequence, checked for shortest form and range.
    bool Utf8(std::string* out) {
        const unsigned char lead = static_cast<unsigned char>(s_[at_]);
        int extra;
        unsigned cp;
        if (lead >= 0xC2 && lead <= 0xDF) extra = 1, cp = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, cp = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, cp = lead & 0x07;
        else return Fail("invalid UTF-8 lead byte");
        if (at_ + extra >= s_.size()) return Fail("short UTF-8 sequence");
        for (int i = 1; i <= extra; ++i) {
            const unsigned char b = static_cast<unsigned char>(s_[at_ + i]);
            if ((b & 0xC0) != 0x80) return Fail("invalid UTF-8 continuation");
            cp = (cp << 6) | (b & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return Fail("overlong or out-of-range UTF-8");
        out->append(s_.substr(at_, extra + 1));
        at_ += extra + 1;
        return true;
    }
    bool String(std::string* out) {
        ++at_;  // opening quote
        while (true) {
            if (at_ >= s_.size()) return Fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return Fail("control character in a string");
            if (c == '\\') {
                if (++at_ >= s_.size()) return Fail("unterminated escape");
                const char e = s_[at_++];
                switch (e) {
                case '"': *out += '"'; break;
                case '\\': *out += '\\'; break;
                case '/': *out += '/'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case 'u': {
                    unsigned unit;
                    if (!Hex4(&unit)) return false;
                    // A lone surrogate is valid JSON text; keep it as its three-byte form.
                    AppendUtf8(out, unit);
                    break;
                }
                default: return Fail("bad escape");
                }
            } else if (c < 0x80) {
                *out += static_cast<char>(c);
                ++at_;
            } else if (!Utf8(out)) {
                return false;
            }
        }
    }
    bool Array(JsonValue* v, int depth) {
        v->type = JsonValue::kArray;
        ++at_;
        SkipSpace();
        if (at_ < s_.size() && s_[at_] == ']') {
            ++at_;
            return true;
        }
        while (true) {
            v->items.emplace_back();
            if (!Value(&v->items.back(), depth + 1)) return false;
            SkipSpace();
            if (at_ >= s_.size()) return Fail("unterminated array");
            if (s_[at_] == ']') {
                ++at_;
                return true;
            }
            if (s_[at_] != ',') return Fail("',' or ']' expected");
            ++at_;
        }
    }
    bool Object(JsonValue* v, int depth) {
        v->type = JsonValue::kObject;
        ++at_;
        SkipSpace();
        if (at_ < s_.size() && s_[at_] == '}') {
            ++at_;
            return true;
        }
        while (true) {
            SkipSpace();
            if (at_ >= s_.size() || s_[at_] != '"') return Fail("member name expected");
            std::string name;
            if (!String(&name)) return false;
            for (const auto& member : v->members)
                if (member.first == name) return Fail("member name repeated");
            SkipSpace();
            if (at_ >= s_.size() || s_[at_] != ':') return Fail("':' expected");
            ++at_;
            v->members.emplace_back(std::move(name), JsonValue{});
            if (!Value(&v->members.back().second, depth + 1)) return false;
            SkipSpace();
            if (at_ >= s_.size()) return Fail("unterminated object");
            if (s_[at_] == '}') {
                ++at_;
                return true;
            }
            if (s_[at_] != ',') return Fail("',' or '}' expected");
            ++at_;
        }
    }

    std::string_view s_;
    size_t at_ = 0;
    std::string error_;
};
