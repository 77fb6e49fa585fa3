// SPDX-License-Identifier: MIT
#pragma once
// The game on a Wayland desktop through its own connection: the window and
// the message box drawn through shared memory (see wayland_window.h), the
// keyboard and game controllers, and the wait between ticks. Everything
// else is the session's.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/command_line.h"
#include "host/session.h"
#include "host/tick_log.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/wayland_display.h"
#include "platform/sdl/wayland_window.h"

namespace torvane {

class WaylandBackend final : public Backend, public EventWaiter {
public:
    explicit WaylandBackend(WaylandDisplay& display);
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    // Opens the window (at the scale and fullscreen the command line asks
    // for) and the form, runs start-up and shows the first frame. On failure
    // returns false with the reason in `why`.
    bool Open(const CommandLine& options, GamePlan& plan, std::string& why);
    // Delivers ticks and key presses until the program ends; returns the exit status.
    int Run();

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;
    void ShowTitle(const std::string& title) override;

    // EventWaiter
    SchedTime Now() override;
    void WaitAndDispatch(std::optional<SchedTime> deadline) override;

private:
    void Key(const WaylandKey& key);

    WaylandDisplay& display_;
    WaylandWindow window_;
    std::unique_ptr<Session> session_;
    GamePads pads_;
    TickLog log_;
};

// The game on the Wayland desktop of WAYLAND_DISPLAY through shared memory:
// its connection and the game on it.
struct WaylandShmGame {
    WaylandDisplay display;
    std::unique_ptr<WaylandBackend> game;  // once connected
    bool Open(const CommandLine& options, GamePlan& plan, std::string& why) { return game->Open(options, plan, why); }
    int Run() { return game->Run(); }
};

// Connects to the Wayland desktop of WAYLAND_DISPLAY, when that is the
// display the game would use and the compositor lets the game draw through
// shared memory. Null, having said why in one line where the player would
// wonder, when the game is to go through SDL instead.
std::unique_ptr<WaylandShmGame> StartWaylandGame();

}  // namespace torvane
