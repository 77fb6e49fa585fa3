// SPDX-License-Identifier: MIT
#include "platform/sdl/wayland_backend.h"

#include <cstdio>
#include <cstdlib>

#include "host/desktop_start.h"
#include "platform/sdl/display.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/wayland_message_box.h"
#include "runtime/key_codes.h"
#include "ui/form_description.h"

namespace torvane {
namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

WaylandBackend::WaylandBackend(WaylandDisplay& display) : display_(display), window_(display) {}

bool WaylandBackend::Open(const CommandLine& options, GamePlan& plan, std::string& why) {
    // A Wayland window's size is in the compositor's units: on an output of
    // scale 2 it has twice as many pixels, and each game pixel is a whole
    // block of them. The compositor may make the window larger (a tiling
    // one gives it its whole tile); the frame is drawn centred, as large as
    // it fits, either way.
    const int scale = options.scale ? *options.scale : 1;
    WaylandWindowOptions window;
    window.title = std::string(Form1Description().caption);
    window.width = Form1Description().ScaleWidth() * scale;
    window.height = Form1Description().ScaleHeight() * scale;
    window.fullscreen = options.fullscreen;
    if (!window_.Open(window, why)) {
        why = "cannot open the game window: " + why;
        return false;
    }
    session_ = CreateDesktopSession(*this, why);
    if (!session_) return false;
    session_->SetTickLog(&log_);
    if (!plan.ApplyTo(*session_, why)) return false;
    // Resized, made fullscreen, moved to an output of another scale: show
    // the last scene again, text and all, and the black around it.
    window_.on_change = [this] { session_->Expose(); };
    window_.on_close = [this] { session_->Close(); };
    display_.on_key = [this](const WaylandKey& key) { Key(key); };
    session_->Start(Now());
    log_.FirstPresent(Now());
    // Controllers through SDL, which draws nothing here: its events wake
    // this display's wait. After the first frame, as SDL may take a while
    // to look through the devices.
    if (pads_.Start(GamePads::Wait::kOnItsOwn)) {
        display_.other_fd = pads_.queued_fd();
        display_.on_other = [this] { pads_.HandleQueued(*session_, Now()); };
    }
    return true;
}

SchedTime WaylandBackend::Now() { return SteadyNow(); }

void WaylandBackend::Present(const Canvas& canvas, std::span<const Rect> rects) { window_.Present(canvas, rects); }

void WaylandBackend::Key(const WaylandKey& key) {
    if (key.surface != window_.surface()) return;
    // The chord's Enter is the runtime's, never the game's, repeats included.
    if (IsFullscreenChord(key.sym, (key.shift & keys::PackShift(false, false, true)) != 0)) {
        if (!key.repeat) window_.SetFullscreen(!window_.fullscreen());
        return;
    }
    if (const auto code = VirtualKeyCode(key.sym, key.scancode)) session_->Key(*code, key.shift, Now());
}

void WaylandBackend::WaitAndDispatch(std::optional<SchedTime> deadline) { display_.Wait(deadline); }

int WaylandBackend::Run() { return RunSession(*session_, *this); }

void WaylandBackend::ShowMessage(const std::string& prompt, int /*style*/, const std::string& title) {
    std::string why;
    if (!RunWaylandMessageBox(display_, window_, title, prompt, why, [this] { return pads_.HandleQueuedInBox(); }))
        std::fprintf(stderr, "torvane: cannot show the message box (%s): %s: %s\n", why.c_str(), title.c_str(),
                     prompt.c_str());
}

void WaylandBackend::ShowTitle(const std::string& title) { window_.SetTitle(title); }

void WaylandBackend::ReportError(const std::string& message) {
    std::fprintf(stderr, "torvane: %s\n", message.c_str());
    const std::string title = std::string(Form1Description().caption) + ": error";
    std::string why;
    if (!RunWaylandMessageBox(display_, window_, title, message, why))
        std::fprintf(stderr, "torvane: cannot show the message box: %s\n", why.c_str());
}

std::unique_ptr<WaylandShmGame> StartWaylandGame() {
    // The display SDL would pick (X11 first; a driver asked for by name is
    // SDL's to give).
    if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || !Set("WAYLAND_DISPLAY")) return nullptr;
    auto wayland = std::make_unique<WaylandShmGame>();
    std::string why;
    // libwayland's own complaint about a missing compositor is kept back:
    // SDL tries again and the game says why in one line of its own.
    KeepWaylandComplaints();
    const bool connected = wayland->display.Connect(why);
    TakeWaylandComplaint();
    if (!connected) {
        // No compositor at all: SDL says so in its own words.
        if (wayland->display.display())
            std::fprintf(stderr, "torvane: %s; drawing through SDL's renderer instead\n", why.c_str());
        return nullptr;
    }
    wayland->game = std::make_unique<WaylandBackend>(wayland->display);
    return wayland;
}

}  // namespace torvane
