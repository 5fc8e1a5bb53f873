// ViewerApp: the application state that lives for the whole run (HUD, camera, scene loader, the
// device's effect, its parameter handles and the bone line), and the handlers the framework calls.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "framework/DXUT.h"
#include "gfx/Effect.h"
#include "scene/CSceneLoader.h"
#include "viewer/CTransViewerCamera.h"
#include "viewer/FrameRateMeter.h"
#include "viewer/InfoOverlay.h"
#include "viewer/PlayControls.h"
#include "viewer/SceneWatch.h"
#include "viewer/StatusMessage.h"
#include "viewer/ViewerHud.h"

class ID3DXLine;

// The effect parameters the viewer writes: nine found by semantic, the palette by name.
struct EffectHandles {
    D3DXHANDLE ambient = nullptr;
    D3DXHANDLE diffuse = nullptr;
    D3DXHANDLE specular = nullptr;
    D3DXHANDLE specularPower = nullptr;
    D3DXHANDLE opacity = nullptr;
    D3DXHANDLE texture = nullptr;
    D3DXHANDLE viewProjection = nullptr;
    D3DXHANDLE worldView = nullptr;
    D3DXHANDLE worldViewProjection = nullptr;
    D3DXHANDLE palette = nullptr;
};

// What the open-file dialog keeps between openings: the filter in force at the last choice, and
// the last chosen name.
struct OpenFileDialogState {
    char16_t customFilter[256];
    char16_t fileName[260];
    OpenFileDialogState();
};

// Finds the parameters the viewer writes: nine by their semantic, the palette by its name.
void TakeEffectHandles(ID3DXEffect* effect, EffectHandles* handles);

// Shows the open-file dialog; true with the chosen file's path, false when the user cancelled.
using OpenFileDialogFunction = bool (*)(OpenFileDialogState* state, std::u16string* path);

// What the person at the window has switched on or off, and what is under way.
struct ViewerControls {
    bool overlaysShown = true;  // Tab: HUD, timeline, information and help together
    bool infoShown = false;     // I
    bool helpShown = false;     // H, F1
    bool bonesShown = true;     // B
    bool shiftDown = false;
    bool scrubbing = false;     // a left drag on the timeline
    bool playingBeforeScrub = true;
    bool screenshotRequested = false;  // F12, taken at the end of the next drawn scene
    bool errorsToStderr = false;       // -noerrormsgboxes
    bool watchFiles = false;           // -watch
};

struct ViewerApp {
    ViewerHud hud;
    CTransViewerCamera camera;
    // The scene showing. A load reads into a fresh loader and takes its place only when it succeeds.
    std::unique_ptr<CSceneLoader> scene = std::make_unique<CSceneLoader>();
    CSceneLoader& Scene() { return *scene; }
    // The file of the scene showing (empty before the first successful load).
    std::filesystem::path scenePath;
    PlayState play;
    SceneTimeline timeline;
    SceneSummary summary;
    std::u16string overlayScratch;  // the overlays' text, reused from frame to frame
    ViewerControls controls;
    StatusMessage status;
    SceneWatch watch;
    FrameRateMeter frameRate;
    IDirect3DDevice9* device = nullptr;  // not owned
    ID3DXEffect* effect = nullptr;
    EffectHandles handles;
    ID3DXLine* line = nullptr;
    double previousFrameTime = 0.0;
    OpenFileDialogState dialog;
    OpenFileDialogFunction showOpenFileDialog = nullptr;
    // Called at the end of every frame move, when set: lets a test drive a running viewer from its
    // own thread and loop.
    void (*afterFrameMove)(ViewerApp& app, double time) = nullptr;
    bool firstSettingsCall = true;
};

// Framework handlers; userContext is the ViewerApp.
bool IsDeviceAcceptable(const D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool windowed,
                        void* userContext);
bool ModifyDeviceSettings(DXUTDeviceSettings* settings, const D3DCAPS9* caps, void* userContext);
HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer, void* userContext);
HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer, void* userContext);
void OnLostDevice(void* userContext);
void OnDestroyDevice(void* userContext);
LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing,
                void* userContext);
void OnFrameMove(IDirect3DDevice9* device, double time, float elapsedTime, void* userContext);
void OnFrameRender(IDirect3DDevice9* device, double time, float elapsedTime, void* userContext);
void OnGUIEvent(UINT event, int controlId, CDXUTControl* control, void* userContext);
// The end of a drawn frame: the screenshot F12 asked for (the scene without overlays), then the HUD,
// the timeline, the information and help panels (all hidden by Tab) and the status line.
void DrawOverlays(ViewerApp& app, float elapsedTime);

// The load button's action: the open-file dialog, then LoadSceneFile with the chosen file.
// Cancelling changes nothing and answers 0.
HRESULT OpenFileFlow(ViewerApp& app);
// Replaces the scene by the one in the named file, gives its materials their techniques and frames
// it from the start view. keepView (a reload) leaves the camera as it is. A failing load answers its
// code, says in the window (and with -noerrormsgboxes on stderr) what failed and why, and leaves the
// scene that was showing, the camera and the techniques as they were.
HRESULT LoadSceneFile(ViewerApp& app, const char16_t* fileName, bool keepView = false);
// Frames the scene in its current pose (F): from the start direction as the start view, or keeping
// the model's turn.
void FrameScene(ViewerApp& app, bool asStart);
// Says something in the window; an error also goes to stderr with -noerrormsgboxes.
void ShowStatus(ViewerApp& app, const std::string& text, bool error);

// The start-up sequence: registers the handlers, builds the HUD, initialises the framework, makes
// the window and the device, loads the first scene named on the command line, runs the loop and
// answers the framework's exit code.
int RunViewer(ViewerApp& app, int argc, char** argv);
