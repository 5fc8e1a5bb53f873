// Placeholder GL half of the device until the GL device lands: records state, draws nothing.
#include "gfx/Device.h"

HRESULT IDirect3DDevice9::Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) { return S_OK; }
HRESULT IDirect3DDevice9::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return S_OK;
}
HRESULT IDirect3DDevice9::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return S_OK;
}
HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state == D3DRS_FILLMODE) fillMode_ = value;
    else if (state == D3DRS_CULLMODE) cullMode_ = value;
    return S_OK;
}
