// The texture search: the media search on a texture name's last part, then the name as the scene
// wrote it, then its tails below the scene's folder and the folders above it, then Maya's project
// layout (a "sourceimages" folder, or the images folder a project's workspace names).
#include "scene/TextureSearch.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "framework/MediaSearch.h"
#include "system/FilePaths.h"
#include "system/TextConversion.h"

namespace {

// Extensions of the image formats that the texture decoder reads; nothing else is opened from a
// place that the scene's own folder layout suggests.
bool HasImageExtension(std::u16string_view path) {
    static constexpr std::u16string_view kExtensions[] = {
        u"bmp", u"dib", u"dds", u"exr", u"gif", u"hdr", u"iff", u"jpe", u"jpeg", u"jpg", u"pbm", u"pfm", u"pgm",
        u"png", u"pnm", u"ppm", u"psd", u"rgb", u"sgi", u"tga", u"tif", u"tiff", u"tx", u"webp"};
    size_t dot = path.find_last_of(u'.');
    size_t slash = path.find_last_of(u'/');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return false;
    std::u16string extension(path.substr(dot + 1));
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

bool IsImageFile(const std::u16string& path) { return HasImageExtension(path) && IsRegularFile(path); }

// The written path's tails, the longest first: the last kMaxTailParts components or fewer, joined
// with "/". Empty and "." components (from "//" or "./") are dropped; a drive ("C:") is no part of
// any tail.
constexpr size_t kMaxTailParts = 8;

std::vector<std::u16string> Tails(const std::u16string& written) {
    std::vector<std::u16string_view> parts;
    std::u16string_view rest(written);
    while (!rest.empty()) {
        size_t cut = rest.find(u'/');
        std::u16string_view part = rest.substr(0, cut);
        if (!part.empty() && part != u".") parts.push_back(part);
        if (cut == std::u16string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (!parts.empty() && parts.front().size() == 2 && parts.front()[1] == u':') parts.erase(parts.begin());
    const size_t first = parts.size() > kMaxTailParts ? parts.size() - kMaxTailParts : 0;
    std::vector<std::u16string> tails;
    for (size_t start = first; start < parts.size(); ++start) {
        std::u16string tail;
        for (size_t i = start; i < parts.size(); ++i) {
            if (!tail.empty()) tail += u'/';
            tail += parts[i];
        }
        tails.push_back(std::move(tail));
    }
    return tails;
}

// The first of folder/tail, for the tails in order, that is an image file.
bool FindBelow(const std::u16string& folder, const std::vector<std::u16string>& tails, std::u16string* path) {
    for (const std::u16string& tail : tails) {
        std::u16string candidate = Join(folder, tail);
        if (IsImageFile(candidate)) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

// sceneFolder and every folder above it, the nearest first.
std::vector<std::u16string> FolderAndAncestors(const std::u16string& sceneFolder) {
    std::vector<std::u16string> folders;
    for (std::u16string folder = sceneFolder; !folder.empty(); folder = ParentFolder(folder)) {
        folders.push_back(folder);
        if (folder == u"/") break;
    }
    return folders;
}

// The text of folder/workspace.mel when it is a regular file of reasonable size; empty otherwise.
constexpr std::streamsize kMaxWorkspaceBytes = 1 << 20;

std::string WorkspaceText(const std::u16string& folder) {
    const std::u16string file = Join(folder, u"workspace.mel");
    if (!IsRegularFile(file)) return {};
    std::ifstream in(WideToBytes(file), std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in && static_cast<std::streamsize>(text.size()) < kMaxWorkspaceBytes) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    return text;
}

}  // namespace

std::u16string WorkspaceImagesFolder(std::string_view text) {
    // The first "sourceImages" rule: the key in double quotes, then the folder in double quotes.
    constexpr std::string_view kKey = "\"sourceImages\"";
    for (size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
        size_t open = text.find_first_not_of(" \t", at + kKey.size());
        if (open == std::string_view::npos || text[open] != '"') continue;
        size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) return {};
        std::u16string folder = BytesToWide(text.substr(open + 1, close - open - 1));
        std::replace(folder.begin(), folder.end(), u'\\', u'/');
        return folder;
    }
    return {};
}

std::u16string_view TextureLastPart(std::u16string_view name) {
    size_t cut = name.find_last_of(u'\\');
    if (cut == std::u16string_view::npos) cut = name.find_last_of(u'/');
    return cut == std::u16string_view::npos ? name : name.substr(cut + 1);
}

bool FindTextureFile(std::u16string_view name, const std::u16string& sceneFolder, std::u16string* path) {
    path->clear();
    const std::u16string_view last = TextureLastPart(name);
    std::u16string found;
    // Every place of the media search holds the same last part, so its extension decides for all;
    // the media search itself answers only regular files.
    if (HasImageExtension(last) && SUCCEEDED(DXUTFindMediaFileFrom(&found, std::u16string(last), sceneFolder))) {
        *path = found;
        return true;
    }

    std::u16string written(name);
    std::replace(written.begin(), written.end(), u'\\', u'/');
    if (!written.empty()) {
        std::u16string candidate = written.front() == u'/' ? written : Join(sceneFolder, written);
        if (IsImageFile(candidate)) {
            *path = candidate;
            return true;
        }
    }

    if (last.empty()) return false;
    const std::vector<std::u16string> folders = FolderAndAncestors(sceneFolder);
    const std::vector<std::u16string> tails = Tails(written);
    for (const std::u16string& folder : folders) {
        if (FindBelow(folder, tails, path)) return true;
    }
    const std::vector<std::u16string> lastOnly = {std::u16string(last)};
    for (const std::u16string& folder : folders) {
        if (FindBelow(Join(folder, u"sourceimages"), lastOnly, path)) return true;
    }
    for (const std::u16string& folder : folders) {
        const std::u16string images = WorkspaceImagesFolder(WorkspaceText(folder));
        // Absolute folders and ones that climb out of the project are no place of the project.
        if (images.empty() || images.front() == u'/' || images.find(u':') != std::u16string::npos ||
            images.find(u"..") != std::u16string::npos || images == u"sourceimages")
            continue;
        if (FindBelow(Join(folder, images), tails, path)) return true;
    }
    path->clear();
    return false;
}
