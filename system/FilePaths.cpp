#include "system/FilePaths.h"

#include <sys/stat.h>

#include "system/TextConversion.h"

bool IsRegularFile(const std::u16string& path) {
    struct stat st;
    return !path.empty() && stat(WideToBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

std::u16string FromFolder(const std::u16string& folder, const std::u16string& path) {
    if (folder.empty() || (!path.empty() && path.front() == u'/')) return path;
    return Join(folder, path);
}
