#include "gfx/Device.h"

IDirect3DDevice9::IDirect3DDevice9() = default;
IDirect3DDevice9::~IDirect3DDevice9() = default;

void IDirect3DDevice9::AttachContext(bool attached) { hasContext_ = attached; }

DWORD IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state) const {
    switch (state) {
        case D3DRS_FILLMODE: return fillMode_;
        case D3DRS_CULLMODE: return cullMode_;
    }
    return 0;
}
