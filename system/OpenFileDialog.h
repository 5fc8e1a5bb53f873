// The system's open-file dialog (GTK 3), driven by a dialog record in the shape the viewer fills:
// a filter list, a custom filter that remembers the pattern in force, a default extension, and the
// rule that the chosen file must exist. A choice answers the file's whole path (lpstrFile) and makes
// its folder the one the next opening starts in; the process's current directory is not changed.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAMEW {
    std::uint32_t lStructSize = sizeof(OPENFILENAMEW);
    // Pairs of zero-terminated texts (description, pattern; patterns separated by ';'), ending with
    // an empty text.
    const char16_t* lpstrFilter = nullptr;
    // In and out: a description and a pattern, each zero-terminated. A choice stores here the pattern
    // then in force, and the next opening starts with it.
    char16_t* lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    // 0: start on the custom filter; n: on the n-th pair. On a choice: the filter in force (0 custom).
    std::uint32_t nFilterIndex = 0;
    // Receives the chosen file's full path (one code unit per path byte), when given.
    char16_t* lpstrFile = nullptr;
    std::uint32_t nMaxFile = 0;
    // Receives the chosen file's name without its folder, when given.
    char16_t* lpstrFileTitle = nullptr;
    std::uint32_t nMaxFileTitle = 0;
    // Added, after a dot, to a chosen name that has no extension.
    const char16_t* lpstrDefExt = nullptr;
    std::uint32_t Flags = 0;
};

// Shows the dialog modally (GTK is initialised on first use). True when the user chose a file; false
// when they cancelled, when no dialog can be shown, or when a result does not fit its buffer.
bool GetOpenFileNameW(OPENFILENAMEW* record);

// The folder the dialog starts in: that of the file last chosen, before any choice the current one.
std::u16string OpenFileDialogFolder();

// ---- The rules of the dialog, without the dialog ----

// The (description, pattern) pairs of a filter list.
std::vector<std::pair<std::u16string, std::u16string>> OpenFileFilterPairs(const char16_t* list);
// A pattern text split at ';' into its patterns.
std::vector<std::u16string> OpenFilePatterns(const std::u16string& pattern);
// The file a chosen name stands for: a name without extension gets the default extension when that
// file exists or the bare one does not. *exists tells whether the answer is an existing regular file.
std::u16string OpenFileResolveName(const std::u16string& path, const char16_t* defaultExtension, bool* exists);
