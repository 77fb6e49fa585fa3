// SPDX-License-Identifier: MIT
#pragma once
// Key presses in a browser as the game's handlers receive them: the Windows
// virtual-key code of the key and the Shift argument (1 shift, 2 control,
// 4 alt, summed). Pure functions of what a keydown event carries, so that
// they are built and tested on any machine.

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/punch_keys.h"

namespace torvane {

// The key code of a keydown event. `key_code` is the event's keyCode: every
// current browser sets it to the Windows code of the key in the current
// layout, but for a few punctuation and system keys on which some browsers
// use codes of their own, put right here. When keyCode tells nothing (0, or
// 229 while an input method is composing) the key's position, the event's
// `code` ("KeyZ", "Digit1", "Enter"...), decides, as on a US keyboard.
// nullopt for a key the runtime has no code for.
std::optional<std::int16_t> WebVirtualKeyCode(int key_code, std::string_view code);

// The key's place on the keyboard (its USB usage, as the punch keys name
// it) from the event's `code`; 0 for a code of no place the game names.
KeyPlace WebKeyPlace(std::string_view code);

// The Shift argument for the event's modifier flags.
std::int16_t WebShiftState(bool shift, bool ctrl, bool alt);

}  // namespace torvane
