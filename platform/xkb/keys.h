// SPDX-License-Identifier: MIT
#pragma once
// Keys as a Linux desktop sends them (a Linux input code, and the symbol
// the keyboard's layout gives it: a Wayland compositor through xkbcommon,
// an X server in its keysyms, which are the same numbers) turned into the
// game's key codes (runtime/key_codes.h), so that a key means the same to
// the game on Wayland, on X11 and on Windows.

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>

#include "host/punch_keys.h"
#include "runtime/key_codes.h"

namespace torvane {

// The key code of a key press. `sym` is the key's symbol at the first level
// of its layout (the unshifted one): named keys go by name, the others by
// the character they type, so letters and digits by their label in the
// layout. A key whose label is no ASCII letter, digit or known key (as on a
// Cyrillic or French layout) falls back to its position, `input_code`, as
// Windows does. nullopt for a key the runtime has no code for.
std::optional<keys::Code> KeyCodeFor(xkb_keysym_t sym, std::uint32_t input_code);

// The ASCII character a key symbol types, lower-cased (as
// xkb_keysym_to_utf32 of xkb_keysym_to_lower gives it); 0 for one that types
// none. Done here so that the game's X11 window, which gets keysyms from the
// server, never needs xkbcommon's library.
std::uint32_t AsciiForKeysym(xkb_keysym_t sym);

// The key's place on the keyboard (its USB usage, as the punch keys name
// it) from its Linux input code; 0 for a key of no place the game names.
KeyPlace KeyPlaceForInputCode(std::uint32_t input_code);

}  // namespace torvane
