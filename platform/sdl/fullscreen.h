// SPDX-License-Identifier: MIT
#pragma once
// Alt+Enter (host/desktop_keys.h): the game fills the screen (borderless,
// at the desktop's own resolution) and goes back to its window the second
// time.

#include <SDL.h>

namespace torvane {

// Whether the window can be made fullscreen here. On X11 that takes a
// window manager that does fullscreen (_NET_WM_STATE_FULLSCREEN in its
// _NET_SUPPORTED list): without one SDL would believe the window filled the
// screen while it kept its size, and the frame would be drawn off it.
bool CanGoFullscreen(SDL_Window* window);

// Makes the window fullscreen or windowed, as `on` says. Does nothing (and
// returns false) when that cannot be done: the window stays as it was.
bool SetFullscreen(SDL_Window* window, bool on);

bool IsFullscreen(SDL_Window* window);

}  // namespace torvane
