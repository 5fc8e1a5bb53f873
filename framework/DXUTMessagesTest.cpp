// Tests of the translation of SDL events into window messages.
#include "framework/DXUTMessages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

TEST(DXUTMessages, VirtualKeys) {
    struct Case {
        SDL_Keycode sym;
        UINT vk;
    };
    const Case cases[] = {
        {SDLK_x, 0x58},        {SDLK_a, 'A'},           {SDLK_0, '0'},          {SDLK_9, '9'},
        {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_PAUSE, VK_PAUSE}, {SDLK_F3, VK_F3},       {SDLK_F8, VK_F8},
        {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_SPACE, VK_SPACE}, {SDLK_HOME, VK_HOME},
        {SDLK_LEFT, VK_LEFT},  {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN},
        {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RALT, VK_MENU},   {SDLK_KP_2, VK_NUMPAD2}, {SDLK_KP_3, VK_NUMPAD3},
        {SDLK_KP_4, VK_NUMPAD4}, {SDLK_KP_6, VK_NUMPAD6}, {SDLK_KP_8, VK_NUMPAD8}, {SDLK_KP_9, VK_NUMPAD9},
        {SDLK_F12, 0x7B},      {SDLK_UNKNOWN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DXUTVirtualKeyFromSDL(c.sym), c.vk) << c.sym;
}

TEST(DXUTMessages, KeyMessagesCarryStateBits) {
    DXUTEventTranslator t;
    DXUTMessage m[DXUTEventTranslator::kMaxMessages];

    ASSERT_EQ(t.Translate(Key(SDL_KEYDOWN, SDLK_x), KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    EXPECT_EQ(m[0].wParam, 0x58u);
    EXPECT_EQ(m[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(m[0].lParam & (3 << 30), 0);

    ASSERT_EQ(t.Translate(Key(SDL_KEYDOWN, SDLK_x, KMOD_NONE, 1), KMOD_NONE, m), 1);
    EXPECT_NE(m[0].lParam & (1 << 30), 0);  // auto-repeat: was already down

    ASSERT_EQ(t.Translate(Key(SDL_KEYUP, SDLK_x), KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_KEYUP);
    EXPECT_EQ(static_cast<std::uint32_t>(m[0].lParam) >> 30, 3u);

    // Alt+Enter is a system key with the context bit.
    ASSERT_EQ(t.Translate(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), KMOD_LALT, m), 1);
    EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[0].wParam, VK_RETURN);
    EXPECT_NE(m[0].lParam & (1 << 29), 0);

    // Esc also types its control character.
    ASSERT_EQ(t.Translate(Key(SDL_KEYDOWN, SDLK_ESCAPE), KMOD_NONE, m), 2);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    EXPECT_EQ(m[1].message, WM_CHAR);
    EXPECT_EQ(m[1].wParam, 0x1Bu);

    EXPECT_EQ(t.Translate(Key(SDL_KEYDOWN, SDLK_UNKNOWN), KMOD_NONE, m), 0);
}

TEST(DXUTMessages, MouseButtonsCoordinatesAndFlags) {
    DXUTEventTranslator t;
    DXUTMessage m[DXUTEventTranslator::kMaxMessages];

    ASSERT_EQ(t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(m[0].wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(m[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(m[0].lParam), 20);

    // While captured the pointer may be left of and above the window: negative signed halves.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = -35;
    move.motion.y = -2;
    ASSERT_EQ(t.Translate(move, KMOD_LSHIFT, m), 1);
    EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(m[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(GET_X_LPARAM(m[0].lParam), -35);
    EXPECT_EQ(GET_Y_LPARAM(m[0].lParam), -2);

    ASSERT_EQ(t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), KMOD_LCTRL, m), 1);
    EXPECT_EQ(m[0].message, WM_RBUTTONDOWN);
    EXPECT_EQ(m[0].wParam, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
    ASSERT_EQ(t.Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 70000, 5), KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_LBUTTONUP);
    EXPECT_EQ(m[0].wParam, MK_RBUTTON);
    EXPECT_EQ(GET_X_LPARAM(m[0].lParam), 32767);  // clamped into the 16-bit half

    ASSERT_EQ(t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0, 2), KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_MBUTTONDBLCLK);
    ASSERT_EQ(t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0, 3), KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0), KMOD_NONE, m), 0);
}

TEST(DXUTMessages, WheelDeltaInHighWord) {
    DXUTEventTranslator t;
    DXUTMessage m[DXUTEventTranslator::kMaxMessages];
    struct Case {
        int y;
        Uint32 direction;
        int delta;
    };
    for (Case c : {Case{1, SDL_MOUSEWHEEL_NORMAL, 120}, Case{-1, SDL_MOUSEWHEEL_NORMAL, -120},
                   Case{3, SDL_MOUSEWHEEL_FLIPPED, -360}, Case{10, SDL_MOUSEWHEEL_NORMAL, 1200},
                   Case{1000, SDL_MOUSEWHEEL_NORMAL, 32767}}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        e.wheel.mouseX = 5;
        e.wheel.mouseY = 6;
        ASSERT_EQ(t.Translate(e, KMOD_NONE, m), 1);
        EXPECT_EQ(m[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m[0].wParam), c.delta) << c.y;
        EXPECT_EQ(m[0].wParam & 0xFFFF, 0u);
        EXPECT_EQ(GET_X_LPARAM(m[0].lParam), 5);
    }
    SDL_Event sideways{};
    sideways.type = SDL_MOUSEWHEEL;
    sideways.wheel.x = 1;
    EXPECT_EQ(t.Translate(sideways, KMOD_NONE, m), 0);
}

TEST(DXUTMessages, WindowEventsTextAndClose) {
    DXUTEventTranslator t;
    t.SetClientSize(640, 480);
    DXUTMessage m[DXUTEventTranslator::kMaxMessages];
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 800;
    e.window.data2 = 600;
    ASSERT_EQ(t.Translate(e, KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_SIZE);
    EXPECT_EQ(m[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(m[0].lParam, MAKELPARAM(800, 600));
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    ASSERT_EQ(t.Translate(e, KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].wParam, SIZE_MINIMIZED);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    ASSERT_EQ(t.Translate(e, KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(m[0].lParam, MAKELPARAM(800, 600));
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(t.Translate(e, KMOD_NONE, m), 1);
    EXPECT_EQ(m[0].message, WM_CLOSE);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, an emoji outside the BMP
    ASSERT_EQ(t.Translate(text, KMOD_NONE, m), 4);
    EXPECT_EQ(m[0].wParam, u'a');
    EXPECT_EQ(m[1].wParam, 0xE9u);
    EXPECT_EQ(m[2].wParam, 0xD83Du);
    EXPECT_EQ(m[3].wParam, 0xDE00u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i].message, WM_CHAR);
}

}  // namespace
