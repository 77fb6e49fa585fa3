// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_backend.h"

#include <utility>

#include "host/catalogue.h"
#include "host/clock.h"
#include "host/desktop_keys.h"
#include "platform/wayland/message_box.h"

namespace torvane {

WaylandBackend::WaylandBackend(std::unique_ptr<WaylandDisplay> display, std::unique_ptr<PadSource> pads)
    : display_(std::move(display)), window_(*display_), pads_(std::move(pads)) {}

bool WaylandBackend::OpenWindow(const CommandLine& options, std::string& why) {
    // A Wayland window's size is in the compositor's units: on an output of
    // scale 2 it has twice as many pixels, and each game pixel is a whole
    // block of them. The compositor may make the window larger (a tiling
    // one gives it its whole tile); the frame is drawn centred, as large as
    // it fits, either way.
    // The player may make it as small as the frame at scale 1, and it opens
    // at the size the player left it at.
    const int scale = options.scale ? *options.scale : 1;
    const int frame_w = session_->canvas().width(), frame_h = session_->canvas().height();
    const WindowStart start = ChooseWindowStart(*settings_, {}, frame_w, frame_h, scale);
    WaylandWindowOptions window;
    window.title = session_->WindowTitle();
    window.width = start.width;
    window.height = start.height;
    window.min_width = frame_w;
    window.min_height = frame_h;
    window.fullscreen = options.fullscreen;
    at_start_.place = windowed_.place = WindowPlace{start.width, start.height, std::nullopt, std::nullopt};
    if (!window_.Open(window, why)) {
        why = Tr("cannot open the game window: {why}", {{"why", why}});
        return false;
    }
    return true;
}

void WaylandBackend::Show() {
    // Resized, made fullscreen, moved to an output of another scale: show
    // the last scene again, text and all, and the black around it.
    window_.on_change = [this] {
        if (!window_.fullscreen())
            windowed_.place = WindowPlace{window_.units_width(), window_.units_height(), std::nullopt, std::nullopt};
        session_->Expose();
    };
    // A reflex game left running behind another window is a lost game.
    window_.on_deactivated = [this] { FocusLost(); };
    window_.on_close = [this] { session_->Close(); };
    display_->on_key = [this](const WaylandKey& key) { Key(key); };
}

void WaylandBackend::AfterFirstFrame() {
    if (!pads_) return;
    const int fd = pads_->Start();
    if (fd < 0) return;
    pads_on_ = true;
    display_->other_fd = fd;
    display_->on_other = [this] { pads_->HandleQueued(*session_, Now()); };
}

SchedTime WaylandBackend::Now() { return SteadyNow(); }

void WaylandBackend::Present(const Canvas& canvas, std::span<const Rect> rects) { window_.Present(canvas, rects); }

void WaylandBackend::Key(const WaylandKey& key) {
    if (key.surface != window_.surface()) return;
    // The chord's Enter is the runtime's, never the game's, repeats included.
    if (key.code && IsFullscreenChord(*key.code, key.shift)) {
        if (!key.repeat) {
            window_.SetFullscreen(!window_.fullscreen());
            FullscreenSwitched(!window_.fullscreen());
        }
        return;
    }
    KeyDown(key.place, key.code, key.shift);
}

void WaylandBackend::GameEnded() { KeepWindow(*player_, at_start_, windowed_); }

void WaylandBackend::WaitAndDispatch(std::optional<SchedTime> deadline) { display_->Wait(deadline); }

bool WaylandBackend::ShowBox(const std::string& title, const std::string& prompt, int /*style*/, std::string& why) {
    const auto pad_ok = [this] { return pads_->HandleQueuedInBox(); };
    return RunWaylandMessageBox(*display_, window_, title, prompt, why,
                                pads_on_ ? std::function<bool()>(pad_ok) : nullptr);
}

void WaylandBackend::ShowTitle(const std::string& title) { window_.SetTitle(title); }

}  // namespace torvane
