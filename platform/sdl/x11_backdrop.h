// SPDX-License-Identifier: MIT
#pragma once
// While a modal message box is up the game's loop is blocked and cannot
// repaint its window. On X11 the server can do it instead: the frame becomes
// the window's background, which the server itself paints into any part of
// the window that is uncovered.

#include <SDL.h>

#include <cstdint>

#include "platform/sdl/present.h"

namespace torvane {

// Gives the X server a copy of the frame (0xAARRGGBB, pitch in bytes) as the
// window's background. Does nothing on any other video driver.
void LeaveFrameWithServer(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch);
// The same for a frame shown at a scale in a window of window_w x window_h
// pixels: the background is the whole window as the player sees it, the
// frame's blocks with black around them.
void LeaveFrameWithServer(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                          const FrameScale& scale, int window_w, int window_h);

}  // namespace torvane
