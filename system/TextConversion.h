// Conversion between the scene model's UTF-16 text and the 8-bit text of file names and frame names.
// The 8-bit code page here is the byte-for-byte one: a code unit below 256 is the byte of that value,
// so every name read from a file round-trips to the bytes it had; units of 256 and above become '?'.
// Paths are the same: the operating system's path bytes, one code unit each.
#pragma once
#include <string>
#include <string_view>

std::string WideToBytes(std::u16string_view text);
std::u16string BytesToWide(std::string_view bytes);
