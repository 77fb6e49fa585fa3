// SPDX-License-Identifier: MIT
#pragma once
// The game's message box on its own Wayland connection: a dialog of the
// game window, drawn through shared memory like the game itself.

#include <string>

#include "platform/sdl/wayland_display.h"
#include "platform/sdl/wayland_window.h"

namespace torvane {

// Shows the box over `owner` with `title` as its caption and waits until the
// player dismisses it: Enter, Escape or Space on the box, a click on OK,
// closing the box, or closing the game window (the game ends with the box).
// Meanwhile the game window goes on being repainted when the compositor
// changes it (its own on_change), and the game's timers wait. The box is drawn at the
// game window's scale. False, with the reason in `why`, when it cannot be
// opened.
bool RunWaylandMessageBox(WaylandDisplay& display, WaylandWindow& owner, const std::string& title,
                          const std::string& prompt, std::string& why);

}  // namespace torvane
