#pragma once
// Showing a finished frame: SDL's native X11 framebuffer (the window
// surface), without SDL's accelerated renderer.

#include <SDL.h>

#include <cstdint>

namespace torvane {

// Copies a width x height block of 0xAARRGGBB pixels (pitch in bytes) into
// the window's surface and shows it. False when the window has no surface.
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch);
// The same for only some rectangles of the block (which must lie inside it).
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                   const SDL_Rect* rects, int count);

}  // namespace torvane
