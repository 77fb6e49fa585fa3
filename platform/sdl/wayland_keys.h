// SPDX-License-Identifier: MIT
#pragma once
// Keys as a Wayland compositor sends them (a Linux input code, and the
// symbol the keyboard's layout gives it) turned into the SDL terms the
// game's key codes are worked out from, so that a key means the same to the
// game on Wayland as on X11.

#include <SDL.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace torvane {

// The key's SDL keycode from its symbol at the first level of its layout
// (the unshifted one): named keys by name, the others by the character they
// type, letters lower-case. SDLK_UNKNOWN when it types none and has no name
// the game knows.
SDL_Keycode KeycodeFromKeysym(xkb_keysym_t sym);

// The key's position, as an SDL scancode, from its Linux input code (what
// wl_keyboard sends): the letters and digits, where the game falls back to
// a key's position. SDL_SCANCODE_UNKNOWN for the others.
SDL_Scancode ScancodeFromInputCode(std::uint32_t code);

}  // namespace torvane
