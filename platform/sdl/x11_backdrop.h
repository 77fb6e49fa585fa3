#pragma once
// While a modal message box is up the game's loop is blocked and cannot
// repaint its window. On X11 the server can do it instead: the frame becomes
// the window's background, which the server itself paints into any part of
// the window that is uncovered.

#include <SDL.h>

#include <cstdint>

namespace torvane {

// Gives the X server a copy of the frame (0xAARRGGBB, pitch in bytes) as the
// window's background. Does nothing on any other video driver.
void LeaveFrameWithServer(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch);

}  // namespace torvane
