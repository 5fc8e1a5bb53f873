// PrefixedInteger: reads the bracketed index of an attribute text ("ma[3]", "iog.og[0x1f]") with
// the base chosen by its prefix: "0x" hexadecimal, a leading "0" octal, otherwise decimal.
#pragma once
#include <string_view>

// The integer at the start of text, read like strtol with base 0: white space, an optional sign,
// then the digits of the base, up to the first other character; no digits give 0. Magnitudes beyond
// 2^40 saturate there, so that a caller's range check refuses them instead of seeing a wrapped value.
long long ReadPrefixedInteger(std::u16string_view text);
