// Message routing: the dialog resource manager first, then the HUD, then the camera. A dropped file
// replaces the scene like a file chosen in the open-file dialog.
#include <string>

#include "viewer/ViewerApp.h"

LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing,
                void* userContext) {
    ViewerApp& app = *static_cast<ViewerApp*>(userContext);
    if (app.hud.ResourceManagerMsgProc(window, message, wParam, lParam)) {
        *noFurtherProcessing = true;
        return 0;
    }
    if (app.hud.HudMsgProc(window, message, wParam, lParam)) {
        *noFurtherProcessing = true;
        return 0;
    }
    if (message == WM_DROPFILES) {
        const auto* path = reinterpret_cast<const std::u16string*>(wParam);
        if (path != nullptr) LoadSceneFile(app, path->c_str());
        *noFurtherProcessing = true;
        return 0;
    }
    app.camera.HandleMessages(window, message, wParam, lParam);
    return 0;
}

void OnGUIEvent(UINT, int controlId, CDXUTControl*, void* userContext) {
    if (controlId == IDC_LOAD_FILE) OpenFileFlow(*static_cast<ViewerApp*>(userContext));
}
