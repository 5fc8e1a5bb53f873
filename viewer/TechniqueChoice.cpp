// The technique rule and the pass over the scene's materials.
#include "viewer/TechniqueChoice.h"

#include "nodes/Material.h"
#include "scene/CSceneLoader.h"

const char* TechniqueName(bool sceneHasBones, bool materialHasTexture) {
    if (sceneHasBones) return "SmoothSkin";
    if (materialHasTexture) return "TexturedNoSpecular";
    return "NoSpecular";
}

void ChooseTechniques(CSceneLoader& scene, ID3DXEffect* effect) {
    const bool hasBones = scene.boneFrames.GetSize() > 0;
    for (Material* material : scene.materials) {
        if (material == nullptr) continue;
        const char* name = TechniqueName(hasBones, material->texture != nullptr);
        material->technique = effect != nullptr ? effect->GetTechniqueByName(name) : nullptr;
    }
    // The default material has no texture; it draws the subsets that have no material of their own.
    scene.defaultMaterial.technique =
        effect != nullptr ? effect->GetTechniqueByName(TechniqueName(hasBones, false)) : nullptr;
}
