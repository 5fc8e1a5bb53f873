// FilePaths: the "/"-separated path text that the program's file searches walk (the media search,
// textures, references, the open-file dialog): whether a path names a regular file, a folder's
// parent, a name joined to a folder, and a path taken from a folder. Nothing here reads or sets the
// process's current directory.
#pragma once
#include <string>
#include <string_view>

// Whether path names a regular file (not a folder, pipe or device).
bool IsRegularFile(const std::u16string& path);

// The folder above folder ("/a/b" -> "/a", "/a" -> "/"); empty for "/" and for a name without "/".
std::u16string ParentFolder(const std::u16string& folder);

// folder and name with one "/" between them.
std::u16string Join(const std::u16string& folder, std::u16string_view name);

// path itself when it is absolute or folder is empty; otherwise path taken from folder.
std::u16string FromFolder(const std::u16string& folder, const std::u16string& path);
