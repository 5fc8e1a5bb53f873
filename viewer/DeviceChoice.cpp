// The device acceptance test and the adjustment of the settings the framework proposes.
#include "viewer/ViewerApp.h"

bool IsDeviceAcceptable(const D3DCAPS9* caps, D3DFORMAT, D3DFORMAT backBufferFormat, bool, void*) {
    if (caps == nullptr || caps->PixelShaderVersion < D3DPS_VERSION(1, 4)) return false;
    // Blending after the pixel shader is what the GL device offers on its colour formats; a back
    // buffer of unknown format has nothing to blend into.
    return backBufferFormat == D3DFMT_A8R8G8B8 || backBufferFormat == D3DFMT_X8R8G8B8;
}

bool ModifyDeviceSettings(DXUTDeviceSettings* settings, const D3DCAPS9* caps, void* userContext) {
    auto* app = static_cast<ViewerApp*>(userContext);
    if (settings == nullptr || caps == nullptr) return true;
    if ((caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0 || caps->VertexShaderVersion < D3DVS_VERSION(1, 1))
        settings->BehaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (app != nullptr) app->firstSettingsCall = false;
    return true;
}
