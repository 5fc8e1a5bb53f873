// The real Maya scenes kept beside the project, for tests and benchmarks that skip without them.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ReadWholeFile.h"

namespace realdata {

// QUORLIN_REALDATA_DIR from the environment, else the one the build was configured with.
inline std::filesystem::path Dir() {
    const char* env = std::getenv("QUORLIN_REALDATA_DIR");
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(QUORLIN_REALDATA_DIR);
}

// Every .ma file below Dir(), sorted; empty when the folder is absent.
inline std::vector<std::filesystem::path> Scenes() {
    namespace fs = std::filesystem;
    std::vector<fs::path> scenes;
    std::error_code ec;
    const fs::path root = Dir();
    if (!fs::is_directory(root, ec)) return scenes;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".ma") scenes.push_back(it->path());
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

}  // namespace realdata
