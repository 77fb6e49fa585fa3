// SPDX-License-Identifier: MIT
#pragma once
// Key presses as the game's handlers receive them: the Windows virtual-key
// code of the key and the Shift argument (1 shift, 2 control, 4 alt, summed).

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace torvane {

// The key code of a key press. Letters and digits go by the key's label in
// the current keyboard layout (its SDL keycode); a key whose label is no
// ASCII letter or digit (as on a Cyrillic or French layout) falls back to its
// position, as Windows does. nullopt for a key the runtime has no code for.
std::optional<std::int16_t> VirtualKeyCode(SDL_Keycode sym, SDL_Scancode scancode);

// The Shift argument for SDL's modifier state.
std::int16_t ShiftState(Uint16 mod);

}  // namespace torvane
