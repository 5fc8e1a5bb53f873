// A fresh empty folder of one test's own under the system's temporary folder. mkdtemp makes its name
// unique, so tests running side by side, from one build tree or two, never share one; the destructor
// removes it with everything written into it.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class TempFolder {
public:
    // prefix names the folder ("<prefix>-XXXXXX"), so that one left behind by a crash says whose it was.
    explicit TempFolder(const std::string& prefix = "quorlin-test") {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror(("mkdtemp " + pattern).c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Writes bytes as they are to relative below the folder, making the folders on the way; its path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::string path_;
};
