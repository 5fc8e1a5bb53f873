// The start-up sequence: handlers, cursor settings, HUD, framework, window, device, the scene named on
// the command line, then the framework's loop; the process ends with the framework's exit code.
#include "viewer/SceneOpenDialog.h"
#include "viewer/ViewerApp.h"

int RunViewer(ViewerApp& app, int argc, char** argv) {
    DXUTSetCallbackD3D9DeviceCreated(OnCreateDevice, &app);
    DXUTSetCallbackD3D9DeviceReset(OnResetDevice, &app);
    DXUTSetCallbackD3D9DeviceLost(OnLostDevice, &app);
    DXUTSetCallbackD3D9DeviceDestroyed(OnDestroyDevice, &app);
    DXUTSetCallbackMsgProc(MsgProc, &app);
    DXUTSetCallbackD3D9FrameRender(OnFrameRender, &app);
    DXUTSetCallbackFrameMove(OnFrameMove, &app);

    if (app.showOpenFileDialog == nullptr) app.showOpenFileDialog = ShowSceneOpenDialog;
    DXUTSetCursorSettings(true, true);
    app.hud.Build(OnGUIEvent, &app);

    DXUTInit(true, true, true, true, argc, argv);
    DXUTCreateWindow(u"Quorlin");
    const HRESULT created = DXUTCreateDevice(0, true, 640, 480, IsDeviceAcceptable, ModifyDeviceSettings, &app);

    // A scene named on the command line opens once the device has been created and reset.
    const auto& files = DXUTGetCommandLineFiles();
    if (SUCCEEDED(created) && app.device != nullptr && !files.empty()) LoadSceneFile(app, files.front().c_str());

    DXUTMainLoop();
    return DXUTGetExitCode();
}
