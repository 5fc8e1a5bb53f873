// Benchmark of the statement reader on a large mesh text generated in memory as Maya writes one
// (vertex positions, texture coordinates, edges, face records, normals), in bytes read per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "nodes/CNode.h"
#include "scene/NodeFactory.h"
#include "scene/StatementReader.h"

namespace {

enum Kinds : unsigned { kVertices = 1, kUVs = 2, kEdges = 4, kFaces = 8, kNormals = 16, kAll = 31 };

// A grid of side n as one mesh node, in statements of up to 166 values per line group, the way
// Maya breaks them; positions and coordinates written with eight significant digits.
std::string GridMeshText(int n, unsigned kinds) {
    std::string text = "//Maya ASCII 2020 scene\ncreateNode transform -n \"grid\";\n"
                       "createNode mesh -n \"gridShape\" -p \"grid\";\n\tsetAttr -k off \".v\";\n";
    char buf[160];
    const int vertices = (n + 1) * (n + 1);
    auto values = [&](const char* path, int count, int perItem, auto&& item) {
        for (int first = 0; first < count; first += 500) {
            const int last = std::min(count, first + 500) - 1;
            std::snprintf(buf, sizeof buf, "\tsetAttr \"%s[%d:%d]\"", path, first, last);
            text += buf;
            for (int i = first; i <= last; ++i) {
                text += (i - first) % perItem == 0 ? "\n\t\t" : " ";
                item(i);
            }
            text += ";\n";
        }
    };
    auto coordinate = [&](double v) {
        std::snprintf(buf, sizeof buf, "%.8g", v);
        text += buf;
    };
    if (kinds & kVertices) {
        values(".vt", vertices, 2, [&](int i) {
            const double x = (i % (n + 1)) * 0.0731 - 3.7, z = (i / (n + 1)) * 0.0731 - 3.7;
            coordinate(x);
            text += ' ';
            coordinate(0.25 * std::sin(x * 1.3) * std::cos(z * 0.7));
            text += ' ';
            coordinate(z);
        });
    }
    if (kinds & kUVs) {
        text += "\tsetAttr \".uvst[0].uvsn\" -type \"string\" \"map1\";\n";
        values(".uvst[0].uvsp", vertices, 3, [&](int i) {
            coordinate((i % (n + 1)) / double(n) * 0.98 + 0.01);
            text += ' ';
            coordinate((i / (n + 1)) / double(n) * 0.98 + 0.01);
        });
    }
    // Edges: the horizontal ones of each row, then the vertical ones.
    const int horizontal = n * (n + 1);
    if (kinds & kEdges) {
        values(".ed", 2 * horizontal, 3, [&](int e) {
            int a, b;
            if (e < horizontal) {
                a = (e / n) * (n + 1) + e % n;
                b = a + 1;
            } else {
                a = e - horizontal;
                b = a + n + 1;
            }
            std::snprintf(buf, sizeof buf, "%d %d %d", a, b, (e % 7) == 0);
            text += buf;
        });
    }
    if (kinds & kNormals) {
        values(".n", 4 * n * n, 2, [&](int i) {
            std::snprintf(buf, sizeof buf, "%.8g %.8g %.8g", 0.01 * (i % 97), 0.99999881 - 0.0001 * (i % 13), -0.0023841858);
            text += buf;
        });
    }
    if (kinds & kFaces) {
        for (int first = 0; first < n * n; first += 500) {
            const int last = std::min(n * n, first + 500) - 1;
            std::snprintf(buf, sizeof buf, "\tsetAttr -s %d \".fc[%d:%d]\" -type \"polyFaces\" ", last - first + 1, first, last);
            text += buf;
            for (int f = first; f <= last; ++f) {
                const int row = f / n, col = f % n;
                const int bottom = row * n + col, top = (row + 1) * n + col;
                const int left = horizontal + row * (n + 1) + col, right = left + 1;
                const int v = row * (n + 1) + col;
                std::snprintf(buf, sizeof buf, "\n\t\tf 4 %d %d %d %d\n\t\tmu 0 4 %d %d %d %d", bottom, right, -top - 1,
                              -left - 1, v, v + 1, v + n + 2, v + n + 1);
                text += buf;
            }
            text += ";\n";
        }
    }
    return text;
}

// Makes a plain node for every type, so that the reader's own work is measured: every value is
// read, converted and passed on, and absorbed by the base operations.
class PlainNodes : public NodeFactory {
public:
    Outcome Create(std::string_view, CNode** node) override {
        *node = new CNode();
        return Outcome::kNode;
    }
};

constexpr int kGrid = 450;  // about 55 MB of mesh text, normals included

void Read(benchmark::State& state, unsigned kinds, bool realNodes) {
    const std::string text = GridMeshText(kGrid, kinds);
    PlainNodes plain;
    for (auto _ : state) {
        GrowableArray<CNode*> nodes;
        if (realNodes) ReadStatements(text.data(), text.size(), nodes);
        else ReadStatements(text.data(), text.size(), nodes, plain);
        benchmark::DoNotOptimize(nodes.GetSize());
        for (CNode* n : nodes) delete n;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// The reader alone, on each kind of mesh data and on the whole mesh.
void BM_Reader_Vertices(benchmark::State& state) { Read(state, kVertices, false); }
void BM_Reader_UVs(benchmark::State& state) { Read(state, kUVs, false); }
void BM_Reader_Edges(benchmark::State& state) { Read(state, kEdges, false); }
void BM_Reader_Faces(benchmark::State& state) { Read(state, kFaces, false); }
void BM_Reader_Normals(benchmark::State& state) { Read(state, kNormals, false); }
void BM_Reader_WholeMesh(benchmark::State& state) { Read(state, kAll, false); }
// The same whole mesh into the mesh node of the node type table, which stores what it receives.
void BM_ReaderAndMeshNode_WholeMesh(benchmark::State& state) { Read(state, kAll, true); }

BENCHMARK(BM_Reader_Vertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_UVs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_Edges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_Faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_Normals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_WholeMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderAndMeshNode_WholeMesh)->Unit(benchmark::kMillisecond);

}  // namespace
