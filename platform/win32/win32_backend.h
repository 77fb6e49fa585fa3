// SPDX-License-Identifier: MIT
#pragma once
// The game on plain Win32 and GDI: one window for Form1 with its pixels put
// on it by GDI, the keyboard and XInput's pads, Windows' own message box,
// and the wait between ticks. Everything else is the session's.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/command_line.h"
#include "host/desktop_start.h"
#include "host/session.h"
#include "host/window_place.h"
#include "platform/win32/clock.h"
#include "platform/win32/fullscreen.h"
#include "platform/win32/windows_headers.h"
#include "platform/win32/xinput.h"

namespace torvane {

// Posted to the window when a pad's buttons change (XInputPads).
inline constexpr UINT kPadMessage = WM_APP + 1;

class Win32Backend final : public DesktopBackend {
public:
    // The program draws at each monitor's own DPI (window.h): declared here,
    // the only thing to start before the window.
    explicit Win32Backend(HINSTANCE instance);
    // The window stays until the program ends, and hears nothing more.
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    // DesktopBackend
    // Creates the window at the scale and fullscreen the command line asks
    // for, sized for the monitor it lands on.
    bool OpenWindow(const CommandLine& options, std::string& why) override;
    // XInput's pads, then the window.
    void Show() override;
    // Windows' own box, modal over the game window; meanwhile the window
    // goes on painting itself from the frame as the handler left it.
    bool ShowBox(const std::string& title, const std::string& prompt, int style, std::string& why) override;
    void GameEnded() override;

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowTitle(const std::string& title) override;

    // EventWaiter
    SchedTime Now() override { return PerformanceNow(); }
    void WaitAndDispatch(std::optional<SchedTime> deadline) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void Paint();
    // Whether the player is at the game: its window or its box is in front.
    bool HasFocus() const;
    // The window's scale on a monitor at `dpi`: the player's --scale, or the
    // monitor's own, lowered until the window fits its work area.
    int ScaleFor(UINT dpi, HMONITOR monitor) const;
    // The window's outer size at scale_ and dpi_.
    SIZE WindowSize() const;
    void DpiChanged(UINT dpi, const RECT& suggested);
    // Alt+Enter: fullscreen, or back to the window.
    void ToggleFullscreen();
    // Places the frame in the client area as it now is.
    void Relayout();
    // The window as the player sees it: its client area's size, its outer
    // top-left corner on the desktop, its monitor's name.
    WindowSeen Seen() const;
    void KeyMessage(WPARAM key, LPARAM flags);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::optional<int> asked_scale_;  // --scale
    int scale_ = 1;                   // the window's scale when not fullscreen
    UINT dpi_ = 96;                   // the DPI the window is drawn at
    FrameScale placed_;               // where the frame is in the client area
    Fullscreen fullscreen_;
    XInputPads pads_;
    DeadlineWait wait_;
    bool in_message_box_ = false;
    WindowSeen at_start_, windowed_;  // when the game began, and before it last went fullscreen
    UINT dpi_windowed_ = 96;          // the DPI when it last went fullscreen
};

// The whole program: reads the command line (in UTF-16, handed on as
// UTF-8), opens the window, plays, and returns the exit status.
int RunGame(int argc, char** argv);

}  // namespace torvane
