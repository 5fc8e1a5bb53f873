// Benchmarks of the frame tree: loading scenes made of many transforms and joints (chains of
// descendants, rows of siblings, repeated names), and one animation update over many joints.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/Device.h"
#include "nodes/CNode.h"
#include "scene/CSceneLoader.h"
#include "scene/StatementReader.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"

namespace {

namespace fs = std::filesystem;

enum Shape { kDeep, kWide, kRepeated };

// count frames; deep: each the child of the one before; wide: all under one group; repeated: rows of
// four joints that all bear the same four names, each row under the previous row's last joint.
std::string FrameScene(Shape shape, int count, bool animated) {
    std::string text = "createNode transform -n \"top\";\n";
    for (int i = 0; i < count; ++i) {
        std::string name, parent;
        switch (shape) {
            case kDeep: name = "j" + std::to_string(i); parent = i == 0 ? "top" : "j" + std::to_string(i - 1); break;
            case kWide: name = "j" + std::to_string(i); parent = "top"; break;
            case kRepeated: name = "r" + std::to_string(i % 4); parent = i < 4 ? "top" : "r3"; break;
        }
        text += "createNode joint -n \"" + name + "\" -p \"" + parent + "\";\n"
                "  setAttr \".t\" -type \"double3\" 0 1 0;\n"
                "  setAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 " + std::to_string(i) + " 0 1;\n";
        if (animated) {
            text += "createNode animCurveTA -n \"c" + std::to_string(i) + "\";\n"
                    "  setAttr -s 3 \".ktv[0:2]\" 0 0 12 45 24 90;\n"
                    "connectAttr \"c" + std::to_string(i) + ".o\" \"" + name + ".rx\";\n";
        }
    }
    return text;
}

fs::path WriteScene(const std::string& text) {
    fs::path path = fs::temp_directory_path() / ("quorlin-bench-" + std::to_string(getpid()) + ".ma");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_LoadFrames(benchmark::State& state) {
    const Shape shape = static_cast<Shape>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const fs::path path = WriteScene(FrameScene(shape, count, false));
    const std::u16string name = BytesToWide(path.string());
    IDirect3DDevice9 device;
    CSceneLoader loader;
    for (auto _ : state) {
        if (loader.Load(&device, name.c_str()) != S_OK) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loader.rootFrame);
    }
    state.SetItemsProcessed(state.iterations() * count);
    fs::remove(path);
}
BENCHMARK(BM_LoadFrames)
    ->ArgsProduct({{kDeep, kWide, kRepeated}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

// The reading alone, without the finishing passes: what BM_LoadFrames adds to it is the building.
void BM_ReadFramesOnly(benchmark::State& state) {
    const std::string text = FrameScene(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)), false);
    for (auto _ : state) {
        GrowableArray<CNode*> nodes;
        ReadStatements(text.data(), text.size(), nodes);
        for (CNode* node : nodes) delete node;
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_ReadFramesOnly)->ArgsProduct({{kDeep, kWide, kRepeated}, {100000}})->Unit(benchmark::kMillisecond);

void BM_UpdateAnimation(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path path = WriteScene(FrameScene(kDeep, count, true));
    IDirect3DDevice9 device;
    CSceneLoader loader;
    if (loader.Load(&device, BytesToWide(path.string()).c_str()) != S_OK) state.SkipWithError("load failed");
    for (auto _ : state) {
        loader.UpdateAnimation(1 / 60.0f);
        benchmark::DoNotOptimize(loader.rootFrame->FirstChild()->combined);
    }
    state.SetItemsProcessed(state.iterations() * count);
    fs::remove(path);
}
BENCHMARK(BM_UpdateAnimation)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
