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
#include "host/tick_log.h"
#include "platform/win32/clock.h"
#include "platform/win32/fullscreen.h"
#include "platform/win32/windows_headers.h"
#include "platform/win32/xinput.h"

namespace torvane {

// Posted to the window when a pad's buttons change (XInputPads).
inline constexpr UINT kPadMessage = WM_APP + 1;

class Win32Backend final : public DesktopBackend, public Backend, public EventWaiter {
public:
    explicit Win32Backend(HINSTANCE instance) : instance_(instance) {}
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    // DesktopBackend
    // The program draws at each monitor's own DPI (window.h); nothing else
    // to start before the window.
    bool StartDisplay(std::string& why) override;
    // Creates the form and the window (at the scale and fullscreen the
    // command line asks for), runs start-up and shows the first frame. On
    // failure returns false with the reason in `why`.
    bool Open(const CommandLine& options, GamePlan& plan, std::string& why) override;
    // Delivers ticks, key presses and pad buttons until the program ends;
    // returns the exit status.
    int Run() override { return RunSession(*session_, *this); }

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;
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

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::optional<int> asked_scale_;  // --scale
    int scale_ = 1;                   // the window's scale when not fullscreen
    UINT dpi_ = 96;                   // the DPI the window is drawn at
    FrameScale placed_;               // where the frame is in the client area
    Fullscreen fullscreen_;
    XInputPads pads_;
    std::unique_ptr<Session> session_;
    DeadlineWait wait_;
    TickLog log_;
    bool in_message_box_ = false;
};

// The whole program: reads the command line (in UTF-16, handed on as
// UTF-8), opens the window, plays, and returns the exit status.
int RunGame(int argc, char** argv);

}  // namespace torvane
