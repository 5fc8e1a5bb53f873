// A load on many threads gives the scene a load on one thread gives, to the last bit: the whole
// quorlin-info JSON with geometry (vertices, indices, attributes, subsets, frames, materials, bones)
// compared between QUORLIN_THREADS=1 and several threads, on generated scenes and every real scene,
// with the reader's statements read ahead on threads in pieces of several sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "samples/BenchScene.h"
#include "scene/CSceneLoader.h"
#include "system/TextConversion.h"
#include "tests/support/RealData.h"
#include "tests/support/TempFolder.h"
#include "tools/quorlin-info/SceneInfo.h"

namespace fs = std::filesystem;

namespace {

// piece: the reader's piece size (QUORLIN_READ_PIECE), or null for the load's own choice.
std::string LoadJson(const fs::path& scene, const char* threads, const char* piece = nullptr) {
    setenv("QUORLIN_THREADS", threads, 1);
    if (piece != nullptr) setenv("QUORLIN_READ_PIECE", piece, 1);
    IDirect3DDevice9 device;
    CSceneLoader loader;
    const HRESULT status = loader.Load(&device, BytesToWide(scene.string()).c_str());
    SceneInfoOptions options;
    options.geometry = true;
    std::string json = SceneInfoJson(loader, status, scene.string(), options);
    unsetenv("QUORLIN_THREADS");
    unsetenv("QUORLIN_READ_PIECE");
    return json;
}

// Also with the statements read ahead in small pieces, cut anywhere (small scenes are otherwise
// read in place); pieces: the sizes tried.
void ExpectSameOnAnyThreads(const fs::path& scene, std::initializer_list<const char*> pieces = {"4093"}) {
    SCOPED_TRACE(scene.string());
    const std::string one = LoadJson(scene, "1");
    for (const char* threads : {"3", "16"}) {
        const std::string many = LoadJson(scene, threads);
        EXPECT_EQ(many.size(), one.size()) << threads << " threads";
        EXPECT_TRUE(many == one) << threads << " threads give another scene";
    }
    for (const char* piece : pieces) {
        const std::string many = LoadJson(scene, "5", piece);
        EXPECT_TRUE(many == one) << "the statements read ahead in pieces of " << piece << " bytes give another scene";
    }
}

}  // namespace

TEST(ParallelLoad, GeneratedScenesAreTheSameOnOneThreadAndOnMany) {
    const TempFolder temp{"quorlin-parallel"};
    const fs::path folder = temp.Path();
    // Several skinned meshes of a few thousand triangles each, and one mesh alone.
    struct Case {
        const char* name;
        int meshes;
        std::int64_t triangles;
    } cases[] = {{"four.ma", 4, 6000}, {"seven.ma", 7, 900}, {"one.ma", 1, 20000}};
    for (const Case& c : cases) {
        BenchSceneOptions options;
        options.meshes = c.meshes;
        options.trianglesPerMesh = c.triangles;
        const fs::path path = folder / c.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(WriteBenchSceneMa(options, file));
        ASSERT_EQ(std::fclose(file), 0);
        ExpectSameOnAnyThreads(path, {"97", "4093", "65536"});
    }
    ExpectSameOnAnyThreads(QUORLIN_SAMPLE_SCENE);
}

TEST(ParallelLoad, RealScenesAreTheSameOnOneThreadAndOnMany) {
    const std::vector<fs::path> scenes = realdata::Scenes();
    if (scenes.empty()) GTEST_SKIP() << "no real scenes at " << realdata::Dir();
    for (const fs::path& scene : scenes) ExpectSameOnAnyThreads(scene);
}
