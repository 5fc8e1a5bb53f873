#include "framework/MediaSearch.h"

#include <unistd.h>

#include <climits>

#include "system/CurrentDirectory.h"
#include "system/FilePaths.h"
#include "system/TextConversion.h"

namespace {

std::u16string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return u"";
    return BytesToWide(std::string_view(buffer.data(), static_cast<size_t>(n)));
}

// Every folder and its ancestors short of the root, nearest first.
void AddAncestors(std::vector<std::u16string>& out, std::u16string dir, const std::u16string& name) {
    while (!dir.empty() && dir != u"/") {
        out.push_back(Join(dir, name));
        dir = ParentFolder(dir);
    }
}

// The search, with relative places taken from folder (the current directory when folder is empty);
// a relative answer is relative to the same.
HRESULT Search(std::u16string* path, const std::u16string& name, const std::u16string& folder) {
    *path = name;
    if (name.empty()) return DXUTERR_MEDIANOTFOUND;
    if (IsRegularFile(FromFolder(folder, name))) return S_OK;
    if (name.front() == u'/') return DXUTERR_MEDIANOTFOUND;

    std::u16string exe = ExecutablePath();
    std::u16string exeDir = ParentFolder(exe);
    std::u16string exeName = exe.substr(exe.find_last_of(u'/') + 1);
    size_t dot = exeName.find_last_of(u'.');
    if (dot != std::u16string::npos && dot > 0) exeName.resize(dot);
    std::u16string exeParent = ParentFolder(exeDir);
    std::u16string exeGrandparent = ParentFolder(exeParent);
    std::u16string from = folder;
    if (from.empty()) GetCurrentDirectoryW(&from);

    std::vector<std::u16string> candidates;
    for (const std::u16string& leaf : {name, u"media/" + name}) {
        candidates.push_back(leaf);
        candidates.push_back(u"../" + leaf);
        candidates.push_back(u"../../" + leaf);
        if (!exeDir.empty()) {
            candidates.push_back(Join(exeDir, leaf));
            candidates.push_back(Join(exeParent, leaf));
            candidates.push_back(Join(exeGrandparent, leaf));
            candidates.push_back(Join(Join(exeParent, exeName), leaf));
            candidates.push_back(Join(Join(exeGrandparent, exeName), leaf));
        }
    }
    for (const std::u16string& leaf : {name, u"media/" + name}) {
        AddAncestors(candidates, from, leaf);
        AddAncestors(candidates, exeDir, leaf);
    }
    for (const std::u16string& candidate : candidates) {
        if (IsRegularFile(FromFolder(folder, candidate))) {
            *path = candidate;
            return S_OK;
        }
    }
    return DXUTERR_MEDIANOTFOUND;
}

}  // namespace

HRESULT DXUTFindDXSDKMediaFileCch(std::u16string* path, const std::u16string& name) { return Search(path, name, u""); }

HRESULT DXUTFindMediaFileFrom(std::u16string* path, const std::u16string& name, const std::u16string& folder) {
    return Search(path, name, folder);
}

std::vector<std::u16string> DXUTProgramFileFolders() {
    std::u16string exeDir = ParentFolder(ExecutablePath());
    if (exeDir.empty()) return {};
    std::u16string exeParent = ParentFolder(exeDir);
    return {exeDir, Join(exeParent, kProgramDataFolder)};
}

HRESULT DXUTFindProgramFile(std::u16string* path, const std::u16string& name) {
    if (!name.empty() && name.find(u'/') == std::u16string::npos) {
        for (const std::u16string& folder : DXUTProgramFileFolders()) {
            std::u16string candidate = Join(folder, name);
            if (IsRegularFile(candidate)) {
                *path = candidate;
                return S_OK;
            }
        }
    }
    return DXUTFindDXSDKMediaFileCch(path, name);
}
