// Benchmarks of the drawable mesh construction: a 708 x 708 quad grid (1,002,528 triangles) with
// smooth edges, texture coordinates and 2 to 4 skin weights per vertex, fed through the node's
// operations and built with normals and optimisation; and a smooth fan of a million triangles.
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodeSkinCluster.h"
#include "nodes/FirstMesh.h"

namespace {

constexpr int kQuads = 708;
constexpr int kSide = kQuads + 1;

GrowableArray<int> List(std::initializer_list<int> values) {
    GrowableArray<int> list;
    for (int v : values) list.Add(v);
    return list;
}

// The grid: vertex (x, y) is y * kSide + x; horizontal edges first, then vertical ones.
void FeedGrid(CNodeMesh& mesh, CNodeSkinCluster& skin) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float h = 0.01f * static_cast<float>((x * 7 + y * 13) % 17);
            mesh.AddVertex(static_cast<float>(x), h, static_cast<float>(y));
            mesh.AddUV(static_cast<float>(x) / kQuads, static_cast<float>(y) / kQuads);
        }
    const int verticalStart = kSide * kQuads;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kQuads; ++x) mesh.AddEdge(y * kSide + x, y * kSide + x + 1, 1);
    for (int y = 0; y < kQuads; ++y)
        for (int x = 0; x < kSide; ++x) mesh.AddEdge(y * kSide + x, (y + 1) * kSide + x, 1);
    auto horizontal = [](int x, int y) { return y * kQuads + x; };
    auto vertical = [&](int x, int y) { return verticalStart + y * kSide + x; };
    for (int y = 0; y < kQuads; ++y)
        for (int x = 0; x < kQuads; ++x) {
            mesh.PadFaceUVs();
            mesh.AddFaceEdges(List({horizontal(x, y), vertical(x + 1, y), ~horizontal(x, y + 1), ~vertical(x, y)}));
            mesh.EndFace();
            int a = y * kSide + x;
            mesh.AddFaceUVs(List({a, a + 1, a + kSide + 1, a + kSide}));
        }
    mesh.PadFaceUVs();
    for (int v = 0; v < kSide * kSide; ++v) {
        int pairs = 2 + v % 3;
        int joint = (v / kSide) / 23;
        for (int k = 0; k < pairs; ++k) skin.AddWeight(v, joint + k, 1.0f / pairs);
    }
}

void CreateGridMesh(benchmark::State& state, bool timeFeeding) {
    IDirect3DDevice9 device;
    for (auto _ : state) {
        if (!timeFeeding) state.PauseTiming();
        auto mesh = std::make_unique<CNodeMesh>();
        auto skin = std::make_unique<CNodeSkinCluster>();
        FeedGrid(*mesh, *skin);
        if (!timeFeeding) state.ResumeTiming();
        ID3DXMesh* out = nullptr;
        if (FAILED(mesh->CreateMesh(&device, &out, skin.get())) || out == nullptr) {
            state.SkipWithError("CreateMesh failed");
            break;
        }
        state.counters["triangles"] = out->GetNumFaces();
        state.counters["vertices"] = out->GetNumVertices();
        state.PauseTiming();
        out->Release();
        mesh.reset();
        skin.reset();
        state.ResumeTiming();
    }
}

void BM_CreateMeshGrid(benchmark::State& state) { CreateGridMesh(state, false); }
void BM_FeedAndCreateMeshGrid(benchmark::State& state) { CreateGridMesh(state, true); }

// Corners, links, key corners and fan triangles only, for the same grid.
void BM_FirstMeshGrid(benchmark::State& state) {
    CNodeMesh mesh;
    CNodeSkinCluster skin;
    FeedGrid(mesh, skin);
    for (auto _ : state) {
        FirstMesh first;
        mesh.BuildFirstMesh(first);
        benchmark::DoNotOptimize(first.cornerVertices.Data());
    }
}

// A million smooth triangles around one vertex: one linked run of a million corners.
void BM_FirstMeshFan(benchmark::State& state) {
    const int spokes = 1000000;
    CNodeMesh mesh;
    mesh.AddVertex(0, 0, 0);
    for (int i = 0; i < spokes; ++i) mesh.AddVertex(static_cast<float>(i), 1, 0);
    for (int i = 0; i < spokes; ++i) mesh.AddEdge(0, i + 1, 1);
    for (int i = 0; i + 1 < spokes; ++i) mesh.AddEdge(i + 1, i + 2, 1);
    for (int i = 0; i + 1 < spokes; ++i) mesh.AddFaceEdges(List({i, spokes + i, ~(i + 1)}));
    for (auto _ : state) {
        FirstMesh first;
        mesh.BuildFirstMesh(first);
        benchmark::DoNotOptimize(first.cornerVertices.Data());
    }
}

BENCHMARK(BM_CreateMeshGrid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FeedAndCreateMeshGrid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstMeshGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstMeshFan)->Unit(benchmark::kMillisecond);

}  // namespace
