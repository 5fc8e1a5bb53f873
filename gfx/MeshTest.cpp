// Tests of the CPU side of ID3DXMesh: creation and locks, attribute sort and table, optimisation
// keeping every subset's triangles, and vertex normals.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/SkinnedVertex.h"

namespace {

using P3 = std::array<float, 3>;

struct MeshData {
    std::vector<P3> pos;
    std::vector<DWORD> idx;
    std::vector<DWORD> attr;  // empty: all 0
};

// Owns one reference.
struct MeshRef {
    ID3DXMesh* m = nullptr;
    MeshRef() = default;
    MeshRef(const MeshRef&) = delete;
    ~MeshRef() {
        if (m != nullptr) m->Release();
    }
    ID3DXMesh* operator->() const { return m; }
};

void Make(IDirect3DDevice9& device, const MeshData& d, MeshRef& out) {
    ASSERT_EQ(D3DXCreateMesh(DWORD(d.idx.size() / 3), DWORD(d.pos.size()), D3DXMESH_32BIT | D3DXMESH_MANAGED,
                             kSkinnedVertexDeclaration, &device, &out.m),
              S_OK);
    void* v = nullptr;
    void* i = nullptr;
    DWORD* a = nullptr;
    ASSERT_EQ(out->LockVertexBuffer(0, &v), S_OK);
    ASSERT_EQ(out->LockIndexBuffer(0, &i), S_OK);
    ASSERT_EQ(out->LockAttributeBuffer(0, &a), S_OK);
    auto* sv = static_cast<SkinnedVertex*>(v);
    for (size_t k = 0; k < d.pos.size(); ++k) {
        std::memcpy(sv[k].position, d.pos[k].data(), 12);
        sv[k].texCoord[0] = float(k);  // makes every vertex distinct in its bytes
        sv[k].normal[0] = sv[k].normal[1] = sv[k].normal[2] = 5;  // overwritten by the normals
    }
    std::memcpy(i, d.idx.data(), d.idx.size() * 4);
    for (size_t k = 0; k < d.idx.size() / 3; ++k) a[k] = d.attr.empty() ? 0 : d.attr[k];
    EXPECT_EQ(out->UnlockAttributeBuffer(), S_OK);
    EXPECT_EQ(out->UnlockIndexBuffer(), S_OK);
    EXPECT_EQ(out->UnlockVertexBuffer(), S_OK);
}

const SkinnedVertex& Vertex(const ID3DXMesh* m, size_t i) {
    return reinterpret_cast<const SkinnedVertex*>(m->Vertices().data())[i];
}

P3 Normal(const ID3DXMesh* m, size_t i) {
    const SkinnedVertex& v = Vertex(m, i);
    return {v.normal[0], v.normal[1], v.normal[2]};
}

void ExpectNear(const P3& a, const P3& b, float tol, const char* what) {
    EXPECT_NEAR(a[0], b[0], tol) << what;
    EXPECT_NEAR(a[1], b[1], tol) << what;
    EXPECT_NEAR(a[2], b[2], tol) << what;
}

// A cube of 8 shared corners, each face two triangles wound clockwise seen from outside.
MeshData Cube() {
    MeshData d;
    for (int i = 0; i < 8; ++i) d.pos.push_back({float(i & 1 ? 1 : -1), float(i & 2 ? 1 : -1), float(i & 4 ? 1 : -1)});
    // Faces as corner quads, clockwise from outside (left-handed, y up).
    const int quads[6][4] = {
        {0, 2, 3, 1},  // z = -1, seen from -z
        {4, 5, 7, 6},  // z = +1
        {0, 4, 6, 2},  // x = -1
        {1, 3, 7, 5},  // x = +1
        {0, 1, 5, 4},  // y = -1
        {2, 6, 7, 3},  // y = +1
    };
    for (const auto& q : quads) {
        for (int t : {0, 1, 2, 0, 2, 3}) d.idx.push_back(DWORD(q[t]));
    }
    return d;
}

// A grid of w x h squares in the z = 0 plane, two triangles each.
MeshData Grid(int w, int h) {
    MeshData d;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) d.pos.push_back({float(x), float(y), 0});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const DWORD a = DWORD(y * (w + 1) + x), b = a + 1, c = a + DWORD(w + 1), e = c + 1;
            for (DWORD i : {a, c, e, a, e, b}) d.idx.push_back(i);
        }
    }
    return d;
}

TEST(MeshTest, CreateCountsLocksAndReleases) {
    IDirect3DDevice9 device;
    {
        MeshRef m;
        ASSERT_EQ(D3DXCreateMesh(2, 4, 0x221, kSkinnedVertexDeclaration, &device, &m.m), S_OK);
        EXPECT_EQ(device.LiveObjects(), 1);
        EXPECT_EQ(m->GetNumFaces(), 2u);
        EXPECT_EQ(m->GetNumVertices(), 4u);
        EXPECT_EQ(m->GetNumBytesPerVertex(), sizeof(SkinnedVertex));
        EXPECT_EQ(m->GetOptions(), 0x221u);
        EXPECT_EQ(m->GetDevice(), &device);
        EXPECT_EQ(m->Vertices().size(), 4u * sizeof(SkinnedVertex));
        EXPECT_EQ(m->Indices().size(), 6u);
        EXPECT_EQ(m->Attributes().size(), 2u);

        D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
        ASSERT_EQ(m->GetDeclaration(decl), S_OK);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(decl[i].Offset, kSkinnedVertexDeclaration[i].Offset);
            EXPECT_EQ(decl[i].Usage, kSkinnedVertexDeclaration[i].Usage);
            EXPECT_EQ(decl[i].Stream, kSkinnedVertexDeclaration[i].Stream);
        }
        ASSERT_NE(m->FindElement(D3DDECLUSAGE_BLENDINDICES, 0), nullptr);
        EXPECT_EQ(m->FindElement(D3DDECLUSAGE_BLENDINDICES, 0)->Offset, 48);
        EXPECT_EQ(m->FindElement(D3DDECLUSAGE_COLOR, 0), nullptr);

        // A lock hands out the CPU copy itself.
        void* v = nullptr;
        void* i = nullptr;
        DWORD* a = nullptr;
        ASSERT_EQ(m->LockVertexBuffer(0, &v), S_OK);
        ASSERT_EQ(m->LockIndexBuffer(0, &i), S_OK);
        ASSERT_EQ(m->LockAttributeBuffer(0, &a), S_OK);
        static_cast<BYTE*>(v)[51] = 7;
        static_cast<DWORD*>(i)[5] = 3;
        a[1] = 9;
        EXPECT_EQ(m->UnlockVertexBuffer(), S_OK);
        EXPECT_EQ(m->UnlockIndexBuffer(), S_OK);
        EXPECT_EQ(m->UnlockAttributeBuffer(), S_OK);
        EXPECT_EQ(m->Vertices()[51], 7);
        EXPECT_EQ(m->Indices()[5], 3u);
        EXPECT_EQ(m->Attributes()[1], 9u);
        // Unlocks without a lock, and locks without a place to put the pointer, are refused.
        EXPECT_EQ(m->UnlockVertexBuffer(), D3DERR_INVALIDCALL);
        EXPECT_EQ(m->UnlockIndexBuffer(), D3DERR_INVALIDCALL);
        EXPECT_EQ(m->UnlockAttributeBuffer(), D3DERR_INVALIDCALL);
        EXPECT_EQ(m->LockVertexBuffer(0, nullptr), D3DERR_INVALIDCALL);
        EXPECT_EQ(m->LockIndexBuffer(0, nullptr), D3DERR_INVALIDCALL);
        EXPECT_EQ(m->LockAttributeBuffer(0, nullptr), D3DERR_INVALIDCALL);

        // Reference counts.
        EXPECT_EQ(m->AddRef(), 2u);
        EXPECT_EQ(m->Release(), 1u);
        EXPECT_EQ(device.LiveObjects(), 1);
    }
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(MeshTest, CreateRefusesWhatItDoesNotSupport) {
    IDirect3DDevice9 device;
    const D3DVERTEXELEMENT9 posOnly[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 stream1[] = {{1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 6, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       D3DDECL_END()};
    const D3DVERTEXELEMENT9 empty[] = {D3DDECL_END()};
    std::vector<D3DVERTEXELEMENT9> endless(MAX_FVF_DECL_SIZE + 5, {0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0});
    for (size_t k = 0; k < endless.size(); ++k) endless[k].UsageIndex = BYTE(k);
    struct Case {
        const char* name;
        DWORD faces, verts, options;
        const D3DVERTEXELEMENT9* decl;
        IDirect3DDevice9* dev;
    };
    const std::vector<Case> cases = {
        {"null device", 1, 3, 0x221, posOnly, nullptr},
        {"null declaration", 1, 3, 0x221, nullptr, &device},
        {"no faces", 0, 3, 0x221, posOnly, &device},
        {"no vertices", 1, 0, 0x221, posOnly, &device},
        {"16-bit indices", 1, 3, 0x220, posOnly, &device},
        {"unknown option", 1, 3, 0x221 | 0x4000, posOnly, &device},
        {"second stream", 1, 3, 0x221, stream1, &device},
        {"unsupported type", 1, 3, 0x221, badType, &device},
        {"usage twice", 1, 3, 0x221, twice, &device},
        {"empty declaration", 1, 3, 0x221, empty, &device},
        {"no end marker", 1, 3, 0x221, endless.data(), &device},
        {"absurd face count", 0xFFFFFFFFu, 3, 0x221, posOnly, &device},
    };
    for (const Case& c : cases) {
        ID3DXMesh* m = nullptr;
        EXPECT_EQ(D3DXCreateMesh(c.faces, c.verts, c.options, c.decl, c.dev, &m), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(m, nullptr) << c.name;
    }
    EXPECT_EQ(D3DXCreateMesh(1, 3, 0x221, posOnly, &device, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.LiveObjects(), 0);
    // The stride is the end of the last element, whatever the order.
    const D3DVERTEXELEMENT9 shuffled[] = {{0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    MeshRef m;
    ASSERT_EQ(D3DXCreateMesh(1, 3, 0x221, shuffled, &device, &m.m), S_OK);
    EXPECT_EQ(m->GetNumBytesPerVertex(), 24u);
}

TEST(MeshTest, AttributeSortBuildsOneRangePerAttributePresent) {
    IDirect3DDevice9 device;
    // Five separate triangles with attributes 2, 0, 2, 5, 0.
    MeshData d;
    for (int t = 0; t < 5; ++t) {
        for (int k = 0; k < 3; ++k) {
            d.pos.push_back({float(t), float(k), 0});
            d.idx.push_back(DWORD(t * 3 + k));
        }
    }
    d.attr = {2, 0, 2, 5, 0};
    MeshRef m;
    Make(device, d, m);
    const std::vector<BYTE> before = m->Vertices();
    DWORD faceRemap[5];
    ASSERT_EQ(m->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, faceRemap, nullptr), S_OK);
    EXPECT_EQ(std::vector<DWORD>(faceRemap, faceRemap + 5), (std::vector<DWORD>{1, 4, 0, 2, 3}));
    EXPECT_EQ(m->Attributes(), (std::vector<DWORD>{0, 0, 2, 2, 5}));
    EXPECT_EQ(m->Indices(), (std::vector<DWORD>{3, 4, 5, 12, 13, 14, 0, 1, 2, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(m->Vertices(), before);  // the attribute sort alone moves no vertex

    struct Range {
        DWORD id, faceStart, faceCount, vertexStart, vertexCount;
    };
    const std::vector<Range> expected = {{0, 0, 2, 3, 12}, {2, 2, 2, 0, 9}, {5, 4, 1, 9, 3}};
    DWORD size = 0;
    ASSERT_EQ(m->GetAttributeTable(nullptr, &size), S_OK);
    ASSERT_EQ(size, expected.size());
    std::vector<D3DXATTRIBUTERANGE> table(size);
    ASSERT_EQ(m->GetAttributeTable(table.data(), &size), S_OK);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].AttribId, expected[i].id);
        EXPECT_EQ(table[i].FaceStart, expected[i].faceStart);
        EXPECT_EQ(table[i].FaceCount, expected[i].faceCount);
        EXPECT_EQ(table[i].VertexStart, expected[i].vertexStart);
        EXPECT_EQ(table[i].VertexCount, expected[i].vertexCount);
    }
    EXPECT_EQ(m->GetAttributeTable(table.data(), nullptr), D3DERR_INVALIDCALL);

    // With the vertex cache pass the disjoint subsets get disjoint, tight vertex ranges in subset order.
    ASSERT_EQ(m->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr, nullptr),
              S_OK);
    const std::vector<Range> tight = {{0, 0, 2, 0, 6}, {2, 2, 2, 6, 6}, {5, 4, 1, 12, 3}};
    ASSERT_EQ(m->AttributeTable().size(), tight.size());
    for (size_t i = 0; i < tight.size(); ++i) {
        EXPECT_EQ(m->AttributeTable()[i].AttribId, tight[i].id);
        EXPECT_EQ(m->AttributeTable()[i].VertexStart, tight[i].vertexStart);
        EXPECT_EQ(m->AttributeTable()[i].VertexCount, tight[i].vertexCount);
    }
    // Attribute numbers far beyond the face count (an object group number from a file) sort the same way.
    {
        MeshData big = d;
        big.attr = {4000000000u, 7, 4000000000u, 0, 7};
        MeshRef b;
        Make(device, big, b);
        DWORD remap[5];
        ASSERT_EQ(b->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, remap, nullptr), S_OK);
        EXPECT_EQ(std::vector<DWORD>(remap, remap + 5), (std::vector<DWORD>{3, 1, 4, 0, 2}));
        ASSERT_EQ(b->AttributeTable().size(), 3u);
        EXPECT_EQ(b->AttributeTable()[2].AttribId, 4000000000u);
        EXPECT_EQ(b->AttributeTable()[2].FaceStart, 3u);
        EXPECT_EQ(b->AttributeTable()[2].FaceCount, 2u);
    }

    // Unknown flags, and an adjacency out without one in, are refused.
    EXPECT_EQ(m->OptimizeInplace(D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    DWORD adj[15];
    EXPECT_EQ(m->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, adj, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// (attribute, triangle as three positions rotated so the smallest comes first) of every triangle.
std::multiset<std::pair<DWORD, std::array<P3, 3>>> TriangleSet(const ID3DXMesh* m) {
    std::multiset<std::pair<DWORD, std::array<P3, 3>>> s;
    for (size_t f = 0; f < m->GetNumFaces(); ++f) {
        std::array<P3, 3> t;
        for (int k = 0; k < 3; ++k) {
            const SkinnedVertex& v = Vertex(m, m->Indices()[f * 3 + k]);
            t[k] = {v.position[0], v.position[1], v.position[2]};
        }
        int r = 0;
        for (int k = 1; k < 3; ++k)
            if (t[k] < t[r]) r = k;
        s.insert({m->Attributes()[f], {t[r], t[(r + 1) % 3], t[(r + 2) % 3]}});
    }
    return s;
}

TEST(MeshTest, OptimisationKeepsEveryTriangleOfEverySubset) {
    IDirect3DDevice9 device;
    MeshData d = Grid(40, 30);
    // Shuffle the triangles (keeping their corner order) and spread them over attributes 0, 1, 3, 7.
    std::mt19937 rng(7);
    const size_t faces = d.idx.size() / 3;
    std::vector<size_t> perm(faces);
    for (size_t i = 0; i < faces; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<DWORD> shuffled;
    for (size_t f : perm)
        for (int k = 0; k < 3; ++k) shuffled.push_back(d.idx[f * 3 + k]);
    d.idx = shuffled;
    const DWORD attrs[] = {0, 1, 3, 7};
    for (size_t f = 0; f < faces; ++f) d.attr.push_back(attrs[(f * 7) % 4]);
    d.pos.push_back({99, 99, 99});  // a vertex no triangle uses
    MeshRef m;
    Make(device, d, m);

    const auto trianglesBefore = TriangleSet(m.m);
    const std::vector<BYTE> verticesBefore = m->Vertices();
    const std::vector<DWORD> indicesBefore = m->Indices();
    const float acmrBefore =
        meshopt_analyzeVertexCache(indicesBefore.data(), indicesBefore.size(), d.pos.size(), 16, 0, 0).acmr;

    std::vector<DWORD> faceRemap(faces);
    void* vertexRemap = nullptr;
    ASSERT_EQ(m->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, faceRemap.data(),
                                 &vertexRemap),
              S_OK);
    ASSERT_NE(vertexRemap, nullptr);
    const DWORD* vremap = static_cast<const DWORD*>(vertexRemap);

    EXPECT_EQ(TriangleSet(m.m), trianglesBefore);

    // The remaps say where everything came from.
    const size_t stride = sizeof(SkinnedVertex);
    for (size_t v = 0; v < d.pos.size(); ++v) {
        ASSERT_LT(vremap[v], d.pos.size());
        EXPECT_EQ(std::memcmp(&m->Vertices()[v * stride], &verticesBefore[vremap[v] * stride], stride), 0);
    }
    EXPECT_EQ(vremap[d.pos.size() - 1], d.pos.size() - 1);  // the unused vertex stays last
    for (size_t f = 0; f < faces; ++f) {
        std::array<DWORD, 3> now, then;
        for (int k = 0; k < 3; ++k) {
            now[k] = vremap[m->Indices()[f * 3 + k]];
            then[k] = indicesBefore[faceRemap[f] * 3 + k];
        }
        EXPECT_TRUE(std::is_permutation(now.begin(), now.end(), then.begin())) << f;
    }
    std::free(vertexRemap);

    // Subsets in attribute order, covering all triangles, each with its vertices inside its range.
    const auto& table = m->AttributeTable();
    ASSERT_EQ(table.size(), 4u);
    DWORD next = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].AttribId, attrs[i]);
        EXPECT_EQ(table[i].FaceStart, next);
        next += table[i].FaceCount;
        for (size_t f = table[i].FaceStart; f < table[i].FaceStart + table[i].FaceCount; ++f) {
            EXPECT_EQ(m->Attributes()[f], attrs[i]);
            for (int k = 0; k < 3; ++k) {
                const DWORD v = m->Indices()[f * 3 + k];
                EXPECT_GE(v, table[i].VertexStart);
                EXPECT_LT(v, table[i].VertexStart + table[i].VertexCount);
            }
        }
    }
    EXPECT_EQ(next, faces);

    // The cache pass did its job on the shuffled grid.
    const float acmrAfter =
        meshopt_analyzeVertexCache(m->Indices().data(), m->Indices().size(), d.pos.size(), 16, 0, 0).acmr;
    EXPECT_LT(acmrAfter, acmrBefore * 0.75f) << acmrBefore << " -> " << acmrAfter;
}

TEST(MeshTest, NormalsFollowTheWindingAndTheCornerAngles) {
    IDirect3DDevice9 device;
    const float r3 = 1.0f / std::sqrt(3.0f);
    struct Case {
        const char* name;
        MeshData d;
        std::vector<P3> expected;
    };
    MeshData quad;
    quad.pos = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    quad.idx = {0, 1, 2, 0, 2, 3};  // clockwise seen from -z: faces -z
    MeshData quadBack = quad;
    quadBack.idx = {0, 2, 1, 0, 3, 2};
    // The quad plus a degenerate triangle (repeated corner), a collinear one and a vertex nothing uses.
    MeshData extras = quad;
    extras.pos.push_back({2, 0, 0});
    extras.pos.push_back({7, 7, 7});
    for (DWORD i : {0u, 1u, 1u, 0u, 3u, 4u}) extras.idx.push_back(i);
    // A triangle whose normals cancel with its mirror image.
    MeshData cancel;
    cancel.pos = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    cancel.idx = {0, 1, 2, 0, 2, 1};
    std::vector<P3> cubeCorners;
    for (int i = 0; i < 8; ++i) cubeCorners.push_back({(i & 1 ? r3 : -r3), (i & 2 ? r3 : -r3), (i & 4 ? r3 : -r3)});
    const std::vector<Case> cases = {
        {"flat quad", quad, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
        {"reversed quad", quadBack, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"degenerate and unused", extras, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}}},
        {"cancelling", cancel, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        // Each corner meets three faces at a right angle each, whatever the diagonals: the outward diagonal.
        {"cube", Cube(), cubeCorners},
    };
    for (const Case& c : cases) {
        MeshRef m;
        Make(device, c.d, m);
        ASSERT_EQ(D3DXComputeNormals(m.m, nullptr), S_OK) << c.name;
        for (size_t v = 0; v < c.expected.size(); ++v) {
            const P3 n = Normal(m.m, v);
            EXPECT_FALSE(std::isnan(n[0]) || std::isnan(n[1]) || std::isnan(n[2])) << c.name;
            ExpectNear(n, c.expected[v], 1e-6f, c.name);
        }
    }
}

TEST(MeshTest, NormalsWeightByAngleNotByArea) {
    IDirect3DDevice9 device;
    // Vertex 0 has a 90 degree corner in a triangle facing -z and a 45 degree corner in a much larger
    // triangle facing +x: the normal leans 2 : 1 towards -z.
    MeshData d;
    d.pos = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 10}, {0, 10, 10}};
    d.idx = {0, 1, 2, 0, 3, 4};
    MeshRef m;
    Make(device, d, m);
    ASSERT_EQ(D3DXComputeNormals(m.m, nullptr), S_OK);
    const float pi = 3.14159265f;
    // Face normals: (0,1,0)x(1,0,0) = (0,0,-1); (0,0,10)x(0,10,10) = (-100,0,0) -> (-1,0,0).
    const float wz = pi / 2, wx = pi / 4, len = std::sqrt(wz * wz + wx * wx);
    ExpectNear(Normal(m.m, 0), {-wx / len, 0, -wz / len}, 1e-6f, "angle weighted");
    ExpectNear(Normal(m.m, 3), {-1, 0, 0}, 1e-6f, "one face");

    // Corners of 20 and 130 degrees in triangles facing +z and -y.
    {
        const float a1 = 20 * pi / 180, a2 = 130 * pi / 180;
        MeshData e;
        e.pos = {{0, 0, 0}, {std::sin(a1), std::cos(a1), 0}, {0, 1, 0}, {1, 0, 0}, {std::cos(a2), 0, std::sin(a2)}};
        e.idx = {0, 1, 2, 0, 3, 4};
        MeshRef m2;
        Make(device, e, m2);
        ASSERT_EQ(D3DXComputeNormals(m2.m, nullptr), S_OK);
        // (sin, cos, 0) x (0, 1, 0) = (0, 0, sin a1) and (1, 0, 0) x (cos a2, 0, sin a2) = (0, -sin a2, 0).
        const double w1 = a1, w2 = a2, l = std::sqrt(w1 * w1 + w2 * w2);
        ExpectNear(Normal(m2.m, 0), {0, float(-w2 / l), float(w1 / l)}, 1e-6f, "20 and 130 degrees");
    }

    // Without a normal element there is nothing to write.
    const D3DVERTEXELEMENT9 posOnly[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    MeshRef bare;
    ASSERT_EQ(D3DXCreateMesh(1, 3, 0x221, posOnly, &device, &bare.m), S_OK);
    EXPECT_EQ(D3DXComputeNormals(bare.m, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXComputeNormals(nullptr, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
