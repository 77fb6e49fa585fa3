// SPDX-License-Identifier: MIT
// The key codes and Shift arguments that key presses raise Form_KeyDown with.

#include "platform/sdl/keys.h"

#include <gtest/gtest.h>

namespace torvane {
namespace {

struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int expected;  // -1: no key code
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class VirtualKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKey, MatchesTheWindowsCode) {
    const KeyCase& c = GetParam();
    const auto code = VirtualKeyCode(c.sym, c.scancode);
    if (c.expected < 0) {
        EXPECT_FALSE(code.has_value()) << c.what;
    } else {
        ASSERT_TRUE(code.has_value()) << c.what;
        EXPECT_EQ(*code, c.expected) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKey,
    ::testing::Values(
        KeyCase{"Z", SDLK_z, SDL_SCANCODE_Z, 90}, KeyCase{"A", SDLK_a, SDL_SCANCODE_A, 65},
        // A French keyboard: the key labelled Z sits where a US keyboard has W.
        KeyCase{"Z on AZERTY", SDLK_z, SDL_SCANCODE_W, 90}, KeyCase{"W on AZERTY", SDLK_w, SDL_SCANCODE_Z, 87},
        // A label that is no ASCII letter (Cyrillic ya) goes by position.
        KeyCase{"Cyrillic", 0x44F, SDL_SCANCODE_Z, 90}, KeyCase{"French digit key", SDLK_AMPERSAND, SDL_SCANCODE_1, 49},
        KeyCase{"0", SDLK_0, SDL_SCANCODE_0, 48}, KeyCase{"9", SDLK_9, SDL_SCANCODE_9, 57},
        KeyCase{"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, KeyCase{"tab", SDLK_TAB, SDL_SCANCODE_TAB, 9},
        KeyCase{"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        KeyCase{"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        KeyCase{"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        KeyCase{"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17}, KeyCase{"alt", SDLK_LALT, SDL_SCANCODE_LALT, 18},
        KeyCase{"pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 19},
        KeyCase{"caps lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},
        KeyCase{"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27}, KeyCase{"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        KeyCase{"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
        KeyCase{"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34}, KeyCase{"end", SDLK_END, SDL_SCANCODE_END, 35},
        KeyCase{"home", SDLK_HOME, SDL_SCANCODE_HOME, 36}, KeyCase{"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        KeyCase{"up", SDLK_UP, SDL_SCANCODE_UP, 38}, KeyCase{"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        KeyCase{"down", SDLK_DOWN, SDL_SCANCODE_DOWN, 40}, KeyCase{"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        KeyCase{"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 46}, KeyCase{"F1", SDLK_F1, SDL_SCANCODE_F1, 112},
        KeyCase{"F12", SDLK_F12, SDL_SCANCODE_F12, 123}, KeyCase{"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        KeyCase{"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
        KeyCase{"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
        KeyCase{"num lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 144},
        KeyCase{"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186},
        KeyCase{"quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222},
        KeyCase{"unknown", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, -1}));

struct ShiftCase {
    Uint16 mod;
    int expected;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << "mod " << c.mod; }

class Shift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(Shift, SumsShiftControlAndAlt) { EXPECT_EQ(ShiftState(GetParam().mod), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Modifiers, Shift,
                         ::testing::Values(ShiftCase{KMOD_NONE, 0}, ShiftCase{KMOD_LSHIFT, 1},
                                           ShiftCase{KMOD_RSHIFT, 1}, ShiftCase{KMOD_LCTRL, 2}, ShiftCase{KMOD_RALT, 4},
                                           ShiftCase{static_cast<Uint16>(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT), 7},
                                           // Lock keys are no part of Shift.
                                           ShiftCase{static_cast<Uint16>(KMOD_NUM | KMOD_CAPS), 0},
                                           ShiftCase{static_cast<Uint16>(KMOD_CAPS | KMOD_LCTRL), 2}));

}  // namespace
}  // namespace torvane
