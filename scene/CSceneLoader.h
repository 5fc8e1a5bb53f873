// CSceneLoader: owns one loaded scene (frame tree, drawable meshes and the frames that place them,
// materials with their textures, bone frames and skinning palette) and the animation clock.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/D3DTypes.h"
#include "gfx/D3DXMath.h"
#include "gfx/GrowableArray.h"
#include "nodes/Material.h"
#include "scene/LoadStatus.h"
#include "scene/Scene.h"
#include "scene/SceneReferences.h"
#include "scene/MeshInfo.h"

class CNode;
class SceneGraph;
struct SceneUnits;
class IDirect3DDevice9;
class ID3DXMesh;
class ID3DXLine;
struct SceneFrame;
class MappedFile;

class CSceneLoader {
public:
    CSceneLoader();
    ~CSceneLoader();
    CSceneLoader(const CSceneLoader&) = delete;
    CSceneLoader& operator=(const CSceneLoader&) = delete;

    // Clears, parses the file, then loads the materials' textures. Negative on failure: the media
    // search's failure when the file is nowhere, E_FAIL when it is no readable file, or the failure
    // of a mesh's construction (the meshes made before it stay until the next Clear).
    HRESULT Load(IDirect3DDevice9* device, const char16_t* fileName);
    // The same for a path (UTF-8 bytes, as the system names files). The file is opened exactly as
    // named, a relative name from the current folder; it is never searched for.
    HRESULT Load(IDirect3DDevice9* device, const std::filesystem::path& file);
    // Reads the file and builds the scene from it (frames, meshes, materials, bones).
    HRESULT Parse(const char16_t* fileName);
    HRESULT Parse(const std::filesystem::path& file);
    // Why the last Load or Parse ended as it did: its result, a reason (not found, not a regular
    // file, unreadable, a Maya binary file, empty, no statement, out of memory, a statement at
    // fault with its line), the file as named. Clear leaves it.
    const LoadStatus& LastStatus() const { return status_; }
    // Releases everything loaded; each texture once however many materials share it.
    void Clear();

    // Advances the clock by seconds * framesPerSecond scene frames, applies the keys (the curves
    // between keys, or with steppedKeys the latest key reached) and recomputes every matrix.
    void UpdateAnimation(float seconds);
    void EvaluateFrameKeys(SceneFrame* frame);
    // Draws one black line from each joint to each of its child joints with line (nothing when null);
    // transforms, cameras and the root start none, and hidden frames have none.
    void DrawBones(ID3DXLine* line, const D3DXMATRIX& transform);
    // The lines of frame, its later siblings and all their descendants (parentPosition is not used:
    // the frames of the starting chain have no parent joint in the walk).
    void DrawBoneLines(ID3DXLine* line, SceneFrame* frame, const D3DXMATRIX& transform,
                       const D3DXVECTOR3& parentPosition);

    // The material that draws a mesh subset which has none of its own: a subset number at or beyond
    // the end of materials, among them kDefaultMaterialAttribute, the subset of faces whose shading
    // group has no material. The default material once a load has succeeded; null otherwise, and
    // for every subset that has a material.
    const Material* DefaultMaterialFor(DWORD subset) const;

    // The scene last loaded as plain data (frames, meshes, materials, textures, bones), without any
    // device object; empty after Clear. After a load that failed in the mesh pass it holds what
    // that pass kept, like the lists below.
    const Scene& GetScene() const { return scene_; }

    D3DXMATRIX* boneMatrices = nullptr;
    IDirect3DDevice9* device = nullptr;
    SceneFrame* rootFrame = nullptr;
    GrowableArray<ID3DXMesh*> meshes;
    GrowableArray<SceneFrame*> meshFrames;
    // Parallel to meshes: the shape each entry stands for, whether it is drawn, how it is skinned.
    std::vector<MeshInfo> meshInfos;
    // The intermediate shapes that hold geometry: never built nor drawn themselves, only through the
    // shapes their deformer chains end in; listed for the scene's description.
    std::vector<MeshInfo> unbuiltShapes;
    GrowableArray<Material*> materials;
    GrowableArray<SceneFrame*> boneFrames;
    char16_t sceneDirectory[260] = {};
    float animationTime = 0.0f;
    bool animationEnded = false;
    // The decoded bytes all textures of one load may take together; what does not fit is dropped.
    static constexpr std::uint64_t kDefaultTextureBudget = std::uint64_t(1) << 30;
    std::uint64_t textureBudget = kDefaultTextureBudget;
    // The faces that primitive creators (polyCube, polySphere, ...) may build for the shapes of one
    // load together: each creator gives at most a million, and every shape that its output reaches
    // is built anew, so a small file could otherwise ask for gigabytes (a few hundred bytes a face
    // while the scene is built). A shape whose creator does not fit in what is left is dropped
    // with a warning.
    static constexpr double kDefaultHistoryFaceBudget = 2.0e6;
    double historyFaceBudget = kDefaultHistoryFaceBudget;
    // Every file reference of the scene and of the files it references, with what became of it.
    std::vector<SceneReference> references;
    // The scene's own rate, from its "currentUnit -t" (film 24, ntsc 30, ...), or 48 when the file
    // states none: the clock advances this many scene frames per second, and one frame of the
    // scene lasts 1 / framesPerSecond seconds. Set by each Parse.
    double framesPerSecond = 48.0;
    // Held keys: each channel holds its latest key that the clock has reached, and only rotation
    // and translation are keyed, as the viewer first played scenes. Off: curves are evaluated
    // between their keys by their tangents, and scale and visibility keys play too.
    bool steppedKeys = false;
    // Maya's default grey (0.4, 0.4, 0.4) without texture; its technique is chosen like the others'.
    Material defaultMaterial;

private:
    // The finishing passes over the nodes read from the file, in creation order. graph is the
    // file's whole graph (every node, assignment and connection), alive for the length of the passes.
    // units: what the file states, for the values that the finishing passes read from the graph.
    // text: the mapped scene text, whose pages are given back before the meshes are built (null
    // when the text is no mapping).
    HRESULT BuildScene(GrowableArray<CNode*>& nodes, const SceneGraph& graph, const SceneUnits& units,
                       MappedFile* text);
    HRESULT ParseFile(const std::filesystem::path& file);
    // foundPaths[k]: where material k's image was found (relative to sceneFolder when relative).
    void LoadTextures(std::vector<std::u16string>* foundPaths);

    Scene scene_;
    LoadStatus status_;
    // The absolute folder of the scene file last parsed, at whatever length (sceneDirectory holds
    // its first 258 units); textures are looked for from it.
    std::u16string sceneFolder;
    // Set when Parse has built a whole scene: only then do subsets without material draw.
    bool defaultMaterialInUse = false;
};

// The skinning palette of the loaded bones: loader->boneMatrices[i] = inverse bind matrix · combined
// matrix of loader->boneFrames[i] (the identity for an entry without frame). Answers
// loader->boneMatrices (null when the scene has no bones, or for a null loader).
D3DXMATRIX* UpdatePalette(CSceneLoader* loader);
