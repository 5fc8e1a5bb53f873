// The start-up sequence: handlers, cursor settings, HUD, framework, window, device, the scene named on
// the command line, then the framework's loop (-watch: reload when the scene's files change); the
// process ends with the framework's exit code.
#include <strings.h>

#include <cctype>
#include <string>

#include "viewer/SceneOpenDialog.h"
#include "viewer/ViewerApp.h"

namespace {

// "-steppedkeys" (any case): play held keys, as the viewer first did, instead of
// the curves between keys. The framework passes over switches it does not know.
bool WantsSteppedKeys(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg != nullptr && arg[0] == '-' && strcasecmp(arg + 1, "steppedkeys") == 0) return true;
    }
    return false;
}

// Whether argv holds the switch ("-name" or "/name", letter case ignored).
bool HasSwitch(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a == nullptr || (a[0] != '-' && a[0] != '/')) continue;
        std::string word(a + 1);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == name) return true;
    }
    return false;
}

}  // namespace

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

    app.Scene().steppedKeys = WantsSteppedKeys(argc, argv);
    DXUTInit(true, true, true, true, argc, argv);
    app.controls.errorsToStderr = HasSwitch(argc, argv, "noerrormsgboxes");
    app.controls.watchFiles = HasSwitch(argc, argv, "watch");
    // -paused: the scene opens as the file poses it (a rig at its bind pose) and plays on Space.
    if (HasSwitch(argc, argv, "paused")) app.play.playing = false;
    DXUTCreateWindow(u"Quorlin");
    const HRESULT created = DXUTCreateDevice(0, true, 640, 480, IsDeviceAcceptable, ModifyDeviceSettings, &app);

    // A scene named on the command line opens once the device has been created and reset.
    const auto& files = DXUTGetCommandLineFiles();
    if (SUCCEEDED(created) && app.device != nullptr && !files.empty()) LoadSceneFile(app, files.front().c_str());

    DXUTMainLoop();
    return DXUTGetExitCode();
}
