// SPDX-License-Identifier: MIT
// libX11, and the two extensions' libraries the game's own X11 window uses
// (MIT-SHM in libXext, the monitors in libXrandr), on demand (on_demand.h):
// the Xlib functions the game's own X11 window calls (platform/x11), and
// those the SDL backend calls beside SDL (the event wait, the box's
// backdrop, the desktop's scale). On Wayland they are never loaded. With no
// libX11 no display opens; with no extension library the server is taken
// as lacking the extension.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include "platform/sdl/on_demand.h"

// The calls that need an open display.
#define TORVANE_XLIB_WITH_DISPLAY(X)                                                                                   \
    X(int, XChangeProperty,                                                                                            \
      (Display * a0, Window a1, Atom a2, Atom a3, int a4, int a5, const unsigned char* a6, int a7),                    \
      (a0, a1, a2, a3, a4, a5, a6, a7))                                                                                \
    X(Bool, XCheckIfEvent, (Display * a0, XEvent * a1, Bool(*a2)(Display*, XEvent*, XPointer), XPointer a3),           \
      (a0, a1, a2, a3))                                                                                                \
    X(int, XCloseDisplay, (Display * a0), (a0))                                                                        \
    X(Window, XCreateWindow,                                                                                           \
      (Display * a0, Window a1, int a2, int a3, unsigned int a4, unsigned int a5, unsigned int a6, int a7,             \
       unsigned int a8, Visual* a9, unsigned long a10, XSetWindowAttributes* a11),                                     \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11))                                                              \
    X(int, XDestroyWindow, (Display * a0, Window a1), (a0, a1))                                                        \
    X(Status, XGetAtomNames, (Display * a0, Atom * a1, int a2, char** a3), (a0, a1, a2, a3))                           \
    X(Status, XInternAtoms, (Display * a0, char** a1, int a2, Bool a3, Atom* a4), (a0, a1, a2, a3, a4))                \
    X(KeySym, XkbKeycodeToKeysym, (Display * a0, KeyCode a1, int a2, int a3), (a0, a1, a2, a3))                        \
    X(Bool, XkbSetDetectableAutoRepeat, (Display * a0, Bool a1, Bool * a2), (a0, a1, a2))                              \
    X(KeySym, XLookupKeysym, (XKeyEvent * a0, int a1), (a0, a1))                                                       \
    X(int, XMapRaised, (Display * a0, Window a1), (a0, a1))                                                            \
    X(int, XNextEvent, (Display * a0, XEvent * a1), (a0, a1))                                                          \
    X(int, XRaiseWindow, (Display * a0, Window a1), (a0, a1))                                                          \
    X(int, XRefreshKeyboardMapping, (XMappingEvent * a0), (a0))                                                        \
    X(Status, XSendEvent, (Display * a0, Window a1, Bool a2, long a3, XEvent* a4), (a0, a1, a2, a3, a4))               \
    X(int, XSetClassHint, (Display * a0, Window a1, XClassHint * a2), (a0, a1, a2))                                    \
    X(int, XSetInputFocus, (Display * a0, Window a1, int a2, Time a3), (a0, a1, a2, a3))                               \
    X(int, XSetTransientForHint, (Display * a0, Window a1, Window a2), (a0, a1, a2))                                   \
    X(int, XSetWMHints, (Display * a0, Window a1, XWMHints * a2), (a0, a1, a2))                                        \
    X(void, XSetWMNormalHints, (Display * a0, Window a1, XSizeHints * a2), (a0, a1, a2))                               \
    X(Status, XSetWMProtocols, (Display * a0, Window a1, Atom * a2, int a3), (a0, a1, a2, a3))                         \
    X(Bool, XTranslateCoordinates, (Display * a0, Window a1, Window a2, int a3, int a4, int* a5, int* a6, Window* a7), \
      (a0, a1, a2, a3, a4, a5, a6, a7))                                                                                \
    X(GC, XCreateGC, (Display * a0, Drawable a1, unsigned long a2, XGCValues* a3), (a0, a1, a2, a3))                   \
    X(XImage*, XCreateImage,                                                                                           \
      (Display * a0, Visual * a1, unsigned int a2, int a3, int a4, char* a5, unsigned int a6, unsigned int a7, int a8, \
       int a9),                                                                                                        \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))                                                                        \
    X(Pixmap, XCreatePixmap, (Display * a0, Drawable a1, unsigned int a2, unsigned int a3, unsigned int a4),           \
      (a0, a1, a2, a3, a4))                                                                                            \
    X(int, XEventsQueued, (Display * a0, int a1), (a0, a1))                                                            \
    X(int, XFillRectangle, (Display * a0, Drawable a1, GC a2, int a3, int a4, unsigned int a5, unsigned int a6),       \
      (a0, a1, a2, a3, a4, a5, a6))                                                                                    \
    X(int, XFlush, (Display * a0), (a0))                                                                               \
    X(int, XFree, (void* a0), (a0))                                                                                    \
    X(int, XFreeGC, (Display * a0, GC a1), (a0, a1))                                                                   \
    X(int, XFreePixmap, (Display * a0, Pixmap a1), (a0, a1))                                                           \
    X(char*, XGetDefault, (Display * a0, const char* a1, const char* a2), (a0, a1, a2))                                \
    X(Status, XGetWindowAttributes, (Display * a0, Window a1, XWindowAttributes * a2), (a0, a1, a2))                   \
    X(int, XGetWindowProperty,                                                                                         \
      (Display * a0, Window a1, Atom a2, long a3, long a4, Bool a5, Atom a6, Atom* a7, int* a8, unsigned long* a9,     \
       unsigned long* a10, unsigned char** a11),                                                                       \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11))                                                              \
    X(Atom, XInternAtom, (Display * a0, const char* a1, Bool a2), (a0, a1, a2))                                        \
    X(int, XPutImage,                                                                                                  \
      (Display * a0, Drawable a1, GC a2, XImage * a3, int a4, int a5, int a6, int a7, unsigned int a8,                 \
       unsigned int a9),                                                                                               \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))                                                                        \
    X(int, XSetForeground, (Display * a0, GC a1, unsigned long a2), (a0, a1, a2))                                      \
    X(int, XSetWindowBackgroundPixmap, (Display * a0, Window a1, Pixmap a2), (a0, a1, a2))                             \
    X(int, XSync, (Display * a0, Bool a1), (a0, a1))

// The calls that come first.
#define TORVANE_XLIB_FIRST(X)                                    \
    X(Display*, XOpenDisplay, (const char* a0), (a0))            \
    X(XErrorHandler, XSetErrorHandler, (XErrorHandler a0), (a0)) \
    X(XIOErrorHandler, XSetIOErrorHandler, (XIOErrorHandler a0), (a0))

// The whole of libX11's table: the two lists joined. An entry gives the return type, the name, the
// parameters and the arguments, and the brackets round the last two keep their commas from
// splitting the macro's own arguments. A function belongs in exactly one list: those of the first
// get a generated forwarder, those of the second are written out by hand further down, because
// they can be called before anything has shown that the library is there.
#define TORVANE_XLIB_ALL(X) TORVANE_XLIB_WITH_DISPLAY(X) TORVANE_XLIB_FIRST(X)
// Gives this file the `library` and `functions` that the hand-written calls below use by their
// bare names. The name asked for carries its ABI number, 6, since a plain libX11.so usually comes
// only with the development package.
TORVANE_ON_DEMAND("libX11.so.6", TORVANE_XLIB_ALL)

extern "C" {

// One definition for each entry of the first list, under Xlib's own name, so the callers include
// the usual headers and call as usual, and the linker finds these instead of libX11. The headers
// above declare the same functions, so an entry whose types differ from theirs does not compile.
// An Xlib function newly used by the game needs an entry in the list, or the program has to be
// linked with libX11 after all.
TORVANE_XLIB_WITH_DISPLAY(TORVANE_ON_DEMAND_FORWARD)

Display* XOpenDisplay(const char* name) { return library.Load() ? functions.XOpenDisplay(name) : nullptr; }
// A handler may be set before any display is opened, so this cannot count on XOpenDisplay having
// loaded the library and asks for it itself. The result is the handler that was in force before.
// Without the library it is null, which Xlib itself takes to mean its default handler, so a caller
// that later puts the old one back can pass it on as it is.
XErrorHandler XSetErrorHandler(XErrorHandler handler) {
    // The table is read only once Load() has said yes; the order of the test and the call matters
    // here as in XOpenDisplay.
    return library.Load() ? functions.XSetErrorHandler(handler) : nullptr;
}
// The same for the handler Xlib calls when the connection itself breaks. Xlib ends the program if
// that handler returns, so one set here has to leave in its own way if it wants its own message or
// exit status. With no library nothing is set and the answer is null.
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler) {
    return library.Load() ? functions.XSetIOErrorHandler(handler) : nullptr;
}

}  // extern "C"

// MIT-SHM, in libXext: asked for first, so a missing library is a server
// without shared memory.
#define TORVANE_XSHM_AFTER_QUERY(X)                                                                        \
    X(Status, XShmAttach, (Display * a0, XShmSegmentInfo * a1), (a0, a1))                                  \
    X(XImage*, XShmCreateImage,                                                                            \
      (Display * a0, Visual * a1, unsigned int a2, int a3, char* a4, XShmSegmentInfo* a5, unsigned int a6, \
       unsigned int a7),                                                                                   \
      (a0, a1, a2, a3, a4, a5, a6, a7))                                                                    \
    X(Status, XShmDetach, (Display * a0, XShmSegmentInfo * a1), (a0, a1))                                  \
    X(int, XShmGetEventBase, (Display * a0), (a0))                                                         \
    X(Status, XShmPutImage,                                                                                \
      (Display * a0, Drawable a1, GC a2, XImage * a3, int a4, int a5, int a6, int a7, unsigned int a8,     \
       unsigned int a9, Bool a10),                                                                         \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
// The query is kept out of the list above because its forwarder differs: it has to give an answer
// even with no library. It is added here so that its pointer still has a place in the table, which
// XShmQueryExtension below calls through.
#define TORVANE_XSHM_ALL(X) TORVANE_XSHM_AFTER_QUERY(X) X(Bool, XShmQueryExtension, (Display * a0), (a0))

// The monitors, in libXrandr, the same way.
#define TORVANE_XRANDR_AFTER_QUERY(X)                                                                 \
    X(void, XRRFreeMonitors, (XRRMonitorInfo * a0), (a0))                                             \
    X(XRRMonitorInfo*, XRRGetMonitors, (Display * a0, Window a1, Bool a2, int* a3), (a0, a1, a2, a3)) \
    X(Status, XRRQueryVersion, (Display * a0, int* a1, int* a2), (a0, a1, a2))
// XRRQueryExtension stands apart for the same reason. After it, a caller still has XRRQueryVersion
// to ask: monitors came with RandR 1.5, and a server may have the extension in an older version.
#define TORVANE_XRANDR_ALL(X) \
    TORVANE_XRANDR_AFTER_QUERY(X) X(Bool, XRRQueryExtension, (Display * a0, int* a1, int* a2), (a0, a1, a2))

namespace xshm {
// The macro makes the same names at each use, `library` and `functions` among them, so each
// extension gets a namespace of its own; beside libX11's at file scope they would clash. It also
// keeps the loads apart: a system without libXext can still have its monitors read through
// libXrandr.
TORVANE_ON_DEMAND("libXext.so.6", TORVANE_XSHM_ALL)
}
namespace xrandr {
// A separate library with its own ABI number, 2, and its own table. Nothing in the xshm namespace
// is used for it.
TORVANE_ON_DEMAND("libXrandr.so.2", TORVANE_XRANDR_ALL)
}

extern "C" {

// Forwards one call to libXext's table. XShmDetach, for instance, becomes a function whose body
// is: return xshm::Started().XShmDetach(a0, a1). There is no fallback value here, unlike in the
// query, so the caller must first have had True from XShmQueryExtension.
#define TORVANE_XSHM_FORWARD(ret, name, params, args) \
    ret name params { return xshm::Started().name args; }
// The same for libXrandr, after a True from XRRQueryExtension. XRRFreeMonitors returns void and
// still fits, since C++ lets a void function return the result of a void call.
#define TORVANE_XRANDR_FORWARD(ret, name, params, args) \
    ret name params { return xrandr::Started().name args; }
// Each list is used twice, once for the table and once here for the definitions, so a new entry in
// it brings both its pointer and its forwarder. The expansions are whole function bodies and need
// no semicolon.
TORVANE_XSHM_AFTER_QUERY(TORVANE_XSHM_FORWARD)
TORVANE_XRANDR_AFTER_QUERY(TORVANE_XRANDR_FORWARD)

Bool XShmQueryExtension(Display* display) {
    // False is also what the real function says of a server without MIT-SHM, so callers need just
    // one way round it. True does not promise that shared memory will work: on a display reached
    // over the network the extension may be there and XShmAttach still fail.
    return xshm::library.Load() ? xshm::functions.XShmQueryExtension(display) : False;
}
// When the library is missing, neither number is written, so `event_base` and `error_base` mean
// something only after True.
Bool XRRQueryExtension(Display* display, int* event_base, int* error_base) {
    return xrandr::library.Load() ? xrandr::functions.XRRQueryExtension(display, event_base, error_base) : False;
}

}  // extern "C"
