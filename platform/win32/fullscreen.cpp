// SPDX-License-Identifier: MIT
#include "platform/win32/fullscreen.h"

namespace torvane {

void Fullscreen::Enter(HWND window) {
    if (on_) return;
    placement_ = WINDOWPLACEMENT{};
    placement_.length = sizeof placement_;
    GetWindowPlacement(window, &placement_);
    style_ = GetWindowLongPtrW(window, GWL_STYLE);
    ex_style_ = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // A popup window: no caption and no border, and nothing of Windows'
    // drawn over the game.
    SetWindowLongPtrW(window, GWL_STYLE, (style_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style_ & ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
    on_ = true;
    Cover(window);
}

void Fullscreen::Cover(HWND window) {
    if (!on_) return;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return;
    const RECT& m = info.rcMonitor;
    SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

void Fullscreen::Leave(HWND window) {
    if (!on_) return;
    on_ = false;
    SetWindowLongPtrW(window, GWL_STYLE, style_);
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style_);
    // Where it was, and as it was shown (a window made fullscreen before it
    // was first shown comes back shown).
    placement_.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(window, &placement_);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

}  // namespace torvane
