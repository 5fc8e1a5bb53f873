// JsonWriter: writes one JSON document into a string, indented, with short containers on one line.
// Floats print in their shortest round-trip form; non-finite floats, which JSON lacks, print as null.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    // A compact container, and everything inside it, is written on one line.
    void BeginObject(bool compact = false) { Open('{', compact, false); }
    void EndObject() { Close('}'); }
    void BeginArray(bool compact = false) { Open('[', compact, true); }
    void EndArray() { Close(']'); }

    // The key of the next value of the current object (plain ASCII text).
    void Key(std::string_view key);

    // Text as UTF-16 code units: every unit is the character of that number (a unit 0xE9 is U+00E9),
    // written as UTF-8; a unit in the surrogate range, which has no character of its own, as \uXXXX.
    void String(std::u16string_view units);
    // Text of 8-bit units, each the character of that number (a byte 0xE9 is U+00E9).
    void ByteString(std::string_view bytes);
    void Number(float value);
    void Number(double value);
    void Integer(long long value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return text_; }

private:
    struct Level {
        bool array;
        bool compact;
        int count;
    };
    void Open(char bracket, bool compact, bool array);
    void Close(char bracket);
    void BeforeValue();
    void NewLine(size_t depth);
    void AppendUnit(unsigned unit);

    std::string text_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};
