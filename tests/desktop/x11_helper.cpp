// SPDX-License-Identifier: MIT
// x11-helper: what a window manager or another program would do to the game's
// window, for the window tests (under Xvfb no window manager runs).
//
//   x11-helper close WINDOW-ID        asks the window to close, as a close
//                                     button does: a WM_DELETE_WINDOW message
//   x11-helper cover WINDOW-ID MS     lays a solid blue window over it for
//                                     MS milliseconds, then takes it away
//   x11-helper grab WINDOW-ID         writes the window's pixels: a line
//                                     "WIDTH HEIGHT", then RGB bytes, row by
//                                     row (one quick request, so a state
//                                     that lasts a tick can be caught)
//   x11-helper ping WINDOW-ID MS      sends the window a _NET_WM_PING, as a
//                                     window manager does, and fails unless
//                                     the answer reaches the root within MS
//   x11-helper mapped MS              maps a small window of its own and
//                                     fails unless it is shown within MS (a
//                                     window manager that has only begun to
//                                     start may never show it)
//   x11-helper unfocus                gives the keyboard to the root window,
//                                     as clicking on the desktop does

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent ? 0 : 1;
}

int Cover(Display* display, Window window, long ms) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, a.root, 0, 0, &x, &y, &child);
    XSetWindowAttributes set{};
    set.override_redirect = True;
    set.background_pixel = 0x0000FF;
    const Window cover = XCreateWindow(display, a.root, x, y, static_cast<unsigned>(a.width),
                                       static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(display, cover);
    XSync(display, False);
    const timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
    XDestroyWindow(display, cover);
    XSync(display, False);
    return 0;
}

int Grab(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return 1;
    std::printf("%d %d\n", a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, stdout);
        }
    XDestroyImage(image);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Ping(Display* display, Window window, long ms) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const long stamp = 4242;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        while (XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            // The client answers by sending the message back to the root.
            if (reply.type == ClientMessage && reply.xclient.window == root &&
                reply.xclient.message_type == protocols && static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                reply.xclient.data.l[1] == stamp)
                return 0;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > ms) {
            std::fprintf(stderr, "x11-helper: no answer to the ping within %ld ms\n", ms);
            return 1;
        }
        const timespec wait{0, 5000000L};
        nanosleep(&wait, nullptr);
    }
}

int Mapped(Display* display, long ms) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 1;
    while (status != 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window == window) status = 0;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (status != 0 && (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > ms) break;
        const timespec wait{0, 5000000L};
        if (status != 0) nanosleep(&wait, nullptr);
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool cover = argc == 4 && std::strcmp(argv[1], "cover") == 0;
    const bool grab = argc == 3 && std::strcmp(argv[1], "grab") == 0;
    const bool ping = argc == 4 && std::strcmp(argv[1], "ping") == 0;
    const bool unfocus = argc == 2 && std::strcmp(argv[1], "unfocus") == 0;
    const bool mapped = argc == 3 && std::strcmp(argv[1], "mapped") == 0;
    if (!close && !cover && !grab && !ping && !unfocus && !mapped) {
        std::fprintf(stderr,
                     "usage: x11-helper close WINDOW-ID | cover WINDOW-ID MS | grab WINDOW-ID | "
                     "ping WINDOW-ID MS | mapped MS | unfocus\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11-helper: cannot open the display\n");
        return 1;
    }
    if (mapped) {
        const int status = Mapped(display, std::strtol(argv[2], nullptr, 10));
        XCloseDisplay(display);
        return status;
    }
    if (unfocus) {
        XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        return 0;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    int status = 2;
    if (close) status = Close(display, window);
    if (cover) status = Cover(display, window, std::strtol(argv[3], nullptr, 10));
    if (grab) status = Grab(display, window);
    if (ping) status = Ping(display, window, std::strtol(argv[3], nullptr, 10));
    XCloseDisplay(display);
    return status;
}
