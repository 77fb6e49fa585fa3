// SPDX-License-Identifier: MIT
#pragma once
// The game on a Linux desktop: the launcher that picks a backend
// (desktop_order.h: the game's own Wayland window, or SDL on X11 or on
// Wayland) and starts the game on it.

namespace torvane {

// The whole program: reads the command line, opens the window, plays, and
// returns the exit status.
int RunGame(int argc, char** argv);

}  // namespace torvane
