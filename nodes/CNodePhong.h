// CNodePhong: phong, blinn and lambert material nodes: colour and texture file name, and the Material record they become.
#pragma once
#include "nodes/CNode.h"

class CNodePhong : public CNode {
public:
    explicit CNodePhong(int materialIndex);

    // A file texture node connected to the colour (".c") gives the texture when ".ftn" gave none.
    void Connect(CNode* other, std::u16string_view attribute) override;
    void SetColor(float r, float g, float b) override;
    // Keeps at most the first 258 code units.
    void SetTextureFile(std::u16string_view file) override;
    int GetMaterialIndex() override;
    Material* CreateMaterial() override;

    static constexpr int kMaxTextureFile = 258;

    int materialIndex;
    float color[3] = {0.8f, 0.8f, 0.8f};
    char16_t textureFile[260] = {};  // zero-terminated
    CNode* colorSource = nullptr;    // the node connected to ".c" (not owned), asked at CreateMaterial
};
