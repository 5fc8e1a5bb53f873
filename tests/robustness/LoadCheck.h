// LoadCheck: runs one scene text through the whole loader (Load, animation, palette, bone lines,
// Clear) and checks that the loaded state holds together; a watchdog ends a run that hangs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/D3DTypes.h"

class CSceneLoader;

class LoadCheck {
public:
    // Scene files are written into a folder of their own, removed again with this object.
    LoadCheck();
    ~LoadCheck();
    LoadCheck(const LoadCheck&) = delete;
    LoadCheck& operator=(const LoadCheck&) = delete;

    // Writes text as a scene file, loads it, plays and draws it, clears it. Success when Load
    // succeeded or failed cleanly and everything loaded was consistent. label names the case in
    // failure messages and in the note printed should the run crash or hang.
    // inspect, when given, sees the loader right after Load (with Load's status) to check more.
    ::testing::AssertionResult Run(std::string_view text, const std::string& label,
                                   const std::function<void(CSceneLoader&, HRESULT)>& inspect = {});

    // Copies a file (a texture) into the folder of the scene files, where the texture search finds it.
    void PutBeside(const std::filesystem::path& file);

    // Seconds after which a single run counts as hung.
    static constexpr int kHangSeconds = 60;

private:
    std::filesystem::path folder_;
    int written_ = 0;
    // One loader for every run, as the viewer keeps one: each Load follows the previous Clear.
    std::unique_ptr<CSceneLoader> loader_;
    std::vector<std::filesystem::path> companions_;
};
