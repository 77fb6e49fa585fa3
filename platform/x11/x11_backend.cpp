// SPDX-License-Identifier: MIT
#include "platform/x11/x11_backend.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/catalogue.h"
#include "host/clock.h"
#include "host/desktop_keys.h"
#include "host/geometry.h"
#include "platform/x11/message_box.h"

// Xlib names an event Expose; here it is the session's.
#undef Expose

namespace torvane {

X11Backend::X11Backend(std::unique_ptr<X11Display> display, std::unique_ptr<PadSource> pads)
    : display_(std::move(display)), window_(*display_), pads_(std::move(pads)) {}

bool X11Backend::OpenWindow(const CommandLine& options, std::string& why) {
    const int frame_w = session_->canvas().width(), frame_h = session_->canvas().height();
    // Without a --scale, as large as the desktop's own scale makes
    // everything else; either way no larger than fits the primary
    // monitor's area that panels leave free, and a --scale lowered so says
    // so. The window opens at the size and place the player left it at, on
    // the monitor it was on, where those are still there, else centred on
    // its monitor. Every window can be resized: the frame is drawn centred,
    // at the largest whole scale that fits, and the player may take it down
    // to the frame's own size.
    int scale = options.scale ? *options.scale : display_->DesktopScale();
    if (scale > 1) {
        const MonitorArea usable = display_->UsableArea();
        const int fitted = FitScaleToArea(scale, frame_w, frame_h, usable.width, usable.height);
        if (options.scale)
            if (const std::string line = ScaleLoweredLine(scale, fitted); !line.empty())
                std::fprintf(stderr, "%s\n", line.c_str());
        scale = fitted;
    }
    // A window the player left nowhere in particular goes where the window
    // manager puts new windows; the monitors are asked for only when the
    // settings name a place or a monitor.
    const bool somewhere = (settings_->window && settings_->window->x) || settings_->monitor;
    const std::vector<MonitorArea> none;
    const std::vector<MonitorArea>& monitors = somewhere ? display_->Monitors() : none;
    WindowStart start = ChooseWindowStart(*settings_, monitors, frame_w, frame_h, scale);
    // No larger than the screen (the settings may say anything up to X's
    // 32767): more would show nothing more, and the window's image would
    // have to hold it all. Never smaller than the frame.
    start.width = std::max(frame_w, std::min(start.width, display_->screen_width()));
    start.height = std::max(frame_h, std::min(start.height, display_->screen_height()));
    X11WindowOptions window;
    window.title = session_->WindowTitle();
    window.width = start.width;
    window.height = start.height;
    window.min_width = frame_w;
    window.min_height = frame_h;
    window.fullscreen = options.fullscreen;
    window.x = start.x;
    window.y = start.y;
    if ((!start.x || !start.y) && start.monitor >= 0) {
        const MonitorArea& on = monitors[static_cast<std::size_t>(start.monitor)];
        window.x = on.x + (on.width - start.width) / 2;
        window.y = on.y + (on.height - start.height) / 2;
    }
    at_start_.place = WindowPlace{start.width, start.height, start.x, start.y};
    if (start.monitor >= 0) at_start_.monitor = monitors[static_cast<std::size_t>(start.monitor)].name;
    windowed_ = at_start_;
    fullscreen_at_start_ = options.fullscreen;
    if (!window_.Open(window, why)) {
        why = Tr("cannot open the game window: {why}", {{"why", why}});
        return false;
    }
    // The icon is decoded now, so that a picture that cannot be ends the
    // start as any other; it goes to the window after the first frame.
    return DecodeWindowIcon(icon_, why);
}

void X11Backend::Show() {
    // Resized or uncovered: show the last scene again, text and all, and
    // the black around it.
    window_.on_change = [this] { session_->Expose(); };
    // A reflex game left running behind another window is a lost game.
    window_.on_deactivated = [this] { FocusLost(); };
    window_.on_close = [this] { session_->Close(); };
    display_->on_key = [this](const X11Key& key) { Key(key); };
    window_.Show();
}

void X11Backend::AfterFirstFrame() {
    // What takes a round trip each and can wait for the first frame: where
    // the window manager put the window (what the player changes from here
    // is kept), its icon, held keys' repeats told from new presses, and
    // shared memory for the presents from here on.
    if (!fullscreen_at_start_) at_start_ = windowed_ = Seen();
    if (icon_) window_.SetIcon(icon_->pixels.data(), icon_->width, icon_->height);
    icon_.reset();
    display_->DetectRepeats();
    display_->StartSharedMemory();
    if (!pads_) return;
    const int fd = pads_->Start();
    if (fd < 0) return;
    pads_on_ = true;
    display_->other_fd = fd;
    display_->on_other = [this] { pads_->HandleQueued(*session_, Now()); };
}

WindowSeen X11Backend::Seen() const {
    WindowSeen seen;
    seen.place = window_.Place();
    // The monitor under the window's middle.
    const int cx = seen.place.x.value_or(0) + seen.place.width / 2;
    const int cy = seen.place.y.value_or(0) + seen.place.height / 2;
    for (const MonitorArea& m : display_->Monitors(true))
        if (cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) {
            seen.monitor = m.name;
            break;
        }
    return seen;
}

void X11Backend::GameEnded() { KeepWindow(*player_, at_start_, window_.fullscreen() ? windowed_ : Seen()); }

SchedTime X11Backend::Now() { return SteadyNow(); }

void X11Backend::Present(const Canvas& canvas, std::span<const Rect> rects) { window_.Present(canvas, rects); }

void X11Backend::Key(const X11Key& key) {
    if (key.window != window_.window()) return;
    // The chord's Enter is the runtime's, never the game's, repeats included.
    if (key.code && IsFullscreenChord(*key.code, key.shift)) {
        if (!key.repeat) {
            const bool on = !window_.fullscreen();
            if (on) windowed_ = Seen();
            window_.SetFullscreen(on);
            FullscreenSwitched(window_.fullscreen());
        }
        return;
    }
    KeyDown(key.place, key.code, key.shift);
}

void X11Backend::WaitAndDispatch(std::optional<SchedTime> deadline) { display_->Wait(deadline); }

bool X11Backend::ShowBox(const std::string& title, const std::string& prompt, int /*style*/, std::string& why) {
    const auto pad_ok = [this] { return pads_->HandleQueuedInBox(); };
    return RunX11MessageBox(*display_, window_, title, prompt, why, pads_on_ ? std::function<bool()>(pad_ok) : nullptr);
}

void X11Backend::ShowTitle(const std::string& title) { window_.SetTitle(title); }

}  // namespace torvane
