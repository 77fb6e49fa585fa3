// SPDX-License-Identifier: MIT
#pragma once
// The game on SDL2: one window for Form1, its pixels on SDL's native
// framebuffer, the keyboard and game controllers, the message box, and the
// wait between ticks. Everything else is the session's.

#include <SDL.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/command_line.h"
#include "host/desktop_start.h"
#include "host/session.h"
#include "host/tick_log.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/present.h"
#include "platform/sdl/wayland_backend.h"

namespace torvane {

class SdlBackend final : public Backend, public EventWaiter, public DesktopBackend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // DesktopBackend
    // Starts SDL's video on a display that shows a window on a screen.
    bool StartDisplay(std::string& why) override;
    // Creates the window (at the scale and fullscreen the command line asks
    // for) and the form, runs start-up and shows the first frame. On failure
    // returns false with the reason in `why`.
    bool Open(const CommandLine& options, GamePlan& plan, std::string& why) override;
    // Delivers ticks and key presses until the program ends; returns the exit status.
    int Run() override;

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;
    void ShowTitle(const std::string& title) override;

    // EventWaiter
    SchedTime Now() override;
    void WaitAndDispatch(std::optional<SchedTime> deadline) override;

private:
    bool OpenWindow(const CommandLine& options, GamePlan& plan, std::string& why);
    void Handle(const SDL_Event& event);
    // Places the frame in the window as large as it fits, if the window's
    // size has changed; then the whole window is shown on the next present.
    void Relayout();

    SDL_Window* window_ = nullptr;
    FrameScale scale_;
    int window_w_ = 0, window_h_ = 0;  // in the window's own pixels
    bool whole_ = true;                // the next present paints the whole window
    std::unique_ptr<Session> session_;
    GamePads pads_;
    std::unique_ptr<EventWait> wait_;  // the wait between ticks, once the window is open
    TickLog log_;
    // The game on Wayland's shared memory, when it plays there instead.
    std::unique_ptr<WaylandShmGame> wayland_;
};

// The whole program: reads the command line, opens the window, plays, and
// returns the exit status.
int RunGame(int argc, char** argv);

}  // namespace torvane
