// The fixture of the loader's tests on small scene files: a temporary folder of the test's own to write
// them in, a device and a loader, cleared when the test ends and before the folder goes.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx/Device.h"
#include "scene/CSceneLoader.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"

class SceneFileTest : public ::testing::Test {
protected:
    void TearDown() override { loader.Clear(); }
    // Writes text to relative below the folder, making the folders on the way; the file's path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) {
        return temp.Write(relative, text);
    }
    HRESULT LoadFile(const std::filesystem::path& scene) {
        return loader.Load(&device, BytesToWide(scene.string()).c_str());
    }
    // Writes text to name in the folder and loads it.
    HRESULT LoadText(const std::string& text, const std::string& name = "scene.ma") {
        return LoadFile(Write(name, text));
    }

    TempFolder temp{"quorlin-scene"};
    const std::filesystem::path folder{temp.Path()};
    IDirect3DDevice9 device;
    CSceneLoader loader;
};
