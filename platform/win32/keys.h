// SPDX-License-Identifier: MIT
#pragma once
// Key presses as the game's handlers receive them. Windows' own virtual-key
// codes are the game's key codes (Z is 0x5A), so a key-down message carries
// its code as it stands; the Shift argument is read from the keyboard.

#include <cstdint>

#include "host/punch_keys.h"
#include "platform/win32/windows_headers.h"

namespace torvane {

// The Shift argument now: 1 shift, 2 control, 4 alt, summed.
std::int16_t ShiftState();

// A key-down message's key as the game's key code: its virtual-key code,
// but for the Pause key with Ctrl held, which Windows sends as Break
// (VK_CANCEL): it is the Pause key still, the player's Pause whatever the
// modifiers, as on X11 and Wayland.
std::int16_t GameKeyCode(WPARAM key);

// Whether a WM_SYSKEYDOWN is the fullscreen chord: Enter with Alt held. The
// chord is the program's, never the game's, auto-repeats included; only a
// first press (IsRepeat false) switches.
bool IsFullscreenChord(WPARAM key, LPARAM flags);

// The key's place on the keyboard (its USB usage, as the punch keys name
// it) from a key message's scan code and extended flag; 0 for none known.
KeyPlace KeyPlaceFromFlags(LPARAM flags);

// Whether a key-down message is an auto-repeat of a key already down.
bool IsRepeat(LPARAM flags);

}  // namespace torvane
