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
    void Reset() {
        if (mesh_ != nullptr) mesh_->Release();
        mesh_ = nullptr;
    }
    ID3DXMesh* Take() {
        ID3DXMesh* mesh = mesh_;
        mesh_ = nullptr;
        return mesh;
    }

private:
    ID3DXMesh* mesh_ = nullptr;
};

}  // namespace

HRESULT CNodeMesh::CreateMesh(IDirect3DDevice9* device, ID3DXMesh** out, CNodeSkinCluster* skin) {
    // The build uses the parsed lists up (the node cannot build twice): they go as soon as it ends,
    // so that a scene's meshes do not all keep theirs until the last one is built.
    struct ReleaseParsed {
        CNodeMesh* mesh;
        void Release() {
            mesh->positions.RemoveAll();
            mesh->uvs.RemoveAll();
            mesh->faces.RemoveAll();
            mesh->faceUVs.RemoveAll();
            mesh->edges.RemoveAll();
            mesh->faceGroups.RemoveAll();
        }
        ~ReleaseParsed() { Release(); }
    } releaseParsed{this};
    // Maya adds a shape's own point tweaks to what its deformer chain gives: a skinned shape's go
    // after the skin, as each vertex's post-skin offset; any other shape's into its points.
    WorkBuffer<D3DXVECTOR3> postSkin;
    if (skin != nullptr) {
        HRESULT taken = TakeTweakOffsets(postSkin);
        if (FAILED(taken)) return taken;
    } else {
        HRESULT applied = ApplyTweaks();
        if (FAILED(applied)) return applied;
    }
    FirstMesh first;
    HRESULT hr = BuildFirstMesh(first);
    if (FAILED(hr)) return hr;
    const size_t triangles = first.triangleCount;

    // Each face's object group becomes the material index (attribute) of its triangles.
    const int faceCount = faces.GetSize();
    WorkBuffer<int> faceMaterials;
    hr = faceMaterials.Allocate(static_cast<size_t>(faceCount));
    if (SUCCEEDED(hr)) hr = faceGroups.Resolve(faceCount, faceMaterials.Data());
    if (FAILED(hr)) return hr;
    for (int f = 0, group = -1, material = 0; f < faceCount; ++f) {
        if (faceMaterials[f] != group) {
            group = faceMaterials[f];
            material = static_cast<int>(GroupMaterialIndex(GroupEngine(group), group));
        }
        faceMaterials[f] = material;
    }
    if (triangles == 0) return S_OK;

    // The first mesh: a vertex per key corner at the key corner's position, the fan triangles; its
    // vertices get normals from the triangles that share them.
    const size_t firstVertexCount = first.vertexCorners.Size();
    MeshHold firstMesh;
    hr = D3DXCreateMesh(static_cast<DWORD>(triangles), static_cast<DWORD>(firstVertexCount), kMeshOptions,
                        kSkinnedVertexDeclaration, device, firstMesh.Out());
    if (FAILED(hr)) return hr;
    void* data = nullptr;
    hr = firstMesh->LockVertexBuffer(0, &data);
    if (FAILED(hr)) return hr;
    SkinnedVertex* firstVertices = static_cast<SkinnedVertex*>(data);
    for (size_t v = 0; v < firstVertexCount; ++v) {
        const D3DXVECTOR3& p = positions[CornerSceneVertex(first.vertexCorners[v])];
        firstVertices[v] = SkinnedVertex{{p.x, p.y, p.z}, {}, {}, {}, {}, {}};
    }
    firstMesh->UnlockVertexBuffer();
    first.vertexCorners.Release();
    hr = firstMesh->LockIndexBuffer(0, &data);
    if (FAILED(hr)) return hr;
    DWORD* indices = static_cast<DWORD*>(data);
    size_t at = 0;
    ForEachTriangleCorner(faces, first, [&](int, int, int corner) {
        indices[at++] = static_cast<DWORD>(first.cornerVertices[corner]);
    });
    firstMesh->UnlockIndexBuffer();
    first.cornerVertices.Release();
    D3DXComputeNormals(firstMesh.Get(), nullptr);
    hr = firstMesh->LockVertexBuffer(0, &data);
    if (FAILED(hr)) return hr;
    firstVertices = static_cast<SkinnedVertex*>(data);
    hr = firstMesh->LockIndexBuffer(0, &data);
    if (FAILED(hr)) return hr;
    indices = static_cast<DWORD*>(data);

    // The blend slots of every scene vertex, once.
    WorkBuffer<BlendSlots> blend;
    if (skin != nullptr) {
        hr = blend.Allocate(static_cast<size_t>(positions.GetSize()));
        if (FAILED(hr)) return hr;
        // Once the cluster has numbered its slots, a vertex names slots of its mesh's own palette.
        const bool slots = skin->HasSlots();
        GrowableArray<SkinWeight> numbered;
        for (int v = 0; v < positions.GetSize(); ++v) {
            int count = 0;
            const SkinWeight* pairs = skin->WeightsOf(v, &count);
            if (slots && count > 0) {
                numbered.Empty();
                hr = numbered.Reserve(count);
                if (FAILED(hr)) return hr;
                for (int k = 0; k < count; ++k) numbered.Add(SkinWeight{skin->SlotOf(pairs[k].influence), pairs[k].weight});
                pairs = numbered.GetData();
            }
            blend[v] = MakeBlendSlots(pairs, count);
        }
    }

    // Drawable vertices: one per triangle corner, merged under its first-mesh vertex when all 64
    // bytes are equal, made in the order of the triangle corners. A face's fan meets its corners in
    // the order 0, 2, 1, 3, 4, ...: each corner is looked up once, where it first appears, and the
    // first mesh's index buffer takes the drawable vertex numbers in place of its own.
    if (firstMesh->GetNumFaces() != triangles) return E_FAIL;
    VertexMergeTable vertexBuckets;
    hr = vertexBuckets.Reset(static_cast<int>(firstVertexCount),
                             static_cast<int>(firstVertexCount + firstVertexCount / 8));
    if (FAILED(hr)) return hr;
    GrowableArray<int> cornerNumbers;  // per corner of the current face: its drawable vertex
    const int uvCount = uvs.GetSize();
    size_t base = 0;  // the face's first index
    for (int f = 0; f < faceCount && SUCCEEDED(hr); ++f) {
        const int n = faces.ListSize(f);
        if (!first.usableFaces[f] || n < 3) continue;
        if (cornerNumbers.GetSize() < n) {
            cornerNumbers.RemoveAll();
            hr = cornerNumbers.Reserve(n);
            for (int k = 0; k < n && SUCCEEDED(hr); ++k) cornerNumbers.Add(0);
            if (FAILED(hr)) break;
        }
        const int* uvList = f < faceUVs.GetSize() ? faceUVs.List(f) : nullptr;
        const int uvListSize = uvList != nullptr ? faceUVs.ListSize(f) : 0;
        for (int step = 0; step < n && SUCCEEDED(hr); ++step) {
            const int k = step == 1 ? 2 : (step == 2 ? 1 : step);
            const DWORD key = indices[k == 0 ? base : (k == 1 ? base + 2 : base + 3 * (k - 2) + 1)];
            if (key >= firstVertexCount) {
                hr = E_FAIL;
                break;
            }
            SkinnedVertex vertex{};
            std::memcpy(vertex.position, firstVertices[key].position, sizeof(vertex.position));
            std::memcpy(vertex.normal, firstVertices[key].normal, sizeof(vertex.normal));
            const int uv = k < uvListSize ? uvList[k] : -1;
            if (uv >= 0 && uv < uvCount) {
                vertex.texCoord[0] = uvs[uv].x;
                vertex.texCoord[1] = uvs[uv].y;
            }
            if (skin != nullptr) {
                const BlendSlots& slots = blend[CornerSceneVertex(faces.Start(f) + k)];
                std::memcpy(vertex.blendWeights, slots.weights, sizeof(vertex.blendWeights));
                std::memcpy(vertex.blendIndices, slots.indices, sizeof(vertex.blendIndices));
                if (postSkin.Size() > 0) {
                    const D3DXVECTOR3& offset = postSkin[CornerSceneVertex(faces.Start(f) + k)];
                    vertex.postSkinOffset[0] = offset.x;
                    vertex.postSkinOffset[1] = offset.y;
                    vertex.postSkinOffset[2] = offset.z;
                }
            }
            hr = vertexBuckets.FindOrAdd(static_cast<int>(key), vertex, &cornerNumbers[k]);
        }
        for (int g = 2; g < n; ++g, base += 3) {
            indices[base] = static_cast<DWORD>(cornerNumbers[0]);
            indices[base + 1] = static_cast<DWORD>(cornerNumbers[g]);
            indices[base + 2] = static_cast<DWORD>(cornerNumbers[g - 1]);
        }
    }
    if (FAILED(hr)) return hr;
    blend.Release();

    // The drawable mesh, sorted by attribute into subsets and ordered for the vertex cache.
    const GrowableArray<SkinnedVertex>& buildVertices = vertexBuckets.Vertices();
    MeshHold mesh;
    hr = D3DXCreateMesh(static_cast<DWORD>(triangles), static_cast<DWORD>(buildVertices.GetSize()),
                        kMeshOptions, kSkinnedVertexDeclaration, device, mesh.Out());
    if (FAILED(hr)) return hr;
    hr = mesh->LockVertexBuffer(0, &data);
    if (FAILED(hr)) return hr;
    std::memcpy(data, buildVertices.GetData(), static_cast<size_t>(buildVertices.GetSize()) * sizeof(SkinnedVertex));
    mesh->UnlockVertexBuffer();
    vertexBuckets.RemoveAll();
    hr = mesh->LockIndexBuffer(0, &data);
    if (FAILED(hr)) return hr;
    std::memcpy(data, indices, 3 * triangles * sizeof(DWORD));
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    hr = mesh->LockAttributeBuffer(0, &attributes);
    if (FAILED(hr)) return hr;
    size_t triangle = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int n = faces.ListSize(f);
        if (!first.usableFaces[f] || n < 3) continue;
        for (int g = 2; g < n; ++g) attributes[triangle++] = static_cast<DWORD>(faceMaterials[f]);
    }
    mesh->UnlockAttributeBuffer();
    faceMaterials.Release();
    // The drawable mesh holds all it needs: the first mesh and the parsed lists go before the
    // optimisation takes its own room, so that the meshes built side by side do not all keep them
    // at the load's peak.
    firstMesh->UnlockIndexBuffer();
    firstMesh->UnlockVertexBuffer();
    firstMesh.Reset();
    first.usableFaces.Release();
    releaseParsed.Release();
    // The optimisation reads an adjacency only to produce an adjacency output, and none is asked
    // for here, so no adjacency is generated.
    mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr, nullptr);
    *out = mesh.Take();
    return S_OK;
}
