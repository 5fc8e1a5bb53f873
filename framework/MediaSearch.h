// The media search: finds a named file in the current folder, in the folders around it and around
// the executable, with and without a "media/" folder in front of the name.
#pragma once
#include <string>

#include "gfx/D3DTypes.h"

// The framework's "could not find required media" failure.
constexpr HRESULT DXUTERR_MEDIANOTFOUND = static_cast<HRESULT>(0x80040903u);

// Answers S_OK with the first existing path in *path, or DXUTERR_MEDIANOTFOUND with *path set to the
// name itself. A name that names an existing file is answered unchanged.
HRESULT DXUTFindDXSDKMediaFileCch(std::u16string* path, const std::u16string& name);
