// SPDX-License-Identifier: MIT
#pragma once
// The keys a desktop window keeps for itself, the same on every desktop
// backend, on the game's key codes (runtime/key_codes.h).

#include <cstdint>

#include "runtime/key_codes.h"

namespace torvane {

// Alt+Enter (either Enter): the window fills the screen, or goes back to a
// window. Its Enter is the runtime's, never the game's, auto-repeats
// included; only a first press (not a repeat) switches.
constexpr bool IsFullscreenChord(keys::Code code, std::int16_t shift) {
    return code == keys::kEnter && (shift & keys::PackShift(false, false, true)) != 0;
}

// The keys that close the message box, as its OK button does: Enter (either
// one), Escape and Space. A held key's repeats close nothing.
constexpr bool DismissesMessageBox(keys::Code code) {
    return code == keys::kEnter || code == keys::kEscape || code == keys::kSpace;
}

}  // namespace torvane
