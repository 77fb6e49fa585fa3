// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "host/catalogue.h"
#include "host/desktop_keys.h"
#include "host/files.h"
#include "platform/sdl/display.h"
#include "platform/sdl/display_scale.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/present.h"
#include "platform/sdl/x11_backdrop.h"

namespace torvane {

SdlBackend::SdlBackend() = default;

// Once the game has been shown, the window is left to go with the process:
// it is not destroyed, nor SDL shut down. SDL may still have a wake-up
// message for the window on its way over its second X connection, and if
// the server finds the window gone by then, Xlib ends the program with
// status 1 over the failed request. A start that failed before closes it
// all (but not while out of memory, which SDL could not close with).
SdlBackend::~SdlBackend() {
    if (started_ && !shown_ && std::uncaught_exceptions() == 0) SDL_Quit();
}

bool SdlBackend::OpenWindow(const CommandLine& options, std::string& why) {
    const int frame_w = session_->canvas().width(), frame_h = session_->canvas().height();
    const std::string caption = session_->WindowTitle();
    const int scale = options.scale ? AskedScale(*options.scale, frame_w, frame_h) : DefaultScale(frame_w, frame_h);
    // The window opens at the size and place the player left it at, on the
    // monitor it was on, where those are still there. Every window can be
    // resized: the frame is drawn centred, at the largest whole scale that
    // fits. On Wayland the compositor places the window and may decide its
    // size itself (a tiling one gives the window its whole tile), and SDL
    // only takes the size it is given from a resizable window. High DPI: on
    // an output of scale 2 the window has twice as many pixels as its size,
    // and the frame's blocks are whole pixels of the screen, not smoothed by
    // the compositor.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool wayland = driver && std::strcmp(driver, "wayland") == 0;
    x11_ = !wayland;
    std::vector<MonitorArea> monitors;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        const char* name = SDL_GetDisplayName(i);
        // SDL lists the primary monitor first.
        monitors.push_back({name ? name : "", bounds.x, bounds.y, bounds.w, bounds.h, i == 0});
    }
    const WindowStart start = ChooseWindowStart(*settings_, monitors, frame_w, frame_h, scale);
    const int width = start.width, height = start.height;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (start.monitor >= 0) x = y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(start.monitor));
    if (start.x && start.y && !wayland) {
        x = *start.x;
        y = *start.y;
    }
    window_ = SDL_CreateWindow(caption.c_str(), x, y, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        why = Tr("cannot open the game window: {why}", {{"why", SDL_GetError()}});
        return false;
    }
    // A palette display would show the game black: say so rather than play
    // unseen. (On Wayland the frame goes through a texture, which SDL
    // converts to whatever the compositor takes.)
    if (!wayland && !CanDrawOn(window_, why)) return false;
    // Never smaller than the frame at the scale asked for on Wayland, where
    // the compositor would otherwise choose; on X11 the player may take it
    // down to the frame's own size.
    if (wayland)
        SDL_SetWindowMinimumSize(window_, width, height);
    else
        SDL_SetWindowMinimumSize(window_, frame_w, frame_h);
    at_start_.place = WindowPlace{width, height, std::nullopt, std::nullopt};
    if (!wayland) {
        at_start_.place.x = start.x;
        at_start_.place.y = start.y;
    }
    if (start.monitor >= 0) at_start_.monitor = monitors[static_cast<std::size_t>(start.monitor)].name;
    windowed_ = at_start_;
    fullscreen_at_start_ = options.fullscreen;
    wait_ = std::make_unique<EventWait>(window_);
    if (options.fullscreen) SetFullscreen(window_, true);
    // Keys only: no text input and no input method, so Z reaches the game
    // whatever the layout or IME.
    SDL_StopTextInput();

    PictureRef icon;
    if (!DecodeWindowIcon(icon, why)) return false;
    if (icon) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon->pixels.data()),
                                                                  icon->width, icon->height, 32, icon->width * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            SDL_SetWindowIcon(window_, surface);
            SDL_FreeSurface(surface);
        }
    }
    return true;
}

void SdlBackend::Show() {
    shown_ = true;
    SDL_ShowWindow(window_);
    // Where the window manager put it: what the player changes from here is kept.
    if (!fullscreen_at_start_) at_start_ = windowed_ = Seen();
    Relayout();
}

void SdlBackend::ToggleFullscreen() {
    const bool on = !IsFullscreen(window_);
    if (on) windowed_ = Seen();
    SetFullscreen(window_, on);
    FullscreenSwitched(IsFullscreen(window_));
}

WindowSeen SdlBackend::Seen() const {
    WindowSeen seen;
    SDL_GetWindowSize(window_, &seen.place.width, &seen.place.height);
    if (x11_) {
        int x = 0, y = 0, top = 0, left = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        // The corner of the window manager's frame: the window goes there again.
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
            x -= left;
            y -= top;
        }
        seen.place.x = x;
        seen.place.y = y;
    }
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (const char* name = display >= 0 ? SDL_GetDisplayName(display) : nullptr) seen.monitor = name;
    return seen;
}

void SdlBackend::GameEnded() { KeepWindow(*player_, at_start_, IsFullscreen(window_) ? windowed_ : Seen()); }

SchedTime SdlBackend::Now() { return SteadyNow(); }

void SdlBackend::Present(const Canvas& canvas, std::span<const Rect> rects) {
    // A Wayland window learns its output's scale only once it is shown,
    // and a window manager may resize the window at any time.
    Relayout();
    if (whole_) {
        whole_ = !PresentWholeWindow(window_, canvas.data(), canvas.width(), canvas.height(), canvas.pitch(), scale_);
        return;
    }
    std::vector<SDL_Rect> sdl_rects;
    sdl_rects.reserve(rects.size());
    for (const Rect& r : rects) sdl_rects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    PresentPixels(window_, canvas.data(), canvas.width(), canvas.height(), canvas.pitch(), sdl_rects.data(),
                  static_cast<int>(sdl_rects.size()), scale_);
}

void SdlBackend::Relayout() {
    int w = 0, h = 0;
    WindowPixelSize(window_, w, h);
    if (w == window_w_ && h == window_h_) return;
    window_w_ = w;
    window_h_ = h;
    scale_ = FitFrame(session_->canvas().width(), session_->canvas().height(), w, h);
    whole_ = true;
}

void SdlBackend::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        EndIfDisplayLost(window_);
        session_->Close();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) session_->Close();
        // A reflex game left running behind another window is a lost game.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLost();
        // Uncovered or resized: show the last scene again, text and all, and
        // the black around it.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            whole_ = true;
            session_->Expose();
        }
        break;
    case SDL_KEYDOWN:  // auto-repeats too, as every key-down
        if (const auto code = VirtualKeyCode(event.key.keysym.sym, event.key.keysym.scancode)) {
            const std::int16_t shift = ShiftState(event.key.keysym.mod);
            if (IsFullscreenChord(*code, shift)) {
                if (!event.key.repeat) ToggleFullscreen();
                break;
            }
        }
        // SDL's scancodes are the keys' USB places, as the punch keys name them.
        KeyDown(static_cast<KeyPlace>(event.key.keysym.scancode),
                VirtualKeyCode(event.key.keysym.sym, event.key.keysym.scancode), ShiftState(event.key.keysym.mod));
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:  // once per press: controllers do not repeat
    case SDL_CONTROLLERBUTTONUP: pads_.Handle(event, *session_, Now()); break;
    default: break;
    }
}

void SdlBackend::WaitAndDispatch(std::optional<SchedTime> deadline) {
    SDL_Event event;
    if (wait_->Next(event, deadline)) Handle(event);
}

bool SdlBackend::ShowBox(const std::string& title, const std::string& prompt, int /*style*/, std::string& why) {
    // A Wayland compositor shows a fullscreen window over SDL's box, which
    // SDL cannot make the window's own dialog there: the window leaves
    // fullscreen first, and the box goes beside or over it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "wayland") == 0 && IsFullscreen(window_)) SetFullscreen(window_, false);
    // The player goes on seeing the scene while the box is up.
    const Canvas& canvas = session_->canvas();
    LeaveFrameWithServer(window_, canvas.data(), canvas.width(), canvas.height(), canvas.pitch(), scale_, window_w_,
                         window_h_);
    return RunMessageBox(
        window_, title, prompt, scale_.factor, [this] { session_->Expose(); }, why);
}

void SdlBackend::ShowTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

namespace {

// SDL's video drivers that show no window on any screen: the game would play
// unseen, and then wait for ever behind a message box nobody can see.
bool ShowsNothing(const char* driver) {
    for (const char* unseen : {"dummy", "offscreen", "evdev"})
        if (SDL_strcasecmp(driver, unseen) == 0) return true;
    return false;
}

// Starts SDL's video on a real display. Left to itself SDL would fall back
// to its offscreen driver when there is none, and the game would play
// unseen; so unless SDL_VIDEODRIVER asks for a driver, only the X11 and
// Wayland displays the launcher names are tried, in its order.
bool StartVideo(const std::vector<SdlVideo>& videos, std::string& why) {
    for (const SdlVideo video : videos) {
        if (video == SdlVideo::kNamed) {
            const char* chosen = std::getenv("SDL_VIDEODRIVER");
            if (SDL_Init(SDL_INIT_VIDEO) != 0) {
                if (why.empty()) why = SDL_GetError();
                continue;
            }
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && ShowsNothing(driver)) {
                if (why.empty())
                    why =
                        Tr("SDL's video driver \"{driver}\" shows no window on a screen (SDL_VIDEODRIVER={chosen}); "
                           "the game needs x11 or wayland",
                           {{"driver", driver}, {"chosen", QuoteName(chosen ? chosen : "")}});
                SDL_Quit();
                continue;
            }
            return true;
        }
        const bool x11 = video == SdlVideo::kX11;
        // libwayland takes a compositor's socket handed down in
        // WAYLAND_SOCKET before the one WAYLAND_DISPLAY names: a failure is
        // that variable's.
        const char* socket = std::getenv("WAYLAND_SOCKET");
        const char* variable = x11 ? "DISPLAY" : socket && *socket ? "WAYLAND_SOCKET" : "WAYLAND_DISPLAY";
        const char* name = std::getenv(variable);
        if (!name || !*name) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
        KeepWaylandComplaints();
        const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
        const std::string complaint = TakeWaylandComplaint();
        if (started) return true;
        if (why.empty())
            why = Tr("{why} (no display at {variable}={value})",
                     {{"why", complaint.empty() ? std::string(SDL_GetError()) : complaint},
                      {"variable", variable},
                      {"value", QuoteName(name)}});
    }
    if (why.empty()) why = Tr("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return false;
}

}  // namespace

bool SdlBackend::StartDisplay(const std::vector<SdlVideo>& videos, std::string& why) {
    // The game uses no mouse (only the message box's OK button): no pointer
    // grab and server round trip on every click, which would hold up ticks.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The stop signals end the game here, not as a quit event that the
    // message box would have to wait for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    WatchForLostDisplay();
    if (!RoomToStartDisplay()) {
        why = Tr("out of memory before opening the display");
        return false;
    }
    LightenDisplayStart();
    if (!StartVideo(videos, why)) {
        why = Tr("cannot open the game window: {why}", {{"why", why}});
        return false;
    }
    started_ = true;
    // SDL's plain X11 framebuffer: far cheaper here than the accelerated
    // path. Wayland has no such framebuffer: there SDL keeps the window's
    // surface in a texture, and without it the window would never be shown.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
}

}  // namespace torvane
