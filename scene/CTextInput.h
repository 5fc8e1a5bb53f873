// CTextInput: the reader's forward-only input over a scene text held in memory, one byte per
// character, with the primitive reads of the statement handlers. The text ends at its first zero byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scene/NumberText.h"

class CTextInput {
public:
    // Longest token kept; longer tokens are consumed whole and cut to this many characters.
    static constexpr size_t kMaxToken = 255;
    // Most characters a comment skip consumes.
    static constexpr size_t kMaxComment = 1000;
    static constexpr int kEnd = -1;

    CTextInput(const char* text, size_t size) : p_(text), end_(text + size) {
        if (const void* zero = std::memchr(text, 0, size)) end_ = static_cast<const char*>(zero);
    }

    static bool IsWhiteSpace(char c) {
        // Space, horizontal tab, line feed, vertical tab, form feed, carriage return.
        return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
    }

    bool AtEnd() const { return p_ >= end_; }
    void SkipWhiteSpace() {
        while (p_ < end_ && IsWhiteSpace(*p_)) ++p_;
    }
    // The next character (0 to 255), not consumed, or kEnd.
    int Peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : kEnd; }
    // Consumes and answers the next character, or kEnd.
    int Get() { return p_ < end_ ? static_cast<unsigned char>(*p_++) : kEnd; }

    // Skips white space, then consumes the run of characters up to white space or the end. False
    // when no character is there. *token views the input, cut to kMaxToken characters.
    bool ReadToken(std::string_view* token) {
        SkipWhiteSpace();
        const char* start = p_;
        while (p_ < end_ && !IsWhiteSpace(*p_)) ++p_;
        size_t n = static_cast<size_t>(p_ - start);
        if (n == 0) return false;
        *token = std::string_view(start, n < kMaxToken ? n : kMaxToken);
        return true;
    }

    // Each skips white space and converts the number there (decimal, as classic formatted
    // extraction does). False, leaving the input after the white space, when no number starts
    // there; false, with the number's text consumed, when its value does not fit.
    bool ReadFloat(float* value) {
        SkipWhiteSpace();
        NumberRead r;
        if (end_ - p_ >= kFastNumberRoom && ParseFloatFast(p_, &r, value)) {
            p_ = r.end;
            return true;
        }
        return Take(ParseFloat(p_, end_, value));
    }
    bool ReadInt(std::int32_t* value) {
        SkipWhiteSpace();
        NumberRead r;
        if (end_ - p_ >= kFastNumberRoom && ParseIntFast(p_, &r, value)) {
            p_ = r.end;
            return true;
        }
        return Take(ParseInt(p_, end_, value));
    }
    bool ReadUnsigned(std::uint32_t* value) {
        SkipWhiteSpace();
        NumberRead r;
        if (end_ - p_ >= kFastNumberRoom && ParseUnsignedFast(p_, &r, value)) {
            p_ = r.end;
            return true;
        }
        return Take(ParseUnsigned(p_, end_, value));
    }

    // Consumes characters up to and including the next `delim`. False, with everything consumed,
    // when the text ends first. *text views what came before the delimiter, cut to kMaxToken.
    bool ReadUntil(char delim, std::string_view* text) {
        const void* hit = std::memchr(p_, delim, static_cast<size_t>(end_ - p_));
        if (hit == nullptr) {
            p_ = end_;
            return false;
        }
        const char* stop = static_cast<const char*>(hit);
        size_t n = static_cast<size_t>(stop - p_);
        *text = std::string_view(p_, n < kMaxToken ? n : kMaxToken);
        p_ = stop + 1;
        return true;
    }

    // Consumes at most kMaxComment characters, stopping after the first line feed.
    void SkipComment() {
        size_t n = static_cast<size_t>(end_ - p_);
        if (n > kMaxComment) n = kMaxComment;
        const void* lf = std::memchr(p_, '\n', n);
        p_ = lf ? static_cast<const char*>(lf) + 1 : p_ + n;
    }

private:
    // Moves past what a conversion consumed; true when it gave a value.
    bool Take(const NumberRead& r) {
        p_ = r.end;
        return r.status == NumberStatus::kOk;
    }

    const char* p_;
    const char* end_;
};
