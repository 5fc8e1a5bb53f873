// Tests of the device acceptance test and the settings adjustment: shader versions, vertex
// processing, four-sample multisampling on hardware devices.
#include <gtest/gtest.h>

#include "viewer/ViewerApp.h"

namespace {

D3DCAPS9 Caps(DWORD pixelShader, DWORD vertexShader, DWORD devCaps) {
    D3DCAPS9 caps;
    caps.PixelShaderVersion = pixelShader;
    caps.VertexShaderVersion = vertexShader;
    caps.DevCaps = devCaps;
    return caps;
}

TEST(DeviceChoice, APixelShaderBelowOnePointFourIsNeverAccepted) {
    DXUTGetD3D9Enumeration()->Build(1, 4, 5, false);  // the adapter whose formats are asked about
    struct Case {
        DWORD pixelShader;
        D3DFORMAT backBuffer;
        bool accepted;
    };
    const Case cases[] = {
        {D3DPS_VERSION(1, 3), D3DFMT_X8R8G8B8, false},
        {D3DPS_VERSION(1, 4), D3DFMT_X8R8G8B8, true},
        {D3DPS_VERSION(3, 0), D3DFMT_A8R8G8B8, true},
        {D3DPS_VERSION(3, 0), D3DFMT_UNKNOWN, false},  // no blending into an unknown format
        {0, D3DFMT_X8R8G8B8, false},
    };
    for (const Case& c : cases) {
        const D3DCAPS9 caps = Caps(c.pixelShader, D3DVS_VERSION(3, 0), D3DDEVCAPS_HWTRANSFORMANDLIGHT);
        EXPECT_EQ(IsDeviceAcceptable(&caps, D3DFMT_X8R8G8B8, c.backBuffer, true, nullptr), c.accepted)
            << std::hex << c.pixelShader << " " << c.backBuffer;
    }
    DXUTGetD3D9Enumeration()->Clear();
}

TEST(DeviceChoice, SettingsGetSoftwareVertexProcessingAndFourSamplesWhereOffered) {
    DXUTGetD3D9Enumeration()->Build(1, 4, 5, true);
    ViewerApp app;
    struct Case {
        DWORD devCaps, vertexShader;
        D3DDEVTYPE type;
        DWORD behaviour;
        D3DMULTISAMPLE_TYPE samples;
    };
    const Case cases[] = {
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(3, 0), D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
         D3DMULTISAMPLE_4_SAMPLES},
        {0, D3DVS_VERSION(3, 0), D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DMULTISAMPLE_4_SAMPLES},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 0), D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DMULTISAMPLE_4_SAMPLES},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(3, 0), D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING,
         D3DMULTISAMPLE_NONE},
    };
    app.firstSettingsCall = false;  // no warning about the reference device in a test
    for (const Case& c : cases) {
        DXUTDeviceSettings settings;
        settings.DeviceType = c.type;
        settings.BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | 0x2;
        settings.pp.MultiSampleQuality = 3;
        const D3DCAPS9 caps = Caps(D3DPS_VERSION(3, 0), c.vertexShader, c.devCaps);
        EXPECT_TRUE(ModifyDeviceSettings(&settings, &caps, &app));
        EXPECT_EQ(settings.BehaviorFlags & ~0x2u, c.behaviour);
        if (c.behaviour == D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
            EXPECT_EQ(settings.BehaviorFlags, c.behaviour);  // every other flag replaced
        }
        EXPECT_EQ(settings.pp.MultiSampleType, c.samples);
        EXPECT_EQ(settings.pp.MultiSampleQuality, c.samples == D3DMULTISAMPLE_4_SAMPLES ? 0u : 3u);
    }

    // Without four samples on offer the proposal stays.
    DXUTGetD3D9Enumeration()->Build(1, 4, 5, false);
    DXUTDeviceSettings settings;
    const D3DCAPS9 caps = Caps(D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(ModifyDeviceSettings(&settings, &caps, &app));
    EXPECT_EQ(settings.pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    DXUTGetD3D9Enumeration()->Clear();
}

}  // namespace
