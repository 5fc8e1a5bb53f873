// The D3DX frame record: a named node of a transformation hierarchy, linked by sibling and child.
#pragma once
#include "gfx/D3DXMath.h"

struct D3DXFRAME {
    char* Name = nullptr;               // 8-bit name, owned by whoever made the frame
    D3DXMATRIX TransformationMatrix;    // local matrix, relative to the parent
    void* pMeshContainer = nullptr;
    D3DXFRAME* pFrameSibling = nullptr;
    D3DXFRAME* pFrameFirstChild = nullptr;
};

// Makes child the last entry of parent's child chain. D3DERR_INVALIDCALL for a null argument.
HRESULT D3DXFrameAppendChild(D3DXFRAME* parent, const D3DXFRAME* child);
