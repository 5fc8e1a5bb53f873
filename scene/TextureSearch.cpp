// The texture search: the media search on a texture name's last part, then the name as the scene
// wrote it, then Maya's project layout (a "sourceimages" folder beside the scenes folder).
#include "scene/TextureSearch.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/MediaSearch.h"
#include "system/TextConversion.h"

namespace {

bool IsRegularFile(const std::u16string& path) {
    struct stat st;
    return !path.empty() && stat(WideToBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

std::u16string ParentFolder(const std::u16string& folder) {
    size_t cut = folder.find_last_of(u'/');
    if (cut == std::u16string::npos) return u"";
    if (cut == 0) return folder.size() > 1 ? u"/" : u"";
    return folder.substr(0, cut);
}

std::u16string Join(const std::u16string& folder, std::u16string_view name) {
    std::u16string path = folder;
    if (path.empty() || path.back() != u'/') path += u'/';
    path += name;
    return path;
}

}  // namespace

std::u16string_view TextureLastPart(std::u16string_view name) {
    size_t cut = name.find_last_of(u'\\');
    if (cut == std::u16string_view::npos) cut = name.find_last_of(u'/');
    return cut == std::u16string_view::npos ? name : name.substr(cut + 1);
}

bool FindTextureFile(std::u16string_view name, const std::u16string& sceneFolder, std::u16string* path) {
    path->clear();
    const std::u16string_view last = TextureLastPart(name);
    std::u16string found;
    if (!last.empty() && SUCCEEDED(DXUTFindDXSDKMediaFileCch(&found, std::u16string(last)))) {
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
    for (std::u16string folder = ParentFolder(sceneFolder); !folder.empty(); folder = ParentFolder(folder)) {
        std::u16string candidate = Join(Join(folder, u"sourceimages"), last);
        if (IsImageFile(candidate)) {
            *path = candidate;
            return true;
        }
    }
    return false;
}
