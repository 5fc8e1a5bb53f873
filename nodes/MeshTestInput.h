// MeshTestInput: helpers for the mesh tests: feed a CNodeMesh from plain lists through its CNode
// operations, and read a drawable mesh's vertices and triangles back.
#pragma once
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gfx/Mesh.h"
#include "nodes/CNodeMesh.h"
#include "nodes/FirstMesh.h"
#include "nodes/SkinnedVertex.h"

inline GrowableArray<int> IntList(const std::vector<int>& values) {
    GrowableArray<int> list;
    for (int v : values) list.Add(v);
    return list;
}

struct MeshInput {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<int, 3>> edges;  // start, end, smooth
    std::vector<std::vector<int>> faces;    // signed edge entries
    std::vector<std::vector<int>> faceUVs;  // empty: the face gets the zero list from PadFaceUVs
    std::vector<std::array<float, 2>> uvs;

    // Feeds the node the way the reader does: PadFaceUVs before every face and at the end.
    void FeedTo(CNodeMesh& mesh) const {
        for (const auto& p : positions) mesh.AddVertex(p[0], p[1], p[2]);
        for (const auto& e : edges) mesh.AddEdge(e[0], e[1], e[2]);
        for (const auto& uv : uvs) mesh.AddUV(uv[0], uv[1]);
        for (size_t f = 0; f < faces.size(); ++f) {
            mesh.PadFaceUVs();
            mesh.AddFaceEdges(IntList(faces[f]));
            mesh.EndFace();
            if (f < faceUVs.size() && !faceUVs[f].empty()) mesh.AddFaceUVs(IntList(faceUVs[f]));
        }
        mesh.PadFaceUVs();
    }
};

// Every edge smooth (1) or hard (0).
inline void SetSmooth(MeshInput& input, int smooth) {
    for (auto& e : input.edges) e[2] = smooth;
}

// The cube of side 2 around the origin: 8 vertices, 12 edges, 6 four-cornered faces wound
// counter-clockwise seen from outside.
inline MeshInput Cube(int smooth) {
    MeshInput m;
    for (int i = 0; i < 8; ++i) m.positions.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        std::vector<int> face;
        for (int k = 0; k < 4; ++k) {
            int a = q[k], b = q[(k + 1) % 4];
            int found = -1;
            for (size_t e = 0; e < m.edges.size(); ++e) {
                if (m.edges[e][0] == a && m.edges[e][1] == b) found = static_cast<int>(e);
                if (m.edges[e][0] == b && m.edges[e][1] == a) found = ~static_cast<int>(e);
            }
            if (found == -1) {
                m.edges.push_back({a, b, smooth});
                found = static_cast<int>(m.edges.size()) - 1;
            }
            face.push_back(found);
        }
        m.faces.push_back(face);
    }
    return m;
}

// The first mesh of a node, read in plain lists: per vertex the scene vertex of its key corner;
// per triangle corner the first-mesh vertex and texture-coordinate index (-1: none); per triangle
// its face's object group.
struct FirstMeshLists {
    std::vector<int> vertexSceneVertices;
    std::vector<int> indices;
    std::vector<int> uvIndices;
    std::vector<int> triangleGroups;
};

inline FirstMeshLists ReadFirstMesh(CNodeMesh& mesh) {
    FirstMeshLists lists;
    FirstMesh first;
    if (FAILED(mesh.BuildFirstMesh(first))) return lists;
    for (size_t v = 0; v < first.vertexCorners.Size(); ++v)
        lists.vertexSceneVertices.push_back(mesh.CornerSceneVertex(first.vertexCorners[v]));
    std::vector<int> groups(static_cast<size_t>(mesh.faces.GetSize()));
    mesh.faceGroups.Resolve(mesh.faces.GetSize(), groups.data());
    int corner = 0;
    ForEachTriangleCorner(mesh.faces, first, [&](int f, int k, int c) {
        lists.indices.push_back(first.cornerVertices[c]);
        bool listed = f < mesh.faceUVs.GetSize() && k < mesh.faceUVs.ListSize(f);
        lists.uvIndices.push_back(listed ? mesh.faceUVs.List(f)[k] : -1);
        if (corner++ % 3 == 0) lists.triangleGroups.push_back(groups[f]);
    });
    return lists;
}

inline SkinnedVertex VertexAt(const ID3DXMesh* mesh, DWORD i) {
    SkinnedVertex v;
    std::memcpy(&v, mesh->Vertices().data() + static_cast<size_t>(i) * sizeof(SkinnedVertex), sizeof(v));
    return v;
}

inline std::vector<SkinnedVertex> AllVertices(const ID3DXMesh* mesh) {
    std::vector<SkinnedVertex> all;
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) all.push_back(VertexAt(mesh, i));
    return all;
}

// The drawable vertices that lie at a position.
inline std::vector<SkinnedVertex> VerticesAt(const ID3DXMesh* mesh, float x, float y, float z) {
    std::vector<SkinnedVertex> found;
    for (const SkinnedVertex& v : AllVertices(mesh)) {
        if (v.position[0] == x && v.position[1] == y && v.position[2] == z) found.push_back(v);
    }
    return found;
}
