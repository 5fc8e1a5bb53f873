#include "system/CurrentDirectory.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "system/TextConversion.h"

bool GetCurrentDirectoryW(std::u16string* directory) {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return false;
    *directory = BytesToWide(buffer.data());
    return true;
}

bool SetCurrentDirectoryW(const std::u16string& directory) {
    return chdir(WideToBytes(directory).c_str()) == 0;
}
