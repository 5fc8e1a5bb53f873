// The application framework over SDL2: window, OpenGL 4.5 core context as the device, device events in
// their fixed order, the message model, the frame loop and timer, default hot keys, command-line
// switches, failure messages and exit codes.
#include "framework/DXUT.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

#include "framework/DXUTCommandLine.h"
#include "framework/DXUTEnumeration.h"
#include "framework/DXUTErrors.h"
#include "framework/DXUTFramePacer.h"
#include "framework/DXUTIcon.h"
#include "framework/DXUTMessages.h"
#include "framework/DXUTScreenshot.h"
#include "framework/DXUTTimer.h"
#include "system/TextConversion.h"

struct DXUTWindow {
    SDL_Window* sdl = nullptr;
};

namespace {

struct Callbacks {
    LPDXUTCALLBACKD3D9DEVICECREATED created = nullptr;
    void* createdContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICERESET reset = nullptr;
    void* resetContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICELOST lost = nullptr;
    void* lostContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICEDESTROYED destroyed = nullptr;
    void* destroyedContext = nullptr;
    LPDXUTCALLBACKMSGPROC msgProc = nullptr;
    void* msgProcContext = nullptr;
    LPDXUTCALLBACKD3D9FRAMERENDER frameRender = nullptr;
    void* frameRenderContext = nullptr;
    LPDXUTCALLBACKFRAMEMOVE frameMove = nullptr;
    void* frameMoveContext = nullptr;
    LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE acceptable = nullptr;
    LPDXUTCALLBACKMODIFYDEVICESETTINGS modify = nullptr;
    void* deviceContext = nullptr;
};

struct State {
    Callbacks cb;
    // Initialisation.
    bool handleHotkeys = true;
    bool showMsgBoxes = true;
    bool handleAltEnter = true;
    bool showCursorWhenFullScreen = true;
    bool clipCursorWhenFullScreen = false;
    DXUTCommandLine commandLine;
    std::vector<std::u16string> files;
    std::string programName = "DXUT";
    // Window and context.
    bool sdlVideo = false;
    DXUTWindow window;
    std::u16string title;
    std::string titleUtf8;
    SDL_GLContext gl = nullptr;
    bool requestMultisample = true;
    bool contextOffersFourSamples = false;
    int glMajor = 0, glMinor = 0;
    bool vsyncOffered = false;
    // Device.
    CD3D9Enumeration enumeration;
    IDirect3D9 d3d;
    IDirect3DDevice9* device = nullptr;
    bool deviceObjectsCreated = false;
    bool deviceObjectsReset = false;
    bool haveSettings = false;
    DXUTDeviceSettings settings;
    D3DSURFACE_DESC backBuffer;
    bool wireframe = false;
    // Time and loop.
    CDXUTTimer timer;
    int timePauseCount = 0, renderingPauseCount = 0;
    bool userPaused = false;
    double time = 0.0;
    float elapsed = 0.0f;
    UINT frameNumber = 0;
    bool minimized = false;
    bool quit = false;
    bool closing = false;
    CDXUTFramePacer pacer;
    double nextFrameAt = 0.0;
    CDXUTTimer wallClock;
    // Messages.
    DXUTEventTranslator translator;
    bool captured = false;
    std::deque<DXUTMessage> posted;
    int dispatchDepth = 0;
    // Ending.
    int exitCode = 0;
    bool errorReported = false;
};

State& S() {
    static State state;
    return state;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

const char* Caption() {
    State& s = S();
    return s.titleUtf8.empty() ? s.programName.c_str() : s.titleUtf8.c_str();
}

// The first failure ends the program with its exit code and message; later ones only stop the loop.
void ReportError(HRESULT hr) {
    State& s = S();
    s.quit = true;
    if (s.errorReported) return;
    s.errorReported = true;
    s.exitCode = DXUTExitCodeForError(hr);
    if (s.exitCode == 0) s.exitCode = 1;
    if (const char* message = DXUTErrorMessage(hr)) DXUTDisplayMessage(message);
}

HWND Hwnd() {
    State& s = S();
    return s.window.sdl ? &s.window : nullptr;
}

void Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

void Post(UINT message, WPARAM wParam, LPARAM lParam) { S().posted.push_back({message, wParam, lParam}); }

void DeliverPosted() {
    State& s = S();
    while (!s.posted.empty()) {
        DXUTMessage m = s.posted.front();
        s.posted.pop_front();
        Dispatch(m.message, m.wParam, m.lParam);
    }
}

// ---- Window and context ----

bool EnsureVideo() {
    State& s = S();
    if (s.sdlVideo) return true;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    bool explicitDriver = requested && *requested;
    // Without a runtime directory there is no Wayland session to find; not trying spares its complaint.
    if (!explicitDriver && !std::getenv("XDG_RUNTIME_DIR")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL falls back to drivers that show nothing; without a display the program cannot run, unless
    // such a driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!explicitDriver && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s.sdlVideo = true;
    return true;
}

void SetContextAttributes(bool multisample) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

SDL_Window* OpenWindow(bool multisample) {
    State& s = S();
    SetContextAttributes(multisample);
    const DXUTCommandLine& c = s.commandLine;
    int x = c.startX.value_or(SDL_WINDOWPOS_UNDEFINED_DISPLAY(c.adapter.value_or(0)));
    int y = c.startY.value_or(SDL_WINDOWPOS_UNDEFINED_DISPLAY(c.adapter.value_or(0)));
    int w = c.width.value_or(640), h = c.height.value_or(480);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    return SDL_CreateWindow(s.titleUtf8.c_str(), x, y, w, h, flags);
}

bool CreateContext() {
    State& s = S();
    s.gl = SDL_GL_CreateContext(s.window.sdl);
    if (!s.gl && s.requestMultisample) {
        // The multisampled visual would not take a context: start again with a plain one.
        SDL_DestroyWindow(s.window.sdl);
        s.requestMultisample = false;
        s.window.sdl = OpenWindow(false);
        if (!s.window.sdl) return false;
        SDL_SetWindowTitle(s.window.sdl, s.titleUtf8.c_str());
        DXUTSetWindowIcon(s.window.sdl);
        s.gl = SDL_GL_CreateContext(s.window.sdl);
    }
    if (!s.gl) {
        // No 4.5 core context: take whatever the driver offers, to report what it is.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        s.gl = SDL_GL_CreateContext(s.window.sdl);
    }
    if (!s.gl) return false;
    SDL_GL_MakeCurrent(s.window.sdl, s.gl);
    int version = epoxy_gl_version();
    s.glMajor = version / 10;
    s.glMinor = version % 10;
    int buffers = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    s.contextOffersFourSamples = buffers > 0 && samples >= 4;
    s.vsyncOffered = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode;
    double refresh = 0.0;
    if (SDL_GetWindowDisplayMode(s.window.sdl, &mode) == 0) refresh = mode.refresh_rate;
    s.pacer.Configure(s.vsyncOffered, refresh, s.commandLine.constantFrameTime.has_value());
    return true;
}

void ApplyCursorSettings() {
    State& s = S();
    bool fullScreen = s.haveSettings && !s.settings.pp.Windowed;
    SDL_ShowCursor(!fullScreen || s.showCursorWhenFullScreen ? SDL_ENABLE : SDL_DISABLE);
    if (s.window.sdl) SDL_SetWindowGrab(s.window.sdl, fullScreen && s.clipCursorWhenFullScreen ? SDL_TRUE : SDL_FALSE);
}

void ApplyWindowMode(const DXUTDeviceSettings& settings, bool resizeWindowed) {
    State& s = S();
    bool fullScreen = (SDL_GetWindowFlags(s.window.sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (settings.pp.Windowed == fullScreen)
        SDL_SetWindowFullscreen(s.window.sdl, settings.pp.Windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (settings.pp.Windowed && resizeWindowed && settings.pp.BackBufferWidth > 0 && settings.pp.BackBufferHeight > 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window.sdl, &w, &h);
        if (w != static_cast<int>(settings.pp.BackBufferWidth) || h != static_cast<int>(settings.pp.BackBufferHeight))
            SDL_SetWindowSize(s.window.sdl, static_cast<int>(settings.pp.BackBufferWidth),
                              static_cast<int>(settings.pp.BackBufferHeight));
    }
}

void DrawableSize(int* w, int* h) {
    SDL_GL_GetDrawableSize(S().window.sdl, w, h);
    *w = std::max(*w, 1);
    *h = std::max(*h, 1);
}

// ---- Device events in the framework's order ----

HRESULT ResetDevice() {
    State& s = S();
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    s.backBuffer.Width = static_cast<UINT>(w);
    s.backBuffer.Height = static_cast<UINT>(h);
    s.settings.pp.BackBufferWidth = s.backBuffer.Width;
    s.settings.pp.BackBufferHeight = s.backBuffer.Height;
    s.device->SetBackBufferSize(w, h);
    s.translator.SetClientSize(w, h);
    glViewport(0, 0, w, h);
    if (s.contextOffersFourSamples && s.settings.pp.MultiSampleType == D3DMULTISAMPLE_4_SAMPLES)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    s.device->SetRenderState(D3DRS_FILLMODE, s.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    if (s.cb.reset) {
        HRESULT hr = s.cb.reset(s.device, &s.backBuffer, s.cb.resetContext);
        if (FAILED(hr)) {
            // Let the program release what its failed reset made before the program ends.
            if (s.cb.lost) s.cb.lost(s.cb.lostContext);
            ReportError(DXUTHandlerFailure(hr, DXUTERR_RESETTINGDEVICEOBJECTS));
            return hr;
        }
    }
    s.deviceObjectsReset = true;
    return S_OK;
}

void LoseDevice() {
    State& s = S();
    if (!s.deviceObjectsReset) return;
    s.deviceObjectsReset = false;
    if (s.cb.lost) s.cb.lost(s.cb.lostContext);
}

// Device lost, device destroyed, then the device itself is released; objects still counted on it
// mean that something was not released.
void ReleaseDevice() {
    State& s = S();
    if (!s.device) return;
    LoseDevice();
    if (s.deviceObjectsCreated) {
        s.deviceObjectsCreated = false;
        if (s.cb.destroyed) s.cb.destroyed(s.cb.destroyedContext);
    }
    int live = s.device->LiveObjects();
    s.device->AttachContext(false);
    delete s.device;
    s.device = nullptr;
    if (live != 0) ReportError(DXUTERR_NONZEROREFCOUNT);
}

HRESULT CreateDeviceObjects() {
    State& s = S();
    s.device = new IDirect3DDevice9();
    s.device->AttachContext(true);
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    s.device->SetBackBufferSize(w, h);
    s.backBuffer.Width = static_cast<UINT>(w);
    s.backBuffer.Height = static_cast<UINT>(h);
    // A normal end on the reference device gives exit code 11.
    if (s.settings.DeviceType == D3DDEVTYPE_REF && s.exitCode == 0) s.exitCode = DXUT_EXIT_REFERENCE_DEVICE;
    if (s.settings.DeviceType == D3DDEVTYPE_HAL && s.exitCode == DXUT_EXIT_REFERENCE_DEVICE) s.exitCode = 0;
    if (s.cb.created) {
        HRESULT hr = s.cb.created(s.device, &s.backBuffer, s.cb.createdContext);
        if (FAILED(hr)) {
            // The program may have made some objects before failing: its destroyed handler releases them.
            if (s.cb.destroyed) s.cb.destroyed(s.cb.destroyedContext);
            ReportError(DXUTHandlerFailure(hr, DXUTERR_CREATINGDEVICEOBJECTS));
            return hr;
        }
    }
    s.deviceObjectsCreated = true;
    return ResetDevice();
}

// Offers new settings to the program's adjustment and applies them: a new device when the device
// type changes (or when asked), otherwise a reset.
HRESULT ChangeDevice(DXUTDeviceSettings settings, bool recreate, bool resizeWindowed) {
    State& s = S();
    const D3DCAPS9* caps = s.enumeration.GetCaps(settings.AdapterOrdinal, settings.DeviceType);
    if (!caps) caps = s.enumeration.GetCaps(0, settings.DeviceType);
    if (s.cb.modify && caps && !s.cb.modify(&settings, caps, s.cb.deviceContext)) return E_FAIL;
    if (!s.device || settings.DeviceType != s.settings.DeviceType) recreate = true;
    if (recreate) ReleaseDevice();
    if (s.errorReported) return E_FAIL;
    s.settings = settings;
    s.haveSettings = true;
    ApplyWindowMode(settings, resizeWindowed);
    ApplyCursorSettings();
    if (recreate) return CreateDeviceObjects();
    LoseDevice();
    return ResetDevice();
}

void CheckForWindowSizeChange() {
    State& s = S();
    if (!s.device || s.quit) return;
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    if (static_cast<UINT>(w) == s.backBuffer.Width && static_cast<UINT>(h) == s.backBuffer.Height) return;
    DXUTDeviceSettings settings = s.settings;
    settings.pp.BackBufferWidth = static_cast<UINT>(w);
    settings.pp.BackBufferHeight = static_cast<UINT>(h);
    ChangeDevice(settings, false, false);
}

// ---- Messages ----

void FrameworkHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    bool repeat = (static_cast<std::uint32_t>(lParam) & (1u << 30)) != 0;
    switch (message) {
        case WM_KEYDOWN:
            if (!s.handleHotkeys) break;
            if (wParam == VK_ESCAPE) {
                Dispatch(WM_CLOSE, 0, 0);
            } else if (repeat) {
                break;
            } else if (wParam == VK_PAUSE) {
                s.userPaused = !s.userPaused;
                DXUTPause(s.userPaused, false);
            } else if (wParam == VK_F3) {
                DXUTToggleREF();
            } else if (wParam == VK_F8) {
                s.wireframe = !s.wireframe;
                if (s.device) s.device->SetRenderState(D3DRS_FILLMODE, s.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
            }
            break;
        case WM_SYSKEYDOWN:
            if (s.handleAltEnter && wParam == VK_RETURN && !repeat && (static_cast<std::uint32_t>(lParam) & (1u << 29)))
                DXUTToggleFullScreen();
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                s.minimized = true;
            } else {
                s.minimized = false;
                CheckForWindowSizeChange();
            }
            break;
        case WM_CLOSE:
            if (s.closing) break;
            s.closing = true;
            if (s.window.sdl) SDL_HideWindow(s.window.sdl);
            Dispatch(WM_DESTROY, 0, 0);
            break;
        case WM_DESTROY:
            s.quit = true;
            break;
        default: break;
    }
}

void Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    bool noFurtherProcessing = false;
    ++s.dispatchDepth;
    if (s.cb.msgProc) s.cb.msgProc(Hwnd(), message, wParam, lParam, &noFurtherProcessing, s.cb.msgProcContext);
    if (!noFurtherProcessing) FrameworkHandling(message, wParam, lParam);
    --s.dispatchDepth;
    if (s.dispatchDepth == 0) DeliverPosted();
}

void HandleEvent(const SDL_Event& event) {
    State& s = S();
    if (event.type == SDL_DROPFILE) {
        if (event.drop.file) {
            std::u16string path = BytesToWide(event.drop.file);
            SDL_free(event.drop.file);
            Dispatch(WM_DROPFILES, reinterpret_cast<WPARAM>(&path), 0);
        }
        return;
    }
    if (event.type == SDL_DROPTEXT && event.drop.file) {
        SDL_free(event.drop.file);
        return;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && s.captured) {
        DXUTReleaseCapture();
        DeliverPosted();
    }
    DXUTMessage messages[DXUTEventTranslator::kMaxMessages];
    int n = s.translator.Translate(event, SDL_GetModState(), messages);
    for (int i = 0; i < n && !s.quit; ++i) Dispatch(messages[i].message, messages[i].wParam, messages[i].lParam);
}

void PumpEvents() {
    State& s = S();
    DeliverPosted();
    SDL_Event event;
    while (!s.quit && SDL_PollEvent(&event)) HandleEvent(event);
}

// ---- Frames ----

bool TimePaused() { return S().timePauseCount > 0; }

void AdvanceTime() {
    State& s = S();
    if (s.commandLine.constantFrameTime) {
        double step = *s.commandLine.constantFrameTime;
        if (TimePaused()) {
            s.elapsed = 0.0f;
        } else {
            s.time += step;
            s.elapsed = static_cast<float>(step);
        }
    } else {
        double now = s.timer.GetTime();
        s.elapsed = static_cast<float>(std::max(0.0, now - s.time));
        s.time = now;
    }
}

void RenderFrame() {
    State& s = S();
    double frameStart = s.wallClock.GetTime();
    AdvanceTime();
    if (s.cb.frameMove) s.cb.frameMove(s.device, s.time, s.elapsed, s.cb.frameMoveContext);
    if (s.quit || !s.device) return;
    if (s.cb.frameRender) s.cb.frameRender(s.device, s.time, s.elapsed, s.cb.frameRenderContext);
    if (s.quit || !s.device) return;
    ++s.frameNumber;
    bool last = s.commandLine.quitAfterFrame != 0 && s.frameNumber >= s.commandLine.quitAfterFrame;
    std::vector<std::uint8_t> shot;
    int w = static_cast<int>(s.backBuffer.Width), h = static_cast<int>(s.backBuffer.Height);
    if (last && !s.commandLine.screenshot.empty()) shot = DXUTReadBackBuffer(w, h);
    SDL_GL_SwapWindow(s.window.sdl);
    if (last) {
        if (!s.commandLine.screenshot.empty() && !DXUTWriteImage(s.commandLine.screenshot, shot, w, h)) {
            std::fprintf(stderr, "%s: could not write the screenshot %s\n", Caption(), s.commandLine.screenshot.c_str());
            if (!s.errorReported) {
                s.errorReported = true;
                s.exitCode = 1;
            }
        }
        s.quit = true;
        return;
    }
    s.nextFrameAt = s.pacer.NextFrameTime(frameStart, s.wallClock.GetTime());
}

void Cleanup() {
    State& s = S();
    ReleaseDevice();
    if (s.gl) {
        SDL_GL_MakeCurrent(s.window.sdl, nullptr);
        SDL_GL_DeleteContext(s.gl);
        s.gl = nullptr;
    }
    if (s.window.sdl) {
        SDL_DestroyWindow(s.window.sdl);
        s.window.sdl = nullptr;
    }
    // SDL's video stays initialised until the process ends: quitting it unloads the GL driver, whose
    // own allocations would then be reported without the library they belong to.
}

}  // namespace

// ---- Registration ----

void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED callback, void* userContext) {
    S().cb.created = callback;
    S().cb.createdContext = userContext;
}
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET callback, void* userContext) {
    S().cb.reset = callback;
    S().cb.resetContext = userContext;
}
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST callback, void* userContext) {
    S().cb.lost = callback;
    S().cb.lostContext = userContext;
}
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED callback, void* userContext) {
    S().cb.destroyed = callback;
    S().cb.destroyedContext = userContext;
}
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC callback, void* userContext) {
    S().cb.msgProc = callback;
    S().cb.msgProcContext = userContext;
}
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER callback, void* userContext) {
    S().cb.frameRender = callback;
    S().cb.frameRenderContext = userContext;
}
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE callback, void* userContext) {
    S().cb.frameMove = callback;
    S().cb.frameMoveContext = userContext;
}

// ---- Start-up ----

void DXUTSetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) {
    S().showCursorWhenFullScreen = showCursorWhenFullScreen;
    S().clipCursorWhenFullScreen = clipCursorWhenFullScreen;
    if (S().window.sdl) ApplyCursorSettings();
}

HRESULT DXUTInit(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError, bool handleAltEnter,
                 int argc, char** argv) {
    State& s = S();
    s.handleHotkeys = handleDefaultHotkeys;
    s.showMsgBoxes = showMsgBoxOnError;
    s.handleAltEnter = handleAltEnter;
    if (argc > 0 && argv && argv[0]) {
        std::string name = argv[0];
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        if (!name.empty()) s.programName = name;
    }
    if (parseCommandLine) {
        s.commandLine = DXUTParseCommandLine(argc, argv);
        if (s.commandLine.noErrorMsgBoxes) s.showMsgBoxes = false;
        s.files.clear();
        for (const std::string& f : s.commandLine.files) s.files.push_back(BytesToWide(f));
    }
    s.timer.Reset();
    s.wallClock.Reset();
    s.time = 0.0;
    return S_OK;
}

HRESULT DXUTCreateWindow(const char16_t* title) {
    State& s = S();
    if (s.errorReported) return E_FAIL;
    if (s.window.sdl) return S_OK;
    s.title = title ? title : u"";
    s.titleUtf8 = Utf16ToUtf8(s.title);
    if (!EnsureVideo()) {
        ReportError(DXUTERR_NODIRECT3D);
        return DXUTERR_NODIRECT3D;
    }
    s.requestMultisample = true;
    s.window.sdl = OpenWindow(true);
    if (!s.window.sdl) {
        s.requestMultisample = false;
        s.window.sdl = OpenWindow(false);
    }
    if (!s.window.sdl) {
        ReportError(DXUTERR_NOCOMPATIBLEDEVICES);
        return DXUTERR_NOCOMPATIBLEDEVICES;
    }
    DXUTSetWindowIcon(s.window.sdl);
    return S_OK;
}

HRESULT DXUTCreateDevice(UINT adapter, bool windowed, int width, int height,
                         LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE acceptable, LPDXUTCALLBACKMODIFYDEVICESETTINGS modify,
                         void* userContext) {
    State& s = S();
    if (s.errorReported) return E_FAIL;
    if (s.device) return S_OK;
    s.cb.acceptable = acceptable;
    s.cb.modify = modify;
    s.cb.deviceContext = userContext;
    if (!s.window.sdl) {
        std::u16string name = BytesToWide(s.programName);
        HRESULT hr = DXUTCreateWindow(name.c_str());
        if (FAILED(hr)) return hr;
    }
    const DXUTCommandLine& c = s.commandLine;
    DXUTDeviceRequest request;
    request.adapter = c.adapter.value_or(adapter);
    request.windowed = c.windowed.value_or(windowed);
    request.width = c.width.value_or(width > 0 ? width : 640);
    request.height = c.height.value_or(height > 0 ? height : 480);
    request.deviceType = c.forceREF ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;

    if (!s.gl && !CreateContext()) s.glMajor = s.glMinor = 0;
    int displays = std::max(SDL_GetNumVideoDisplays(), 1);
    s.enumeration.Build(static_cast<UINT>(displays), s.glMajor, s.glMinor, s.contextOffersFourSamples);
    std::optional<DXUTDeviceSettings> settings =
        DXUTChooseDeviceSettings(s.enumeration, acceptable, userContext, request);
    if (!settings || !s.gl) {
        ReportError(DXUTERR_NOCOMPATIBLEDEVICES);
        return DXUTERR_NOCOMPATIBLEDEVICES;
    }
    if (c.forceREF || c.forceHAL) settings->DeviceType = request.deviceType;

    // The window is shown black before the first frame.
    SDL_ShowWindow(s.window.sdl);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    HRESULT hr = ChangeDevice(*settings, true, true);
    if (FAILED(hr) && !s.errorReported) ReportError(DXUTERR_CREATINGDEVICE);
    return hr;
}

HRESULT DXUTMainLoop() {
    State& s = S();
    if (!s.errorReported && s.device) {
        s.nextFrameAt = s.wallClock.GetTime();
        while (!s.quit) {
            PumpEvents();
            if (s.quit) break;
            if (!s.device || s.minimized || s.renderingPauseCount > 0) {
                SDL_WaitEventTimeout(nullptr, 50);
                continue;
            }
            double wait = s.nextFrameAt - s.wallClock.GetTime();
            if (wait > 0.0005) {
                SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(wait * 1000.0)));
                continue;
            }
            RenderFrame();
        }
    }
    Cleanup();
    return s.errorReported ? E_FAIL : S_OK;
}

int DXUTGetExitCode() { return S().exitCode; }

const std::vector<std::u16string>& DXUTGetCommandLineFiles() { return S().files; }

// ---- Queries and actions ----

double DXUTGetTime() {
    State& s = S();
    return s.commandLine.constantFrameTime ? s.time : s.timer.GetTime();
}
IDirect3DDevice9* DXUTGetD3D9Device() { return S().device; }
HWND DXUTGetHWND() { return Hwnd(); }
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc() { return &S().backBuffer; }

void DXUTPause(bool pauseTime, bool pauseRendering) {
    State& s = S();
    s.timePauseCount = std::max(0, s.timePauseCount + (pauseTime ? 1 : -1));
    s.renderingPauseCount = std::max(0, s.renderingPauseCount + (pauseRendering ? 1 : -1));
    if (s.timePauseCount > 0) s.timer.Stop();
    else s.timer.Start();
}

bool DXUTIsTimePaused() { return TimePaused(); }

void DXUTDisplayMessage(const char* text) {
    State& s = S();
    if (!text) return;
    if (s.showMsgBoxes && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption(), text, nullptr) == 0) return;
    std::fprintf(stderr, "%s: %s\n", Caption(), text);
    std::fflush(stderr);
}

void DXUTDisplaySwitchingToREFWarning() {
    State& s = S();
    if (s.showMsgBoxes &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, Caption(), DXUTSwitchingToREFWarningText, nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", Caption(), DXUTSwitchingToREFWarningText);
    std::fflush(stderr);
}

void DXUTShutdown(int exitCode) {
    State& s = S();
    if (exitCode != 0 && !s.errorReported) {
        s.errorReported = true;
        s.exitCode = exitCode;
    }
    if (s.window.sdl && !s.closing) {
        s.closing = true;
        SDL_HideWindow(s.window.sdl);
        Dispatch(WM_DESTROY, 0, 0);
    }
    s.quit = true;
}

DXUTDeviceSettings DXUTGetDeviceSettings() { return S().settings; }
bool DXUTIsWindowed() { return !S().haveSettings || S().settings.pp.Windowed; }
const char16_t* DXUTGetWindowTitle() { return S().title.c_str(); }
UINT DXUTGetFrameNumber() { return S().frameNumber; }
CD3D9Enumeration* DXUTGetD3D9Enumeration() { return &S().enumeration; }
IDirect3D9* DXUTGetD3D9Object() { return &S().d3d; }

HRESULT DXUTToggleFullScreen() {
    State& s = S();
    if (!s.device) return E_FAIL;
    DXUTDeviceSettings settings = s.settings;
    settings.pp.Windowed = !settings.pp.Windowed;
    if (settings.pp.Windowed) {
        settings.pp.BackBufferWidth = static_cast<UINT>(s.commandLine.width.value_or(640));
        settings.pp.BackBufferHeight = static_cast<UINT>(s.commandLine.height.value_or(480));
    }
    return ChangeDevice(settings, false, true);
}

HRESULT DXUTToggleREF() {
    State& s = S();
    if (!s.device) return E_FAIL;
    DXUTDeviceRequest request;
    request.adapter = s.settings.AdapterOrdinal;
    request.deviceType = s.settings.DeviceType == D3DDEVTYPE_HAL ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    request.windowed = s.settings.pp.Windowed;
    request.width = static_cast<int>(s.backBuffer.Width);
    request.height = static_cast<int>(s.backBuffer.Height);
    std::optional<DXUTDeviceSettings> settings =
        DXUTChooseDeviceSettings(s.enumeration, s.cb.acceptable, s.cb.deviceContext, request);
    if (!settings || settings->DeviceType != request.deviceType) return E_FAIL;
    return ChangeDevice(*settings, true, false);
}

void DXUTSetCapture() {
    State& s = S();
    if (s.captured || !s.window.sdl) return;
    s.captured = true;
    SDL_CaptureMouse(SDL_TRUE);
}

void DXUTReleaseCapture() {
    State& s = S();
    if (!s.captured) return;
    s.captured = false;
    SDL_CaptureMouse(SDL_FALSE);
    // The window is told after the current message, with no window gaining the capture.
    Post(WM_CAPTURECHANGED, 0, 0);
}
