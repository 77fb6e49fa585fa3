// SPDX-License-Identifier: MIT
#pragma once
// The game on plain Win32 and GDI: one window for Form1 with its pixels put
// on it by GDI, the keyboard, Windows' own message box, and the wait between
// ticks. Everything else is the session's. Windows' headers stay inside the
// source file.

namespace torvane {

// The whole program: reads the command line, opens the window, plays, and
// returns the exit status.
int RunGame(int argc, char** argv);

}  // namespace torvane
