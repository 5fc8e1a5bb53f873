// Tests of the scene loader on real Maya scenes: each loads, with one frame per transform or joint,
// one material per phong or blinn node, and leaves no device object behind once cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "nodes/CNodeJoint.h"
#include "nodes/CNodePhong.h"
#include "scene/CSceneLoader.h"
#include "scene/StatementReader.h"
#include "skeleton/FrameWalk.h"
#include "system/TextConversion.h"

namespace {

namespace fs = std::filesystem;

fs::path RealDataDir() {
    const char* env = std::getenv("QUORLIN_REALDATA_DIR");
    return env && *env ? fs::path(env) : fs::path(QUORLIN_REALDATA_DIR);
}

std::vector<fs::path> RealScenes() {
    std::vector<fs::path> scenes;
    std::error_code ec;
    const fs::path root = RealDataDir();
    if (!fs::is_directory(root, ec)) return scenes;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".ma") scenes.push_back(it->path());
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

TEST(RealDataLoader, EveryRealSceneLoads) {
    const std::vector<fs::path> scenes = RealScenes();
    if (scenes.empty()) GTEST_SKIP() << "no real scenes in " << RealDataDir();
    IDirect3DDevice9 device;
    CSceneLoader loader;
    for (const fs::path& scene : scenes) {
        SCOPED_TRACE(scene.string());
        std::ifstream in(scene, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GrowableArray<CNode*> nodes;
        ReadStatements(text.data(), text.size(), nodes);
        int joints = 0, materials = 0;
        for (CNode* node : nodes) {
            joints += dynamic_cast<CNodeJoint*>(node) != nullptr;
            materials += dynamic_cast<CNodePhong*>(node) != nullptr;
            delete node;
        }

        ASSERT_EQ(loader.Load(&device, BytesToWide(scene.string()).c_str()), S_OK);
        ASSERT_NE(loader.rootFrame, nullptr);
        int frames = 0;
        WalkFrames(loader.rootFrame->FirstChild(), [&frames](SceneFrame*, SceneFrame*) { return ++frames, false; });
        EXPECT_EQ(frames, joints);
        EXPECT_EQ(loader.materials.GetSize(), materials);
        EXPECT_EQ(loader.meshFrames.GetSize(), loader.meshes.GetSize());
        for (int i = 0; i < 3; ++i) loader.UpdateAnimation(0.4f);
        loader.Clear();
        EXPECT_EQ(device.LiveObjects(), 0);
    }
}

}  // namespace
