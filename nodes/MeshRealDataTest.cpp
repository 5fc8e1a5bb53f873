// Tests of mesh construction on real Maya scenes: every mesh node of every scene beside the project
// builds a sound drawable mesh, and damaged copies of the scenes build without fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodeSkinCluster.h"
#include "nodes/SkinnedVertex.h"
#include "scene/StatementReader.h"
#include "tests/support/RealData.h"

namespace {

namespace fs = std::filesystem;

// What is wrong with a drawable mesh: an index out of range, a triangle outside the subset of its
// attribute, or a normal that is neither of unit length nor zero; empty when nothing is.
std::string MeshFault(const ID3DXMesh* mesh) {
    const DWORD vertices = mesh->GetNumVertices();
    for (DWORD i : mesh->Indices()) {
        if (i >= vertices) return "index out of range";
    }
    DWORD covered = 0;
    for (const D3DXATTRIBUTERANGE& range : mesh->AttributeTable()) {
        for (DWORD t = range.FaceStart; t < range.FaceStart + range.FaceCount; ++t) {
            if (mesh->Attributes()[t] != range.AttribId) return "triangle outside its subset";
        }
        covered += range.FaceCount;
    }
    if (covered != mesh->GetNumFaces()) return "subsets do not cover the triangles";
    for (DWORD v = 0; v < vertices; ++v) {
        SkinnedVertex vertex;
        std::memcpy(&vertex, mesh->Vertices().data() + size_t(v) * sizeof(vertex), sizeof(vertex));
        const double length = std::sqrt(double(vertex.normal[0]) * vertex.normal[0] +
                                        double(vertex.normal[1]) * vertex.normal[1] +
                                        double(vertex.normal[2]) * vertex.normal[2]);
        const bool finite = std::isfinite(vertex.position[0]) && std::isfinite(vertex.position[1]) &&
                            std::isfinite(vertex.position[2]);
        if (finite && length != 0 && std::fabs(length - 1.0) > 1e-3) return "normal not of unit length";
    }
    return "";
}

// Reads the text and builds every node's mesh with the last skin cluster that has influences (as
// the scene loader chooses it); answers how many meshes came out.
int BuildAll(const std::string& text, const std::string& what) {
    static IDirect3DDevice9 device;
    GrowableArray<CNode*> nodes;
    ReadStatements(text.data(), text.size(), nodes);
    CNodeSkinCluster* skin = nullptr;
    for (CNode* node : nodes) {
        if (node->GetInfluenceCount() > 0) skin = dynamic_cast<CNodeSkinCluster*>(node);
    }
    int meshes = 0;
    for (CNode* node : nodes) {
        ID3DXMesh* mesh = nullptr;
        EXPECT_EQ(node->CreateMesh(&device, &mesh, skin), S_OK) << what;
        if (mesh == nullptr) continue;
        ++meshes;
        EXPECT_EQ(MeshFault(mesh), "") << what;
        mesh->Release();
    }
    for (CNode* node : nodes) delete node;
    return meshes;
}

TEST(MeshRealData, EveryRealSceneBuildsItsMeshes) {
    const std::vector<fs::path> scenes = realdata::Scenes();
    if (scenes.empty()) GTEST_SKIP() << "no real scenes under " << realdata::Dir();
    int meshes = 0;
    for (const fs::path& path : scenes) meshes += BuildAll(ReadWholeFile(path), path.string());
    EXPECT_GT(meshes, 0);
}

// Copies cut short, and with bytes changed to digits, signs, brackets and spaces, so that indices,
// counts and face lists come out wrong in every way.
TEST(MeshRealData, DamagedCopiesBuildWithoutFault) {
    const std::vector<fs::path> scenes = realdata::Scenes();
    if (scenes.empty()) GTEST_SKIP() << "no real scenes under " << realdata::Dir();
    std::mt19937 rng(11);
    const char replacements[] = "0123456789-[]: ";
    for (const fs::path& path : scenes) {
        const std::string text = ReadWholeFile(path);
        if (text.empty() || text.size() > 4000000) continue;
        for (int copy = 0; copy < 3; ++copy) {
            std::string damaged = text.substr(0, rng() % text.size());
            for (size_t changes = damaged.size() / 400; changes > 0; --changes)
                damaged[rng() % damaged.size()] = replacements[rng() % (sizeof(replacements) - 1)];
            BuildAll(damaged, path.string() + " damaged");
        }
    }
}

}  // namespace
