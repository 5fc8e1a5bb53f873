// SceneInfo: what a loaded scene holds (frames, meshes, materials, bones, palette), as one JSON document.
// Frames are listed in the order of the name search: a frame, its later siblings, then the children.
#include "tools/quorlin-info/SceneInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/MediaSearch.h"
#include "gfx/Mesh.h"
#include "gfx/Texture.h"
#include "nodes/Material.h"
#include "nodes/SkinnedVertex.h"
#include "scene/CSceneLoader.h"
#include "skeleton/MeshSkin.h"
#include "skeleton/Palette.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"
#include "scene/Scene.h"
#include "tools/quorlin-info/JsonWriter.h"

namespace {

void Matrix(JsonWriter& json, const D3DXMATRIX& m) {
    json.BeginArray(true);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) json.Number(m.m[row][column]);
    json.EndArray();
}

void Floats(JsonWriter& json, const float* values, int count) {
    json.BeginArray(true);
    for (int i = 0; i < count; ++i) json.Number(values[i]);
    json.EndArray();
}

std::u16string_view TerminatedView(const char16_t* text, size_t capacity) {
    size_t length = 0;
    while (length < capacity && text[length] != 0) ++length;
    return {text, length};
}

// Every frame of the tree with the frame whose child chain holds it, in the order of the recursion
// "this frame, then the next sibling's subtree, then the first child's subtree"; without recursion.
std::vector<std::pair<const SceneFrame*, const SceneFrame*>> FramesInSearchOrder(const SceneFrame* root) {
    std::vector<std::pair<const SceneFrame*, const SceneFrame*>> order, pending;
    if (root) pending.push_back({root, nullptr});
    while (!pending.empty()) {
        const auto [frame, parent] = pending.back();
        pending.pop_back();
        order.push_back({frame, parent});
        if (frame->FirstChild()) pending.push_back({frame->FirstChild(), frame});
        if (frame->Sibling()) pending.push_back({frame->Sibling(), parent});
    }
    return order;
}

void SceneFrameName(JsonWriter& json, const Scene& scene, int frame) {
    if (frame < 0 || frame >= static_cast<int>(scene.frames.size())) json.Null();
    else json.ByteString(scene.frames[static_cast<size_t>(frame)].name);
}

// The frames of the scene; their local and combined matrices as the animation has them now (the
// loader's tree lists its frames in the scene's order).
void WriteFrames(JsonWriter& json, const CSceneLoader& loader) {
    static constexpr const char* kChannelNames[kChannelCount] = {"rx", "ry", "rz", "tx", "ty", "tz",
                                                                  "sx", "sy", "sz", "v"};
    const Scene& scene = loader.GetScene();
    const auto posed = FramesInSearchOrder(loader.rootFrame);
    json.Key("frames");
    json.BeginArray();
    for (size_t i = 0; i < scene.frames.size(); ++i) {
        const Scene::Frame& frame = scene.frames[i];
        const SceneFrame* now = i < posed.size() ? posed[i].first : nullptr;
        json.BeginObject();
        json.Key("name");
        json.ByteString(frame.name);
        json.Key("parent");
        SceneFrameName(json, scene, frame.parent);
        json.Key("joint");
        json.Bool(frame.joint);
        json.Key("local");
        Matrix(json, now != nullptr ? now->TransformationMatrix : frame.local);
        json.Key("combined");
        Matrix(json, now != nullptr ? now->combined : frame.combined);
        json.Key("inverseBind");
        Matrix(json, frame.inverseBind);
        json.Key("jointOrientation");
        Matrix(json, frame.jointOrientation);
        json.Key("restRotation");
        Floats(json, &frame.restRotation.x, 3);
        json.Key("restScale");
        Floats(json, &frame.restScale.x, 3);
        json.Key("keys");
        json.BeginObject(true);
        for (int c = 0; c < kChannelCount; ++c) {
            json.Key(kChannelNames[c]);
            json.BeginArray();
            for (const AnimKey& key : frame.keys[static_cast<size_t>(c)]) {
                json.BeginArray();
                json.Integer(key.time);
                json.Number(key.value);
                json.EndArray();
            }
            json.EndArray();
        }
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();
}

// The bone-list entry of a skinned mesh's palette slot; the slot itself for a rigid mesh, and 0 for
// a slot without a bone.
long long BoneOfSlot(const Scene::Mesh& mesh, int slot) {
    if (mesh.skinBones.empty()) return slot;
    if (static_cast<size_t>(slot) >= mesh.skinBones.size()) return 0;
    return std::max(mesh.skinBones[static_cast<size_t>(slot)], 0);
}

// The shape a mesh stands for, whether Maya draws it, and how it is skinned: each palette slot's
// bone, bind matrix and matrix for the bones as they are now.
void WriteShape(JsonWriter& json, const CSceneLoader& loader, const Scene::Mesh& mesh) {
    json.Key("name");
    json.ByteString(mesh.name);
    json.Key("drawn");
    json.Bool(mesh.drawn);
    if (!mesh.drawn) {
        json.Key("hiddenBy");
        json.ByteString(mesh.hiddenBy);
    }
    json.Key("inputShape");
    json.ByteString(mesh.inputShape);
    json.Key("cluster");
    if (mesh.cluster.empty()) json.Null();
    else json.ByteString(mesh.cluster);
    if (mesh.skinBones.empty()) return;
    MeshSkin skin;
    skin.bones = mesh.skinBones;
    skin.bind = mesh.skinBind;
    skin.unbind = mesh.unbind;
    const D3DXMATRIX* palette = UpdateMeshPalette(skin, loader.boneFrames);
    json.Key("skin");
    json.BeginObject();
    json.Key("bones");
    json.BeginArray(true);
    for (int bone : skin.bones) json.Integer(bone);
    json.EndArray();
    json.Key("bind");
    json.BeginArray();
    for (const D3DXMATRIX& m : skin.bind) Matrix(json, m);
    json.EndArray();
    json.Key("unbind");
    Matrix(json, skin.unbind);
    json.Key("palette");
    json.BeginArray();
    for (size_t s = 0; palette != nullptr && s < skin.bones.size(); ++s) Matrix(json, palette[s]);
    json.EndArray();
    json.EndObject();
}

void WriteMeshes(JsonWriter& json, const CSceneLoader& loader, bool geometry) {
    const Scene& scene = loader.GetScene();
    json.Key("meshes");
    json.BeginArray();
    for (const Scene::Mesh& mesh : scene.meshes) {
        json.BeginObject();
        json.Key("frame");
        SceneFrameName(json, scene, mesh.frame);
        WriteShape(json, loader, mesh);
        const size_t vertexCount = mesh.vertices.size();
        json.Key("vertices");
        json.Integer(vertexCount);
        json.Key("triangles");
        json.Integer(mesh.attributes.size());

        json.Key("subsets");
        json.BeginArray();
        for (const Scene::Subset& range : mesh.subsets) {
            json.BeginObject(true);
            json.Key("attribute");
            json.Integer(range.attribute);
            json.Key("faceStart");
            json.Integer(range.faceStart);
            json.Key("faceCount");
            json.Integer(range.faceCount);
            json.Key("vertexStart");
            json.Integer(range.vertexStart);
            json.Key("vertexCount");
            json.Integer(range.vertexCount);
            // Subsets that no material of the scene draws (beyond the materials, or faces whose
            // shading group has none) are drawn with the default material.
            json.Key("defaultMaterial");
            json.Bool(loader.DefaultMaterialFor(range.attribute) != nullptr);
            json.EndObject();
        }
        json.EndArray();

        size_t weighted = 0;
        for (const SkinnedVertex& v : mesh.vertices) {
            if (v.blendWeights[0] != 0 || v.blendWeights[1] != 0 || v.blendWeights[2] != 0 ||
                v.blendWeights[3] != 0)
                ++weighted;
        }
        const float box[6] = {mesh.boundsMin.x, mesh.boundsMin.y, mesh.boundsMin.z,
                              mesh.boundsMax.x, mesh.boundsMax.y, mesh.boundsMax.z};
        json.Key("bbox");
        Floats(json, box, 6);
        json.Key("weightedVertices");
        json.Integer(static_cast<long long>(weighted));

        if (geometry) {
            // A skinned shape's own point tweaks: added after the skin ("pt"), on every vertex of a
            // mesh that has any.
            bool postSkin = false;
            for (const SkinnedVertex& v : mesh.vertices)
                postSkin |= v.postSkinOffset[0] != 0 || v.postSkinOffset[1] != 0 || v.postSkinOffset[2] != 0;
            json.Key("vertexData");
            json.BeginArray();
            for (const SkinnedVertex& v : mesh.vertices) {
                json.BeginObject(true);
                json.Key("p");
                Floats(json, v.position, 3);
                json.Key("n");
                Floats(json, v.normal, 3);
                json.Key("uv");
                Floats(json, v.texCoord, 2);
                json.Key("w");
                Floats(json, v.blendWeights, 4);
                // A skinned mesh's vertices name slots of its own palette; written here as the
                // entries of the scene's bone list those slots stand for.
                json.Key("i");
                json.BeginArray();
                for (const std::uint16_t index : v.blendIndices) json.Integer(BoneOfSlot(mesh, index));
                json.EndArray();
                if (postSkin) {
                    json.Key("pt");
                    Floats(json, v.postSkinOffset, 3);
                }
                json.EndObject();
            }
            json.EndArray();
            // Indices three to a line (one triangle), attributes sixteen to a line.
            json.Key("indices");
            json.BeginArray();
            const std::vector<std::uint32_t>& indices = mesh.indices;
            for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                json.Integer(indices[t]);
                json.Integer(indices[t + 1]);
                json.Integer(indices[t + 2]);
            }
            json.EndArray();
            json.Key("attributes");
            json.BeginArray();
            for (std::uint32_t attribute : mesh.attributes) json.Integer(attribute);
            json.EndArray();
        }
        json.EndObject();
    }
    // The intermediate shapes, drawn only through the shapes their chains end in.
    for (const Scene::Mesh& shape : scene.unbuiltShapes) {
        json.BeginObject();
        json.Key("frame");
        SceneFrameName(json, scene, shape.frame);
        WriteShape(json, loader, shape);
        json.Key("vertices");
        json.Integer(0);
        json.Key("triangles");
        json.Integer(0);
        json.EndObject();
    }
    json.EndArray();
}

void WriteMaterials(JsonWriter& json, const CSceneLoader& loader) {
    const Scene& scene = loader.GetScene();
    json.Key("materials");
    json.BeginArray();
    for (size_t k = 0; k < scene.materials.size(); ++k) {
        const Scene::Material& material = scene.materials[k];
        json.BeginObject();
        json.Key("ambient");
        Floats(json, material.ambient, 3);
        json.Key("diffuse");
        Floats(json, material.diffuse, 3);
        json.Key("specular");
        Floats(json, material.specular, 3);
        json.Key("specularPower");
        json.Integer(material.specularPower);
        json.Key("opacity");
        json.Number(material.opacity);
        json.Key("textureFile");
        json.String(BytesToWide(material.textureFile));
        const Scene::Texture* texture =
            material.texture >= 0 ? &scene.textures[static_cast<size_t>(material.texture)] : nullptr;
        json.Key("texturePath");
        if (texture) json.String(BytesToWide(texture->path.string()));
        else json.Null();
        json.Key("textureWidth");
        json.Integer(texture ? texture->width : 0);
        json.Key("textureHeight");
        json.Integer(texture ? texture->height : 0);
        json.Key("sharesTextureWith");
        int shared = -1;
        for (size_t e = 0; texture && e < k && shared < 0; ++e)
            if (scene.materials[e].texture == material.texture) shared = static_cast<int>(e);
        if (shared >= 0) json.Integer(shared);
        else json.Null();
        json.EndObject();
    }
    json.EndArray();
}

void WriteBones(JsonWriter& json, CSceneLoader& loader) {
    const Scene& scene = loader.GetScene();
    json.Key("bones");
    json.BeginArray();
    for (const Scene::Bone& bone : scene.bones) SceneFrameName(json, scene, bone.frame);
    json.EndArray();
    json.Key("palette");
    json.BeginArray();
    const D3DXMATRIX* palette = UpdatePalette(&loader);
    for (int i = 0; palette && i < loader.boneFrames.GetSize(); ++i) Matrix(json, palette[i]);
    json.EndArray();
}

// Every file reference: its namespace, the file as written, where it was found (null when it was
// not), whether it was found, what became of it, and how deep it sits (1: the scene's own).
void WriteReferences(JsonWriter& json, const CSceneLoader& loader) {
    json.Key("references");
    json.BeginArray();
    for (const SceneReference& reference : loader.references) {
        json.BeginObject(true);
        json.Key("namespace");
        json.ByteString(reference.nameSpace);
        json.Key("file");
        json.ByteString(reference.file);
        json.Key("path");
        if (reference.path.empty()) json.Null();
        else json.String(reference.path);
        json.Key("found");
        json.Bool(!reference.path.empty());
        json.Key("state");
        json.ByteString(ReferenceStateText(reference.state));
        json.Key("depth");
        json.Integer(reference.depth);
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

std::string SceneInfoJson(CSceneLoader& loader, HRESULT status, const std::string& file,
                          const SceneInfoOptions& options) {
    JsonWriter json;
    json.BeginObject();
    json.Key("status");
    json.Integer(status);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    json.Key("statusHex");
    json.ByteString(hex);
    json.Key("file");
    json.ByteString(file);
    json.Key("sceneDirectory");
    json.String(TerminatedView(loader.sceneDirectory, 260));
    json.Key("animationTime");
    json.Number(loader.animationTime);
    json.Key("animationEnded");
    json.Bool(loader.animationEnded);
    json.Key("framesPerSecond");
    json.Number(loader.framesPerSecond);
    WriteFrames(json, loader);
    WriteMeshes(json, loader, options.geometry);
    WriteMaterials(json, loader);
    WriteBones(json, loader);
    WriteReferences(json, loader);
    json.EndObject();
    return json.Text();
}

std::string LoadFailureText(HRESULT status) {
    char text[128];
    switch (status) {
    case DXUTERR_MEDIANOTFOUND: return "the file was not found";
    case E_FAIL: return "the file could not be opened for reading";
    case E_OUTOFMEMORY: return "out of memory while building the scene";
    case D3DERR_INVALIDCALL: return "a mesh could not be built (invalid call)";
    case D3DERR_NOTAVAILABLE: return "a mesh could not be built (not available)";
    case E_INVALIDARG: return "invalid argument while building the scene";
    default:
        std::snprintf(text, sizeof text, "loading failed with status 0x%08X", static_cast<unsigned>(status));
        return text;
    }
}
