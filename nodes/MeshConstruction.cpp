// MeshConstruction: CNodeMesh::CreateMesh: the first mesh (one vertex per key corner) gets its
// normals; the drawable mesh takes them per triangle corner with texture coordinates and skin
// weights, merges identical corners, and is sorted into one subset per material.
#include <cstring>

#include "gfx/Mesh.h"
#include "nodes/BlendSlots.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodeSkinCluster.h"
#include "nodes/FirstMesh.h"
#include "nodes/GroupMaterial.h"
#include "nodes/VertexMergeTable.h"

namespace {

constexpr DWORD kMeshOptions = D3DXMESH_32BIT | D3DXMESH_MANAGED;

// Holds one mesh reference and gives it up when it goes out of scope, unless taken.
class MeshHold {
public:
    MeshHold() = default;
    MeshHold(const MeshHold&) = delete;
    MeshHold& operator=(const MeshHold&) = delete;
    ~MeshHold() {
        if (mesh_ != nullptr) mesh_->Release();
    }
    ID3DXMesh** Out() { return &mesh_; }
    ID3DXMesh* operator->() const { return mesh_; }
    ID3DXMesh* Get() const { return mesh_; }
    ID3DXMesh* Take() {
        ID3DXMesh* mesh = mesh_;
        mesh_ = nullptr;
        return mesh;
    }

private:
    ID3DXMesh* mesh_ = nullptr;
};

// Copies count plain values into a locked buffer of the mesh and unlocks it.
template <typename T, typename Lock, typename Unlock>
HRESULT CopyInto(ID3DXMesh* mesh, Lock lock, Unlock unlock, const T* values, size_t count) {
    void* data = nullptr;
    HRESULT hr = lock(mesh, &data);
    if (FAILED(hr)) return hr;
    if (count > 0) std::memcpy(data, values, count * sizeof(T));
    unlock(mesh);
    return S_OK;
}

HRESULT CopyVertices(ID3DXMesh* mesh, const SkinnedVertex* vertices, size_t count) {
    return CopyInto(
        mesh, [](ID3DXMesh* m, void** d) { return m->LockVertexBuffer(0, d); },
        [](ID3DXMesh* m) { m->UnlockVertexBuffer(); }, vertices, count);
}

HRESULT CopyIndices(ID3DXMesh* mesh, const DWORD* indices, size_t count) {
    return CopyInto(
        mesh, [](ID3DXMesh* m, void** d) { return m->LockIndexBuffer(0, d); },
        [](ID3DXMesh* m) { m->UnlockIndexBuffer(); }, indices, count);
}

HRESULT CopyAttributes(ID3DXMesh* mesh, const DWORD* attributes, size_t count) {
    return CopyInto(
        mesh,
        [](ID3DXMesh* m, void** d) {
            DWORD* a = nullptr;
            HRESULT hr = m->LockAttributeBuffer(0, &a);
            *d = a;
            return hr;
        },
        [](ID3DXMesh* m) { m->UnlockAttributeBuffer(); }, attributes, count);
}

}  // namespace

HRESULT CNodeMesh::CreateMesh(IDirect3DDevice9* device, ID3DXMesh** out, CNodeSkinCluster* skin) {
    FirstMesh first;
    HRESULT hr = BuildFirstMesh(first);
    if (FAILED(hr)) return hr;
    const size_t triangles = first.TriangleCount();
    const size_t indexCount = 3 * triangles;

    // Each triangle's object group becomes its material index (its attribute).
    WorkBuffer<DWORD> attributes;
    hr = attributes.Allocate(triangles);
    if (FAILED(hr)) return hr;
    for (size_t t = 0; t < triangles; ++t) {
        int group = first.triangleGroups[t];
        if (t > 0 && group == first.triangleGroups[t - 1]) {
            attributes[t] = attributes[t - 1];
        } else {
            attributes[t] = GroupMaterialIndex(GroupEngine(group), group);
        }
    }
    first.triangleGroups.Release();
    if (triangles == 0) return S_OK;

    // The first mesh: its vertices get normals from the triangles that share them.
    const size_t firstVertexCount = first.buildVertices.Size();
    MeshHold firstMesh;
    hr = D3DXCreateMesh(static_cast<DWORD>(triangles), static_cast<DWORD>(firstVertexCount), kMeshOptions,
                        kSkinnedVertexDeclaration, device, firstMesh.Out());
    if (FAILED(hr)) return hr;
    hr = CopyVertices(firstMesh.Get(), first.buildVertices.Data(), firstVertexCount);
    if (FAILED(hr)) return hr;
    first.buildVertices.Release();
    static_assert(sizeof(int) == sizeof(DWORD), "indices are copied as they are");
    hr = CopyIndices(firstMesh.Get(), reinterpret_cast<const DWORD*>(first.buildIndices.Data()), indexCount);
    if (FAILED(hr)) return hr;
    first.buildIndices.Release();
    D3DXComputeNormals(firstMesh.Get(), nullptr);
    void* vertexData = nullptr;
    void* indexData = nullptr;
    hr = firstMesh->LockVertexBuffer(0, &vertexData);
    if (FAILED(hr)) return hr;
    hr = firstMesh->LockIndexBuffer(0, &indexData);
    if (FAILED(hr)) return hr;
    const SkinnedVertex* firstVertices = static_cast<const SkinnedVertex*>(vertexData);
    const DWORD* firstIndices = static_cast<const DWORD*>(indexData);

    // The blend slots of every scene vertex, once.
    WorkBuffer<BlendSlots> blend;
    if (skin != nullptr) {
        hr = blend.Allocate(static_cast<size_t>(positions.GetSize()));
        if (FAILED(hr)) return hr;
        for (int v = 0; v < positions.GetSize(); ++v) {
            const GrowableArray<SkinWeight>* pairs = skin->WeightsOf(v);
            blend[v] = pairs != nullptr ? MakeBlendSlots(pairs->GetData(), pairs->GetSize()) : BlendSlots{};
        }
    }

    // Drawable vertices: one per triangle corner, merged under its first-mesh vertex when all 52
    // bytes are equal.
    size_t firstTriangles = firstMesh->GetNumFaces();
    if (firstTriangles > triangles) firstTriangles = triangles;
    const size_t drawIndexCount = 3 * firstTriangles;
    VertexMergeTable vertexBuckets;
    WorkBuffer<DWORD> buildIndices;
    hr = vertexBuckets.Reserve(static_cast<int>(firstVertexCount + firstVertexCount / 4));
    if (SUCCEEDED(hr)) hr = buildIndices.Allocate(drawIndexCount);
    if (FAILED(hr)) return hr;
    const int uvCount = uvs.GetSize();
    for (size_t at = 0; at < drawIndexCount; ++at) {
        DWORD key = firstIndices[at];
        if (key >= firstVertexCount) return E_FAIL;
        SkinnedVertex vertex{};
        std::memcpy(vertex.position, firstVertices[key].position, sizeof(vertex.position));
        std::memcpy(vertex.normal, firstVertices[key].normal, sizeof(vertex.normal));
        int uv = first.indexUVs[at];
        if (uv >= 0 && uv < uvCount) {
            vertex.texCoord[0] = uvs[uv].x;
            vertex.texCoord[1] = uvs[uv].y;
        }
        if (skin != nullptr) {
            const BlendSlots& slots = blend[first.indexSceneVertices[at]];
            std::memcpy(vertex.blendWeights, slots.weights, sizeof(vertex.blendWeights));
            std::memcpy(vertex.blendIndices, slots.indices, sizeof(vertex.blendIndices));
        }
        int number = 0;
        hr = vertexBuckets.FindOrAdd(static_cast<int>(key), vertex, &number);
        if (FAILED(hr)) return hr;
        buildIndices[at] = static_cast<DWORD>(number);
    }
    first.indexUVs.Release();
    first.indexSceneVertices.Release();
    blend.Release();

    // The drawable mesh, sorted by attribute into subsets and ordered for the vertex cache.
    const GrowableArray<SkinnedVertex>& buildVertices = vertexBuckets.Vertices();
    MeshHold mesh;
    hr = D3DXCreateMesh(static_cast<DWORD>(firstTriangles), static_cast<DWORD>(buildVertices.GetSize()),
                        kMeshOptions, kSkinnedVertexDeclaration, device, mesh.Out());
    if (FAILED(hr)) return hr;
    hr = CopyVertices(mesh.Get(), buildVertices.GetData(), static_cast<size_t>(buildVertices.GetSize()));
    if (SUCCEEDED(hr)) hr = CopyIndices(mesh.Get(), buildIndices.Data(), drawIndexCount);
    if (SUCCEEDED(hr)) hr = CopyAttributes(mesh.Get(), attributes.Data(), firstTriangles);
    if (FAILED(hr)) return hr;
    vertexBuckets.RemoveAll();
    buildIndices.Release();
    attributes.Release();
    WorkBuffer<DWORD> adjacency;
    if (FAILED(adjacency.Allocate(3 * static_cast<size_t>(mesh->GetNumFaces())))) return E_OUTOFMEMORY;
    mesh->GenerateAdjacency(0.000001f, adjacency.Data());
    mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, adjacency.Data(), nullptr, nullptr,
                          nullptr);
    adjacency.Release();
    firstMesh->UnlockIndexBuffer();
    firstMesh->UnlockVertexBuffer();
    *out = mesh.Take();
    return S_OK;
}
