// FirstMesh: numbers the corners of every usable face, links the corners that meet across smooth
// edges, finds each corner's key corner and makes one vertex per key, then fans each face.
#include "nodes/FirstMesh.h"

#include "nodes/CNodeMesh.h"
#include "nodes/KeyCornerSearch.h"

namespace {

// The edge an entry names: e for e >= 0, the complement of e for a negative entry (walked backwards).
int EdgeOf(int entry) { return entry >= 0 ? entry : ~entry; }

}  // namespace

HRESULT CNodeMesh::BuildFirstMesh(FirstMesh& first) {
    const int faceCount = faces.GetSize();
    const int edgeCount = edges.GetSize();
    const int vertexCount = positions.GetSize();

    // Faces whose every entry names an edge between two existing vertices; corner and triangle counts.
    WorkBuffer<int> faceStart;  // first corner of each face, -1 for a face that is left out
    HRESULT hr = faceStart.Allocate(faceCount > 0 ? faceCount : 0);
    if (FAILED(hr)) return hr;
    long long cornerCount = 0, triangleCount = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int* list = faces.List(f);
        int n = faces.ListSize(f);
        bool usable = true;
        for (int k = 0; k < n && usable; ++k) {
            int e = EdgeOf(list[k]);
            usable = e < edgeCount && edges[e].startVertex >= 0 && edges[e].startVertex < vertexCount &&
                     edges[e].endVertex >= 0 && edges[e].endVertex < vertexCount;
        }
        faceStart[f] = usable ? static_cast<int>(cornerCount) : -1;
        if (usable) {
            cornerCount += n;
            if (n >= 3) triangleCount += n - 2;
        }
    }
    if (3 * triangleCount > 0x7fffffff) return E_OUTOFMEMORY;
    const int corners = static_cast<int>(cornerCount);

    // Corners: scene vertex and corner pair (the corner at the edge's start, the one at its end);
    // each edge records its first use and its latest later use.
    WorkBuffer<int> cornerVertex, pairStart, pairEnd, slotA, slotB;
    hr = cornerVertex.Allocate(corners);
    if (SUCCEEDED(hr)) hr = pairStart.Allocate(corners);
    if (SUCCEEDED(hr)) hr = pairEnd.Allocate(corners);
    if (SUCCEEDED(hr)) hr = slotA.Allocate(corners, -1);
    if (SUCCEEDED(hr)) hr = slotB.Allocate(corners, -1);
    if (FAILED(hr)) return hr;
    for (MeshEdge& edge : edges) edge.firstUse = edge.secondUse = -1;
    for (int f = 0; f < faceCount; ++f) {
        int s = faceStart[f];
        if (s < 0) continue;
        const int* list = faces.List(f);
        int n = faces.ListSize(f);
        for (int k = 0; k < n; ++k) {
            int c = s + k;
            int successor = s + (k + 1 == n ? 0 : k + 1);
            MeshEdge& edge = edges[EdgeOf(list[k])];
            bool forward = list[k] >= 0;
            cornerVertex[c] = forward ? edge.startVertex : edge.endVertex;
            pairStart[c] = forward ? c : successor;
            pairEnd[c] = forward ? successor : c;
            if (edge.firstUse == -1) {
                edge.firstUse = c;
            } else {
                edge.secondUse = c;
            }
        }
    }

    // Links across smooth edges: the two uses' corners at the edge's start are joined, and so are
    // those at its end. Slot A takes the first link, slot B the next.
    auto link = [&](int x, int y) {
        if (slotA[x] == -1) {
            slotA[x] = y;
        } else {
            slotB[x] = y;
        }
    };
    for (const MeshEdge& edge : edges) {
        if (edge.smooth == 0 || edge.firstUse == -1 || edge.secondUse == -1) continue;
        int a0 = pairStart[edge.firstUse], a1 = pairEnd[edge.firstUse];
        int b0 = pairStart[edge.secondUse], b1 = pairEnd[edge.secondUse];
        link(b0, a0);
        link(b1, a1);
        link(a0, b0);
        link(a1, b1);
    }
    pairStart.Release();
    pairEnd.Release();

    // Key corners; the first corner to use a key makes its vertex.
    WorkBuffer<int> keys;
    hr = keys.Allocate(corners);
    if (SUCCEEDED(hr)) hr = FindKeyCorners(slotA.Data(), slotB.Data(), corners, keys.Data());
    if (FAILED(hr)) return hr;
    slotA.Release();
    WorkBuffer<int>& keyVertex = slotB;  // reused: the first-mesh vertex of each key corner, -1 before
    for (int c = 0; c < corners; ++c) keyVertex[c] = -1;
    int madeVertices = 0;
    for (int c = 0; c < corners; ++c) {
        int& vertex = keyVertex[keys[c]];
        if (vertex == -1) vertex = madeVertices++;
        keys[c] = vertex;  // from here on: the corner's first-mesh vertex
    }
    WorkBuffer<int>& cornerVertexNumber = keys;
    hr = first.buildVertices.Allocate(madeVertices, SkinnedVertex{});
    if (FAILED(hr)) return hr;
    for (int c = 0; c < corners; ++c) {
        if (keyVertex[c] == -1) continue;  // not a key corner
        const D3DXVECTOR3& p = positions[cornerVertex[c]];
        SkinnedVertex& v = first.buildVertices[keyVertex[c]];
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
    }
    keyVertex.Release();

    // Triangles: the fan (u0, ug, u(g-1)) of every face with three or more corners.
    const size_t indexCount = 3 * static_cast<size_t>(triangleCount);
    WorkBuffer<int> groups;
    hr = first.buildIndices.Allocate(indexCount);
    if (SUCCEEDED(hr)) hr = first.indexUVs.Allocate(indexCount);
    if (SUCCEEDED(hr)) hr = first.indexSceneVertices.Allocate(indexCount);
    if (SUCCEEDED(hr)) hr = first.triangleGroups.Allocate(static_cast<size_t>(triangleCount));
    if (SUCCEEDED(hr)) hr = groups.Allocate(faceCount > 0 ? faceCount : 0);
    if (SUCCEEDED(hr)) hr = faceGroups.Resolve(faceCount, groups.Data());
    if (FAILED(hr)) return hr;
    size_t at = 0, triangle = 0;
    for (int f = 0; f < faceCount; ++f) {
        int s = faceStart[f];
        int n = faces.ListSize(f);
        if (s < 0 || n < 3) continue;
        const int* uvList = f < faceUVs.GetSize() ? faceUVs.List(f) : nullptr;
        int uvCount = uvList != nullptr ? faceUVs.ListSize(f) : 0;
        for (int g = 2; g < n; ++g) {
            const int k[3] = {0, g, g - 1};
            for (int i = 0; i < 3; ++i) {
                first.buildIndices[at] = cornerVertexNumber[s + k[i]];
                first.indexUVs[at] = k[i] < uvCount ? uvList[k[i]] : -1;
                first.indexSceneVertices[at] = cornerVertex[s + k[i]];
                ++at;
            }
            first.triangleGroups[triangle++] = groups[f];
        }
    }
    return S_OK;
}
