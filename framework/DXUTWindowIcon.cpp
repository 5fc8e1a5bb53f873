// Gives the window the program's icon: the 48-pixel one through SDL, and on X11 all three sizes in the
// window's _NET_WM_ICON property (libX11 is loaded at run time, it is already in the process there).
#include <SDL.h>
#include <SDL_syswm.h>

#include "framework/DXUTIcon.h"

namespace {

using XInternAtomFn = unsigned long (*)(void* display, const char* name, int onlyIfExists);
using XChangePropertyFn = int (*)(void* display, unsigned long window, unsigned long property, unsigned long type,
                                  int format, int mode, const unsigned char* data, int elements);
using XFlushFn = int (*)(void* display);

void SetNetWmIcon(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    auto internAtom = reinterpret_cast<XInternAtomFn>(SDL_LoadFunction(x11, "XInternAtom"));
    auto changeProperty = reinterpret_cast<XChangePropertyFn>(SDL_LoadFunction(x11, "XChangeProperty"));
    auto flush = reinterpret_cast<XFlushFn>(SDL_LoadFunction(x11, "XFlush"));
    if (internAtom && changeProperty && flush) {
        // Format-32 property data is an array of longs: width, height, then the ARGB pixels, per size.
        std::vector<long> data;
        for (int size : {16, 32, 48}) {
            std::vector<std::uint32_t> pixels = DXUTDrawIcon(size);
            data.push_back(size);
            data.push_back(size);
            for (std::uint32_t p : pixels) data.push_back(static_cast<long>(p));
        }
        void* display = info.info.x11.display;
        unsigned long atom = internAtom(display, "_NET_WM_ICON", 0);
        constexpr unsigned long kCardinal = 6;  // XA_CARDINAL
        constexpr int kPropModeReplace = 0;
        changeProperty(display, static_cast<unsigned long>(info.info.x11.window), atom, kCardinal, 32,
                       kPropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<int>(data.size()));
        flush(display);
    }
    SDL_UnloadObject(x11);
}

}  // namespace

void DXUTSetWindowIcon(SDL_Window* window) {
    if (!window) return;
    std::vector<std::uint32_t> pixels = DXUTDrawIcon(48);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 48, 48, 32, 48 * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    SetNetWmIcon(window);
}
