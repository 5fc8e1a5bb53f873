// The device enumeration over the GL context: capabilities by GL version, the combinations offered,
// the format query and the choice of the proposed device settings.
#include "framework/DXUTEnumeration.h"

void CD3D9Enumeration::Clear() {
    combos_.clear();
    caps_.clear();
}

void CD3D9Enumeration::Build(UINT adapterCount, int glMajor, int glMinor, bool offersFourSamples) {
    Clear();
    for (UINT adapter = 0; adapter < adapterCount; ++adapter) {
        for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
            caps_.push_back(DXUTCapsFromGLVersion(glMajor, glMinor, type, adapter));
            for (bool windowed : {true, false}) {
                for (D3DFORMAT backBuffer : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
                    CD3D9EnumDeviceSettingsCombo combo;
                    combo.AdapterOrdinal = adapter;
                    combo.DeviceType = type;
                    combo.AdapterFormat = D3DFMT_X8R8G8B8;
                    combo.BackBufferFormat = backBuffer;
                    combo.Windowed = windowed;
                    combo.multiSampleTypeList.push_back(D3DMULTISAMPLE_NONE);
                    combo.multiSampleQualityList.push_back(1);
                    if (offersFourSamples) {
                        combo.multiSampleTypeList.push_back(D3DMULTISAMPLE_4_SAMPLES);
                        combo.multiSampleQualityList.push_back(1);
                    }
                    combos_.push_back(std::move(combo));
                }
            }
        }
    }
}

const CD3D9EnumDeviceSettingsCombo* CD3D9Enumeration::GetDeviceSettingsCombo(UINT adapter, D3DDEVTYPE deviceType,
                                                                             D3DFORMAT adapterFormat,
                                                                             D3DFORMAT backBufferFormat,
                                                                             bool windowed) const {
    for (const auto& c : combos_)
        if (c.AdapterOrdinal == adapter && c.DeviceType == deviceType && c.AdapterFormat == adapterFormat &&
            c.BackBufferFormat == backBufferFormat && c.Windowed == windowed)
            return &c;
    return nullptr;
}

const D3DCAPS9* CD3D9Enumeration::GetCaps(UINT adapter, D3DDEVTYPE deviceType) const {
    for (const auto& c : caps_)
        if (c.AdapterOrdinal == adapter && c.DeviceType == deviceType) return &c;
    return nullptr;
}

D3DCAPS9 DXUTCapsFromGLVersion(int glMajor, int glMinor, D3DDEVTYPE deviceType, UINT adapter) {
    D3DCAPS9 caps;
    caps.DeviceType = deviceType;
    caps.AdapterOrdinal = adapter;
    caps.GLMajorVersion = glMajor;
    caps.GLMinorVersion = glMinor;
    bool enough = glMajor > 4 || (glMajor == 4 && glMinor >= 5);
    if (enough) {
        caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
        caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    } else {
        caps.DevCaps = 0;
        caps.VertexShaderVersion = D3DVS_VERSION(0, 0);
        caps.PixelShaderVersion = D3DPS_VERSION(0, 0);
    }
    return caps;
}

HRESULT IDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      DWORD resourceType, D3DFORMAT checkFormat) {
    const D3DCAPS9* caps = DXUTGetD3D9Enumeration()->GetCaps(adapter, deviceType);
    if (!caps || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    if (checkFormat != D3DFMT_X8R8G8B8 && checkFormat != D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;
    if ((usage & ~D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) != 0) return D3DERR_NOTAVAILABLE;
    return S_OK;
}

std::optional<DXUTDeviceSettings> DXUTChooseDeviceSettings(const CD3D9Enumeration& enumeration,
                                                           LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE acceptable,
                                                           void* userContext, const DXUTDeviceRequest& request) {
    const CD3D9EnumDeviceSettingsCombo* best = nullptr;
    int bestScore = -1;
    for (const auto& combo : enumeration.GetCombos()) {
        const D3DCAPS9* caps = enumeration.GetCaps(combo.AdapterOrdinal, combo.DeviceType);
        if (!caps) continue;
        if (acceptable && !acceptable(caps, combo.AdapterFormat, combo.BackBufferFormat, combo.Windowed, userContext))
            continue;
        int score = (combo.AdapterOrdinal == request.adapter ? 8 : 0) +
                    (combo.DeviceType == request.deviceType ? 4 : 0) + (combo.Windowed == request.windowed ? 2 : 0) +
                    (combo.BackBufferFormat == D3DFMT_X8R8G8B8 ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = &combo;
        }
    }
    if (!best) return std::nullopt;
    const D3DCAPS9* caps = enumeration.GetCaps(best->AdapterOrdinal, best->DeviceType);
    DXUTDeviceSettings s;
    s.AdapterOrdinal = best->AdapterOrdinal;
    s.DeviceType = best->DeviceType;
    s.AdapterFormat = best->AdapterFormat;
    s.BehaviorFlags = (caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                       : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    s.pp.BackBufferWidth = static_cast<UINT>(request.width);
    s.pp.BackBufferHeight = static_cast<UINT>(request.height);
    s.pp.BackBufferFormat = best->BackBufferFormat;
    s.pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    s.pp.MultiSampleQuality = 0;
    s.pp.Windowed = best->Windowed;
    return s;
}
