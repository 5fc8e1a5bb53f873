// The device acceptance test and the adjustment of the settings the framework proposes.
#include <algorithm>

#include "viewer/ViewerApp.h"

bool IsDeviceAcceptable(const D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool, void*) {
    if (caps == nullptr || caps->PixelShaderVersion < D3DPS_VERSION(1, 4)) return false;
    IDirect3D9* d3d = DXUTGetD3D9Object();
    return d3d != nullptr &&
           SUCCEEDED(d3d->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                            D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE,
                                            backBufferFormat));
}

bool ModifyDeviceSettings(DXUTDeviceSettings* settings, const D3DCAPS9* caps, void* userContext) {
    auto* app = static_cast<ViewerApp*>(userContext);
    if (settings == nullptr || caps == nullptr) return true;
    if ((caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0 || caps->VertexShaderVersion < D3DVS_VERSION(1, 1))
        settings->BehaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    if (settings->DeviceType == D3DDEVTYPE_HAL) {
        const CD3D9Enumeration* enumeration = DXUTGetD3D9Enumeration();
        const CD3D9EnumDeviceSettingsCombo* combo =
            enumeration != nullptr
                ? enumeration->GetDeviceSettingsCombo(settings->AdapterOrdinal, settings->DeviceType,
                                                      settings->AdapterFormat, settings->pp.BackBufferFormat,
                                                      settings->pp.Windowed)
                : nullptr;
        if (combo != nullptr && std::find(combo->multiSampleTypeList.begin(), combo->multiSampleTypeList.end(),
                                          D3DMULTISAMPLE_4_SAMPLES) != combo->multiSampleTypeList.end()) {
            settings->pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
            settings->pp.MultiSampleQuality = 0;
        }
    }

    if (app != nullptr && app->firstSettingsCall) {
        app->firstSettingsCall = false;
        if (settings->DeviceType == D3DDEVTYPE_REF) DXUTDisplaySwitchingToREFWarning();
    }
    return true;
}
