// SPDX-License-Identifier: MIT
#include "platform/sdl/wayland_keys.h"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

namespace torvane {

SDL_Keycode KeycodeFromKeysym(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return SDLK_F1 + static_cast<SDL_Keycode>(sym - XKB_KEY_F1);
    if (sym >= XKB_KEY_F13 && sym <= XKB_KEY_F24) return SDLK_F13 + static_cast<SDL_Keycode>(sym - XKB_KEY_F13);
    if (sym >= XKB_KEY_KP_1 && sym <= XKB_KEY_KP_9) return SDLK_KP_1 + static_cast<SDL_Keycode>(sym - XKB_KEY_KP_1);
    switch (sym) {
    case XKB_KEY_Return: return SDLK_RETURN;
    case XKB_KEY_KP_Enter: return SDLK_KP_ENTER;
    case XKB_KEY_BackSpace: return SDLK_BACKSPACE;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return SDLK_TAB;
    case XKB_KEY_Clear: return SDLK_CLEAR;
    case XKB_KEY_KP_Begin: return SDLK_KP_CLEAR;
    case XKB_KEY_Shift_L: return SDLK_LSHIFT;
    case XKB_KEY_Shift_R: return SDLK_RSHIFT;
    case XKB_KEY_Control_L: return SDLK_LCTRL;
    case XKB_KEY_Control_R: return SDLK_RCTRL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Meta_L: return SDLK_LALT;
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift: return SDLK_RALT;
    case XKB_KEY_Pause: return SDLK_PAUSE;
    case XKB_KEY_Caps_Lock: return SDLK_CAPSLOCK;
    case XKB_KEY_Escape: return SDLK_ESCAPE;
    case XKB_KEY_space: return SDLK_SPACE;
    case XKB_KEY_Prior: return SDLK_PAGEUP;
    case XKB_KEY_Next: return SDLK_PAGEDOWN;
    case XKB_KEY_End: return SDLK_END;
    case XKB_KEY_Home: return SDLK_HOME;
    case XKB_KEY_Left: return SDLK_LEFT;
    case XKB_KEY_Up: return SDLK_UP;
    case XKB_KEY_Right: return SDLK_RIGHT;
    case XKB_KEY_Down: return SDLK_DOWN;
    case XKB_KEY_Select: return SDLK_SELECT;
    case XKB_KEY_Execute: return SDLK_EXECUTE;
    case XKB_KEY_Print: return SDLK_PRINTSCREEN;
    case XKB_KEY_Insert: return SDLK_INSERT;
    case XKB_KEY_Delete: return SDLK_DELETE;
    case XKB_KEY_Help: return SDLK_HELP;
    case XKB_KEY_Super_L: return SDLK_LGUI;
    case XKB_KEY_Super_R: return SDLK_RGUI;
    case XKB_KEY_Menu: return SDLK_APPLICATION;
    case XKB_KEY_KP_0: return SDLK_KP_0;
    case XKB_KEY_KP_Multiply: return SDLK_KP_MULTIPLY;
    case XKB_KEY_KP_Add: return SDLK_KP_PLUS;
    case XKB_KEY_KP_Subtract: return SDLK_KP_MINUS;
    case XKB_KEY_KP_Decimal: return SDLK_KP_PERIOD;
    case XKB_KEY_KP_Separator: return SDLK_KP_DECIMAL;
    case XKB_KEY_KP_Divide: return SDLK_KP_DIVIDE;
    case XKB_KEY_Num_Lock: return SDLK_NUMLOCKCLEAR;
    case XKB_KEY_Scroll_Lock: return SDLK_SCROLLLOCK;
    default: break;
    }
    // Any other key by the character it types, as SDL names such keys.
    const std::uint32_t ch = xkb_keysym_to_utf32(xkb_keysym_to_lower(sym));
    if (ch < 0x20 || ch == 0x7F) return SDLK_UNKNOWN;
    return static_cast<SDL_Keycode>(ch);
}

SDL_Scancode ScancodeFromInputCode(std::uint32_t code) {
    // The letter and digit keys of a US keyboard, by their input codes.
    static constexpr std::array<std::pair<std::uint32_t, SDL_Scancode>, 36> kPositions{{
        {KEY_A, SDL_SCANCODE_A}, {KEY_B, SDL_SCANCODE_B}, {KEY_C, SDL_SCANCODE_C}, {KEY_D, SDL_SCANCODE_D},
        {KEY_E, SDL_SCANCODE_E}, {KEY_F, SDL_SCANCODE_F}, {KEY_G, SDL_SCANCODE_G}, {KEY_H, SDL_SCANCODE_H},
        {KEY_I, SDL_SCANCODE_I}, {KEY_J, SDL_SCANCODE_J}, {KEY_K, SDL_SCANCODE_K}, {KEY_L, SDL_SCANCODE_L},
        {KEY_M, SDL_SCANCODE_M}, {KEY_N, SDL_SCANCODE_N}, {KEY_O, SDL_SCANCODE_O}, {KEY_P, SDL_SCANCODE_P},
        {KEY_Q, SDL_SCANCODE_Q}, {KEY_R, SDL_SCANCODE_R}, {KEY_S, SDL_SCANCODE_S}, {KEY_T, SDL_SCANCODE_T},
        {KEY_U, SDL_SCANCODE_U}, {KEY_V, SDL_SCANCODE_V}, {KEY_W, SDL_SCANCODE_W}, {KEY_X, SDL_SCANCODE_X},
        {KEY_Y, SDL_SCANCODE_Y}, {KEY_Z, SDL_SCANCODE_Z}, {KEY_1, SDL_SCANCODE_1}, {KEY_2, SDL_SCANCODE_2},
        {KEY_3, SDL_SCANCODE_3}, {KEY_4, SDL_SCANCODE_4}, {KEY_5, SDL_SCANCODE_5}, {KEY_6, SDL_SCANCODE_6},
        {KEY_7, SDL_SCANCODE_7}, {KEY_8, SDL_SCANCODE_8}, {KEY_9, SDL_SCANCODE_9}, {KEY_0, SDL_SCANCODE_0},
    }};
    for (const auto& [input, scancode] : kPositions)
        if (input == code) return scancode;
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace torvane
