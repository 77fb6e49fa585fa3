// SPDX-License-Identifier: MIT
#pragma once
// The game's own message box: a second window, modal for the game window,
// showing the prompt and one OK button in the game's font, drawn through
// SDL on X11 or SDL's Wayland driver. No other process and no outside
// program is involved.

#include <SDL.h>

#include <functional>
#include <string>

namespace torvane {

// Shows the box over `owner` with `title` as its caption and runs the event
// loop until the player dismisses it: Enter, Escape or Space on the box
// (DismissesMessageBox, host/desktop_keys.h), a click on OK, a controller's
// face button, closing the box, or closing the game window (the game ends
// with the box). Meanwhile both windows are repainted when uncovered
// (`repaint_owner` for the game window), the window manager's pings are
// answered as SDL pumps the events, and the game's timers wait: no tick runs
// while the box is up. False, with the reason in `why`, when the box cannot
// be opened. The box is drawn at the game window's scale: each of its
// pixels a `scale` x `scale` block of screen pixels.
bool RunMessageBox(SDL_Window* owner, const std::string& title, const std::string& prompt, int scale,
                   const std::function<void()>& repaint_owner, std::string& why);

}  // namespace torvane
