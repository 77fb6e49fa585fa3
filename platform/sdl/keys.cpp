// SPDX-License-Identifier: MIT
#include "platform/sdl/keys.h"

#include "runtime/key_codes.h"

namespace torvane {
namespace {

// Turns SDL's keys into key codes in two passes: VirtualKeyCode asks FromKeycode for the code of
// the key's label and, only when there is none, FromPosition for the code of its place on the
// keyboard. ShiftState packs the modifiers separately. The functions share no state, and the range
// checks rely on both sides numbering their keys in the same unbroken order.
std::optional<std::int16_t> FromKeycode(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<std::int16_t>(keys::kA + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<std::int16_t>(keys::k0 + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<std::int16_t>(keys::kF1 + (sym - SDLK_F1));
    // SDL's F13 does not follow on from its F12, so these keys need a range of their own: F15 is 2
    // past F13 and gives kF1 + 14.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return static_cast<std::int16_t>(keys::kF1 + 12 + (sym - SDLK_F13));
    // SDL numbers the keypad 1 to 9 with 0 after them, so 0 has its own case below; keypad 5 gives
    // kNumpad0 + 1 + 4.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<std::int16_t>(keys::kNumpad0 + 1 + (sym - SDLK_KP_1));
    switch (sym) {
    case SDLK_BACKSPACE: return keys::kBackspace;
    case SDLK_TAB: return keys::kTab;
    case SDLK_CLEAR:
    case SDLK_KP_CLEAR: return keys::kClear;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2: return keys::kEnter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return keys::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return keys::kControl;
    case SDLK_LALT:
    case SDLK_RALT: return keys::kAlt;
    case SDLK_PAUSE: return keys::kPause;
    case SDLK_CAPSLOCK: return keys::kCapsLock;
    case SDLK_ESCAPE: return keys::kEscape;
    case SDLK_SPACE: return keys::kSpace;
    case SDLK_PAGEUP: return keys::kPageUp;
    case SDLK_PAGEDOWN: return keys::kPageDown;
    case SDLK_END: return keys::kEnd;
    case SDLK_HOME: return keys::kHome;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_UP: return keys::kUp;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_SELECT: return keys::kSelect;
    case SDLK_EXECUTE: return keys::kExecute;
    case SDLK_PRINTSCREEN: return keys::kPrintScreen;
    case SDLK_INSERT: return keys::kInsert;
    case SDLK_DELETE: return keys::kDelete;
    case SDLK_HELP: return keys::kHelp;
    case SDLK_LGUI: return keys::kLeftWindows;
    case SDLK_RGUI: return keys::kRightWindows;
    case SDLK_APPLICATION: return keys::kApplication;
    case SDLK_KP_0: return keys::kNumpad0;
    case SDLK_KP_MULTIPLY: return keys::kMultiply;
    case SDLK_KP_PLUS: return keys::kAdd;
    case SDLK_KP_MINUS: return keys::kSubtract;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL: return keys::kDecimal;
    case SDLK_KP_DIVIDE: return keys::kDivide;
    case SDLK_NUMLOCKCLEAR: return keys::kNumLock;
    case SDLK_SCROLLLOCK: return keys::kScrollLock;
    // The punctuation keys of a US keyboard.
    case SDLK_SEMICOLON: return keys::kSemicolon;
    case SDLK_EQUALS: return keys::kEquals;
    case SDLK_COMMA: return keys::kComma;
    case SDLK_MINUS: return keys::kMinus;
    case SDLK_PERIOD: return keys::kPeriod;
    case SDLK_SLASH: return keys::kSlash;
    case SDLK_BACKQUOTE: return keys::kBackquote;
    case SDLK_LEFTBRACKET: return keys::kLeftBracket;
    case SDLK_BACKSLASH: return keys::kBackslash;
    case SDLK_RIGHTBRACKET: return keys::kRightBracket;
    case SDLK_QUOTE: return keys::kQuote;
    default: return std::nullopt;
    }
}

// Covers only letter and digit positions, so an unknown key elsewhere stays without a code. On a
// French layout the key labelled é sits at SDL_SCANCODE_2 and gives k0 + 2.
std::optional<std::int16_t> FromPosition(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<std::int16_t>(keys::kA + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<std::int16_t>(keys::k0 + 1 + (sc - SDL_SCANCODE_1));
    // Scancodes put 0 after 9, unlike the keycodes, so it cannot join the range above.
    if (sc == SDL_SCANCODE_0) return keys::k0;
    return std::nullopt;
}

}  // namespace

std::optional<std::int16_t> VirtualKeyCode(SDL_Keycode sym, SDL_Scancode scancode) {
    // The label must be tried first: on a French layout the key at SDL_SCANCODE_Q is labelled A
    // and has to give kA.
    if (auto code = FromKeycode(sym)) return code;
    // A label that is not an ASCII letter, digit or known key: by position.
    return FromPosition(scancode);
}

std::int16_t ShiftState(Uint16 mod) {
    // Each mask covers the left and the right key, so either one or both held counts once.
    return keys::PackShift((mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0);
}

}  // namespace torvane
