// SceneAssembly: the loaded scene as plain data (Scene.h), taken from what the finishing passes
// built: the frame tree, the drawable meshes and the frames that place them, the materials and
// the bone frames. Every reference between them becomes an index, checked here once.
#pragma once
#include <vector>

#include "gfx/GrowableArray.h"
#include "scene/MeshInfo.h"

class ID3DXMesh;
struct Material;
struct Scene;
struct SceneFrame;

// Fills scene's frames (in the order of the name search from root: a frame, its later siblings'
// subtrees, then its children's; parents therefore before children), meshes, materials and bones.
// Throws std::bad_alloc when memory runs out.
void AssembleScene(const SceneFrame* root, const GrowableArray<ID3DXMesh*>& meshes,
                   const GrowableArray<SceneFrame*>& meshFrames, const GrowableArray<Material*>& materials,
                   const GrowableArray<SceneFrame*>& boneFrames, const std::vector<MeshInfo>& meshInfos,
                   const std::vector<MeshInfo>& unbuiltShapes, Scene* scene);

// Fills scene's textures from the textures the materials hold (one entry per texture object, in
// the order of the first material that holds it) and each material's texture index. foundPaths[k]
// is where the texture search found material k's image (relative ones relative to the scene's
// folder): the path of the entry that material k's texture opens.
void AssembleTextures(const GrowableArray<Material*>& materials, const std::vector<std::u16string>& foundPaths,
                      Scene* scene);

