// SPDX-License-Identifier: MIT
#pragma once
// Which display the game plays on, on a Linux desktop: one ordered list.
//
//   1. SDL_VIDEODRIVER names a driver: SDL's, as named, and nothing else.
//   2. WAYLAND_DISPLAY is set and its compositor draws window frames (it
//      offers xdg-decoration, as KDE and sway do) and takes the game's
//      shared-memory pixels: the game's own Wayland window, also when
//      DISPLAY is set (an X server for older programs, XWayland).
//   3. DISPLAY is set and its screen has 8-bit red, green and blue: the
//      game's own X11 window (on GNOME, whose compositor draws no frames for
//      its clients, through XWayland).
//   4. DISPLAY is set: SDL on X11, which converts the game's pixels for a
//      screen of other pixels (and says why when there is no X server).
//   5. WAYLAND_DISPLAY is set: SDL's Wayland driver, which draws a frame of
//      its own.
//
// The game takes the first of these that starts; with none, it says why in
// one line.

#include <functional>
#include <vector>

namespace torvane {

enum class DesktopWay {
    kOwnWayland,  // platform/wayland
    kOwnX11,      // platform/x11
    kSdlNamed,    // platform/sdl, on SDL_VIDEODRIVER's driver
    kSdlX11,      // platform/sdl, on DISPLAY
    kSdlWayland,  // platform/sdl, SDL's Wayland driver on WAYLAND_DISPLAY
};

// The variables that choose, each set and not empty.
struct DesktopEnvironment {
    bool sdl_driver_named = false;  // SDL_VIDEODRIVER
    bool wayland = false;           // WAYLAND_DISPLAY or WAYLAND_SOCKET
    bool x11 = false;               // DISPLAY
};

// The environment the program runs in.
DesktopEnvironment DesktopEnvironmentNow();

// What WAYLAND_DISPLAY's compositor says to the game's own client.
enum class CompositorAnswer {
    kNone,        // no compositor there
    kUnsuitable,  // one that draws no frames, or lacks what the game needs
    kDraws,       // the game's own window can be drawn there
};

// The ways to try, in order. `ask` connects to the compositor; it is
// called only when its answer matters.
std::vector<DesktopWay> DesktopOrder(const DesktopEnvironment& env, const std::function<CompositorAnswer()>& ask);

}  // namespace torvane
