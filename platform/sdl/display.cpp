// SPDX-License-Identifier: MIT
#include "platform/sdl/display.h"

#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#endif

#ifdef SDL_VIDEO_DRIVER_WAYLAND
#include <wayland-client-core.h>
#endif

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "host/catalogue.h"
#include "host/start_room.h"
#include "host/warn.h"

namespace torvane {
namespace {

#ifdef SDL_VIDEO_DRIVER_X11
// Xlib calls this when a connection breaks, and ends the program if it
// returns; SDL's own connections come here too.
int LostDisplay(Display* display) { EndOverLostX11Display(display ? DisplayString(display) : nullptr, errno); }
#endif

#ifdef SDL_VIDEO_DRIVER_WAYLAND
std::string complaint;

void KeepComplaint(const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.rfind("error: ", 0) == 0) text.erase(0, 7);
    if (complaint.empty()) complaint = text;
}

void PrintComplaint(const char* format, va_list args) { std::vfprintf(stderr, format, args); }
#endif

}  // namespace

void KeepWaylandComplaints() {
#ifdef SDL_VIDEO_DRIVER_WAYLAND
    complaint.clear();
    wl_log_set_handler_client(KeepComplaint);
#endif
}

std::string TakeWaylandComplaint() {
#ifdef SDL_VIDEO_DRIVER_WAYLAND
    wl_log_set_handler_client(PrintComplaint);
    return std::move(complaint);
#else
    return {};
#endif
}

void WatchForLostDisplay() {
#ifdef SDL_VIDEO_DRIVER_X11
    XSetIOErrorHandler(LostDisplay);
#endif
}

void EndIfDisplayLost(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_WAYLAND
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || !info.info.wl.display) return;
    const int error = wl_display_get_error(info.info.wl.display);
    if (error == 0) return;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const bool gone = error == EPIPE || error == ECONNRESET;
    std::fprintf(stderr, "torvane: %s\n",
                 LostDisplayLine(name, gone ? Tr("the compositor closed the connection") : ErrnoText(error)).c_str());
    std::fflush(stderr);
    _exit(1);
#else
    (void)window;
#endif
}

void LightenDisplayStart() {
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus) return;
    // D-Bus's own default before it starts one: the bus in the runtime folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

bool RoomToStartDisplay() {
    // SDL's video, the display and its locale set-up, the pictures, the
    // window and its surface, and the first frame take about 3 MiB (found by
    // starting the game under ever smaller address-space limits).
    return RoomToStartDisplay(8u << 20);
}

bool CanDrawOn(SDL_Window* window, std::string& why) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface && std::strcmp(SDL_GetError(), "Out of memory") == 0) {
        why = Tr("out of memory while opening the game window");
        return false;
    }
    if (!surface) {
        why = Tr("cannot draw on this display (the game needs true colour of 15 bits or more): {why}",
                 {{"why", SDL_GetError()}});
        return false;
    }
    const Uint32 format = surface->format->format;
    if (SDL_ISPIXELFORMAT_INDEXED(format) || SDL_BITSPERPIXEL(format) < 15) {
        why =
            Tr("the display has {bits}-bit colour ({format}); the game needs a true-colour display of 15 bits or more",
               {{"bits", std::to_string(SDL_BITSPERPIXEL(format))}, {"format", SDL_GetPixelFormatName(format)}});
        return false;
    }
    // A format SDL cannot convert the game's pixels into shows nothing either.
    const Uint32 probe = 0xFFFFB655u;
    Uint32 out[2] = {};
    if (SDL_BYTESPERPIXEL(format) > 4 ||
        SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_ARGB8888, &probe, 4, format, out, 8) != 0) {
        why = Tr("SDL cannot draw the game's pixels in the window's format ({format}): {why}",
                 {{"format", SDL_GetPixelFormatName(format)}, {"why", SDL_GetError()}});
        return false;
    }
    return true;
}

}  // namespace torvane
