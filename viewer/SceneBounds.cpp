// SceneBounds: the posed scene measured on the meshes' CPU copies, each vertex skinned by its mesh's
// palette as the effect skins it (the weighted sum of the vertex moved by each of its four palette matrices;
// weights that sum to zero leave it where it is) plus its post-skin offset, then carried by its mesh's frame.
#include "viewer/SceneBounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gfx/Mesh.h"
#include "nodes/SkinnedVertex.h"
#include "scene/CSceneLoader.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/MeshSkin.h"
#include "skeleton/SceneFrame.h"

void BoundingBox::Add(const D3DXVECTOR3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    if (empty) {
        lo = hi = p;
        empty = false;
        return;
    }
    lo = D3DXVECTOR3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = D3DXVECTOR3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}

void BoundingBox::Add(const BoundingBox& other) {
    if (other.empty) return;
    Add(other.lo);
    Add(other.hi);
}

D3DXVECTOR3 BoundingBox::Centre() const {
    return D3DXVECTOR3((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
}

float BoundingBox::Radius() const {
    if (empty) return 0.0f;
    const double dx = static_cast<double>(hi.x) - lo.x, dy = static_cast<double>(hi.y) - lo.y,
                 dz = static_cast<double>(hi.z) - lo.z;
    return static_cast<float>(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz));
}

namespace {

D3DXVECTOR3 Transform(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                       p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

void AddMesh(const ID3DXMesh& mesh, const D3DXMATRIX* palette, int paletteSize, const D3DXMATRIX* frame,
             BoundingBox* box) {
    const std::vector<BYTE>& bytes = mesh.Vertices();
    const size_t stride = mesh.GetNumBytesPerVertex();
    if (stride < sizeof(float) * 3) return;
    const bool skinnedLayout = stride >= offsetof(SkinnedVertex, postSkinOffset);
    const bool offsetLayout = stride >= sizeof(SkinnedVertex);
    for (size_t at = 0; at + stride <= bytes.size(); at += stride) {
        SkinnedVertex v{};
        std::memcpy(&v, bytes.data() + at,
                    offsetLayout ? sizeof v : (skinnedLayout ? offsetof(SkinnedVertex, postSkinOffset) : sizeof(float) * 3));
        D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
        if (skinnedLayout && palette != nullptr) {
            const float total = v.blendWeights[0] + v.blendWeights[1] + v.blendWeights[2] + v.blendWeights[3];
            if (std::fabs(total) > 1e-6f) {
                D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
                for (int j = 0; j < 4; ++j) {
                    const float w = v.blendWeights[j];
                    if (w == 0.0f) continue;
                    const int index = v.blendIndices[j];
                    // The effect's palette holds what the scene has; beyond it the vertex stays.
                    const D3DXVECTOR3 moved = index < paletteSize ? Transform(p, palette[index]) : p;
                    sum.x += w * moved.x;
                    sum.y += w * moved.y;
                    sum.z += w * moved.z;
                }
                p = sum;
            }
        }
        p = D3DXVECTOR3(p.x + v.postSkinOffset[0], p.y + v.postSkinOffset[1], p.z + v.postSkinOffset[2]);
        if (frame != nullptr) p = Transform(p, *frame);
        box->Add(p);
    }
}

}  // namespace

BoundingBox TransformedBox(const BoundingBox& box, const D3DXMATRIX& m) {
    BoundingBox out;
    if (box.empty) return out;
    for (int k = 0; k < 8; ++k)
        out.Add(Transform(D3DXVECTOR3((k & 1) ? box.hi.x : box.lo.x, (k & 2) ? box.hi.y : box.lo.y,
                                      (k & 4) ? box.hi.z : box.lo.z),
                          m));
    return out;
}

SceneBounds MeasureScene(CSceneLoader& scene) {
    SceneBounds bounds;
    for (int i = 0; i < scene.meshes.GetSize(); ++i) {
        const ID3DXMesh* mesh = scene.meshes[i];
        if (mesh == nullptr) continue;
        // Each mesh is skinned by its own palette, the one frame rendering draws it with.
        const D3DXMATRIX* palette = nullptr;
        int paletteSize = 0;
        if (static_cast<size_t>(i) < scene.meshInfos.size()) {
            MeshSkin& skin = scene.meshInfos[static_cast<size_t>(i)].skin;
            palette = skin.Skinned() ? UpdateMeshPalette(skin, scene.boneFrames) : nullptr;
            paletteSize = palette != nullptr ? static_cast<int>(skin.bones.size()) : 0;
        }
        const SceneFrame* frame = i < scene.meshFrames.GetSize() ? scene.meshFrames[i] : nullptr;
        AddMesh(*mesh, palette, paletteSize, frame != nullptr ? &frame->combined : nullptr, &bounds.meshes);
    }
    if (scene.rootFrame != nullptr && scene.rootFrame->FirstChild() != nullptr) {
        WalkFrames(scene.rootFrame->FirstChild(), [&](SceneFrame* f, SceneFrame*) {
            if (f->joint) bounds.joints.Add(D3DXVECTOR3(f->combined._41, f->combined._42, f->combined._43));
            return false;
        });
    }
    return bounds;
}
