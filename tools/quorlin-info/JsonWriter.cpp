// JsonWriter: writes one JSON document into a string, indented, with short containers on one line.
// Floats print in their shortest round-trip form; non-finite floats, which JSON lacks, print as null.
#include "tools/quorlin-info/JsonWriter.h"

#include <charconv>
#include <cmath>

void JsonWriter::NewLine(size_t depth) {
    text_ += '\n';
    text_.append(depth * 2, ' ');
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.count > 0) text_ += level.compact ? ", " : ",";
    if (!level.compact) NewLine(levels_.size());
    ++level.count;
}

void JsonWriter::Key(std::string_view key) {
    Level& level = levels_.back();
    if (level.count > 0) text_ += level.compact ? ", " : ",";
    if (!level.compact) NewLine(levels_.size());
    ++level.count;
    text_ += '"';
    for (char c : key) AppendUnit(static_cast<unsigned char>(c));
    text_ += "\": ";
    afterKey_ = true;
}

void JsonWriter::Open(char bracket, bool compact, bool array) {
    BeforeValue();
    const bool inCompact = !levels_.empty() && levels_.back().compact;
    levels_.push_back({array, compact || inCompact, 0});
    text_ += bracket;
}

void JsonWriter::Close(char bracket) {
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.compact && level.count > 0) NewLine(levels_.size());
    text_ += bracket;
    if (levels_.empty()) text_ += '\n';
}

void JsonWriter::AppendUnit(unsigned unit) {
    switch (unit) {
    case '"': text_ += "\\\""; return;
    case '\\': text_ += "\\\\"; return;
    case '\b': text_ += "\\b"; return;
    case '\f': text_ += "\\f"; return;
    case '\n': text_ += "\\n"; return;
    case '\r': text_ += "\\r"; return;
    case '\t': text_ += "\\t"; return;
    default: break;
    }
    if (unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF)) {
        static const char kHex[] = "0123456789abcdef";
        text_ += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) text_ += kHex[(unit >> shift) & 0xF];
    } else if (unit < 0x80) {
        text_ += static_cast<char>(unit);
    } else if (unit < 0x800) {
        text_ += static_cast<char>(0xC0 | (unit >> 6));
        text_ += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        text_ += static_cast<char>(0xE0 | (unit >> 12));
        text_ += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        text_ += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

void JsonWriter::String(std::u16string_view units) {
    BeforeValue();
    text_ += '"';
    for (char16_t u : units) AppendUnit(u);
    text_ += '"';
}

void JsonWriter::ByteString(std::string_view bytes) {
    BeforeValue();
    text_ += '"';
    for (char b : bytes) AppendUnit(static_cast<unsigned char>(b));
    text_ += '"';
}

void JsonWriter::Number(float value) {
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
}

void JsonWriter::Number(double value) {
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
}

void JsonWriter::Integer(long long value) {
    BeforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
}
