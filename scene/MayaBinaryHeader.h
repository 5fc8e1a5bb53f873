// MayaBinaryHeader: recognises a file in Maya's binary format (an IFF file whose first chunk is
// "FOR4" or "FOR8"), which is not a Maya ASCII scene even when it bears the ".ma" extension.
#pragma once
#include <cstddef>

// Whether the text begins with the IFF header of a Maya binary file.
bool IsMayaBinary(const char* text, size_t size);
