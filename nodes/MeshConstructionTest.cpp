// Tests of the drawable mesh construction: first-mesh vertices and fan triangles (the worked
// two-face example and the cube), normals, texture seams, skin weights in the blend slots,
// material subsets, and input that names what does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "gfx/Device.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodePhong.h"
#include "nodes/CNodeShadingEngine.h"
#include "nodes/CNodeSkinCluster.h"
#include "nodes/FirstMesh.h"
#include "nodes/MeshTestInput.h"

namespace {

FirstMeshLists BuildFirst(const MeshInput& input) {
    CNodeMesh mesh;
    input.FeedTo(mesh);
    return ReadFirstMesh(mesh);
}

// Builds the drawable mesh; null when the node gave none.
ID3DXMesh* Build(CNodeMesh& mesh, CNodeSkinCluster* skin = nullptr) {
    static IDirect3DDevice9 device;
    ID3DXMesh* out = nullptr;
    EXPECT_EQ(mesh.CreateMesh(&device, &out, skin), S_OK);
    return out;
}

// Scene vertices 0 to 5 and the seven edges of two quads sharing edge 1.
MeshInput WorkedExample(int edge1Smooth) {
    MeshInput m;
    for (int i = 0; i < 6; ++i) m.positions.push_back({static_cast<float>(i), 0, 0});
    m.edges = {{0, 1, 0}, {1, 4, edge1Smooth}, {4, 3, 0}, {3, 0, 0}, {1, 2, 0}, {2, 5, 0}, {5, 4, 0}};
    m.faces = {{0, 1, 2, 3}, {4, 5, 6, -2}};
    return m;
}

// Two triangles of a unit square sharing edge 1-2: corners at scene vertices 0, 1, 2 and 2, 1, 3.
MeshInput TwoTriangles(int sharedSmooth) {
    MeshInput m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    m.edges = {{0, 1, 0}, {1, 2, sharedSmooth}, {2, 0, 0}, {1, 3, 0}, {3, 2, 0}};
    m.faces = {{0, 1, 2}, {~1, 3, 4}};
    return m;
}

TEST(FirstMesh, FansReverseTheWinding) {
    MeshInput quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.edges = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 0, 0}};
    quad.faces = {{0, 1, 2, 3}};
    EXPECT_EQ(BuildFirst(quad).indices, (std::vector<int>{0, 2, 1, 0, 3, 2}));
    MeshInput triangle = TwoTriangles(0);
    triangle.faces.pop_back();
    EXPECT_EQ(BuildFirst(triangle).indices, (std::vector<int>{0, 2, 1}));
}

TEST(FirstMesh, WorkedExampleSharesTheSmoothEdgesEnds) {
    FirstMeshLists smooth = BuildFirst(WorkedExample(1));
    // Vertices made by corners 0, 1, 2, 3, 5 and 6, at scene vertices 0, 1, 4, 3, 2 and 5.
    EXPECT_EQ(smooth.vertexSceneVertices, (std::vector<int>{0, 1, 4, 3, 2, 5}));
    EXPECT_EQ(smooth.indices, (std::vector<int>{0, 2, 1, 0, 3, 2, 1, 5, 4, 1, 2, 5}));

    FirstMeshLists hard = BuildFirst(WorkedExample(0));
    EXPECT_EQ(hard.vertexSceneVertices, (std::vector<int>{0, 1, 4, 3, 1, 2, 5, 4}));
    EXPECT_EQ(hard.indices, (std::vector<int>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
}

TEST(FirstMesh, CubeHasEightSmoothOrTwentyFourHardVertices) {
    EXPECT_EQ(BuildFirst(Cube(1)).vertexSceneVertices.size(), 8u);
    EXPECT_EQ(BuildFirst(Cube(0)).vertexSceneVertices.size(), 24u);
    EXPECT_EQ(BuildFirst(Cube(1)).indices.size(), 36u);
}

TEST(FirstMesh, FacesTouchingAtAVertexOnlyDoNotShareIt) {
    MeshInput m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    m.edges = {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {0, 3, 1}, {3, 4, 1}, {4, 0, 1}};
    m.faces = {{0, 1, 2}, {3, 4, 5}};
    EXPECT_EQ(BuildFirst(m).vertexSceneVertices.size(), 6u);
}

TEST(FirstMesh, FacesOfManyCornersAreFanned) {
    const int n = 150;
    MeshInput m;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * i / n;
        m.positions.push_back({std::cos(a), std::sin(a), 0});
        m.edges.push_back({i, (i + 1) % n, 0});
    }
    m.faces.push_back({});
    for (int i = 0; i < n; ++i) m.faces[0].push_back(i);
    FirstMeshLists first = BuildFirst(m);
    EXPECT_EQ(first.indices.size(), 3u * (n - 2));
    EXPECT_EQ(first.vertexSceneVertices.size(), static_cast<size_t>(n));
    EXPECT_EQ(first.indices[3 * (n - 3) + 1], n - 1);
}

// Faces naming a missing edge, or an edge with a missing vertex, have no corners and no
// triangles; the faces after them keep their own texture-coordinate lists and groups.
TEST(FirstMesh, FacesNamingMissingEdgesOrVerticesAreLeftOut) {
    const std::vector<std::vector<int>> badFaces = {{0, 1, 99}, {0, 1, ~99}, {5, 1, 2}, {6, 1, 2}, {0, INT32_MIN, 2}};
    for (const auto& bad : badFaces) {
        MeshInput m = TwoTriangles(1);
        m.edges.push_back({0, 7, 1});   // edge 5: vertex 7 is missing
        m.edges.push_back({-1, 1, 1});  // edge 6: a negative vertex
        m.uvs = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {1, 1}};
        m.faces.insert(m.faces.begin() + 1, bad);
        m.faceUVs = {{0, 1, 2}, {3, 3, 3}, {1, 3, 2}};
        CNodeMesh mesh;
        m.FeedTo(mesh);
        mesh.AssignFaces(2, 2, 6);
        FirstMeshLists first = ReadFirstMesh(mesh);
        // The same vertices and triangles as without the bad face.
        EXPECT_EQ(first.vertexSceneVertices, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(first.indices, (std::vector<int>{0, 2, 1, 2, 3, 1}));
        EXPECT_EQ(first.uvIndices, (std::vector<int>{0, 2, 1, 1, 2, 3}));
        EXPECT_EQ(first.triangleGroups, (std::vector<int>{0, 6}));
    }
}

TEST(FirstMesh, FaceGroupsFollowTheAssignmentsInOrder) {
    MeshInput m = Cube(0);
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> assignments;
        std::vector<int> faceGroups;  // per cube face
    };
    const Case cases[] = {
        {"none", {}, {0, 0, 0, 0, 0, 0}},
        {"later wins", {{0, 1, 2}, {1, 1, 4}}, {2, 4, 0, 0, 0, 0}},
        {"overlaps", {{0, 5, 1}, {2, 3, 2}, {3, 4, 3}}, {1, 1, 2, 3, 3, 1}},
        {"first above last assigns nothing", {{5, 3, 7}}, {0, 0, 0, 0, 0, 0}},
        {"negative numbers are ignored", {{-1, 2, 5}, {0, -3, 5}, {1, 1, -2}}, {0, 0, 0, 0, 0, 0}},
        {"beyond the last face", {{4, 2000000000, 9}}, {0, 0, 0, 0, 9, 9}},
        {"wholly beyond", {{7, 9, 9}}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CNodeMesh mesh;
        m.FeedTo(mesh);
        for (const auto& a : c.assignments) mesh.AssignFaces(a[0], a[1], a[2]);
        std::vector<int> expected;
        for (int g : c.faceGroups) expected.insert(expected.end(), {g, g});
        EXPECT_EQ(ReadFirstMesh(mesh).triangleGroups, expected) << c.name;
    }
}

// Every AddFaceUVs appends a list; the list at position f belongs to face f.
TEST(FirstMesh, TextureCoordinateListsArePositional) {
    MeshInput m = TwoTriangles(0);
    CNodeMesh mesh;
    for (const auto& p : m.positions) mesh.AddVertex(p[0], p[1], p[2]);
    for (const auto& e : m.edges) mesh.AddEdge(e[0], e[1], e[2]);
    mesh.PadFaceUVs();
    mesh.AddFaceEdges(IntList(m.faces[0]));
    mesh.AddFaceUVs(IntList({1, 2, 3}));
    mesh.AddFaceUVs(IntList({4, 5}));  // a second list for face 0: face 1 takes it, short as it is
    mesh.PadFaceUVs();
    mesh.AddFaceEdges(IntList(m.faces[1]));
    mesh.PadFaceUVs();
    EXPECT_EQ(ReadFirstMesh(mesh).uvIndices, (std::vector<int>{1, 3, 2, 4, -1, 5}));
}

TEST(CreateMesh, NoTrianglesGiveSuccessAndNoMesh) {
    IDirect3DDevice9 device;
    ID3DXMesh* const untouched = reinterpret_cast<ID3DXMesh*>(0x1234);
    MeshInput lines = TwoTriangles(1);
    lines.faces = {{0}, {1, ~1}};
    for (const MeshInput& m : {MeshInput{}, lines}) {
        CNodeMesh mesh;
        m.FeedTo(mesh);
        ID3DXMesh* out = untouched;
        EXPECT_EQ(mesh.CreateMesh(&device, &out, nullptr), S_OK);
        EXPECT_EQ(out, untouched);
    }
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(CreateMesh, SmoothCubeAveragesNormalsAndHardCubeIsFlat) {
    for (int smooth : {1, 0}) {
        CNodeMesh mesh;
        Cube(smooth).FeedTo(mesh);
        ID3DXMesh* out = Build(mesh);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetNumFaces(), 12u);
        EXPECT_EQ(out->GetNumVertices(), smooth ? 8u : 24u);
        std::set<double> sides;
        for (DWORD t = 0; t < out->GetNumFaces(); ++t) {
            const SkinnedVertex a = VertexAt(out, out->Indices()[3 * t]), b = VertexAt(out, out->Indices()[3 * t + 1]),
                                c = VertexAt(out, out->Indices()[3 * t + 2]);
            // The face's plane: the axis on which all three corners agree.
            int axis = 0;
            while (!(a.position[axis] == b.position[axis] && b.position[axis] == c.position[axis])) ++axis;
            for (const SkinnedVertex& v : {a, b, c}) {
                float expected[3] = {0, 0, 0};
                if (smooth) {
                    for (int k = 0; k < 3; ++k) expected[k] = v.position[k] / std::sqrt(3.0f);
                } else {
                    expected[axis] = v.position[axis];
                }
                double dot = 0;
                for (int k = 0; k < 3; ++k) dot += expected[k] * v.normal[k];
                EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5);
                sides.insert(dot > 0 ? 1 : -1);
            }
        }
        EXPECT_EQ(sides.size(), 1u) << "all normals point out, or all in";
        out->Release();
    }
}

// Across a smooth edge whose ends carry different texture coordinates in the two faces, each end
// has two drawable vertices with equal position and normal.
TEST(CreateMesh, TextureSeamSplitsVerticesButNotNormals) {
    MeshInput m = TwoTriangles(1);
    m.uvs = {{0, 0}, {0.25f, 0.75f}, {0.5f, 0.5f}, {1, 1}, {0.75f, 0.25f}, {0.125f, 0.5f}};
    m.faceUVs = {{0, 1, 2}, {4, 3, 5}};
    CNodeMesh mesh;
    m.FeedTo(mesh);
    ID3DXMesh* out = Build(mesh);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetNumVertices(), 6u);
    const std::map<int, std::set<std::pair<float, float>>> expected = {
        {1, {{0.25f, 0.75f}, {1, 1}}}, {2, {{0.5f, 0.5f}, {0.75f, 0.25f}}}};
    for (const auto& [scene, uvsThere] : expected) {
        const auto& p = m.positions[scene];
        std::vector<SkinnedVertex> there = VerticesAt(out, p[0], p[1], p[2]);
        ASSERT_EQ(there.size(), 2u);
        EXPECT_EQ(std::memcmp(there[0].normal, there[1].normal, sizeof(there[0].normal)), 0);
        std::set<std::pair<float, float>> got;
        for (const auto& v : there) got.insert({v.texCoord[0], v.texCoord[1]});
        EXPECT_EQ(got, uvsThere);
    }
    out->Release();
}

// Texture coordinates: none at all, an index out of range, and zeros whose sign differs.
TEST(CreateMesh, TextureCoordinatesAreReadOnlyInRangeAndComparedByBytes) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> uvs;
        std::vector<std::vector<int>> faceUVs;
        DWORD vertices;
        std::set<std::pair<float, float>> texCoords;
    };
    const Case cases[] = {
        {"no coordinates", {}, {{5, 6, 7}, {1, 2, 3}}, 4, {{0, 0}}},
        {"out of range reads (0, 0)", {{0.5f, 0.25f}}, {{0, 9, -4}, {9, 9, 0}}, 4, {{0, 0}, {0.5f, 0.25f}}},
        {"-0 and 0 stay apart", {{0, 0}, {-0.0f, 0}}, {{0, 0, 0}, {1, 1, 1}}, 6, {{0, 0}}},
    };
    for (const Case& c : cases) {
        MeshInput m = TwoTriangles(1);
        m.uvs = c.uvs;
        m.faceUVs = c.faceUVs;
        CNodeMesh mesh;
        m.FeedTo(mesh);
        ID3DXMesh* out = Build(mesh);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetNumVertices(), c.vertices) << c.name;
        std::set<std::pair<float, float>> got;
        for (const auto& v : AllVertices(out)) got.insert({v.texCoord[0], v.texCoord[1]});
        EXPECT_EQ(got, c.texCoords) << c.name;
        out->Release();
    }
}

TEST(CreateMesh, SkinWeightsFillTheBlendSlots) {
    // One triangle per scene vertex list; scene vertex v at x = v.
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> pairs;
        std::array<float, 4> weights;
        std::array<std::uint16_t, 4> indices;
    };
    const Case cases[] = {
        {"no pairs", {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"copied in order, not sorted or normalised", {{3, 0.4f}, {7, 0.6f}}, {0.4f, 0.6f, 0, 0}, {3, 7, 0, 0}},
        {"the whole influence number", {{300, 1.5f}, {70000, 0.5f}}, {1.5f, 0.5f, 0, 0}, {300, kNoBlendIndex, 0, 0}},
        {"the largest number a vertex holds", {{32767, 1.0f}, {32768, 1.0f}}, {1, 1, 0, 0}, {32767, kNoBlendIndex, 0, 0}},
        {"four stay as they are", {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.1f}}, {0.1f, 0.2f, 0.3f, 0.1f}, {1, 2, 3, 4}},
        {"of six the four largest, renormalised to the total",
         {{1, 0.1f}, {2, 0.3f}, {3, 0.05f}, {4, 0.2f}, {5, 0.25f}, {6, 0.1f}},
         {0.1f / 0.85f, 0.3f / 0.85f, 0.2f / 0.85f, 0.25f / 0.85f},
         {1, 2, 4, 5}},
        {"ties keep the earlier pair", {{1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {4, 0.5f}, {5, 0.5f}}, {0.625f, 0.625f, 0.625f, 0.625f}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        MeshInput m = TwoTriangles(0);
        CNodeMesh mesh;
        m.FeedTo(mesh);
        CNodeSkinCluster skin;
        for (const auto& [influence, weight] : c.pairs) skin.AddWeight(2, influence, weight);
        skin.AddWeight(0, 9, 1.0f);
        ID3DXMesh* out = Build(mesh, &skin);
        ASSERT_NE(out, nullptr);
        for (const SkinnedVertex& v : AllVertices(out)) {
            if (v.position[0] == 0 && v.position[1] == 1) {
                for (int j = 0; j < 4; ++j) {
                    EXPECT_NEAR(v.blendWeights[j], c.weights[j], 1e-6) << c.name << " slot " << j;
                    EXPECT_EQ(v.blendIndices[j], c.indices[j]) << c.name << " slot " << j;
                }
            } else if (v.position[0] == 0 && v.position[1] == 0) {
                EXPECT_EQ(v.blendWeights[0], 1.0f);
                EXPECT_EQ(v.blendIndices[0], 9);
            } else {
                // Vertices 1 and 3: beyond what the skin cluster received.
                for (int j = 0; j < 4; ++j) EXPECT_EQ(v.blendWeights[j], 0.0f);
            }
        }
        out->Release();
    }
}

TEST(CreateMesh, WithoutSkinClusterWeightsAndIndicesAreZero) {
    CNodeMesh mesh;
    Cube(1).FeedTo(mesh);
    ID3DXMesh* out = Build(mesh);
    ASSERT_NE(out, nullptr);
    for (const SkinnedVertex& v : AllVertices(out)) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(v.blendWeights[j], 0.0f);
            EXPECT_EQ(v.blendIndices[j], 0);
            EXPECT_EQ(v.texCoord[j % 2], 0.0f);
        }
    }
    out->Release();
}

// Object group 1 colours faces 0 and 1 through a shading group whose material has index 4; face
// 2 has no group (0, unconnected: draws as material 0); faces 3 and 4 are in unconnected group 3.
TEST(CreateMesh, ObjectGroupsBecomeMaterialSubsets) {
    CNodePhong material(4);
    CNodeShadingEngine shadingGroup;
    shadingGroup.Connect(&material, u"ss");
    CNodeMesh mesh;
    Cube(0).FeedTo(mesh);
    mesh.Connect(&shadingGroup, u"iog.og[1]");
    mesh.AssignFaces(0, 1, 1);
    mesh.AssignFaces(3, 4, 3);
    ID3DXMesh* out = Build(mesh);
    ASSERT_NE(out, nullptr);
    std::map<DWORD, DWORD> subsetTriangles;
    for (const D3DXATTRIBUTERANGE& range : out->AttributeTable()) subsetTriangles[range.AttribId] += range.FaceCount;
    EXPECT_EQ(subsetTriangles, (std::map<DWORD, DWORD>{{0, 4}, {3, 4}, {4, 4}}));
    // Drawing subset m draws exactly the triangles whose attribute is m.
    for (const D3DXATTRIBUTERANGE& range : out->AttributeTable()) {
        for (DWORD t = range.FaceStart; t < range.FaceStart + range.FaceCount; ++t)
            EXPECT_EQ(out->Attributes()[t], range.AttribId);
    }
    out->Release();
}

TEST(CreateMesh, MoreThan65535VerticesUseThirtyTwoBitIndices) {
    MeshInput m;
    const int side = 130;  // 129 x 129 hard quads: 66564 vertices
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) m.positions.push_back({static_cast<float>(x), static_cast<float>(y), 0});
    auto horizontal = [&](int x, int y) { return y * (side - 1) + x; };
    auto vertical = [&](int x, int y) { return side * (side - 1) + y * side + x; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x + 1 < side; ++x) m.edges.push_back({y * side + x, y * side + x + 1, 0});
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x < side; ++x) m.edges.push_back({y * side + x, (y + 1) * side + x, 0});
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
            m.faces.push_back({horizontal(x, y), vertical(x + 1, y), ~horizontal(x, y + 1), ~vertical(x, y)});
    CNodeMesh mesh;
    m.FeedTo(mesh);
    ID3DXMesh* out = Build(mesh);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetNumVertices(), 4u * 129 * 129);
    EXPECT_EQ(*std::max_element(out->Indices().begin(), out->Indices().end()), 4u * 129 * 129 - 1);
    out->Release();
}

}  // namespace
