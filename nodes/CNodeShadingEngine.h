// CNodeShadingEngine: shading groups: remember the material node connected to their surface shader.
#pragma once
#include <cstdint>

#include "nodes/CNode.h"

class CNodeShadingEngine : public CNode {
public:
    CNodeShadingEngine();

    // attribute "ss" (exactly): other becomes the material node; any other attribute changes nothing.
    void Connect(CNode* other, std::u16string_view attribute) override;
    // The material index of the material node; kNoMaterialIndex when none is connected. A shading
    // group connected to another shading group answers what that one answers; a ring of them
    // answers kNoMaterialIndex.
    int GetMaterialIndex() override;

    CNode* materialNode = nullptr;

private:
    // The answer found by the last search, valid while no shading group has changed its material
    // node since; it lets every group of a long chain answer in constant time.
    int knownIndex_ = kNoMaterialIndex;
    std::uint64_t knownAt_ = 0;
    std::uint64_t visit_ = 0;
};
