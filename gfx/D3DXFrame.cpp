#include "gfx/D3DXFrame.h"

HRESULT D3DXFrameAppendChild(D3DXFRAME* parent, const D3DXFRAME* child) {
    if (parent == nullptr || child == nullptr) return D3DERR_INVALIDCALL;
    D3DXFRAME** slot = &parent->pFrameFirstChild;
    while (*slot != nullptr) slot = &(*slot)->pFrameSibling;
    *slot = const_cast<D3DXFRAME*>(child);
    return S_OK;
}
