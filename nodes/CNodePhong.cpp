// CNodePhong: a phong or blinn material: its colour and texture file name become one Material record;
// every other drawing value of the record is fixed.
#include "nodes/CNodePhong.h"

#include <algorithm>
#include <new>

#include "nodes/Material.h"

CNodePhong::CNodePhong(int index) : materialIndex(index) {}

void CNodePhong::Connect(CNode* other, std::u16string_view attribute) {
    if (attribute == u"c") colorSource = other;
}

void CNodePhong::SetColor(float r, float g, float b) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
}

void CNodePhong::SetTextureFile(std::u16string_view file) {
    size_t n = std::min(file.size(), static_cast<size_t>(kMaxTextureFile));
    std::copy_n(file.data(), n, textureFile);
    textureFile[n] = 0;
}

int CNodePhong::GetMaterialIndex() { return materialIndex; }

Material* CNodePhong::CreateMaterial() {
    // Out of memory throws std::bad_alloc: a material left out would give every later one the
    // wrong index.
    Material* material = new Material();
    std::fill_n(material->ambient, 3, 0.2f);
    std::copy_n(color, 3, material->diffuse);
    std::fill_n(material->specular, 3, 1.0f);
    material->specularPower = 0;
    material->opacity = 1.0f;
    std::copy_n(textureFile, kMaxTextureFile, material->textureFile);
    material->textureFile[kMaxTextureFile] = 0;
    if (textureFile[0] == 0 && colorSource != nullptr) {
        const std::u16string_view file = colorSource->GetTextureFile();
        const size_t n = std::min(file.size(), static_cast<size_t>(kMaxTextureFile));
        std::copy_n(file.data(), n, material->textureFile);
        material->textureFile[n] = 0;
    }
    material->texture = nullptr;
    material->technique = nullptr;
    return material;
}
