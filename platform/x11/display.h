// SPDX-License-Identifier: MIT
#pragma once
// The game's own connection to an X server: the screen it draws on, the
// atoms the window manager speaks in, the monitors, the keyboard and the
// pointer's clicks, and the wait for events until a deadline.
//
// A game that shows a few rectangles of a 476 x 261 picture 18 times a second
// needs only plain Xlib and its shared-memory images (MIT-SHM): SDL would
// bring its video and audio and some fifty libraries into the game to do the
// same, and take most of the start doing it.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/punch_keys.h"
#include "host/timer_schedule.h"
#include "host/window_place.h"
#include "runtime/key_codes.h"

namespace torvane {

// A key going down on one of the game's windows, auto-repeats included.
struct X11Key {
    Window window = 0;               // the window that has the keyboard
    std::optional<keys::Code> code;  // the game's code for it (platform/xkb/keys.h), if it has one
    KeyPlace place = 0;              // its place on the keyboard, as a USB usage
    std::int16_t shift = 0;          // keys::PackShift: 1 Shift, 2 Ctrl, 4 Alt, summed
    bool repeat = false;
};

// The left button going down or up at a point of a window, in its pixels.
struct X11Click {
    Window window = 0;
    int x = 0, y = 0;
    bool pressed = false;
};

// The atoms the game's windows use, interned in one round trip.
struct X11Atoms {
    Atom wm_protocols, wm_delete_window, net_wm_ping, net_wm_pid, net_wm_name, net_wm_icon_name, utf8_string,
        net_wm_icon, net_wm_state, net_wm_state_fullscreen, net_wm_state_modal, net_wm_window_type,
        net_wm_window_type_dialog, net_wm_window_type_normal, net_frame_extents, net_workarea, net_supported,
        net_supporting_wm_check, net_active_window;
};

class X11Display {
public:
    X11Display() = default;
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Connects to the X server of DISPLAY. False, with the reason in `why`,
    // when there is none (`display()` is null then) or when the game cannot
    // draw there itself: a screen whose pixels are not 8-bit red, green and
    // blue (a palette or 16-bit display, which SDL's X11 driver converts to).
    bool Connect(std::string& why);

    Display* display() const { return display_; }
    int screen() const { return screen_; }
    Window root() const { return root_; }
    // The whole screen's size, every monitor on it.
    int screen_width() const { return DisplayWidth(display_, screen_); }
    int screen_height() const { return DisplayHeight(display_, screen_); }
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }
    const X11Atoms& atoms() const { return atoms_; }
    // Asks whether the server shares images through memory (not so over a
    // network): after the first frame, which goes in its request.
    void StartSharedMemory();
    // Whether it does (false until asked).
    bool shared_memory() const { return shm_; }
    // The server could not attach the game's memory after all.
    void NoSharedMemory() { shm_ = false; }
    int shm_completion() const { return shm_completion_; }

    // The monitors, the primary first; the whole screen as one when the
    // server does not list them. Asked once and kept; `again` asks anew
    // (the player may have plugged one in since).
    const std::vector<MonitorArea>& Monitors(bool again = false);
    // The part of the primary monitor that panels leave free.
    MonitorArea UsableArea();
    // The desktop's scale: Xft.dpi from the server's resources, or GDK_SCALE.
    int DesktopScale() const;
    // Whether a window manager runs and can make windows fullscreen.
    bool WindowManagerDoesFullscreen() const;

    // Held keys from now on repeat as presses alone, without a release
    // before each (one round trip, so not before the first frame).
    void DetectRepeats();

    // Waits for events until `deadline` (for ever without one) and hands
    // them to their listeners; returns after the first batch, or at the
    // deadline. A lost connection ends the program.
    void Wait(std::optional<SchedTime> deadline);
    // Hands every event already read or readable to its listeners, without waiting.
    void DispatchQueued();

    // Who hears each event of a window (keys and clicks aside); a window
    // listens from Open until it goes.
    void Listen(Window window, std::function<void(const XEvent&)> listener);
    void StopListening(Window window);

    // Who hears key presses and clicks; the message box takes them over
    // while it is up.
    std::function<void(const X11Key&)> on_key;
    std::function<void(const X11Click&)> on_click;
    // Another descriptor to wait on beside the server's (the game
    // controllers'), and who hears when it is readable.
    int other_fd = -1;
    std::function<void()> on_other;

private:
    void Dispatch(XEvent& event);
    void KeyEvent(const XKeyEvent& event);

    Display* display_ = nullptr;
    int screen_ = 0;
    Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    X11Atoms atoms_{};
    bool shm_ = false;
    int shm_completion_ = -1;
    bool randr_asked_ = false, randr_ = false;
    std::vector<MonitorArea> monitors_;

    struct Listener {
        Window window;
        std::function<void(const XEvent&)> listener;
    };
    std::vector<Listener> listeners_;
    std::vector<unsigned> held_;  // the keys down, to tell a repeat by

    // The wait's deadline, held by a timer polled beside the server: its
    // expiry keeps to the thread's timer slack, where a poll's own timeout
    // may be a thousandth of itself late.
    int timer_fd_ = -1;
    std::optional<SchedTime> armed_;
};

}  // namespace torvane
