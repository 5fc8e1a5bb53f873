// The process's current directory, as UTF-16 text (one code unit per byte of the path).
#pragma once
#include <string>

// False when the directory cannot be read.
bool GetCurrentDirectoryW(std::u16string* directory);
// False when the directory cannot be entered.
bool SetCurrentDirectoryW(const std::u16string& directory);
