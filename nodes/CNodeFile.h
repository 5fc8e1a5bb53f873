// CNodeFile: a file texture node: keeps its texture file name for the materials whose colour it
// feeds, and hands the name on to the node declared before it, as a texture name always reached it.
#pragma once
#include <string>

#include "nodes/CNode.h"

class CNodeFile : public CNode {
public:
    // before: the node that was current when the file node was declared (not owned; may be null).
    explicit CNodeFile(CNode* before) : before_(before) {}

    void SetTextureFile(std::u16string_view file) override;
    std::u16string_view GetTextureFile() override { return textureFile_; }

private:
    CNode* before_;
    std::u16string textureFile_;
};
