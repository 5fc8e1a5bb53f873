// SceneAssembly: walks the frame tree once to number its frames, then copies meshes, materials and
// bones with their references turned into those numbers.
#include "scene/SceneAssembly.h"

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gfx/Mesh.h"
#include "gfx/Texture.h"
#include "nodes/Material.h"
#include "nodes/SkinnedVertex.h"
#include "scene/Scene.h"
#include "skeleton/SceneFrame.h"
#include "system/ParallelFor.h"
#include "system/TextConversion.h"

namespace {

Scene::Material MaterialOf(const Material& from) {
    Scene::Material to;
    for (int i = 0; i < 3; ++i) {
        to.ambient[i] = from.ambient[i];
        to.diffuse[i] = from.diffuse[i];
        to.specular[i] = from.specular[i];
    }
    to.specularPower = from.specularPower;
    to.opacity = from.opacity;
    size_t length = 0;
    while (length < 260 && from.textureFile[length] != 0) ++length;
    to.textureFile = WideToBytes(std::u16string_view(from.textureFile, length));
    return to;
}

Scene::Mesh MeshOf(const ID3DXMesh& from, int frame) {
    Scene::Mesh to;
    to.frame = frame;
    const size_t count = from.GetNumVertices();
    const size_t stride = from.GetNumBytesPerVertex();
    const std::vector<BYTE>& bytes = from.Vertices();
    to.vertices.resize(count);
    if (stride == sizeof(SkinnedVertex) && bytes.size() >= count * stride) {
        if (count > 0) std::memcpy(to.vertices.data(), bytes.data(), count * stride);
    } else {
        // Another layout: each vertex's leading bytes where they are whole, zero otherwise.
        for (size_t i = 0; i < count; ++i) {
            SkinnedVertex v{};
            if (stride >= sizeof v && (i + 1) * stride <= bytes.size()) std::memcpy(&v, &bytes[i * stride], sizeof v);
            to.vertices[i] = v;
        }
    }
    to.indices.assign(from.Indices().begin(), from.Indices().end());
    to.attributes.assign(from.Attributes().begin(), from.Attributes().end());
    for (const D3DXATTRIBUTERANGE& range : from.AttributeTable()) {
        to.subsets.push_back(
            Scene::Subset{range.AttribId, range.FaceStart, range.FaceCount, range.VertexStart, range.VertexCount});
    }
    float box[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const float* p = to.vertices[i].position;
        for (int a = 0; a < 3; ++a) {
            if (i == 0 || p[a] < box[a]) box[a] = p[a];
            if (i == 0 || p[a] > box[3 + a]) box[3 + a] = p[a];
        }
    }
    to.boundsMin = D3DXVECTOR3(box[0], box[1], box[2]);
    to.boundsMax = D3DXVECTOR3(box[3], box[4], box[5]);
    return to;
}

}  // namespace

void AssembleScene(const SceneFrame* root, const GrowableArray<ID3DXMesh*>& meshes,
                   const GrowableArray<SceneFrame*>& meshFrames, const GrowableArray<Material*>& materials,
                   const GrowableArray<SceneFrame*>& boneFrames, const std::vector<MeshInfo>& meshInfos,
                   const std::vector<MeshInfo>& unbuiltShapes, Scene* scene) {
    // Frames in search order, without recursion: (frame, its parent's number).
    std::unordered_map<const SceneFrame*, int> number;
    std::vector<std::pair<const SceneFrame*, int>> pending;
    if (root != nullptr) pending.push_back({root, Scene::kNone});
    while (!pending.empty()) {
        const auto [frame, parent] = pending.back();
        pending.pop_back();
        const int id = static_cast<int>(scene->frames.size());
        number.emplace(frame, id);
        Scene::Frame& f = scene->frames.emplace_back();
        f.name = frame->Name != nullptr ? frame->Name : "";
        f.parent = parent;
        f.joint = frame->joint;
        f.local = frame->TransformationMatrix;
        f.combined = frame->combined;
        f.inverseBind = frame->inverseBind;
        f.jointOrientation = frame->jointOrientation;
        f.restRotation = frame->restRotation;
        f.restScale = frame->restScale;
        f.rotateOrder = frame->rotateOrder;
        f.restTranslation = frame->translation;
        f.pivots = frame->pivots;
        f.segmentScaleCompensate = frame->segmentScaleCompensate;
        f.restVisible = frame->restVisible;
        for (int c = 0; c < kChannelCount; ++c) {
            f.keys[c].assign(frame->keys[c].begin(), frame->keys[c].end());
            f.infinity[c] = frame->infinity[c];
        }
        if (frame->FirstChild() != nullptr) pending.push_back({frame->FirstChild(), id});
        if (frame->Sibling() != nullptr) pending.push_back({frame->Sibling(), parent});
    }
    auto frameNumber = [&](const SceneFrame* frame) {
        auto it = frame != nullptr ? number.find(frame) : number.end();
        return it == number.end() ? Scene::kNone : it->second;
    };

    scene->meshes.reserve(static_cast<size_t>(meshes.GetSize()));
    const int boneCount = boneFrames.GetSize();
    auto describe = [&](Scene::Mesh& to, const MeshInfo& info) {
        to.name = info.name;
        to.inputShape = info.input;
        to.cluster = info.cluster;
        to.drawn = info.Drawn();
        to.hiddenBy = std::string(MeshHiddenByText(info.hiddenBy));
        for (int bone : info.skin.bones) to.skinBones.push_back(bone >= 0 && bone < boneCount ? bone : Scene::kNone);
        to.skinBind = info.skin.bind;
        to.unbind = info.skin.unbind;
    };
    // Each mesh's copy is a task of its own (they are large and independent); the list keeps the
    // loader's order.
    std::vector<int> listed;
    for (int m = 0; m < meshes.GetSize(); ++m) {
        if (meshes[m] != nullptr) listed.push_back(m);
    }
    const size_t first = scene->meshes.size();
    scene->meshes.resize(first + listed.size());
    ParallelFor(listed.size(), LoadThreadCount(), [&](size_t k) {
        const int m = listed[k];
        Scene::Mesh& mesh = scene->meshes[first + k];
        mesh = MeshOf(*meshes[m], m < meshFrames.GetSize() ? frameNumber(meshFrames[m]) : Scene::kNone);
        if (static_cast<size_t>(m) < meshInfos.size()) describe(mesh, meshInfos[static_cast<size_t>(m)]);
    });
    for (const MeshInfo& info : unbuiltShapes) {
        Scene::Mesh& shape = scene->unbuiltShapes.emplace_back();
        shape.frame = frameNumber(info.frame);
        describe(shape, info);
    }
    for (const Material* material : materials) scene->materials.push_back(material ? MaterialOf(*material) : Scene::Material{});
    for (const SceneFrame* frame : boneFrames) {
        Scene::Bone bone;
        bone.frame = frameNumber(frame);
        if (frame != nullptr) bone.inverseBind = frame->inverseBind;
        else D3DXMatrixIdentity(&bone.inverseBind);
        scene->bones.push_back(bone);
    }
}

void AssembleTextures(const GrowableArray<Material*>& materials, const std::vector<std::u16string>& foundPaths,
                      Scene* scene) {
    std::unordered_map<const IDirect3DTexture9*, int> number;
    for (int k = 0; k < materials.GetSize() && k < static_cast<int>(scene->materials.size()); ++k) {
        const IDirect3DTexture9* texture = materials[k] != nullptr ? materials[k]->texture : nullptr;
        if (texture == nullptr) {
            scene->materials[static_cast<size_t>(k)].texture = Scene::kNone;
            continue;
        }
        auto [it, isNew] = number.try_emplace(texture, static_cast<int>(scene->textures.size()));
        if (isNew) {
            Scene::Texture t;
            t.path = static_cast<size_t>(k) < foundPaths.size() ? WideToBytes(foundPaths[static_cast<size_t>(k)])
                                                                : WideToBytes(texture->SourcePath());
            t.width = texture->Width();
            t.height = texture->Height();
            scene->textures.push_back(std::move(t));
        }
        scene->materials[static_cast<size_t>(k)].texture = it->second;
    }
}
