// The open-file dialog of the load button, through the system's dialog record.
#include "viewer/SceneOpenDialog.h"

#include <climits>
#include <vector>

#include "system/OpenFileDialog.h"

bool ShowSceneOpenDialog(OpenFileDialogState* state, std::u16string* path) {
    // One pair, then the empty text that ends the list.
    static const char16_t kFilter[] = u"maya ascii format {*.ma}\0*.ma\0";
    OPENFILENAMEW record;
    record.lpstrFilter = kFilter;
    record.lpstrCustomFilter = state->customFilter;
    record.nMaxCustFilter = sizeof(state->customFilter) / sizeof(state->customFilter[0]);
    record.nFilterIndex = 0;
    // The whole path goes to the loader; the name without its folder is kept as before.
    std::vector<char16_t> file(PATH_MAX, u'\0');
    record.lpstrFile = file.data();
    record.nMaxFile = static_cast<std::uint32_t>(file.size());
    record.lpstrFileTitle = state->fileName;
    record.nMaxFileTitle = sizeof(state->fileName) / sizeof(state->fileName[0]);
    record.lpstrDefExt = u"ma";
    record.Flags = OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&record)) return false;
    *path = file.data();
    return !path->empty();
}
