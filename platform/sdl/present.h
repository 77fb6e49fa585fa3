// SPDX-License-Identifier: MIT
#pragma once
// Showing a finished frame. On X11: SDL's native framebuffer (the window
// surface), without SDL's accelerated renderer. On Wayland, which has no
// native framebuffer: a renderer and a texture of the window's own pixels.
//
// A frame is shown at a whole scale: each of its pixels becomes a block of
// factor x factor window pixels of exactly its colour, and the frame sits at
// an offset in the window, black around it, when the window is larger (a
// tiling window manager, fullscreen). Every window presented here, the
// game's and any box of its own, scales the same way.

#include <SDL.h>

#include <cstdint>

#include "host/geometry.h"

namespace torvane {

// The window's size in its own pixels, as presents here see it (on a
// high-DPI Wayland output, more than its size in the compositor's units).
void WindowPixelSize(SDL_Window* window, int& width, int& height);

// Lets go of what presenting keeps for a window (its renderer on Wayland):
// before the window is destroyed.
void ForgetWindow(SDL_Window* window);

// Copies a width x height block of 0xAARRGGBB pixels (pitch in bytes) into
// the window's surface, 1:1 at its top-left corner, and shows it. False when
// the window has no surface.
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch);
// The same for only some rectangles of the block (which must lie inside it).
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                   const SDL_Rect* rects, int count);
// The same at a scale: only the blocks of these rectangles are written and shown.
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                   const SDL_Rect* rects, int count, const FrameScale& scale);
// The whole window: the frame at its scale and black around it. For a
// window that has just been shown, resized or uncovered.
bool PresentWholeWindow(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                        const FrameScale& scale);

}  // namespace torvane
