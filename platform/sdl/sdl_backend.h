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
#include <vector>

#include "host/command_line.h"
#include "host/desktop_start.h"
#include "host/session.h"
#include "host/window_place.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/present.h"

namespace torvane {

// A display SDL can draw the game on, as the Linux launcher's list names it.
enum class SdlVideo {
    kNamed,    // the driver SDL_VIDEODRIVER names, SDL's to pick
    kX11,      // X11, on DISPLAY
    kWayland,  // SDL's Wayland driver, on WAYLAND_SOCKET or WAYLAND_DISPLAY
};

class SdlBackend final : public DesktopBackend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Starts SDL's video on the first of `videos` that shows a window on a
    // screen. False with the reason in `why` (the first display's that
    // failed).
    bool StartDisplay(const std::vector<SdlVideo>& videos, std::string& why);

    // DesktopBackend
    bool OpenWindow(const CommandLine& options, std::string& why) override;
    void Show() override;
    // Controllers, where SDL can have them, else the keyboard alone; after
    // the first frame, since SDL may take a while to look through the
    // devices. Those plugged in come as events.
    void AfterFirstFrame() override { pads_.Start(); }
    bool ShowBox(const std::string& title, const std::string& prompt, int style, std::string& why) override;
    void GameEnded() override;

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowTitle(const std::string& title) override;

    // EventWaiter
    SchedTime Now() override;
    void WaitAndDispatch(std::optional<SchedTime> deadline) override;

private:
    void Handle(const SDL_Event& event);
    // Places the frame in the window as large as it fits, if the window's
    // size has changed; then the whole window is shown on the next present.
    void Relayout();
    // The window as the player sees it: its size, its place on X11 (the
    // corner of its frame, where the window manager draws one) and its
    // monitor.
    WindowSeen Seen() const;
    void ToggleFullscreen();

    bool started_ = false;  // SDL's video
    bool shown_ = false;    // the window, and the game in it
    SDL_Window* window_ = nullptr;
    FrameScale scale_;
    int window_w_ = 0, window_h_ = 0;  // in the window's own pixels
    bool whole_ = true;                // the next present paints the whole window
    bool x11_ = false;
    bool fullscreen_at_start_ = false;
    WindowSeen at_start_, windowed_;  // the window when the game began, and before it last went fullscreen
    GamePads pads_;
    std::unique_ptr<EventWait> wait_;  // the wait between ticks, once the window is open
};

}  // namespace torvane
