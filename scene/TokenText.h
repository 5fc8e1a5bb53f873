// Routines on the text of one token: the text between two delimiters, and the conversion of
// bracketed index numbers written as C integer literals.
#pragma once
#include <cstdint>
#include <string_view>

// Finds the first `open` in source. Without one: false, *out untouched. Otherwise *out becomes the
// text after it, cut before the first `close` in that text; when `close` does not occur *out keeps
// everything to the end of source and the answer is false.
bool TextBetween(std::string_view source, char open, char close, std::string_view* out);

// The leading C integer literal of text, with automatic base (decimal; "0x" or "0X" before a hex
// digit selects hexadecimal, any other leading zero octal), after optional white space and sign, as
// a 32-bit long converts: out of range clamps to the type's limits, no number gives 0, and for the
// unsigned form a "-" negates modulo 2^32. *rest (when asked) receives the text after the number
// (all of text when there is none).
std::int32_t IndexSigned(std::string_view text, std::string_view* rest = nullptr);
std::uint32_t IndexUnsigned(std::string_view text, std::string_view* rest = nullptr);
