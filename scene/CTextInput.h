// CTextInput: the reader's forward-only input over a scene text held in memory, one byte per
// character, with the primitive reads of the statement handlers. The text ends at its first zero byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scene/NumberText.h"

class CTextInput {
public:
    // Longest token kept; longer tokens are consumed whole and cut to this many characters.
    static constexpr size_t kMaxToken = 255;
    // Most characters a comment skip consumes.
    static constexpr size_t kMaxComment = 1000;
    static constexpr int kEnd = -1;

    CTextInput(const char* text, size_t size) : p_(text), end_(text + size), base_(text) {
        if (const void* zero = std::memchr(text, 0, size)) end_ = static_cast<const char*>(zero);
    }

    // An input that starts reading at `at` in a text whose end is already known: end is the
    // text's first zero byte or its size, as the constructor above finds it.
    CTextInput(const char* at, const char* end) : p_(at), end_(end), base_(at) {}

    static bool IsWhiteSpace(char c) {
        // Space, horizontal tab, line feed, vertical tab, form feed, carriage return.
        return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
    }

    void SkipWhiteSpace() { p_ = NextNonWhite(p_); }
    // Where the next character is read, and the end of the text (its first zero byte or its size).
    const char* Position() const { return p_; }
    const char* End() const { return end_; }
    // Makes q (within the text) the next character read; what is read from there is what an
    // input that had read its way to q would read.
    void Seek(const char* q) {
        p_ = q;
        use_ = 0;  // the window is looked at afresh
    }
    // The next character (0 to 255), not consumed, or kEnd.
    int Peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : kEnd; }
    // Consumes and answers the next character, or kEnd.
    int Get() { return p_ < end_ ? static_cast<unsigned char>(*p_++) : kEnd; }

    // Skips white space, then consumes the run of characters up to white space or the end. False
    // when no character is there. *token views the input, cut to kMaxToken characters.
    bool ReadToken(std::string_view* token) {
        const char* start = NextNonWhite(p_);
        if (start >= end_) {
            p_ = end_;
            return false;
        }
        p_ = NextWhite(start);
        const size_t n = static_cast<size_t>(p_ - start);
        *token = std::string_view(start, n < kMaxToken ? n : kMaxToken);
        return true;
    }

    // Drops whole tokens until one that begins with a, b or c, and stops at its first character;
    // false at the end of the text. The same as reading and dropping each token, at the speed of a
    // scan for the three characters.
    bool SkipToTokenStartingWith(char a, char b, char c) {
        const char* q = NextNonWhite(p_);
        if (q < end_ && (*q == a || *q == b || *q == c)) {
            p_ = q;
            return true;
        }
        q = NextWhite(q);
        // From here on a token starts at a character that is not white space after one that is.
        while (q < end_) {
            Window(q);
            const std::uint64_t before = (white_ << 1) | 1;  // q itself is white space
            const std::uint64_t hits = ~white_ & before & CharMask(base_, a, b, c);
            if (hits) {
                p_ = base_ + __builtin_ctzll(hits);
                return true;
            }
            // Go on from the window's last character, white space or the start of a token that
            // began in this window and is dropped.
            q = NextWhite(base_ + (kWindow - 1));
        }
        p_ = end_;
        return false;
    }

    // Each skips white space and converts the number there (decimal, as classic formatted
    // extraction does). False, leaving the input after the white space, when no number starts
    // there; false, with the number's text consumed, when its value does not fit.
    //
    // A token that is one plain number, the usual case, is found and converted from masks of the
    // window it lies in, so that finding the next number does not wait for this one's digits.
    bool ReadFloat(float* value) {
        int start, len;
        if (NumberToken(&start, &len) && ParseFloatToken(base_ + start, len, digit_ >> start, value)) [[likely]] {
            p_ = base_ + start + len;
            return true;
        }
        return ReadFloatSlow(value);
    }
    bool ReadInt(std::int32_t* value) {
        int start, len;
        if (NumberToken(&start, &len) && ParseIntToken(base_ + start, len, digit_ >> start, value)) [[likely]] {
            p_ = base_ + start + len;
            return true;
        }
        return ReadIntSlow(value);
    }
    bool ReadUnsigned(std::uint32_t* value) {
        int start, len;
        std::int32_t v;
        if (NumberToken(&start, &len) && ParseIntToken(base_ + start, len, digit_ >> start, &v)) [[likely]] {
            p_ = base_ + start + len;
            *value = static_cast<std::uint32_t>(v);  // a negative value wraps, as ParseUnsigned's does
            return true;
        }
        return ReadUnsignedSlow(value);
    }

    // Reads a token as ReadToken does and converts its leading number into *value (0 when it has
    // none, text after the number ignored); false, with *value untouched, when no token is there.
    bool ReadTokenWithFloat(std::string_view* token, float* value) {
        int start, len;
        if (NumberToken(&start, &len) && ParseFloatToken(base_ + start, len, digit_ >> start, value)) [[likely]] {
            *token = std::string_view(base_ + start, static_cast<size_t>(len));
            p_ = base_ + start + len;
            return true;
        }
        if (!ReadToken(token)) return false;
        float v = 0.0f;
        ParseFloat(token->data(), token->data() + token->size(), &v);
        *value = v;
        return true;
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
    // The window: the 64 characters from base_ with a mask of their white space and one of their
    // decimal digits (bit i for base_[i]; characters at or after the end count as white space). A
    // window is "full" when the text goes on for kTokenRoom characters after it, so that a number
    // token in it may be converted by loads of whole words.
    static constexpr int kWindow = 64;
    // A full window serves until the input has gone this far into it; any other one is looked at
    // afresh each time.
    static constexpr size_t kWindowUse = kWindow - 1;

    // Makes the window begin at q unless q lies in the part of the current one in use.
    void Look(const char* q) {
        if (static_cast<size_t>(q - base_) >= use_) Window(q);
    }

    // Makes the window begin at q.
    __attribute__((noinline)) void Window(const char* q) {
        base_ = q;
        const bool full = end_ - q >= kWindow + kTokenRoom;
        use_ = full ? kWindowUse : 0;
        if (full) {
#if defined(__SSE2__)
            std::uint64_t white = 0, digit = 0;
            for (int i = 0; i < 4; ++i) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * i));
                const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
                const __m128i w = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                               _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8('\r' - '\t')), t));
                const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
                const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
                white |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(w)) & 0xFFFFu) << (16 * i);
                digit |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isDigit)) & 0xFFFFu) << (16 * i);
            }
            white_ = white;
            digit_ = digit;
            return;
#endif
        }
        std::uint64_t white = 0, digit = 0;
        for (int i = 0; i < kWindow; ++i) {
            if (q + i >= end_ || IsWhiteSpace(q[i])) white |= std::uint64_t{1} << i;
            else if (number_text_detail::IsDigit(q[i])) digit |= std::uint64_t{1} << i;
        }
        white_ = white;
        digit_ = digit;
    }

    // The token after white space from p_ when it lies whole in a full window: its start and
    // length relative to base_. False otherwise (the slow reads handle it).
    bool NumberToken(int* start, int* len) {
        size_t at = static_cast<size_t>(p_ - base_);
        if (at >= use_) {
            Window(p_);
            if (use_ == 0) return false;
            at = 0;
        }
        const std::uint64_t text = ~white_ & (~std::uint64_t{0} << at);
        if (text == 0) return false;
        int s = __builtin_ctzll(text);
        std::uint64_t after = white_ & (~std::uint64_t{0} << s);
        if (after == 0) [[unlikely]] {
            // The token runs on past the window: look again from its start.
            Window(base_ + s);
            if (use_ == 0) return false;
            s = 0;
            after = white_;
            if (after == 0) return false;  // longer than a window: no plain number
        }
        *start = s;
        *len = __builtin_ctzll(after) - s;
        return true;
    }

    // Bit i set when character i of the window at base (before the end) is a, b or c.
    std::uint64_t CharMask(const char* base, char a, char b, char c) const {
        std::uint64_t mask = 0;
        if (end_ - base >= kWindow) {
#if defined(__SSE2__)
            for (int i = 0; i < 4; ++i) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16 * i));
                const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b))),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
                mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0xFFFFu) << (16 * i);
            }
            return mask;
#endif
        }
        for (int i = 0; i < kWindow && base + i < end_; ++i) {
            if (base[i] == a || base[i] == b || base[i] == c) mask |= std::uint64_t{1} << i;
        }
        return mask;
    }

    // The first character at or after q that is not white space, or end_.
    const char* NextNonWhite(const char* q) {
        while (q < end_) {
            Look(q);
            const std::uint64_t text = ~white_ >> (q - base_);
            if (text) return q + __builtin_ctzll(text);
            q = base_ + kWindow;
        }
        return end_;
    }

    // The first white-space character at or after q, or end_.
    const char* NextWhite(const char* q) {
        while (q < end_) {
            Look(q);
            const std::uint64_t white = white_ >> (q - base_);
            if (white) {
                const char* w = q + __builtin_ctzll(white);
                return w < end_ ? w : end_;
            }
            q = base_ + kWindow;
        }
        return end_;
    }

    // The reads of numbers that are not alone in their token or do not lie in a full window.
    __attribute__((noinline)) bool ReadFloatSlow(float* value) {
        p_ = NextNonWhite(p_);
        return Take(ParseFloat(p_, end_, value));
    }
    __attribute__((noinline)) bool ReadIntSlow(std::int32_t* value) {
        p_ = NextNonWhite(p_);
        return Take(ParseInt(p_, end_, value));
    }
    __attribute__((noinline)) bool ReadUnsignedSlow(std::uint32_t* value) {
        p_ = NextNonWhite(p_);
        return Take(ParseUnsigned(p_, end_, value));
    }

    // Moves past what a conversion consumed; true when it gave a value.
    bool Take(const NumberRead& r) {
        p_ = r.end;
        return r.status == NumberStatus::kOk;
    }

    const char* p_;
    const char* end_;
    const char* base_;
    size_t use_ = 0;
    std::uint64_t white_ = 0;
    std::uint64_t digit_ = 0;
};
