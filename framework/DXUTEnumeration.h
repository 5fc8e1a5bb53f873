// Choosing the device: every enumerated combination is offered to the program's acceptance test, and
// the accepted one closest to the request becomes the proposed device settings.
#pragma once
#include <optional>

#include "framework/DXUT.h"

struct DXUTDeviceRequest {
    UINT adapter = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    bool windowed = true;
    int width = 640, height = 480;
};

// Runs the acceptance test (when given) on every combination, in enumeration order, and answers the
// settings of the best accepted one (same adapter, device type and windowing first, then the
// X8R8G8B8 back buffer), or nothing when none is accepted.
std::optional<DXUTDeviceSettings> DXUTChooseDeviceSettings(const CD3D9Enumeration& enumeration,
                                                           LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE acceptable,
                                                           void* userContext, const DXUTDeviceRequest& request);
