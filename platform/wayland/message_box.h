// SPDX-License-Identifier: MIT
#pragma once
// The game's message box on its own Wayland connection: a dialog of the
// game window, drawn through shared memory like the game itself.

#include <functional>
#include <string>

#include "platform/wayland/display.h"
#include "platform/wayland/window.h"

namespace torvane {

// Shows the box over `owner` with `title` as its caption and waits until the
// player dismisses it: Enter, Escape or Space on the box (or on the game
// window, which may keep the keyboard while it is fullscreen), a click on OK, a
// controller's face button (`pad_ok`, called when the display's other
// descriptor has something, says whether one went down), closing the box,
// or closing the game window (the game ends with the box).
// Meanwhile the game window goes on being repainted when the compositor
// changes it (its own on_change), and the game's timers wait. The box is drawn at the
// game window's scale. False, with the reason in `why`, when it cannot be
// opened.
bool RunWaylandMessageBox(WaylandDisplay& display, WaylandWindow& owner, const std::string& title,
                          const std::string& prompt, std::string& why, const std::function<bool()>& pad_ok = nullptr);

}  // namespace torvane
