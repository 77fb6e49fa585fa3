// SPDX-License-Identifier: MIT
#include "platform/sdl/fullscreen.h"

#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace torvane {

namespace {

#ifdef SDL_VIDEO_DRIVER_X11
// The window manager's window, if one runs and says so (EWMH).
bool WindowManagerDoesFullscreen(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);

    // A window manager names a child window of its own on the root, and the
    // child names itself: a stale property left by one that has gone does not.
    auto window_property = [&](Window w, Window& out) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                           &data) == Success &&
                        type == XA_WINDOW && format == 32 && count == 1;
        if (ok) out = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return ok;
    };
    Window wm = 0, self = 0;
    if (!window_property(root, wm) || !window_property(wm, self) || self != wm) return false;

    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}
#endif

}  // namespace

bool CanGoFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return false;
#ifdef SDL_VIDEO_DRIVER_X11
    if (info.subsystem == SDL_SYSWM_X11) {
        // Errors (a window gone meanwhile) are not worth ending the game over.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const bool can = WindowManagerDoesFullscreen(info.info.x11.display);
        XSync(info.info.x11.display, False);
        XSetErrorHandler(previous);
        return can;
    }
#endif
    // A Wayland compositor answers a request for fullscreen with the size
    // it gives the window, or leaves the window as it was.
    return true;
}

bool IsFullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

bool SetFullscreen(SDL_Window* window, bool on) {
    if (on == IsFullscreen(window)) return true;
    if (on && !CanGoFullscreen(window)) return false;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

}  // namespace torvane
