// SPDX-License-Identifier: MIT
// Keys on the game's own Wayland connection raise the same key codes as on
// X11 and Windows: from the compositor's input code and the layout's symbol
// for it. And the shared-memory format the frames are written in.

#include <linux/input-event-codes.h>
#include <wayland-client-protocol.h>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/wayland/shm.h"
#include "platform/xkb/keys.h"

namespace torvane {
namespace {

// The ASCII a keysym types, as the game works it out without xkbcommon,
// against xkbcommon's own answer: for every legacy keysym and for Unicode's
// keysyms of the first 256 code points.
TEST(AsciiForKeysym, TypesWhatXkbcommonSays) {
    const auto check = [](xkb_keysym_t sym) {
        const std::uint32_t xkb = xkb_keysym_to_utf32(xkb_keysym_to_lower(sym));
        const std::uint32_t ascii = xkb >= 0x20 && xkb <= 0x7E ? xkb : 0;
        ASSERT_EQ(AsciiForKeysym(sym), ascii) << std::hex << "keysym 0x" << sym;
    };
    for (xkb_keysym_t sym = 0; sym < 0x10000; ++sym) check(sym);
    for (xkb_keysym_t sym = 0x1000000; sym < 0x1000100; ++sym) check(sym);
}

struct WaylandKeyCase {
    const char* what;
    xkb_keysym_t sym;    // the symbol at the key's first level
    std::uint32_t code;  // its Linux input code
    int expected;        // -1: no key code
};

void PrintTo(const WaylandKeyCase& c, std::ostream* os) { *os << c.what; }

class WaylandKeyCode : public ::testing::TestWithParam<WaylandKeyCase> {};

TEST_P(WaylandKeyCode, MatchesTheWindowsCode) {
    const WaylandKeyCase& c = GetParam();
    const auto code = KeyCodeFor(c.sym, c.code);
    if (c.expected < 0) {
        EXPECT_FALSE(code.has_value()) << c.what;
    } else {
        ASSERT_TRUE(code.has_value()) << c.what;
        EXPECT_EQ(*code, c.expected) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandKeyCode,
    ::testing::Values(
        WaylandKeyCase{"Z", XKB_KEY_z, KEY_Z, 90},
        // A layout whose first level is a capital letter still types it.
        WaylandKeyCase{"capital Z", XKB_KEY_Z, KEY_Z, 90},
        // A French keyboard: the key labelled Z sits where a US keyboard has W.
        WaylandKeyCase{"Z on AZERTY", XKB_KEY_z, KEY_W, 90}, WaylandKeyCase{"W on AZERTY", XKB_KEY_w, KEY_Z, 87},
        // A label that is no ASCII letter (Cyrillic ya) goes by position.
        WaylandKeyCase{"Cyrillic", XKB_KEY_Cyrillic_ya, KEY_Z, 90},
        WaylandKeyCase{"French digit key", XKB_KEY_ampersand, KEY_1, 49}, WaylandKeyCase{"0", XKB_KEY_0, KEY_0, 48},
        WaylandKeyCase{"enter", XKB_KEY_Return, KEY_ENTER, 13},
        WaylandKeyCase{"keypad enter", XKB_KEY_KP_Enter, KEY_KPENTER, 13},
        WaylandKeyCase{"escape", XKB_KEY_Escape, KEY_ESC, 27}, WaylandKeyCase{"space", XKB_KEY_space, KEY_SPACE, 32},
        WaylandKeyCase{"backspace", XKB_KEY_BackSpace, KEY_BACKSPACE, 8},
        WaylandKeyCase{"shift tab", XKB_KEY_ISO_Left_Tab, KEY_TAB, 9},
        WaylandKeyCase{"delete", XKB_KEY_Delete, KEY_DELETE, 46},
        WaylandKeyCase{"left shift", XKB_KEY_Shift_L, KEY_LEFTSHIFT, 16},
        WaylandKeyCase{"right ctrl", XKB_KEY_Control_R, KEY_RIGHTCTRL, 17},
        WaylandKeyCase{"alt", XKB_KEY_Alt_L, KEY_LEFTALT, 18},
        WaylandKeyCase{"AltGr", XKB_KEY_ISO_Level3_Shift, KEY_RIGHTALT, 18},
        WaylandKeyCase{"left", XKB_KEY_Left, KEY_LEFT, 37}, WaylandKeyCase{"page down", XKB_KEY_Next, KEY_PAGEDOWN, 34},
        WaylandKeyCase{"F1", XKB_KEY_F1, KEY_F1, 112}, WaylandKeyCase{"F24", XKB_KEY_F24, KEY_F24, 135},
        // The keypad's digits are its own codes, not the digit row's.
        WaylandKeyCase{"keypad 1", XKB_KEY_KP_1, KEY_KP1, 97}, WaylandKeyCase{"keypad 0", XKB_KEY_KP_0, KEY_KP0, 96},
        WaylandKeyCase{"keypad +", XKB_KEY_KP_Add, KEY_KPPLUS, 107},
        WaylandKeyCase{"keypad separator", XKB_KEY_KP_Separator, KEY_KPCOMMA, 110},
        WaylandKeyCase{"keypad 5 without Num Lock", XKB_KEY_KP_Begin, KEY_KP5, 12},
        WaylandKeyCase{"semicolon", XKB_KEY_semicolon, KEY_SEMICOLON, 186},
        WaylandKeyCase{"left bracket", XKB_KEY_bracketleft, KEY_LEFTBRACE, 219},
        WaylandKeyCase{"apostrophe", XKB_KEY_apostrophe, KEY_APOSTROPHE, 222},
        WaylandKeyCase{"left Windows", XKB_KEY_Super_L, KEY_LEFTMETA, 91},
        // A label that is no ASCII character, on a key that is no letter or digit.
        WaylandKeyCase{"Cyrillic ha", XKB_KEY_Cyrillic_ha, KEY_LEFTBRACE, -1},
        // A character no US key types.
        WaylandKeyCase{"German sharp s", XKB_KEY_ssharp, KEY_MINUS, -1},
        WaylandKeyCase{"mute", XKB_KEY_XF86AudioMute, KEY_MUTE, -1},
        WaylandKeyCase{"no symbol", XKB_KEY_NoSymbol, KEY_RESERVED, -1}));

struct FormatCase {
    const char* what;
    std::vector<std::uint32_t> offered;
    std::optional<std::uint32_t> chosen;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

class ShmFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ShmFormat, IsOneTheGameWritesAsItIs) { EXPECT_EQ(ShmFormatFor(GetParam().offered), GetParam().chosen); }

INSTANTIATE_TEST_SUITE_P(
    Formats, ShmFormat,
    ::testing::Values(FormatCase{"both", {WL_SHM_FORMAT_ARGB8888, WL_SHM_FORMAT_XRGB8888}, WL_SHM_FORMAT_XRGB8888},
                      FormatCase{"only ARGB", {WL_SHM_FORMAT_RGB565, WL_SHM_FORMAT_ARGB8888}, WL_SHM_FORMAT_ARGB8888},
                      // Other byte orders and depths would need converting: SDL's renderer does that.
                      FormatCase{"other orders", {WL_SHM_FORMAT_ABGR8888, WL_SHM_FORMAT_RGB565}, std::nullopt},
                      FormatCase{"none", {}, std::nullopt}));

}  // namespace
}  // namespace torvane
