// MayaBinaryHeader: the four bytes that begin a Maya binary file.
#include "scene/MayaBinaryHeader.h"

#include <cstring>

bool IsMayaBinary(const char* text, size_t size) {
    if (text == nullptr || size < 4) return false;
    return std::memcmp(text, "FOR4", 4) == 0 || std::memcmp(text, "FOR8", 4) == 0;
}
