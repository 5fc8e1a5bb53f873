// The media search: finds a named file in the current folder, in the folders around it and around
// the executable, with and without a "media/" folder in front of the name; and the program-file
// search, which looks where the program's own files were installed before any of those places.
#pragma once
#include <string>
#include <vector>

#include "gfx/D3DTypes.h"

// The framework's "could not find required media" failure.
constexpr HRESULT DXUTERR_MEDIANOTFOUND = static_cast<HRESULT>(0x80040903u);

// Answers S_OK with the first existing path in *path, or DXUTERR_MEDIANOTFOUND with *path set to the
// name itself. A name that names an existing file is answered unchanged.
HRESULT DXUTFindDXSDKMediaFileCch(std::u16string* path, const std::u16string& name);

// The same search with folder (absolute) in place of the current folder: the places that the search
// takes from the current folder are taken from folder, and a relative answer is relative to it.
// The current directory is neither read nor changed.
HRESULT DXUTFindMediaFileFrom(std::u16string* path, const std::u16string& name, const std::u16string& folder);

// The folder of the program's own data installed with it: "../share/quorlin" beside the folder of
// the executable (<prefix>/bin/quorlin finds <prefix>/share/quorlin). Relative to the executable's
// folder, for the install rules and for tests.
inline constexpr const char16_t* kProgramDataFolder = u"share/quorlin";

// The folders that hold a file that came with the program, in the order searched: the executable's
// folder, then the installed data folder. Empty when the executable's path is unknown.
std::vector<std::u16string> DXUTProgramFileFolders();

// Finds one of the program's own files (its effect, its media): in the program-file folders first,
// so that a file of the same name in the current folder or above it cannot stand in for the one
// that came with the program; only when neither holds it, the media search's places. Only regular
// files are answered. Results as DXUTFindDXSDKMediaFileCch.
HRESULT DXUTFindProgramFile(std::u16string* path, const std::u16string& name);
