// SPDX-License-Identifier: MIT
#pragma once
// The game on a Wayland desktop through its own connection: the window and
// the message box drawn through shared memory (see window.h), the keyboard,
// game controllers from a pad source (host/pad_source.h), and the wait
// between ticks. Everything else is the session's.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/command_line.h"
#include "host/desktop_start.h"
#include "host/pad_source.h"
#include "host/session.h"
#include "host/window_place.h"
#include "platform/wayland/display.h"
#include "platform/wayland/window.h"

namespace torvane {

class WaylandBackend final : public DesktopBackend {
public:
    // On a display already connected (WaylandDisplay::Connect); the game
    // controllers from `pads`, or none when it is null.
    WaylandBackend(std::unique_ptr<WaylandDisplay> display, std::unique_ptr<PadSource> pads);
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    // DesktopBackend
    bool OpenWindow(const CommandLine& options, std::string& why) override;
    void Show() override;
    // The game controllers, after the first frame, as looking through the
    // devices may take a while: their events wake this display's wait.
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
    void Key(const WaylandKey& key);

    std::unique_ptr<WaylandDisplay> display_;
    WaylandWindow window_;
    std::unique_ptr<PadSource> pads_;
    bool pads_on_ = false;  // started, with a descriptor to wait on
    // The window's size when the game began, and its last as a window (not
    // fullscreen); a compositor places a window itself, so no place.
    WindowSeen at_start_, windowed_;
};

}  // namespace torvane
