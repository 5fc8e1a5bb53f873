// Translation of SDL events into the window messages the program's handlers are written against:
// WM_* codes, virtual-key codes, client coordinates as signed 16-bit halves, wheel deltas of 120.
#pragma once
#include <SDL.h>

#include "framework/DXUT.h"

struct DXUTMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The virtual-key code of an SDL key, 0 for keys without one.
UINT DXUTVirtualKeyFromSDL(SDL_Keycode key);

// Turns SDL events into messages, keeping what the messages need between events: the buttons held,
// the client size and whether the window is maximised.
class DXUTEventTranslator {
public:
    static constexpr int kMaxMessages = 8;

    void SetClientSize(int width, int height) { width_ = width; height_ = height; }
    // Translates one event; mods is the keyboard modifier state to use for mouse messages.
    // Answers the number of messages written to out (at most kMaxMessages).
    int Translate(const SDL_Event& event, SDL_Keymod mods, DXUTMessage* out);
    // The MK_* flags for the buttons held and the modifiers.
    WPARAM MouseKeyFlags(SDL_Keymod mods) const;

private:
    Uint32 buttons_ = 0;  // SDL_BUTTON masks
    int width_ = 0, height_ = 0;
    bool maximized_ = false;
};
