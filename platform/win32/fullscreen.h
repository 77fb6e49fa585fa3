// SPDX-License-Identifier: MIT
#pragma once
// --fullscreen and Alt+Enter: the window loses its title bar and border and
// covers the whole of the monitor it is on; the picture is then drawn at the
// largest whole scale that fits, centred on black (present.h). The second
// time it goes back to the window it was, where it was.

#include "platform/win32/windows_headers.h"

namespace torvane {

class Fullscreen {
public:
    bool on() const { return on_; }
    // Borderless over the monitor the window is on; where the window was is
    // kept for Leave.
    void Enter(HWND window);
    // The window as it was before Enter.
    void Leave(HWND window);
    void Toggle(HWND window) { on_ ? Leave(window) : Enter(window); }
    // While fullscreen: covers the window's monitor again (its resolution
    // or DPI changed).
    void Cover(HWND window);

private:
    bool on_ = false;
    WINDOWPLACEMENT placement_{};
    LONG_PTR style_ = 0;
    LONG_PTR ex_style_ = 0;
};

}  // namespace torvane
