// Benchmarks of one viewer frame on the CPU: camera, animation, palette and draw submission (against an
// effect that draws nothing), for the bundled sample and for a sample rigged with 256 animated bones.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/Device.h"
#include "samples/SampleScene.h"
#include "system/TextConversion.h"
#include "tests/support/TempFolder.h"
#include "viewer/CountingLine.h"
#include "viewer/RecordingEffect.h"
#include "viewer/ViewerApp.h"

namespace {

// The sample with a chain of extra joints under its tip, each turning about z, all of them
// influences of the skin cluster, until the scene has the given number of bones.
std::string SampleWithBones(int bones) {
    std::string text = WriteSampleScene(SampleSceneOptions{});
    std::ostringstream joints, curves, connections;
    for (int j = 5; j <= bones; ++j) {
        joints << "createNode joint -n \"joint" << j << "\" -p \"joint" << j - 1 << "\";\n"
               << "\tsetAttr \".t\" -type \"double3\" 2 0 0 ;\n";
        curves << "createNode animCurveTA -n \"joint" << j << "_rotateZ\";\n\tsetAttr -s 97 \".ktv[0:96]\"";
        for (int k = 0; k <= 96; ++k) curves << ' ' << k << ' ' << (k % 48) * 0.25 * (j % 3 - 1);
        curves << ";\n";
        connections << "connectAttr \"joint" << j << "_rotateZ.o\" \"joint" << j << ".rz\";\n"
                    << "connectAttr \"joint" << j << ".wm\" \"skinCluster1.ma[" << j - 1 << "]\";\n";
    }
    // Joints go after the sample's last joint, the curves and connections at the end.
    const size_t at = text.find("createNode transform -n \"tentacle\"");
    text.insert(at, joints.str());
    text += curves.str();
    text += connections.str();
    return text;
}

void RunFrames(benchmark::State& state, const std::string& sceneText) {
    const TempFolder temp{"quorlin-viewer-frame-bench"};
    const std::string path = temp.File("scene.ma");
    std::ofstream(path) << sceneText;
    IDirect3DDevice9 device;
    RecordingEffect effect;
    effect.recording = false;
    CountingLine line;
    auto app = std::make_unique<ViewerApp>();
    app->device = &device;
    app->effect = &effect;
    app->line = &line;
    TakeEffectHandles(&effect, &app->handles);
    app->camera.SetProjParams(0.7853982f, 640.0f / 480.0f, 0.1f, 10000.0f);
    app->camera.SetWindow(640, 480, 0.9f);
    if (FAILED(LoadSceneFile(*app, BytesToWide(path).c_str()))) {
        state.SkipWithError("the scene did not load");
        return;
    }

    double time = 0.0;
    for (auto _ : state) {
        time += 0.02;
        OnFrameMove(&device, time, 0.02f, app.get());
        OnFrameRender(&device, time, 0.02f, app.get());
    }
    state.counters["bones"] = app->Scene().boneFrames.GetSize();
    state.counters["lines"] = benchmark::Counter(line.lines, benchmark::Counter::kAvgIterations);
    app->Scene().Clear();
    app->effect = nullptr;
    app->line = nullptr;
}

void BM_SampleFrame(benchmark::State& state) { RunFrames(state, WriteSampleScene(SampleSceneOptions{})); }
BENCHMARK(BM_SampleFrame)->Unit(benchmark::kMicrosecond);

void BM_Bones256Frame(benchmark::State& state) { RunFrames(state, SampleWithBones(256)); }
BENCHMARK(BM_Bones256Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
