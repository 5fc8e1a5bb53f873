// The scene's default material and the loader's answer for the subsets that draw with it.
#include "scene/DefaultMaterial.h"

#include <algorithm>

#include "scene/CSceneLoader.h"

Material MakeDefaultMaterial() {
    Material material{};
    std::fill_n(material.ambient, 3, 0.2f);
    std::fill_n(material.diffuse, 3, 0.4f);
    std::fill_n(material.specular, 3, 1.0f);
    material.specularPower = 0;
    material.opacity = 1.0f;
    material.texture = nullptr;
    material.technique = nullptr;
    return material;
}

const Material* CSceneLoader::DefaultMaterialFor(DWORD subset) const {
    if (!defaultMaterialInUse) return nullptr;
    if (subset < static_cast<DWORD>(materials.GetSize())) return nullptr;
    return &defaultMaterial;
}
