// SPDX-License-Identifier: MIT
#include "platform/x11/display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/clock.h"
#include "host/geometry.h"
#include "host/warn.h"
#include "platform/xkb/keys.h"

namespace torvane {
namespace {

// Xlib calls this when the connection breaks, and ends the program if it
// returns.
int LostDisplay(Display* display) { EndOverLostX11Display(display ? DisplayString(display) : nullptr, errno); }

// A request that failed on a window the server no longer has (a window
// manager's, gone while the game asked about it) is not worth ending the
// game over; Xlib's own handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// A window property of 32-bit items: up to `count` of them.
std::vector<long> Property(Display* display, Window window, Atom property, Atom type, long count) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actual, &format, &items, &after, &data) ==
            Success &&
        actual == type && format == 32 && data)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data) XFree(data);
    return values;
}

timespec ToTimespec(SchedTime when) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(when);
    return timespec{static_cast<time_t>(s.count()), static_cast<long>((when - s).count())};
}

}  // namespace

X11Display::~X11Display() {
    if (timer_fd_ >= 0) close(timer_fd_);
    // The windows have gone by now (the backend holds them after the display).
    if (display_) XCloseDisplay(display_);
}

bool X11Display::Connect(std::string& why) {
    XSetIOErrorHandler(LostDisplay);
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        why = "no X server";
        return false;
    }
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    // The game's pixels go to the server as they are: 0x00RRGGBB.
    if ((depth_ != 24 && depth_ != 32) || visual_->c_class != TrueColor || visual_->red_mask != 0xFF0000 ||
        visual_->green_mask != 0xFF00 || visual_->blue_mask != 0xFF) {
        why = "the screen's pixels are not 8-bit red, green and blue";
        XCloseDisplay(display_);
        display_ = nullptr;
        return false;
    }
    XSetErrorHandler(IgnoreError);
    static const char* const names[] = {"WM_PROTOCOLS",
                                        "WM_DELETE_WINDOW",
                                        "_NET_WM_PING",
                                        "_NET_WM_PID",
                                        "_NET_WM_NAME",
                                        "_NET_WM_ICON_NAME",
                                        "UTF8_STRING",
                                        "_NET_WM_ICON",
                                        "_NET_WM_STATE",
                                        "_NET_WM_STATE_FULLSCREEN",
                                        "_NET_WM_STATE_MODAL",
                                        "_NET_WM_WINDOW_TYPE",
                                        "_NET_WM_WINDOW_TYPE_DIALOG",
                                        "_NET_WM_WINDOW_TYPE_NORMAL",
                                        "_NET_FRAME_EXTENTS",
                                        "_NET_WORKAREA",
                                        "_NET_SUPPORTED",
                                        "_NET_SUPPORTING_WM_CHECK",
                                        "_NET_ACTIVE_WINDOW"};
    static_assert(sizeof names / sizeof *names == sizeof(X11Atoms) / sizeof(Atom));
    XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(sizeof names / sizeof *names), False,
                 reinterpret_cast<Atom*>(&atoms_));
    return true;
}

void X11Display::StartSharedMemory() {
    // Shared-memory images only where the server and the game share a
    // machine; over a network the pixels go in the requests.
    shm_ = XShmQueryExtension(display_);
    if (shm_) shm_completion_ = XShmGetEventBase(display_) + ShmCompletion;
}

void X11Display::DetectRepeats() { XkbSetDetectableAutoRepeat(display_, True, nullptr); }

const std::vector<MonitorArea>& X11Display::Monitors(bool again) {
    if (!monitors_.empty() && !again) return monitors_;
    if (!randr_asked_) {
        // Asked only now: the game's first frame needs no monitor unless the
        // player left the window on one.
        randr_asked_ = true;
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        randr_ = XRRQueryExtension(display_, &event_base, &error_base) && XRRQueryVersion(display_, &major, &minor) &&
                 (major > 1 || (major == 1 && minor >= 5));
    }
    monitors_.clear();
    int count = 0;
    if (XRRMonitorInfo* info = randr_ ? XRRGetMonitors(display_, root_, True, &count) : nullptr) {
        // Their names in one round trip.
        std::vector<Atom> atoms;
        for (int i = 0; i < count; ++i) atoms.push_back(info[i].name);
        std::vector<char*> names(atoms.size(), nullptr);
        if (!atoms.empty() && !XGetAtomNames(display_, atoms.data(), count, names.data()))
            std::fill(names.begin(), names.end(), nullptr);
        for (int i = 0; i < count; ++i) {
            char* name = names[static_cast<std::size_t>(i)];
            MonitorArea area{name ? name : "", info[i].x,      info[i].y,
                             info[i].width,    info[i].height, info[i].primary != 0};
            if (name) XFree(name);
            if (area.primary)
                monitors_.insert(monitors_.begin(), std::move(area));
            else
                monitors_.push_back(std::move(area));
        }
        XRRFreeMonitors(info);
    }
    if (monitors_.empty())
        monitors_.push_back({"", 0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_), true});
    return monitors_;
}

MonitorArea X11Display::UsableArea() {
    MonitorArea area = Monitors().front();
    // The window manager's work area: the desktop less its panels.
    const std::vector<long> work = Property(display_, root_, atoms_.net_workarea, XA_CARDINAL, 4);
    if (work.size() == 4) {
        const int x0 = std::max(area.x, static_cast<int>(work[0]));
        const int y0 = std::max(area.y, static_cast<int>(work[1]));
        const int x1 = std::min(area.x + area.width, static_cast<int>(work[0] + work[2]));
        const int y1 = std::min(area.y + area.height, static_cast<int>(work[1] + work[3]));
        if (x1 > x0 && y1 > y0) area = {area.name, x0, y0, x1 - x0, y1 - y0, area.primary};
    }
    return area;
}

int X11Display::DesktopScale() const {
    // Xlib copies nothing: the string lives in the display's resource database.
    return DesktopScaleFrom(XGetDefault(display_, "Xft", "dpi"), std::getenv("GDK_SCALE"));
}

bool X11Display::WindowManagerDoesFullscreen() const {
    // A window manager names a child window of its own on the root, and the
    // child names itself: a stale property left by one that has gone does not.
    const std::vector<long> wm = Property(display_, root_, atoms_.net_supporting_wm_check, XA_WINDOW, 1);
    if (wm.size() != 1) return false;
    const std::vector<long> self = Property(display_, static_cast<Window>(wm[0]), atoms_.net_supporting_wm_check,
                                            XA_WINDOW, 1);
    if (self.size() != 1 || self[0] != wm[0]) return false;
    const std::vector<long> supported = Property(display_, root_, atoms_.net_supported, XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), static_cast<long>(atoms_.net_wm_state_fullscreen)) !=
           supported.end();
}

// Events.

void X11Display::Listen(Window window, std::function<void(const XEvent&)> listener) {
    listeners_.push_back({window, std::move(listener)});
}

void X11Display::StopListening(Window window) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.window == window; });
}

void X11Display::KeyEvent(const XKeyEvent& event) {
    const unsigned keycode = event.keycode;
    const auto held = std::find(held_.begin(), held_.end(), keycode);
    if (event.type == KeyRelease) {
        if (held != held_.end()) held_.erase(held);
        return;
    }
    X11Key key;
    key.window = event.window;
    key.repeat = held != held_.end();
    if (!key.repeat) held_.push_back(keycode);
    // The symbol at the first level of the layout in use (the unshifted
    // one), as a Wayland compositor's keymap gives it; X keycodes are the
    // Linux input codes plus 8.
    KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), static_cast<int>((event.state >> 13) & 3),
                                    0);
    // A server without the keyboard extension: its core map's first column.
    if (sym == NoSymbol) sym = XLookupKeysym(const_cast<XKeyEvent*>(&event), 0);
    const std::uint32_t input_code = keycode >= 8 ? keycode - 8 : 0;
    key.code = KeyCodeFor(static_cast<xkb_keysym_t>(sym), input_code);
    key.place = KeyPlaceForInputCode(input_code);
    // The state is the modifiers' before this key: a modifier counts itself
    // as soon as it goes down, as on the other desktops.
    key.shift = keys::PackShift((event.state & ShiftMask) || key.code == keys::kShift,
                                (event.state & ControlMask) || key.code == keys::kControl,
                                (event.state & Mod1Mask) || key.code == keys::kAlt);
    if (on_key) on_key(key);
}

void X11Display::Dispatch(XEvent& event) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease: KeyEvent(event.xkey); return;
    case ButtonPress:
    case ButtonRelease:
        if (event.xbutton.button == Button1 && on_click)
            on_click({event.xbutton.window, event.xbutton.x, event.xbutton.y, event.type == ButtonPress});
        return;
    case ClientMessage:
        // The window manager asks whether the game still answers.
        if (event.xclient.message_type == atoms_.wm_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms_.net_wm_ping) {
            XEvent reply = event;
            reply.xclient.window = root_;
            XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            return;
        }
        break;
    case MappingNotify:
        if (event.xmapping.request == MappingKeyboard) XRefreshKeyboardMapping(&event.xmapping);
        return;
    default: break;
    }
    const Window window = event.xany.window;
    // A listener may stop listening (a box's window closed) while it is called.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].window == window) {
            const auto listener = listeners_[i].listener;
            listener(event);
            break;
        }
}

void X11Display::DispatchQueued() {
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Dispatch(event);
    }
}

void X11Display::Wait(std::optional<SchedTime> deadline) {
    // What the game asked for goes out before it sleeps, and events Xlib
    // already holds (read while it waited for a reply) are handled first.
    XFlush(display_);
    if (QLength(display_) > 0) {
        DispatchQueued();
        return;
    }
    if (timer_fd_ < 0) timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {-1, POLLIN, 0}, {other_fd, POLLIN, 0}};
    // Without a timer (none to be had) the poll's own timeout waits instead.
    timespec left{};
    const bool timed = deadline && timer_fd_ < 0;
    if (deadline && timer_fd_ >= 0) {
        if (deadline != armed_) {
            // Setting the timer again also clears an expiry not yet read.
            itimerspec at{};
            at.it_value = ToTimespec(*deadline);
            if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
            timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &at, nullptr);
            armed_ = deadline;
        }
        fds[1].fd = timer_fd_;
    } else if (timed) {
        left = ToTimespec(std::max(SchedTime::zero(), *deadline - SteadyNow()));
    }
    // A timer armed for a deadline the game no longer waits for stays
    // armed: it wakes the wait once, for nothing, at most.
    const int ready = ppoll(fds, other_fd >= 0 ? 3 : 2, timed ? &left : nullptr, nullptr);
    if (ready < 0) return;  // a signal: the caller looks at the clock again
    if (fds[1].revents & POLLIN) armed_.reset();
    // Reading a connection the server closed calls LostDisplay.
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) DispatchQueued();
    if (other_fd >= 0 && (fds[2].revents & POLLIN) && on_other) on_other();
}

}  // namespace torvane
