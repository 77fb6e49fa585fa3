// SPDX-License-Identifier: MIT
#pragma once
// The game's message box on its own X connection: a dialog of the game
// window, drawn through an image like the game itself.

#include <functional>
#include <string>

#include "platform/x11/display.h"
#include "platform/x11/window.h"

namespace torvane {

// Shows the box centred over `owner` with `title` as its caption and waits
// until the player dismisses it: Enter, Escape or Space on the box (or on
// the game window, which a window manager may leave the keyboard with), a
// click on OK, a controller's face button (`pad_ok`, called when the
// display's other descriptor has something, says whether one went down),
// closing the box, or closing the game window (the game ends with the box).
// Meanwhile the game window goes on being repainted when uncovered (its own
// on_change), and the game's timers wait. The box is drawn at the game
// window's scale. False, with the reason in `why`, when it cannot be opened.
bool RunX11MessageBox(X11Display& display, X11Window& owner, const std::string& title, const std::string& prompt,
                      std::string& why, const std::function<bool()>& pad_ok = nullptr);

}  // namespace torvane
