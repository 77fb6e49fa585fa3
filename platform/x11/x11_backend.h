// SPDX-License-Identifier: MIT
#pragma once
// The game on an X server through its own connection: the window and the
// message box drawn through images (see window.h), the keyboard, game
// controllers from a pad source (host/pad_source.h), and the wait between
// ticks. Everything else is the session's.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/command_line.h"
#include "host/desktop_start.h"
#include "host/pad_source.h"
#include "host/session.h"
#include "host/window_place.h"
#include "platform/x11/display.h"
#include "platform/x11/window.h"
#include "ui/picture.h"

namespace torvane {

class X11Backend final : public DesktopBackend {
public:
    // On a display already connected (X11Display::Connect); the game
    // controllers from `pads`, or none when it is null.
    X11Backend(std::unique_ptr<X11Display> display, std::unique_ptr<PadSource> pads);
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // DesktopBackend
    bool OpenWindow(const CommandLine& options, std::string& why) override;
    void Show() override;
    // The game controllers, after the first frame, as looking through the
    // devices may take a while: their events wake this display's wait.
    // Also the window's icon and its place as the window manager left it.
    void AfterFirstFrame() override;
    bool ShowBox(const std::string& title, const std::string& prompt, int style, std::string& why) override;
    void GameEnded() override;

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowTitle(const std::string& title) override;

    // EventWaiter
    SchedTime Now() override;
    void WaitAndDispatch(std::optional<SchedTime> deadline) override;

private:
    void Key(const X11Key& key);
    // The window as the player sees it: its size, the corner of its frame
    // and its monitor.
    WindowSeen Seen() const;

    std::unique_ptr<X11Display> display_;
    X11Window window_;
    std::unique_ptr<PadSource> pads_;
    bool pads_on_ = false;  // started, with a descriptor to wait on
    bool fullscreen_at_start_ = false;
    PictureRef icon_;  // until it goes to the window
    // The window when the game began, and before it last went fullscreen.
    WindowSeen at_start_, windowed_;
};

}  // namespace torvane
