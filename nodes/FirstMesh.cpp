// FirstMesh: finds the usable faces, records each edge's uses, links the corners that meet across
// smooth edges, finds each corner's key corner and gives each key one first-mesh vertex.
#include "nodes/FirstMesh.h"

#include <utility>

#include "nodes/CNodeMesh.h"
#include "nodes/HierarchicalBitset.h"
#include "nodes/KeyCornerSearch.h"

namespace {

// The edge an entry names: e for e >= 0, the complement of e for a negative entry (walked backwards).
int EdgeOf(int entry) { return entry >= 0 ? entry : ~entry; }

}  // namespace

int CNodeMesh::CornerSceneVertex(int corner) const {
    const int entry = faces.Entries()[corner];
    const MeshEdge& edge = edges[EdgeOf(entry)];
    return entry >= 0 ? edge.startVertex : edge.endVertex;
}

HRESULT CNodeMesh::BuildFirstMesh(FirstMesh& first) {
    const int faceCount = faces.GetSize();
    const int corners = faces.TotalEntries();
    const int edgeCount = edges.GetSize();
    const int vertexCount = positions.GetSize();
    const int* entries = faces.Entries();

    // Usable faces: every entry names an edge between two existing vertices. faceStarts marks the
    // first corner of every face (and the end), so that a face's last corner finds its first.
    HierarchicalBitset faceStarts;
    HRESULT hr = first.usableFaces.Allocate(static_cast<size_t>(faceCount));
    if (SUCCEEDED(hr)) hr = faceStarts.Allocate(static_cast<size_t>(corners) + 1);
    if (FAILED(hr)) return hr;
    faceStarts.Set(static_cast<size_t>(corners));
    long long triangles = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int s = faces.Start(f), n = faces.ListSize(f);
        bool usable = true;
        for (int k = 0; k < n && usable; ++k) {
            const int e = EdgeOf(entries[s + k]);
            usable = e < edgeCount && edges[e].startVertex >= 0 && edges[e].startVertex < vertexCount &&
                     edges[e].endVertex >= 0 && edges[e].endVertex < vertexCount;
        }
        first.usableFaces[f] = usable;
        if (n > 0) faceStarts.Set(static_cast<size_t>(s));
        if (usable && n >= 3) triangles += n - 2;
    }
    if (3 * triangles > 0x7fffffff) return E_OUTOFMEMORY;
    first.triangleCount = static_cast<size_t>(triangles);

    // Each edge records its first use and its latest later use.
    for (MeshEdge& edge : edges) edge.firstUse = edge.secondUse = -1;
    for (int f = 0; f < faceCount; ++f) {
        if (!first.usableFaces[f]) continue;
        for (int c = faces.Start(f), end = c + faces.ListSize(f); c < end; ++c) {
            MeshEdge& edge = edges[EdgeOf(entries[c])];
            (edge.firstUse == -1 ? edge.firstUse : edge.secondUse) = c;
        }
    }

    // Links across smooth edges: the two uses' corners at the edge's start are joined, and so are
    // those at its end. A corner's pair is (the corner at its edge's start, the one at its end).
    WorkBuffer<LinkSlots> slots;
    hr = slots.Allocate(static_cast<size_t>(corners), LinkSlots{-1, -1});
    if (FAILED(hr)) return hr;
    auto successor = [&](int c) {
        return faceStarts.Test(static_cast<size_t>(c) + 1) ? static_cast<int>(faceStarts.Prev(static_cast<size_t>(c)))
                                                           : c + 1;
    };
    auto link = [&](int x, int y) { (slots[x].a == -1 ? slots[x].a : slots[x].b) = y; };
    for (const MeshEdge& edge : edges) {
        if (edge.smooth == 0 || edge.firstUse == -1 || edge.secondUse == -1) continue;
        int a0 = edge.firstUse, a1 = successor(a0);
        if (entries[edge.firstUse] < 0) std::swap(a0, a1);
        int b0 = edge.secondUse, b1 = successor(b0);
        if (entries[edge.secondUse] < 0) std::swap(b0, b1);
        link(b0, a0);
        link(b1, a1);
        link(a0, b0);
        link(a1, b1);
    }

    // Key corners; the first corner to use a key makes its vertex.
    hr = first.cornerVertices.Allocate(static_cast<size_t>(corners));
    if (SUCCEEDED(hr)) hr = FindKeyCorners(slots.Data(), corners, first.cornerVertices.Data());
    if (FAILED(hr)) return hr;
    // The slots' room, reused: keyVertex(c) is the first-mesh vertex of key corner c, -1 before.
    for (int c = 0; c < corners; ++c) slots[c].a = -1;
    auto keyVertex = [&](int c) -> int& { return slots[c].a; };
    int made = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int s = faces.Start(f), end = s + faces.ListSize(f);
        for (int c = s; c < end; ++c) {
            if (!first.usableFaces[f]) {
                first.cornerVertices[c] = -1;
                continue;
            }
            int& vertex = keyVertex(first.cornerVertices[c]);
            if (vertex == -1) vertex = made++;
            first.cornerVertices[c] = vertex;
        }
    }
    hr = first.vertexCorners.Allocate(static_cast<size_t>(made));
    if (FAILED(hr)) return hr;
    for (int c = 0; c < corners; ++c) {
        if (keyVertex(c) != -1) first.vertexCorners[keyVertex(c)] = c;
    }
    return S_OK;
}
