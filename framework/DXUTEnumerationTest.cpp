// Tests of the device enumeration over the GL context and of the choice of the device settings.
#include "framework/DXUTEnumeration.h"

#include <gtest/gtest.h>

namespace {

int acceptCalls = 0;

bool AcceptShaderModel14(const D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool, void*) {
    ++acceptCalls;
    if (caps->PixelShaderVersion < D3DPS_VERSION(1, 4)) return false;
    return SUCCEEDED(DXUTGetD3D9Object()->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                                             D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                                             D3DRTYPE_TEXTURE, backBufferFormat));
}

TEST(DXUTEnumeration, CapsFollowTheGLVersion) {
    D3DCAPS9 gl45 = DXUTCapsFromGLVersion(4, 5, D3DDEVTYPE_HAL, 0);
    EXPECT_EQ(gl45.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_EQ(gl45.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_TRUE(gl45.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(DXUTCapsFromGLVersion(4, 6, D3DDEVTYPE_REF, 1).PixelShaderVersion, D3DPS_VERSION(3, 0));
    for (auto [major, minor] : {std::pair{4, 4}, std::pair{3, 3}, std::pair{2, 1}, std::pair{0, 0}}) {
        D3DCAPS9 low = DXUTCapsFromGLVersion(major, minor, D3DDEVTYPE_HAL, 0);
        EXPECT_LT(low.PixelShaderVersion, D3DPS_VERSION(1, 4)) << major << "." << minor;
        EXPECT_LT(low.VertexShaderVersion, D3DVS_VERSION(1, 1));
        EXPECT_FALSE(low.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    }
}

TEST(DXUTEnumeration, ChoosesTheRequestedAcceptedCombination) {
    CD3D9Enumeration& e = *DXUTGetD3D9Enumeration();
    e.Build(1, 4, 5, true);
    const CD3D9EnumDeviceSettingsCombo* combo =
        e.GetDeviceSettingsCombo(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->multiSampleTypeList.size(), 2u);
    EXPECT_EQ(combo->multiSampleTypeList[1], D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(e.GetDeviceSettingsCombo(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true), nullptr);

    acceptCalls = 0;
    DXUTDeviceRequest request;
    request.width = 800;
    request.height = 600;
    auto settings = DXUTChooseDeviceSettings(e, AcceptShaderModel14, nullptr, request);
    EXPECT_EQ(acceptCalls, static_cast<int>(e.GetCombos().size()));
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(settings->BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_TRUE(settings->pp.Windowed);
    EXPECT_EQ(settings->pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(settings->pp.BackBufferWidth, 800u);
    EXPECT_EQ(settings->pp.MultiSampleType, D3DMULTISAMPLE_NONE);  // the program's adjustment asks for samples

    request.deviceType = D3DDEVTYPE_REF;
    request.windowed = false;
    settings = DXUTChooseDeviceSettings(e, AcceptShaderModel14, nullptr, request);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->DeviceType, D3DDEVTYPE_REF);
    EXPECT_FALSE(settings->pp.Windowed);
}

TEST(DXUTEnumeration, AContextBelowWhatShadersNeedIsNoCompatibleDevice) {
    CD3D9Enumeration& e = *DXUTGetD3D9Enumeration();
    e.Build(1, 3, 3, false);
    EXPECT_EQ(e.GetDeviceSettingsCombo(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true)
                  ->multiSampleTypeList.size(),
              1u);
    EXPECT_FALSE(DXUTChooseDeviceSettings(e, AcceptShaderModel14, nullptr, DXUTDeviceRequest{}).has_value());
    // Without an acceptance test every combination is allowed; no hardware transform means software processing.
    auto settings = DXUTChooseDeviceSettings(e, nullptr, nullptr, DXUTDeviceRequest{});
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->BehaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST(DXUTEnumeration, CheckDeviceFormat) {
    DXUTGetD3D9Enumeration()->Build(1, 4, 5, false);
    IDirect3D9* d3d = DXUTGetD3D9Object();
    const DWORD blend = D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, blend, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), S_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, blend, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8), S_OK);
    EXPECT_TRUE(FAILED(d3d->CheckDeviceFormat(3, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, blend, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8)));
    EXPECT_TRUE(FAILED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, blend, 1, D3DFMT_X8R8G8B8)));
    EXPECT_TRUE(FAILED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, blend, D3DRTYPE_TEXTURE, D3DFMT_UNKNOWN)));
    DXUTGetD3D9Enumeration()->Clear();
}

}  // namespace
