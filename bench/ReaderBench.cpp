// Benchmark of the statement reader on a large mesh text generated in memory (vertex positions,
// edges, texture coordinates and face records as Maya writes them), in bytes read per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "nodes/CNode.h"
#include "scene/StatementReader.h"

namespace {

// Mesh data of about the given size. kinds: bit 0 vertices, bit 1 edges, bit 2 faces with their
// texture-coordinate records, bit 3 texture coordinates.
std::string MeshText(size_t targetBytes, unsigned kinds) {
    std::string text;
    text.reserve(targetBytes + (1 << 20));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    std::uniform_int_distribution<int> index(0, 999999);
    char line[256];
    int statement = 0;
    while (text.size() < targetBytes) {
        text += "createNode mesh -n \"meshShape" + std::to_string(statement++) + "\" -p \"mesh\";\n";
        text += "\tsetAttr -k off \".v\";\n\tsetAttr \".vir\" yes;\n";
        if (kinds & 1) {
            text += "\tsetAttr \".vt[0:9999]\"";
            for (int i = 0; i < 10000; ++i) {
                std::snprintf(line, sizeof line, (i % 2) ? " %.9g %.9g %.9g" : "\n\t\t%.9g %.9g %.9g", coord(rng),
                              coord(rng), coord(rng) * 1e-3f);
                text += line;
            }
            text += ";\n";
        }
        if (kinds & 8) {
            text += "\tsetAttr \".uvst[0].uvsp[0:9999]\" -type \"float2\"";
            for (int i = 0; i < 10000; ++i) {
                std::snprintf(line, sizeof line, (i % 3) ? " %.7g %.7g" : "\n\t\t%.7g %.7g", coord(rng) / 100 + 0.5f,
                              coord(rng) / 100 + 0.5f);
                text += line;
            }
            text += ";\n";
        }
        if (kinds & 2) {
            text += "\tsetAttr \".ed[0:9999]\"";
            for (int i = 0; i < 10000; ++i) {
                std::snprintf(line, sizeof line, (i % 3) ? " %d %d %d" : "\n\t\t%d %d %d", index(rng), index(rng), i & 1);
                text += line;
            }
            text += ";\n";
        }
        if (kinds & 4) {
            text += "\tsetAttr -s 10000 \".fc[0:9999]\" -type \"polyFaces\" ";
            for (int i = 0; i < 10000; ++i) {
                std::snprintf(line, sizeof line, "\n\t\tf 4 %d %d %d %d\n\t\tmu 0 4 %d %d %d %d", index(rng), -index(rng),
                              index(rng), index(rng), index(rng), index(rng), index(rng), index(rng));
                text += line;
            }
            text += ";\n";
        }
    }
    return text;
}

void Read(benchmark::State& state, unsigned kinds) {
    const std::string text = MeshText(64u << 20, kinds);
    for (auto _ : state) {
        GrowableArray<CNode*> nodes;
        ReadStatements(text.data(), text.size(), nodes);
        benchmark::DoNotOptimize(nodes.GetSize());
        for (CNode* n : nodes) delete n;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ReadMesh(benchmark::State& state) { Read(state, 1 | 2 | 4 | 8); }
void BM_ReadVertices(benchmark::State& state) { Read(state, 1); }
void BM_ReadEdges(benchmark::State& state) { Read(state, 2); }
void BM_ReadFaces(benchmark::State& state) { Read(state, 4); }
void BM_ReadUVs(benchmark::State& state) { Read(state, 8); }

BENCHMARK(BM_ReadMesh)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUVs)->Unit(benchmark::kMillisecond);

}  // namespace
