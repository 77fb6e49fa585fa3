// x11-helper: what a window manager or another program would do to the game's
// window, for the window tests (under Xvfb no window manager runs).
//
//   x11-helper close WINDOW-ID        asks the window to close, as a close
//                                     button does: a WM_DELETE_WINDOW message
//   x11-helper cover WINDOW-ID MS     lays a solid blue window over it for
//                                     MS milliseconds, then takes it away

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

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool cover = argc == 4 && std::strcmp(argv[1], "cover") == 0;
    if (!close && !cover) {
        std::fprintf(stderr, "usage: x11-helper close WINDOW-ID | cover WINDOW-ID MS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11-helper: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const int status = close ? Close(display, window) : Cover(display, window, std::strtol(argv[3], nullptr, 10));
    XCloseDisplay(display);
    return status;
}
