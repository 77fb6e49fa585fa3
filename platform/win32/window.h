// SPDX-License-Identifier: MIT
#pragma once
// The game window and the desktop's scale.
//
// The program tells Windows it draws at each monitor's own DPI, so that
// Windows does not stretch a 476 x 261 picture into a blur on a high-DPI
// screen: the window is as many whole times larger as the monitor's DPI is
// over 96, and each game pixel a block of one colour. The functions for it
// came with later versions of Windows (8.1, 10), so they are looked up when
// the program starts and the best one there is is used; on Windows 7 the
// program is aware of the system's DPI alone.

#include <string>

#include "platform/win32/windows_headers.h"

namespace torvane {

inline constexpr UINT kBaseDpi = 96;

// A title bar with the system menu and the minimise and maximise buttons;
// a border the player may drag to resize the window (the frame is shown at
// the largest whole scale that fits, centred).
inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                      WS_THICKFRAME;
inline constexpr DWORD kWindowExStyle = 0;

// Before any window opens. Per-monitor version 2 (Windows 10 1703) also
// scales the title bar and the message box at each monitor's DPI; the
// first per-monitor kind (Windows 8.1, or 10 before 1703) leaves them at
// the system's DPI; Windows 7 knows only the system's DPI.
void DeclareDpiAware();

// A monitor's DPI: its own where Windows tells it, else the system's.
UINT MonitorDpi(HMONITOR monitor);

// The window's outer size for a client area of client_w x client_h, with
// the title bar and border as Windows draws them at `dpi`.
SIZE OuterSize(int client_w, int client_h, UINT dpi);

// The largest scale, at most `scale`, at which the window for a frame_w x
// frame_h frame fits the monitor's work area (the screen less the task
// bar); 1 if none does.
int FitScale(int scale, int frame_w, int frame_h, UINT dpi, HMONITOR monitor);

// Registers the window class and creates the game window, hidden, of the
// given outer size where Windows puts a new window, with the bull in its
// title bar and the task bar. `self` reaches `procedure` with WM_NCCREATE.
// nullptr, with the reason in `why`, on failure.
HWND CreateGameWindow(HINSTANCE instance, WNDPROC procedure, void* self, const std::string& title, SIZE outer,
                      std::string& why);

}  // namespace torvane
