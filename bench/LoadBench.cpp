// Benchmark of CSceneLoader::Load on the biggest real scene and on a generated scene of about 100 MB,
// with the statement reader alone and the mesh construction alone on the same texts (where the time goes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/CNode.h"
#include "nodes/CNodeSkinCluster.h"
#include "samples/SampleScene.h"
#include "scene/CSceneLoader.h"
#include "scene/StatementReader.h"
#include "system/TextConversion.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/RealData.h"

namespace {

namespace fs = std::filesystem;

// The generated tentacle: about 1.1 million triangles, which the sample writer spells in about 100 MB.
constexpr long long kGeneratedTriangles = 1100000;

enum class BenchScene { kHelmet, kGenerated };

// The generated scene, written once per run into the temporary folder and removed at exit.
class GeneratedScene {
public:
    GeneratedScene() {
        path_ = fs::temp_directory_path() / ("quorlin-loadbench-" + std::to_string(getpid()) + ".ma");
        SampleSceneOptions options = SampleSceneForTriangles(kGeneratedTriangles);
        options.fileName = path_.filename().string();
        const std::string text = WriteSampleScene(options);
        std::ofstream(path_, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ~GeneratedScene() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

fs::path PathOf(BenchScene scene) {
    if (scene == BenchScene::kHelmet) return realdata::Dir() / "maya2gltf" / "DamagedHelmet2024.ma";
    static GeneratedScene generated;
    return generated.Path();
}

bool Present(benchmark::State& state, const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return true;
    state.SkipWithError(("no scene at " + path.string()).c_str());
    return false;
}

void DeleteNodes(GrowableArray<CNode*>& nodes) {
    for (CNode* node : nodes) delete node;
    nodes.RemoveAll();
}

// The whole load: file, reader, frames, meshes, materials, bones, palette (and textures, when found).
void BM_Load(benchmark::State& state, BenchScene scene) {
    const fs::path path = PathOf(scene);
    if (!Present(state, path)) return;
    const std::u16string name = BytesToWide(path.string());
    IDirect3DDevice9 device;
    CSceneLoader loader;
    for (auto _ : state) {
        HRESULT hr = loader.Load(&device, name.c_str());
        benchmark::DoNotOptimize(hr);
        state.PauseTiming();
        loader.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}

// The statement reader alone, from text in memory to nodes (and their destruction).
void BM_ReadStatements(benchmark::State& state, BenchScene scene) {
    const fs::path path = PathOf(scene);
    if (!Present(state, path)) return;
    const std::string text = ReadWholeFile(path);
    for (auto _ : state) {
        GrowableArray<CNode*> nodes;
        ReadStatements(text.data(), text.size(), nodes);
        benchmark::DoNotOptimize(nodes.GetData());
        DeleteNodes(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Every node's CreateMesh against the scene's last skin cluster, as the loader calls it.
void BM_CreateMeshes(benchmark::State& state, BenchScene scene) {
    const fs::path path = PathOf(scene);
    if (!Present(state, path)) return;
    const std::string text = ReadWholeFile(path);
    IDirect3DDevice9 device;
    long long triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GrowableArray<CNode*> nodes;
        ReadStatements(text.data(), text.size(), nodes);
        CNodeSkinCluster* skin = nullptr;
        for (CNode* node : nodes) {
            if (node->GetInfluenceCount() != 0) skin = dynamic_cast<CNodeSkinCluster*>(node);
        }
        GrowableArray<ID3DXMesh*> meshes;
        state.ResumeTiming();
        for (CNode* node : nodes) {
            ID3DXMesh* mesh = nullptr;
            if (SUCCEEDED(node->CreateMesh(&device, &mesh, skin)) && mesh != nullptr) meshes.Add(mesh);
        }
        state.PauseTiming();
        triangles = 0;
        for (ID3DXMesh* mesh : meshes) {
            triangles += mesh->GetNumFaces();
            mesh->Release();
        }
        DeleteNodes(nodes);
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

BENCHMARK_CAPTURE(BM_Load, DamagedHelmet2024, BenchScene::kHelmet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadStatements, DamagedHelmet2024, BenchScene::kHelmet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CreateMeshes, DamagedHelmet2024, BenchScene::kHelmet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, Generated100MB, BenchScene::kGenerated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadStatements, Generated100MB, BenchScene::kGenerated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CreateMeshes, Generated100MB, BenchScene::kGenerated)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
