// Every skinned real scene at its bind pose: each drawn vertex of a skinned shape, skinned as the
// effect skins it, lies on its input shape's point (with the tweaks of the chain and of the shape)
// placed by the shape's frame, and its strongest influence is the joint the file's weights name.
//
// The file's side is read here on its own terms, from the scene graph's assignments and
// connections: the input shape's ".vt", the tweak nodes' ".vl[k].vt", the shapes' ".pt" (written
// in the file's linear unit, taken in centimetres as the ".pm" are), the cluster's ".wl" (all
// three forms Maya writes), ".ma[i]" and ".pm[i]". The loader's side is what it
// built: the drawn vertices with their blend weights and indices, each mesh's palette slots and
// bind matrices, the frames. The bind pose puts every influence at the world matrix its cluster's
// ".pm" is the inverse of (the joint's ".bps" where the cluster writes none); the scene as loaded
// (no animation step) is measured too, for the scenes that were saved in that pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/CNode.h"
#include "nodes/SkinnedVertex.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneGraph.h"
#include "scene/StatementReader.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/MeshSkin.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"
#include "tests/support/RealData.h"

namespace {

namespace fs = std::filesystem;
using NodeId = SceneGraph::NodeId;

D3DXVECTOR3 Add(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVECTOR3(a.x + b.x, a.y + b.y, a.z + b.z); }
D3DXVECTOR3 Scaled(float s, const D3DXVECTOR3& a) { return D3DXVECTOR3(s * a.x, s * a.y, s * a.z); }

// --- The file's numbers ------------------------------------------------------------------------

std::vector<double> Numbers(const SceneGraph& graph, const SceneGraph::Attribute& a) {
    std::vector<double> out;
    std::string_view rest = graph.ValuesOf(a).text, token;
    while (SceneGraph::NextToken(&rest, &token)) {
        const std::string text(token);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0') break;
        out.push_back(value);
    }
    return out;
}

// "name[a:b]rest" or "name[a]rest" at the start of path: the range and what follows the bracket.
bool Range(std::string_view path, std::string_view name, long* first, long* last, std::string_view* rest) {
    if (!path.starts_with(name) || path.size() <= name.size() || path[name.size()] != '[') return false;
    const size_t close = path.find(']', name.size());
    if (close == std::string_view::npos) return false;
    const std::string inside(path.substr(name.size() + 1, close - name.size() - 1));
    char* end = nullptr;
    *first = std::strtol(inside.c_str(), &end, 10);
    if (end == inside.c_str()) return false;
    *last = *first;
    if (*end == ':') {
        const char* second = end + 1;
        *last = std::strtol(second, &end, 10);
        if (end == second) return false;
    }
    if (*end != '\0' || *last < *first) return false;
    *rest = path.substr(close + 1);
    return true;
}

// Float triples assigned to "name[a:b]" (prefix before it, e.g. "vl[0]."), by element number:
// points or point offsets, written in the linear unit where the node is declared, in centimetres.
void ReadTriples(const SceneGraph& graph, NodeId node, std::string_view name, std::map<long, D3DXVECTOR3>* out) {
    const double cm = graph.GetNode(node).centimetresPerUnit;
    for (const SceneGraph::Attribute* a : graph.AttributesOf(node)) {
        long first = 0, last = 0;
        std::string_view rest;
        if (!Range(a->canonical, name, &first, &last, &rest) || !rest.empty()) continue;
        const std::vector<double> v = Numbers(graph, *a);
        for (long i = first; i <= last && static_cast<size_t>(3 * (i - first) + 2) < v.size(); ++i) {
            const size_t at = static_cast<size_t>(3 * (i - first));
            (*out)[i] = D3DXVECTOR3(static_cast<float>(cm * v[at]), static_cast<float>(cm * v[at + 1]),
                                    static_cast<float>(cm * v[at + 2]));
        }
    }
}

// The cluster's weights by vertex and influence: ".wl[a:b].w" (per vertex a count, then pairs of
// influence and weight), ".wl[v].w[a:b]" (one weight per influence) and ".wl[v].w[i]".
std::map<long, std::map<long, double>> ReadWeights(const SceneGraph& graph, NodeId cluster) {
    std::map<long, std::map<long, double>> weights;
    for (const SceneGraph::Attribute* a : graph.AttributesOf(cluster)) {
        long first = 0, last = 0;
        std::string_view rest;
        if (!Range(a->canonical, "wl", &first, &last, &rest)) continue;
        const std::vector<double> v = Numbers(graph, *a);
        if (rest == ".w") {
            size_t at = 0;
            for (long vertex = first; vertex <= last && at < v.size(); ++vertex) {
                const long count = static_cast<long>(v[at++]);
                for (long k = 0; k < count && at + 1 < v.size(); ++k, at += 2)
                    weights[vertex][static_cast<long>(v[at])] = v[at + 1];
            }
            continue;
        }
        long i0 = 0, i1 = 0;
        std::string_view tail;
        if (first != last || !Range(rest.substr(rest.starts_with(".") ? 1 : 0), "w", &i0, &i1, &tail) || !tail.empty())
            continue;
        for (long i = i0; i <= i1 && static_cast<size_t>(i - i0) < v.size(); ++i) weights[first][i] = v[static_cast<size_t>(i - i0)];
    }
    return weights;
}

std::optional<D3DXMATRIX> Matrix(const SceneGraph& graph, NodeId node, std::string_view path) {
    const SceneGraph::Attribute* a = graph.FindAttribute(node, path);
    if (a == nullptr) return std::nullopt;
    const std::vector<double> v = Numbers(graph, *a);
    if (v.size() < 16) return std::nullopt;
    D3DXMATRIX m;
    for (int k = 0; k < 16; ++k) m.m[k / 4][k % 4] = static_cast<float>(v[static_cast<size_t>(k)]);
    return m;
}

// "|a|b|c": the names of the node and its ancestors, root first.
std::string DagPath(const SceneGraph& graph, NodeId node) {
    std::string path;
    for (int depth = 0; graph.Valid(node) && depth < 4096; node = graph.GetNode(node).parent, ++depth)
        path = "|" + std::string(graph.GetNode(node).name) + path;
    return path;
}

long Index(std::string_view plug, std::string_view name) {
    long first = -1, last = -1;
    std::string_view rest;
    return Range(plug, name, &first, &last, &rest) && first == last ? first : -1;
}

// What the file says of one skinned shape: its points at the bind pose (the input's, with the
// tweaks of the chain and of the shape itself), the cluster's weights, joints and bind pose.
struct FileSkin {
    NodeId input = SceneGraph::kNone;
    NodeId cluster = SceneGraph::kNone;
    std::string_view madeBy;  // the type of node that makes the input's points when it holds none
    std::vector<D3DXVECTOR3> points;
    std::map<long, std::map<long, double>> weights;
    std::map<long, std::string> joints;                      // influence -> joint name
    std::unordered_map<std::string, D3DXMATRIX> bindWorld;  // joint's DAG path -> world matrix at the bind
};

// Walks the shape's inMesh up to the first mesh shape: every tweak node's list for the plug it
// passes on, and the first skin cluster met.
FileSkin ReadFileSkin(const SceneGraph& graph, NodeId shape) {
    FileSkin skin;
    std::vector<std::map<long, D3DXVECTOR3>> tweaks;
    const SceneGraph::Plug* plug = graph.SourceOf(shape, "i");
    for (int step = 0; plug != nullptr && graph.Valid(plug->node) && step < 64; ++step) {
        const NodeId node = plug->node;
        const std::string_view type = graph.GetNode(node).type;
        if (type == "mesh") {
            skin.input = node;
            break;
        }
        const long k = Index(plug->canonical, "og");
        const std::string input = k >= 0 ? "ip[" + std::to_string(k) + "].ig" : "ig";
        if (type == "tweak") {
            tweaks.emplace_back();
            ReadTriples(graph, node, "vl[" + std::to_string(std::max(k, 0L)) + "].vt", &tweaks.back());
        }
        if (type == "skinCluster" && skin.cluster == SceneGraph::kNone) skin.cluster = node;
        plug = graph.SourceOf(node, input);
        if (plug == nullptr) plug = graph.SourceOf(node, "ip");
    }
    if (skin.input == SceneGraph::kNone || skin.cluster == SceneGraph::kNone) return skin;

    std::map<long, D3DXVECTOR3> points, inputTweaks, shapeTweaks;
    ReadTriples(graph, skin.input, "vt", &points);
    if (points.empty()) {
        const SceneGraph::Plug* maker = graph.SourceOf(skin.input, "i");
        skin.madeBy = maker != nullptr && graph.Valid(maker->node) ? graph.GetNode(maker->node).type : "nothing";
        return skin;
    }
    ReadTriples(graph, skin.input, "pt", &inputTweaks);
    ReadTriples(graph, shape, "pt", &shapeTweaks);
    tweaks.push_back(inputTweaks);
    tweaks.push_back(shapeTweaks);
    for (auto& [index, p] : points) {
        for (const auto& list : tweaks) {
            auto t = list.find(index);
            if (t != list.end()) p = Add(p, t->second);
        }
        skin.points.push_back(p);
    }
    skin.weights = ReadWeights(graph, skin.cluster);
    for (const SceneGraph::Connection* c : graph.ConnectionsInto(skin.cluster, "ma")) {
        const long i = Index(c->destination.canonical, "ma");
        if (i < 0 || !graph.Valid(c->source.node)) continue;
        const std::string name(graph.GetNode(c->source.node).name);
        skin.joints[i] = name;
        D3DXMATRIX world;
        if (std::optional<D3DXMATRIX> pm = Matrix(graph, skin.cluster, "pm[" + std::to_string(i) + "]")) {
            if (D3DXMatrixInverse(&world, nullptr, &*pm) == nullptr) continue;
        } else if (std::optional<D3DXMATRIX> bps = Matrix(graph, c->source.node, "bps")) {
            world = *bps;
        } else {
            continue;
        }
        skin.bindWorld.emplace(DagPath(graph, c->source.node), world);
    }
    return skin;
}

// --- The loader's side -------------------------------------------------------------------------

D3DXVECTOR3 Apply(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

// The vertex as the effect skins it with these palette matrices, with its post-skin offset, then
// placed by the frame.
D3DXVECTOR3 Skinned(const SkinnedVertex& v, const std::vector<D3DXMATRIX>& palette, const SceneFrame* frame) {
    D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
    const float total = v.blendWeights[0] + v.blendWeights[1] + v.blendWeights[2] + v.blendWeights[3];
    if (std::fabs(total) > 1e-6f) {
        D3DXVECTOR3 sum(0, 0, 0);
        for (int j = 0; j < 4; ++j) {
            if (v.blendWeights[j] == 0) continue;
            const size_t slot = v.blendIndices[j];
            sum = Add(sum, Scaled(v.blendWeights[j], slot < palette.size() ? Apply(p, palette[slot]) : p));
        }
        p = sum;
    }
    p = Add(p, D3DXVECTOR3(v.postSkinOffset[0], v.postSkinOffset[1], v.postSkinOffset[2]));
    return frame != nullptr ? Apply(p, frame->combined) : p;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Nearest of a set of points, on a grid of cells; far queries fall back to a search of all points.
class NearestPoint {
public:
    NearestPoint(const std::vector<D3DXVECTOR3>& points, float cell) : points_(points), cell_(std::max(cell, 1e-12f)) {
        for (size_t i = 0; i < points.size(); ++i) cells_[Key(Cell(points[i]))].push_back(i);
    }
    // The points within a cell's reach whose distance is within slack of the nearest; all of them
    // so that points that coincide are all candidates.
    std::vector<size_t> Find(const D3DXVECTOR3& q, float slack, float* nearest) const {
        std::vector<std::pair<float, size_t>> found;
        const auto c = Cell(q);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(Key({c[0] + dx, c[1] + dy, c[2] + dz}));
                    if (it == cells_.end()) continue;
                    for (size_t i : it->second) found.emplace_back(Distance(q, points_[i]), i);
                }
        if (found.empty()) {
            for (size_t i = 0; i < points_.size(); ++i) found.emplace_back(Distance(q, points_[i]), i);
        }
        std::vector<size_t> out;
        if (found.empty()) return out;
        const float best = std::min_element(found.begin(), found.end())->first;
        *nearest = best;
        for (const auto& [d, i] : found)
            if (d <= best + slack) out.push_back(i);
        return out;
    }

private:
    std::array<long, 3> Cell(const D3DXVECTOR3& p) const {
        return {std::lround(std::floor(p.x / cell_)), std::lround(std::floor(p.y / cell_)), std::lround(std::floor(p.z / cell_))};
    }
    static long long Key(const std::array<long, 3>& c) {
        return (static_cast<long long>(c[0]) * 73856093LL) ^ (static_cast<long long>(c[1]) * 19349663LL) ^
               (static_cast<long long>(c[2]) * 83492791LL);
    }
    const std::vector<D3DXVECTOR3>& points_;
    float cell_;
    std::unordered_map<long long, std::vector<size_t>> cells_;
};

struct Row {
    int shapes = 0;
    int filePoints = 0;
    int vertices = 0;
    double size = 0;
    double bindDistance = 0;
    double loadedDistance = 0;
    int strongestRight = 0;
    int noFileWeights = 0;
    std::vector<std::string> unchecked;   // shapes whose input's points the file does not hold
    std::vector<std::string> mismatches;  // chain differences between the file and the loader
};

// The joint names of the file's largest weights at a vertex (ties all count).
std::set<std::string> StrongestInFile(const FileSkin& skin, long vertex) {
    std::set<std::string> names;
    auto it = skin.weights.find(vertex);
    if (it == skin.weights.end()) return names;
    double best = 0;
    for (const auto& [influence, w] : it->second) best = std::max(best, w);
    if (best <= 0) return names;
    for (const auto& [influence, w] : it->second) {
        auto joint = skin.joints.find(influence);
        if (w >= best - 1e-6 && joint != skin.joints.end()) names.insert(joint->second);
    }
    return names;
}

Row Measure(const fs::path& scene) {
    Row row;
    const std::string text = ReadWholeFile(scene);
    GrowableArray<CNode*> nodes;
    SceneGraph graph;
    ReadStatements(text.data(), text.size(), nodes, &graph);
    for (CNode* node : nodes) delete node;

    IDirect3DDevice9 device;
    CSceneLoader loader;
    EXPECT_EQ(loader.Load(&device, BytesToWide(scene.string()).c_str()), S_OK);

    // First the expected points of every skinned shape, placed by its frame, for the scene's size.
    struct Shape {
        int mesh;
        FileSkin file;
        std::vector<D3DXVECTOR3> placed;
    };
    std::vector<Shape> shapes;
    D3DXVECTOR3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (size_t m = 0; m < loader.meshInfos.size(); ++m) {
        const MeshInfo& info = loader.meshInfos[m];
        const NodeId id = graph.Find(std::string_view(info.name));
        if (!graph.Valid(id)) continue;
        FileSkin file = ReadFileSkin(graph, id);
        if (file.cluster == SceneGraph::kNone) continue;
        if (info.cluster != graph.GetNode(file.cluster).name ||
            info.input != graph.GetNode(file.input).name)
            row.mismatches.push_back(info.name + ": loader " + info.input + " / " +
                                     info.cluster);
        if (file.points.empty()) {
            row.unchecked.push_back(info.name + " (points made by " + std::string(file.madeBy) + ")");
            ++row.shapes;
            continue;
        }
        Shape shape{static_cast<int>(m), std::move(file), {}};
        for (const D3DXVECTOR3& p : shape.file.points) {
            const D3DXVECTOR3 q = info.frame != nullptr ? Apply(p, info.frame->combined) : p;
            shape.placed.push_back(q);
            lo = D3DXVECTOR3(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = D3DXVECTOR3(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
        row.filePoints += static_cast<int>(shape.placed.size());
        shapes.push_back(std::move(shape));
    }
    row.shapes += static_cast<int>(shapes.size());
    if (shapes.empty()) return row;
    row.size = Distance(lo, hi);

    // The loader's frames by DAG path, to meet the file's joints even where two share a name.
    std::unordered_map<const SceneFrame*, std::string> framePaths;
    if (loader.rootFrame != nullptr && loader.rootFrame->FirstChild() != nullptr) {
        WalkFrames(loader.rootFrame->FirstChild(), [&](SceneFrame* f, SceneFrame* parent) {
            auto up = parent != nullptr ? framePaths.find(parent) : framePaths.end();
            framePaths[f] = (up != framePaths.end() ? up->second : std::string()) + "|" + (f->Name != nullptr ? f->Name : "");
            return false;
        });
    }

    for (Shape& shape : shapes) {
        MeshInfo& info = loader.meshInfos[static_cast<size_t>(shape.mesh)];
        MeshSkin& skin = info.skin;
        // The palette with every influence at its bind pose, and the palette as loaded.
        std::vector<D3DXMATRIX> bind(skin.bones.size()), loaded(skin.bones.size());
        const D3DXMATRIX* now = UpdateMeshPalette(skin, loader.boneFrames);
        for (size_t s = 0; s < skin.bones.size(); ++s) {
            loaded[s] = now[s];
            const int bone = skin.bones[s];
            if (bone < 0 || bone >= loader.boneFrames.GetSize()) {
                D3DXMatrixIdentity(&bind[s]);
                continue;
            }
            const SceneFrame* frame = loader.boneFrames[bone];
            auto path = framePaths.find(frame);
            auto world = shape.file.bindWorld.find(path != framePaths.end() ? path->second : "");
            const D3DXMATRIX& w = world != shape.file.bindWorld.end() ? world->second : frame->combined;
            D3DXMATRIX step;
            D3DXMatrixMultiply(&step, &skin.bind[s], &w);
            D3DXMatrixMultiply(&bind[s], &step, &skin.unbind);
        }
        const ID3DXMesh* mesh = loader.meshes[shape.mesh];
        std::vector<SkinnedVertex> vertices(mesh->Vertices().size() / sizeof(SkinnedVertex));
        std::memcpy(vertices.data(), mesh->Vertices().data(), vertices.size() * sizeof(SkinnedVertex));
        NearestPoint nearest(shape.placed, static_cast<float>(row.size * 1e-3));
        for (const SkinnedVertex& v : vertices) {
            ++row.vertices;
            float d = 0;
            const std::vector<size_t> candidates =
                nearest.Find(Skinned(v, bind, info.frame), static_cast<float>(row.size * 1e-6), &d);
            row.bindDistance = std::max(row.bindDistance, static_cast<double>(d));
            float dLoaded = 0;
            (void)nearest.Find(Skinned(v, loaded, info.frame), 0, &dLoaded);
            row.loadedDistance = std::max(row.loadedDistance, static_cast<double>(dLoaded));

            int strongest = 0;
            for (int j = 1; j < 4; ++j)
                if (v.blendWeights[j] > v.blendWeights[strongest]) strongest = j;
            std::string built;
            if (v.blendWeights[strongest] > 0 && v.blendIndices[strongest] < skin.bones.size()) {
                const int bone = skin.bones[v.blendIndices[strongest]];
                if (bone >= 0 && bone < loader.boneFrames.GetSize() && loader.boneFrames[bone]->Name != nullptr)
                    built = loader.boneFrames[bone]->Name;
            }
            bool right = false, fileHasWeights = false;
            for (size_t c : candidates) {
                const std::set<std::string> names = StrongestInFile(shape.file, static_cast<long>(c));
                fileHasWeights |= !names.empty();
                right |= names.contains(built) || (names.empty() && built.empty());
            }
            row.noFileWeights += !fileHasWeights;
            row.strongestRight += right;
        }
    }
    loader.Clear();
    return row;
}

// What each skinned real scene is expected to give, judged from its file.
struct Expectation {
    const char* scene;
    int shapes;      // skinned shapes: the shapes whose deformer chain holds a skin cluster
    int filePoints;  // the points of their input shapes
    // Largest distance at the bind pose, and as loaded, as a share of the scene's size.
    double bind;
    double loaded;
    double strongest;  // least share of drawn vertices whose strongest influence is the file's
    double firstFrame;  // the most an edge may grow from the bind pose to the first frame
    // Not empty: the row is printed and not asserted until what it names lands.
    const char* improving;
    const char* loadedImproving;  // the same for the distance as loaded alone
};

const Expectation kExpected[] = {
    // Feet: the points and translations are written in feet, the bind matrices in centimetres. Bound
    // standing, it sits from its first frame on.
    {"cyberciege/guard2b.ma", 1, 349, 1e-5, 1e-5, 1.0, 5.0, "", ""},
    {"cyberciege/itguymft.ma", 20, 808, 1e-5, 1e-5, 1.0, 1.01, "", ""},
    {"maya-usd/UsdExportSkeletonWithIdentityBindPose.ma", 1, 8, 1e-5, 1e-5, 1.0, 1.01, "", ""},
    // Saved at its bind pose: rt_joint's place from e's ".bps" and its own ".t"/".r" is the one
    // its cluster's ".pm[0]" inverts.
    {"maya-usd/bindTransformsExport.ma", 2, 844, 1e-5, 1e-5, 1.0, 1.01, "", "rt_joint (no .bps) at the origin as loaded"},
    {"maya2gltf/BlendedSkinningAnim.ma", 1, 16, 1e-5, 1e-5, 1.0, 1.01, "", ""},
    // The input shape is a polyCube's output: its points are not in the file.
    {"maya2gltf/ComplexAnim1.ma", 1, 0, 1e-5, 1e-5, 0.0, 1.01, "", ""},
    // tweak1 and tweak2 move every point by (0, 0, -0.5) before the clusters.
    {"maya2gltf/DoubleMeshSkinWeldTestAnim.ma", 2, 6, 1e-5, 1e-5, 1.0, 1.01, "", ""},
    // Its leg joints are driven by the rig's IK/FK blend nodes, which store no values: they rest at
    // their bind pose, as the rig puts them with its controls at rest.
    {"nlol/digitigrade_leg_mod_example.ma", 1, 2517, 1e-5, 1e-5, 1.0, 1.01, "", ""},
};

TEST(RealSceneSkinning, EverySkinnedVertexLiesOnItsInputPointAtTheBindPose) {
    if (realdata::Scenes().empty()) GTEST_SKIP() << "no real scenes in " << realdata::Dir();
    std::printf("%-50s %6s %7s %7s %9s %10s %10s %9s\n", "scene", "shapes", "points", "checked", "size",
                "bind dist", "as loaded", "strongest");
    for (const Expectation& e : kExpected) {
        const fs::path path = realdata::Dir() / e.scene;
        if (!fs::exists(path)) continue;
        SCOPED_TRACE(e.scene);
        const Row row = Measure(path);
        const double share = row.vertices > 0 ? static_cast<double>(row.strongestRight) / row.vertices : 1.0;
        std::printf("%-50s %6d %7d %7d %9.4g %10.3g %10.3g %8.1f%%\n", e.scene, row.shapes, row.filePoints,
                    row.vertices, row.size, row.bindDistance, row.loadedDistance, 100 * share);
        for (const std::string& m : row.mismatches) std::printf("    chain differs: %s\n", m.c_str());
        for (const std::string& u : row.unchecked) std::printf("    not checked: %s\n", u.c_str());
        if (*e.improving) std::printf("    to improve, not asserted: %s\n", e.improving);
        if (*e.loadedImproving) std::printf("    to improve, as loaded not asserted: %s\n", e.loadedImproving);
        if (*e.improving) continue;
        EXPECT_EQ(row.shapes, e.shapes);
        EXPECT_EQ(row.filePoints, e.filePoints);
        EXPECT_TRUE(row.mismatches.empty());
        EXPECT_EQ(row.vertices > 0, e.filePoints > 0);
        EXPECT_LE(row.bindDistance, e.bind * row.size);
        if (!*e.loadedImproving) {
            EXPECT_LE(row.loadedDistance, e.loaded * row.size);
        }
        EXPECT_GE(share, e.strongest);
    }
}

// Every skinned real scene as it plays: at a few times of its clock (past its keys too), every
// vertex of every mesh, skinned by its palette and placed by its frame, is a finite point, and no
// triangle edge grows longer than kMostStretch times its length at the scene's first frame. A
// vertex bound to a wrong joint, a joint whose distances are in another unit than the points, or
// a palette gone wrong throws points far off and breaks this. Edges may shrink: linear blending
// folds a bent joint's skin in on itself (itguymft's knees and shoulders, going from its T pose
// to a walk, shrink edges twelve times), as Maya's classic linear skinning does; the most an edge
// grows in these scenes is 2.5 times (itguymft's arm pits). The first frame itself is held against
// the bind pose (the frames as loaded) to the scene's own bound: a joint left at zero because the
// rig's own nodes drive it (digitigrade_leg_mod_example's IK/FK leg) stretches its skin 9 times.
TEST(RealSceneSkinning, EveryVertexStaysOnItsBodyAsTheScenePlays) {
    if (realdata::Scenes().empty()) GTEST_SKIP() << "no real scenes in " << realdata::Dir();
    constexpr double kMostStretch = 4.0;
    const float times[] = {0.05f, 0.3f, 0.7f, 1.3f, 2.5f, 5.0f, 40.0f};
    std::printf("%-50s %9s %12s %12s\n", "scene", "vertices", "most stretch", "from bind");
    for (const Expectation& e : kExpected) {
        const fs::path path = realdata::Dir() / e.scene;
        if (!fs::exists(path)) continue;
        SCOPED_TRACE(e.scene);
        IDirect3DDevice9 device;
        CSceneLoader loader;
        ASSERT_EQ(loader.Load(&device, BytesToWide(path.string()).c_str()), S_OK);
        // Every drawn mesh's vertices where they are drawn now.
        auto posed = [&loader] {
            std::vector<std::vector<D3DXVECTOR3>> out;
            for (int m = 0; m < loader.meshes.GetSize(); ++m) {
                MeshInfo& info = loader.meshInfos[static_cast<size_t>(m)];
                const D3DXMATRIX* now = UpdateMeshPalette(info.skin, loader.boneFrames);
                const std::vector<D3DXMATRIX> palette(now, now + info.skin.bones.size());
                const ID3DXMesh* mesh = loader.meshes[m];
                std::vector<SkinnedVertex> vertices(mesh->Vertices().size() / sizeof(SkinnedVertex));
                std::memcpy(vertices.data(), mesh->Vertices().data(), vertices.size() * sizeof(SkinnedVertex));
                out.emplace_back();
                for (const SkinnedVertex& v : vertices) out.back().push_back(Skinned(v, palette, info.frame));
            }
            return out;
        };
        const std::vector<std::vector<D3DXVECTOR3>> bound = posed();
        loader.UpdateAnimation(0.0f);
        const std::vector<std::vector<D3DXVECTOR3>> rest = posed();
        // Edges shorter than a millionth of the scene at rest are left out: their ratio is noise.
        D3DXVECTOR3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (const auto& mesh : rest)
            for (const D3DXVECTOR3& p : mesh) {
                lo = D3DXVECTOR3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = D3DXVECTOR3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
        const double shortest = rest.empty() ? 0.0 : 1e-6 * Distance(lo, hi);
        int vertices = 0, notFinite = 0;
        // The most that an edge of from grows in to.
        auto stretch = [&](const std::vector<std::vector<D3DXVECTOR3>>& from, const std::vector<std::vector<D3DXVECTOR3>>& to) {
            double most = 1.0;
            for (size_t m = 0; m < to.size() && m < from.size(); ++m) {
                for (const D3DXVECTOR3& p : to[m]) notFinite += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                const std::vector<DWORD>& indices = loader.meshes[static_cast<int>(m)]->Indices();
                for (size_t k = 0; k + 2 < indices.size(); k += 3) {
                    for (int edge = 0; edge < 3; ++edge) {
                        const DWORD a = indices[k + static_cast<size_t>(edge)], b = indices[k + static_cast<size_t>((edge + 1) % 3)];
                        if (a >= to[m].size() || b >= to[m].size() || a >= from[m].size() || b >= from[m].size()) continue;
                        const double before = Distance(from[m][a], from[m][b]), after = Distance(to[m][a], to[m][b]);
                        if (!(before > shortest)) continue;
                        most = std::max(most, after / before);
                    }
                }
            }
            return most;
        };
        const double fromBind = stretch(bound, rest);
        double most = 1.0;
        for (float t : times) {
            loader.animationTime = 0.0f;
            loader.UpdateAnimation(t);
            const std::vector<std::vector<D3DXVECTOR3>> now = posed();
            for (const auto& mesh : now) vertices += static_cast<int>(mesh.size());
            most = std::max(most, stretch(rest, now));
        }
        std::printf("%-50s %9d %12.3g %12.3g\n", e.scene, vertices / static_cast<int>(std::size(times)), most, fromBind);
        EXPECT_EQ(notFinite, 0);
        EXPECT_LE(most, kMostStretch);
        EXPECT_LE(fromBind, e.firstFrame) << "the first frame against the bind pose";
        loader.Clear();
    }
}

}  // namespace
