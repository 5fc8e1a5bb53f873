// A small program on the framework that logs every handler call on stdout, one line each, for the
// framework's display tests. Environment variables make its handlers fail or misbehave on purpose.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/DXUT.h"
#include "framework/DXUTgui.h"
#include "system/TextConversion.h"

namespace {

long EnvNumber(const char* name, long otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 0) : otherwise;
}

bool firstModify = true;
// With PROBE_GUI set, a HUD like the viewer's: one button at the bottom right.
bool gui = false;
CDXUTDialogResourceManager resources;
CDXUTDialog hud;

void OnGuiEvent(UINT event, int id, CDXUTControl*, void*) { std::printf("gui 0x%x %d\n", event, id); }

bool IsDeviceAcceptable(const D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool, void*) {
    if (EnvNumber("PROBE_ACCEPT_NONE", 0)) return false;
    if (caps->PixelShaderVersion < D3DPS_VERSION(1, 4)) return false;
    return SUCCEEDED(DXUTGetD3D9Object()->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                                             D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                                             D3DRTYPE_TEXTURE, backBufferFormat));
}

bool ModifyDeviceSettings(DXUTDeviceSettings* settings, const D3DCAPS9*, void*) {
    if (settings->DeviceType == D3DDEVTYPE_HAL) {
        const CD3D9EnumDeviceSettingsCombo* combo = DXUTGetD3D9Enumeration()->GetDeviceSettingsCombo(
            settings->AdapterOrdinal, settings->DeviceType, settings->AdapterFormat, settings->pp.BackBufferFormat,
            settings->pp.Windowed);
        if (combo)
            for (D3DMULTISAMPLE_TYPE t : combo->multiSampleTypeList)
                if (t == D3DMULTISAMPLE_4_SAMPLES) {
                    settings->pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
                    settings->pp.MultiSampleQuality = 0;
                }
    }
    if (firstModify && settings->DeviceType == D3DDEVTYPE_REF) DXUTDisplaySwitchingToREFWarning();
    firstModify = false;
    std::printf("modify type=%u ms=%u\n", static_cast<unsigned>(settings->DeviceType),
                static_cast<unsigned>(settings->pp.MultiSampleType));
    return true;
}

HRESULT OnCreated(IDirect3DDevice9* device, const D3DSURFACE_DESC* bb, void*) {
    std::printf("created %ux%u\n", bb->Width, bb->Height);
    if (EnvNumber("PROBE_LEAK", 0)) device->AddObject();
    if (gui && FAILED(resources.OnD3D9CreateDevice(device))) return E_FAIL;
    return static_cast<HRESULT>(EnvNumber("PROBE_CREATE_RESULT", 0));
}

HRESULT OnReset(IDirect3DDevice9*, const D3DSURFACE_DESC* bb, void*) {
    std::printf("reset %ux%u time=%.4f\n", bb->Width, bb->Height, DXUTGetTime());
    if (gui) {
        resources.OnD3D9ResetDevice();
        hud.SetLocation(static_cast<int>(bb->Width) - 170, static_cast<int>(bb->Height) - 30);
        hud.SetSize(170, 30);
    }
    return static_cast<HRESULT>(EnvNumber("PROBE_RESET_RESULT", 0));
}

void OnLost(void*) {
    std::printf("lost\n");
    if (gui) resources.OnD3D9LostDevice();
}
void OnDestroyed(void*) {
    std::printf("destroyed\n");
    if (gui) resources.OnD3D9DestroyDevice();
}

LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurther, void*) {
    if (gui && (resources.MsgProc(window, message, wParam, lParam) || hud.MsgProc(window, message, wParam, lParam))) {
        *noFurther = true;
        return 0;
    }
    if (message == WM_DROPFILES) {
        std::printf("msg drop %s\n", WideToBytes(*reinterpret_cast<const std::u16string*>(wParam)).c_str());
        return 0;
    }
    if (message == WM_MOUSEMOVE) return 0;  // too many to log
    std::printf("msg 0x%04x 0x%lx 0x%lx\n", message, static_cast<unsigned long>(wParam),
                static_cast<unsigned long>(lParam));
    if (message == WM_LBUTTONDOWN) DXUTSetCapture();
    if (message == WM_LBUTTONUP) DXUTReleaseCapture();
    return 0;
}

void OnFrameMove(IDirect3DDevice9*, double time, float elapsed, void*) {
    std::printf("move %.4f %.4f\n", time, static_cast<double>(elapsed));
    long toggleAt = EnvNumber("PROBE_TOGGLE_REF_AT_FRAME", 0);
    if (toggleAt && DXUTGetFrameNumber() + 1 == static_cast<UINT>(toggleAt)) DXUTToggleREF();
}

void OnFrameRender(IDirect3DDevice9* device, double, float, void*) {
    std::printf("render fill=%u\n", static_cast<unsigned>(device->GetRenderState(D3DRS_FILLMODE)));
    // A known colour, so that screenshots can be checked.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (gui) hud.OnRender(0.1f);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gui = EnvNumber("PROBE_GUI", 0) != 0;
    hud.Init(&resources);
    hud.SetCallback(OnGuiEvent);
    hud.AddButton(7, u"Load Quorlin file", 20, 0, 140, 24, 'X');
    DXUTSetCallbackD3D9DeviceCreated(OnCreated);
    DXUTSetCallbackD3D9DeviceReset(OnReset);
    DXUTSetCallbackD3D9DeviceLost(OnLost);
    DXUTSetCallbackD3D9DeviceDestroyed(OnDestroyed);
    DXUTSetCallbackMsgProc(OnMessage);
    DXUTSetCallbackD3D9FrameRender(OnFrameRender);
    DXUTSetCallbackFrameMove(OnFrameMove);
    DXUTSetCursorSettings(true, true);
    DXUTInit(true, true, true, true, argc, argv);
    for (const std::u16string& file : DXUTGetCommandLineFiles()) std::printf("file %s\n", WideToBytes(file).c_str());
    DXUTCreateWindow(u"Quorlin");
    DXUTCreateDevice(0, true, 640, 480, IsDeviceAcceptable, ModifyDeviceSettings);
    DXUTMainLoop();
    std::printf("exit %d\n", DXUTGetExitCode());
    return DXUTGetExitCode();
}
