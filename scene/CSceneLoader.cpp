// CSceneLoader: reads a scene file into nodes, turns them into the frame tree, meshes, materials and
// bone list, loads and shares the materials' textures, and releases all of it again.
#include "scene/CSceneLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/MediaSearch.h"
#include "gfx/Mesh.h"
#include "gfx/Texture.h"
#include "nodes/CNode.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodeSkinCluster.h"
#include "nodes/Material.h"
#include "scene/DefaultMaterial.h"
#include "scene/DrivenJointPose.h"
#include "scene/HistoryMeshes.h"
#include "scene/MappedFile.h"
#include "scene/StatementPrefetch.h"
#include "scene/MayaBinaryHeader.h"
#include "scene/MeshSources.h"
#include "scene/SceneAssembly.h"
#include "scene/NodeTypeTable.h"
#include "scene/SceneGraph.h"
#include "scene/SceneTextures.h"
#include "scene/SceneReferences.h"
#include "scene/SurfaceShaderMaterial.h"
#include "scene/SkinBinding.h"
#include "scene/SceneUnits.h"
#include "scene/StatementReader.h"
#include "scene/TextureSearch.h"
#include "skeleton/FrameNameIndex.h"
#include "skeleton/FrameTree.h"
#include "skeleton/Palette.h"
#include "system/CurrentDirectory.h"
#include "system/FilePaths.h"
#include "system/ParallelFor.h"
#include "system/TextConversion.h"

namespace {

constexpr size_t kSceneDirectoryUnits = 258;
// The clock's rate for a file that states no time unit.
constexpr double kDefaultFramesPerSecond = 48.0;

// Whether path names a regular file, checked before anything changes: DXUTERR_MEDIANOTFOUND (what a
// scene name that names no file answers) with the reason in *status otherwise.
HRESULT CheckSceneFile(const std::filesystem::path& path, LoadStatus* status) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        const int error = path.empty() ? ENOENT : errno;
        status->reason = error == ENOENT || error == ENOTDIR ? LoadStatus::Reason::kNotFound : LoadStatus::Reason::kUnreadable;
        if (status->reason == LoadStatus::Reason::kUnreadable) status->detail = std::strerror(error);
        return DXUTERR_MEDIANOTFOUND;
    }
    if (!S_ISREG(st.st_mode)) {
        status->reason = LoadStatus::Reason::kNotRegularFile;
        return DXUTERR_MEDIANOTFOUND;
    }
    return S_OK;
}

// The folder of a located scene path, absolute: relative paths are taken from the current directory.
std::u16string SceneFolderOf(const std::u16string& located) {
    size_t cut = located.find_last_of(u'/');
    std::u16string folder = cut == std::u16string::npos ? u"" : located.substr(0, cut == 0 ? 1 : cut);
    if (!folder.empty() && folder.front() == u'/') return folder;
    std::u16string current;
    if (!GetCurrentDirectoryW(&current)) return folder;
    if (folder.empty()) return current;
    if (current.empty() || current.back() != u'/') current += u'/';
    return current + folder;
}

std::u16string_view TextureNameOf(const Material& material) {
    const char16_t* begin = material.textureFile;
    const char16_t* end = std::find(begin, begin + 259, u'\0');
    return std::u16string_view(begin, static_cast<size_t>(end - begin));
}

}  // namespace

CSceneLoader::CSceneLoader() : defaultMaterial(MakeDefaultMaterial()) {}

CSceneLoader::~CSceneLoader() { Clear(); }

HRESULT CSceneLoader::Load(IDirect3DDevice9* newDevice, const char16_t* fileName) {
    std::filesystem::path file;
    try {
        if (fileName != nullptr) file = WideToBytes(fileName);
    } catch (const std::bad_alloc&) {
        Clear();
        status_ = LoadStatus{};
        status_.result = E_OUTOFMEMORY;
        status_.reason = LoadStatus::Reason::kOutOfMemory;
        return E_OUTOFMEMORY;
    }
    return Load(newDevice, file);
}

HRESULT CSceneLoader::Load(IDirect3DDevice9* newDevice, const std::filesystem::path& file) {
    // Out of memory anywhere in the load is an answer: what was made is released and the loader is
    // left empty.
    try {
        Clear();
        device = newDevice;
        HRESULT hr = Parse(file);
        if (hr == E_OUTOFMEMORY) {
            // Out of memory leaves nothing behind, not even the part of the scene made before.
            const LoadStatus status = status_;
            Clear();
            status_ = status;
            return hr;
        }
        if (FAILED(hr)) return hr;

        // Textures are looked for from the scene's folder, named to the decoder by their whole path;
        // the current directory is not touched.
        std::vector<std::u16string> foundPaths;
        LoadTextures(&foundPaths);
        AssembleTextures(materials, foundPaths, &scene_);
        return S_OK;
    } catch (const std::bad_alloc&) {
        Clear();
        status_.result = E_OUTOFMEMORY;
        status_.reason = LoadStatus::Reason::kOutOfMemory;
        return E_OUTOFMEMORY;
    }
}

void CSceneLoader::LoadTextures(std::vector<std::u16string>* foundPaths) {
    // Per texture name, the first material that bears it: later ones share its texture object. Names
    // that lead to the same file share one texture too, decoded once.
    std::unordered_map<std::u16string_view, int> firstWithName;
    SceneTextures textures(device, textureBudget);
    std::u16string path;
    foundPaths->assign(static_cast<size_t>(materials.GetSize()), std::u16string());
    for (int k = 0; k < materials.GetSize(); ++k) {
        Material* material = materials[k];
        if (material == nullptr) continue;
        std::u16string_view name = TextureNameOf(*material);
        if (name.empty()) continue;
        auto [first, isNew] = firstWithName.try_emplace(name, k);
        if (!isNew) {
            material->texture = materials[first->second]->texture;
            continue;
        }
        material->texture = nullptr;
        // A texture that is nowhere, or does not decode, leaves the material without one.
        if (FindTextureFile(name, sceneFolder, &path)) {
            material->texture = textures.Get(FromFolder(sceneFolder, path), name);
            (*foundPaths)[static_cast<size_t>(k)] = path;
        }
    }
}

HRESULT CSceneLoader::Parse(const char16_t* fileName) {
    return Parse(fileName != nullptr ? std::filesystem::path(WideToBytes(fileName)) : std::filesystem::path());
}

HRESULT CSceneLoader::Parse(const std::filesystem::path& file) {
    status_ = LoadStatus{};
    status_.file = file;
    HRESULT hr = ParseFile(file);
    status_.result = hr;
    return hr;
}

HRESULT CSceneLoader::ParseFile(const std::filesystem::path& file) {
    // The file is opened exactly as named (a relative name from the current folder), never searched for.
    HRESULT hr = CheckSceneFile(file, &status_);
    if (FAILED(hr)) return hr;
    const std::u16string located = BytesToWide(file.native());

    const size_t units = std::min(located.size(), kSceneDirectoryUnits);
    std::copy_n(located.data(), units, sceneDirectory);
    sceneDirectory[units] = 0;
    char16_t* lastSlash = std::find(std::make_reverse_iterator(sceneDirectory + units),
                                    std::make_reverse_iterator(sceneDirectory), u'/').base();
    if (lastSlash != sceneDirectory) lastSlash[-1] = 0;
    sceneFolder = SceneFolderOf(located);

    MappedFile text;
    hr = text.Open(file);
    if (FAILED(hr)) {
        status_.reason = hr == E_OUTOFMEMORY     ? LoadStatus::Reason::kOutOfMemory
                         : text.NotRegularFile() ? LoadStatus::Reason::kNotRegularFile
                                                 : LoadStatus::Reason::kUnreadable;
        if (text.Error() != 0) status_.detail = std::strerror(text.Error());
        return hr;
    }
    // A Maya binary file is no scene this reader can read: not one statement of it is looked at.
    if (IsMayaBinary(text.Data(), text.Size())) {
        status_.reason = LoadStatus::Reason::kMayaBinary;
        return E_FAIL;
    }

    // Load clears before it parses; a Parse of its own must not mix two scenes either.
    IDirect3DDevice9* keptDevice = device;
    Clear();
    device = keptDevice;

    // The files that the scene references are read in with it, their statements in place of the
    // reference statements; the text with them replaces the file's own.
    std::string withReferences;
    const size_t nameStart = located.find_last_of(u'/');
    const std::u16string scenePath =
        sceneFolder + u"/" + (nameStart == std::u16string::npos ? located : located.substr(nameStart + 1));
    const char* sceneText = text.Data();
    size_t size = text.Size();
    if (ExpandReferences(std::string_view(text.Data(), text.Size()), scenePath, sceneFolder, &withReferences,
                         &references)) {
        text.Close();
        sceneText = withReferences.data();
        size = withReferences.size();
    }

    // The graph views the text: both live until the finishing passes are done.
    GrowableArray<CNode*> nodes;
    SceneGraph graph;
    NodeTypeTable types;
    SceneUnits stated;
    // Every node is destroyed when the load leaves, also when it is left by running out of memory.
    struct NodeOwner {
        GrowableArray<CNode*>& nodes;
        ~NodeOwner() {
            for (CNode* node : nodes) delete node;
            nodes.RemoveAll();
        }
    } owner{nodes};
    const int threads = LoadThreadCount();
    ReadStatements(sceneText, size, nodes, types, &graph, &stated, threads,
                   StatementPrefetch::PieceSizeFor(size, threads));
    // The graph still views the text, but rarely: its pages need not stay resident meanwhile.
    text.DropResident();
    framesPerSecond = stated.framesPerSecond > 0.0 ? stated.framesPerSecond : kDefaultFramesPerSecond;
    if (size == 0) status_.reason = LoadStatus::Reason::kEmpty;
    else if (graph.NodeCount() == 0 && graph.AttributeCount() == 0 && graph.ConnectionCount() == 0)
        status_.reason = LoadStatus::Reason::kNoStatement;
    hr = BuildScene(nodes, graph, stated, &text);
    if (hr == E_OUTOFMEMORY) status_.reason = LoadStatus::Reason::kOutOfMemory;
    if (text.Cut()) {
        // The file was truncated (or its storage failed) while it was read: what was read from it
        // is no scene, so nothing of it is kept.
        Clear();
        device = keptDevice;
        status_.reason = LoadStatus::Reason::kUnreadable;
        status_.detail = "it was cut short while it was read";
        return E_FAIL;
    }
    // The plain-data scene, also of a load that failed in the mesh pass (what it kept).
    try {
        AssembleScene(rootFrame, meshes, meshFrames, materials, boneFrames, meshInfos, unbuiltShapes, &scene_);
        scene_.file = WideToBytes(located);
        scene_.folder = WideToBytes(sceneFolder);
        scene_.frameRate = static_cast<float>(framesPerSecond);
    } catch (const std::bad_alloc&) {
        if (SUCCEEDED(hr)) hr = E_OUTOFMEMORY;
    }
    defaultMaterialInUse = SUCCEEDED(hr);
    return hr;
}

HRESULT CSceneLoader::BuildScene(GrowableArray<CNode*>& nodes, const SceneGraph& graph, const SceneUnits& units,
                                 MappedFile* text) {
    // Meshes that exist only as a primitive creator's output get its polygons first.
    BuildHistoryMeshes(graph, units, historyFaceBudget);
    rootFrame = CreateSceneFrame(u" < Root Frame > ");
    if (rootFrame == nullptr) return E_OUTOFMEMORY;
    D3DXMatrixIdentity(&rootFrame->TransformationMatrix);
    D3DXMatrixIdentity(&rootFrame->combined);
    // The root is never animated; should an influence name it, its palette entry is the identity.
    D3DXMatrixIdentity(&rootFrame->inverseBind);

    // Every parent, mesh-frame and bone lookup below asks the index for what a search of the tree
    // from the root would find first.
    FrameNameIndex index;
    index.Reset(rootFrame, nodes.GetSize());
    for (CNode* node : nodes) node->CreateFrame(rootFrame, &index);
    if (rootFrame->FirstChild() != nullptr) ComputeInverseBind(rootFrame->FirstChild());
    // Joints that the rig's constraints, blend or IK nodes drive rest at their bind pose.
    try {
        PoseDrivenJointsAtBind(graph, nodes, rootFrame);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    // The bone list: every influence of every skin cluster, each frame once, so that clusters that
    // share joints share their bones.
    SkinBinding binding;
    HRESULT hr = binding.CollectBones(nodes, index, boneFrames, CNodeSkinCluster::kMaxInfluences);
    if (FAILED(hr)) return hr;

    // Each mesh shape is drawn from the input geometry of its deformer chain and skinned by the
    // cluster whose output reaches it; intermediate shapes are listed but not built themselves.
    // Node after node first (the chains, the geometry taken from the inputs, the clusters' slots),
    // then every mesh is built on a task of its own; the meshes are taken in creation order, up to
    // the first failure, so that the scene is the one a build node after node gives.
    auto holdsGeometry = [&graph](SceneGraph::NodeId id) {
        const auto* shape = dynamic_cast<const CNodeMesh*>(graph.GetNode(id).built);
        return shape != nullptr && shape->HoldsGeometry();
    };
    struct Built {
        bool build = true;
        CNodeSkinCluster* skin = nullptr;
        MeshInfo info;
        ID3DXMesh* mesh = nullptr;
        HRESULT hr = S_OK;
    };
    std::vector<Built> built;
    // The meshes built and not yet in the loader's list are released however the pass is left.
    struct BuiltMeshes {
        std::vector<Built>& built;
        ~BuiltMeshes() {
            for (Built& b : built)
                if (b.mesh != nullptr) b.mesh->Release();
        }
    } builtMeshes{built};
    try {
        built.resize(static_cast<size_t>(nodes.GetSize()));
        for (size_t i = 0; i < built.size(); ++i) {
            CNode* node = nodes[static_cast<int>(i)];
            Built& b = built[i];
            auto* shape = dynamic_cast<CNodeMesh*>(node);
            if (shape == nullptr) continue;
            const SceneGraph::NodeId id = graph.IdOf(node);
            MeshInfo& info = b.info;
            if (node->name) info.name = *node->name;
            info.input = info.name;
            info.hiddenBy = MeshHiddenReason(graph, id);
            info.frame = node->parentName ? index.Find(*node->parentName) : nullptr;
            if (info.hiddenBy == MeshHiddenBy::kIntermediate) {
                // Its points are drawn only as the input of the chain that ends in a visible
                // shape: it is listed, not built.
                b.build = false;
                if (shape->HoldsGeometry()) unbuiltShapes.push_back(info);
                continue;
            }
            if (!graph.Valid(id)) continue;
            const MeshSource source = TraceMeshSource(graph, id, holdsGeometry);
            if (source.input != id) {
                if (auto* input = dynamic_cast<CNodeMesh*>(graph.GetNode(source.input).built)) {
                    shape->AdoptGeometry(*input);
                    info.input = input->name.value_or("");
                    // The chain's tweak deformers move the input's points before the deformers.
                    for (const MeshSource::Tweak& tweak : source.tweaks) ApplyTweakDeformer(graph, tweak, shape->positions);
                }
            }
            b.skin = graph.Valid(source.cluster) ? dynamic_cast<CNodeSkinCluster*>(graph.GetNode(source.cluster).built)
                                                 : nullptr;
            if (b.skin != nullptr) {
                info.cluster = b.skin->name.value_or("");
                info.skin = binding.SkinOf(graph, source.cluster, *b.skin, index);
            }
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The shading groups remember their material index on first asking, and skin clusters sort
    // their weights by vertex on the first question: all are asked here first, so that the tasks
    // only read those answers.
    for (CNode* node : nodes) {
        (void)node->GetMaterialIndex();
        if (auto* cluster = dynamic_cast<CNodeSkinCluster*>(node)) {
            int count = 0;
            (void)cluster->WeightsOf(0, &count);
        }
    }
    // The passes above looked up the graph, whose names and values view the text, all over it;
    // the mesh builds read only what the nodes parsed, so the text's pages go before they start.
    if (text != nullptr) text->DropResident();
    ParallelFor(built.size(), LoadThreadCount(), [&](size_t i) {
        if (built[i].build) built[i].hr = nodes[static_cast<int>(i)]->CreateMesh(device, &built[i].mesh, built[i].skin);
    });
    for (size_t i = 0; i < built.size(); ++i) {
        CNode* node = nodes[static_cast<int>(i)];
        ID3DXMesh* mesh = built[i].mesh;
        if (FAILED(built[i].hr)) {
            const HRESULT failure = built[i].hr;
            // The mesh's createNode statement is the one at fault.
            status_.reason = failure == E_OUTOFMEMORY ? LoadStatus::Reason::kOutOfMemory : LoadStatus::Reason::kStatement;
            status_.line = graph.LineOf(graph.IdOf(node));
            if (node->name) status_.detail = "mesh \"" + *node->name + "\"";
            return failure;
        }
        if (mesh == nullptr) continue;
        try {
            meshInfos.push_back(std::move(built[i].info));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Room in meshFrames first, so that the lists never differ in length.
        if (FAILED(meshFrames.Reserve(meshFrames.GetSize() + 1)) || FAILED(meshes.Add(mesh))) {
            meshInfos.pop_back();
            return E_OUTOFMEMORY;
        }
        built[i].mesh = nullptr;  // the loader's list holds it now
        meshFrames.Add(meshInfos.back().frame);
    }

    for (CNode* node : nodes) {
        std::unique_ptr<Material> material(node->CreateMaterial());
        if (material == nullptr) continue;
        // A surface shader's record comes from its attributes and connections in the graph.
        MapSurfaceShader(graph, graph.IdOf(node), material.get());
        if (FAILED(materials.Add(material.get()))) return E_OUTOFMEMORY;
        material.release();  // the list owns it now
    }

    if (boneFrames.GetSize() > 0) {
        boneMatrices = new (std::nothrow) D3DXMATRIX[boneFrames.GetSize()];
        if (boneMatrices == nullptr) {
            boneFrames.RemoveAll();
            return E_OUTOFMEMORY;
        }
        UpdatePalette(this);
    }
    return S_OK;
}

void CSceneLoader::Clear() {
    // Materials that share a texture hold one reference between them: release each object once.
    // Clear also runs when memory has run out, so should the set of released textures not grow,
    // every later material that holds a texture released so far lets go of it instead, which needs
    // no memory.
    std::unordered_set<IDirect3DTexture9*> released;
    bool tracking = true;
    for (int k = 0; k < materials.GetSize(); ++k) {
        Material* material = materials[k];
        if (material == nullptr) continue;
        IDirect3DTexture9* texture = material->texture;
        if (texture != nullptr && tracking) {
            try {
                if (!released.insert(texture).second) texture = nullptr;
            } catch (const std::bad_alloc&) {
                tracking = false;
                for (int later = k; later < materials.GetSize(); ++later)
                    if (materials[later] != nullptr && released.count(materials[later]->texture) != 0)
                        materials[later]->texture = nullptr;
                texture = material->texture;
            }
        }
        if (texture != nullptr) {
            texture->Release();
            if (!tracking) {
                for (int later = k + 1; later < materials.GetSize(); ++later)
                    if (materials[later] != nullptr && materials[later]->texture == texture)
                        materials[later]->texture = nullptr;
            }
        }
        material->texture = nullptr;
        delete material;
    }
    materials.RemoveAll();
    for (ID3DXMesh*& mesh : meshes) {
        if (mesh != nullptr) mesh->Release();
        mesh = nullptr;
    }
    meshes.RemoveAll();
    meshFrames.RemoveAll();
    meshInfos.clear();
    unbuiltShapes.clear();
    delete[] boneMatrices;
    boneMatrices = nullptr;
    DestroyFrameTree(rootFrame);
    rootFrame = nullptr;
    device = nullptr;
    boneFrames.RemoveAll();
    scene_ = Scene{};
    defaultMaterialInUse = false;
    defaultMaterial.technique = nullptr;
    references.clear();
}
