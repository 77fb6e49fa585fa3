// SPDX-License-Identifier: MIT
#include "platform/wayland/window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/catalogue.h"
#include "host/clock.h"
#include "host/geometry.h"
#include "wayland-protocols/xdg-decoration.h"
#include "wayland-protocols/xdg-shell.h"

namespace torvane {
namespace {

// A buffer that lacks more rectangles than this is written whole.
constexpr std::size_t kMostOwed = 16;
// Buffers of the window's size: one the compositor shows, one to draw the
// next picture in. While it holds both, the next picture waits for one.
constexpr std::size_t kMostBuffers = 2;

}  // namespace

// One buffer in shared memory, and what it lacks of the current picture.
struct WaylandWindow::Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t bytes = 0;
    int w = 0, h = 0;
    bool busy = false;       // the compositor holds it
    bool whole = true;       // it is to be written whole
    std::vector<Rect> owed;  // else these rectangles of the picture, shown since it was last written

    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, bytes);
    }
};

WaylandWindow::WaylandWindow(WaylandDisplay& display) : display_(display) {}

WaylandWindow::~WaylandWindow() {
    buffers_.clear();
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdg_surface_) xdg_surface_destroy(xdg_surface_);
    if (surface_) wl_surface_destroy(surface_);
    wl_display_flush(display_.display());
}

bool WaylandWindow::Open(const WaylandWindowOptions& options, std::string& why) {
    natural_w_ = options.width;
    natural_h_ = options.height;
    surface_ = wl_compositor_create_surface(display_.compositor());
    static const wl_surface_listener surface = {&Enter, &Leave};
    wl_surface_add_listener(surface_, &surface, this);
    xdg_surface_ = xdg_wm_base_get_xdg_surface(display_.wm_base(), surface_);
    static const xdg_surface_listener configure = {&Configure};
    xdg_surface_add_listener(xdg_surface_, &configure, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    // Bound at version 2: no bounds or capabilities come.
    static const xdg_toplevel_listener toplevel = {&ToplevelConfigure, &ToplevelClose, nullptr, nullptr};
    xdg_toplevel_add_listener(toplevel_, &toplevel, this);
    xdg_toplevel_set_title(toplevel_, options.title.c_str());
    // The desktop entry's name: the compositor finds the icon by it.
    xdg_toplevel_set_app_id(toplevel_, "torvane");
    if (options.parent) xdg_toplevel_set_parent(toplevel_, options.parent);
    xdg_toplevel_set_min_size(toplevel_, options.min_width > 0 ? options.min_width : natural_w_,
                              options.min_height > 0 ? options.min_height : natural_h_);
    if (options.fixed) xdg_toplevel_set_max_size(toplevel_, natural_w_, natural_h_);
    if (options.fullscreen) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(display_.decorations(), toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    wl_surface_commit(surface_);

    const SchedTime deadline = SteadyNow() + std::chrono::seconds(10);
    while (!configured_) {
        if (SteadyNow() >= deadline) {
            why = Tr("the compositor did not show the window");
            return false;
        }
        display_.Wait(deadline);
    }
    return true;
}

void WaylandWindow::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                      wl_array* states) {
    auto* self = static_cast<WaylandWindow*>(data);
    self->pending_w_ = width;
    self->pending_h_ = height;
    self->pending_fullscreen_ = false;
    self->pending_activated_ = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) self->pending_fullscreen_ = true;
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) self->pending_activated_ = true;
    }
}

void WaylandWindow::ToplevelClose(void* data, xdg_toplevel*) {
    auto* self = static_cast<WaylandWindow*>(data);
    if (self->on_close) self->on_close();
}

// The compositor's word on the window is final once acknowledged: its size
// (none: the window's own), whether it fills the screen.
void WaylandWindow::Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* self = static_cast<WaylandWindow*>(data);
    xdg_surface_ack_configure(surface, serial);
    self->units_w_ = self->pending_w_ > 0 ? self->pending_w_ : self->natural_w_;
    self->units_h_ = self->pending_h_ > 0 ? self->pending_h_ : self->natural_h_;
    self->fullscreen_ = self->pending_fullscreen_;
    const bool deactivated = self->activated_ && !self->pending_activated_;
    self->activated_ = self->pending_activated_;
    self->configured_ = true;
    self->Relayout();
    self->Changed();
    if (deactivated && self->on_deactivated) self->on_deactivated();
}

void WaylandWindow::Enter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandWindow*>(data);
    self->outputs_.push_back(output);
    if (self->Relayout()) self->Changed();
}

void WaylandWindow::Leave(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandWindow*>(data);
    std::erase(self->outputs_, output);
    if (self->Relayout()) self->Changed();
}

bool WaylandWindow::Relayout() {
    // The finest of the outputs the window is on; a window on none yet
    // keeps the scale it has.
    int scale = outputs_.empty() ? buffer_scale_ : 1;
    for (wl_output* o : outputs_) scale = std::max(scale, display_.OutputScale(o));
    const int w = units_w_ * scale, h = units_h_ * scale;
    if (scale == buffer_scale_ && w == pixels_w_ && h == pixels_h_) return false;
    buffer_scale_ = scale;
    pixels_w_ = w;
    pixels_h_ = h;
    // Buffers of the old size go as soon as the compositor has let go of them.
    std::erase_if(buffers_, [&](const std::unique_ptr<Buffer>& b) { return !b->busy && (b->w != w || b->h != h); });
    last_ = nullptr;
    return true;
}

void WaylandWindow::Changed() {
    damage_whole_ = true;
    for (auto& b : buffers_) b->whole = true;
    if (on_change) on_change();
}

WaylandWindow::Buffer* WaylandWindow::FreeBuffer() {
    // The buffer last shown, once the compositor has handed it back, lacks
    // only what is new: nothing to copy into it, and a second buffer is
    // needed only while the compositor holds the first.
    if (last_ && !last_->busy && last_->w == pixels_w_ && last_->h == pixels_h_) return last_;
    for (auto& b : buffers_)
        if (!b->busy && b->w == pixels_w_ && b->h == pixels_h_) return b.get();
    std::erase_if(buffers_, [&](const std::unique_ptr<Buffer>& b) {
        const bool stale = !b->busy && (b->w != pixels_w_ || b->h != pixels_h_);
        if (stale && b.get() == last_) last_ = nullptr;
        return stale;
    });
    // (Those of an old size still held go once the compositor hands them back.)
    const auto of_size = std::count_if(buffers_.begin(), buffers_.end(), [&](const std::unique_ptr<Buffer>& b) {
        return b->w == pixels_w_ && b->h == pixels_h_;
    });
    if (static_cast<std::size_t>(of_size) >= kMostBuffers || pixels_w_ <= 0 || pixels_h_ <= 0) return nullptr;

    auto b = std::make_unique<Buffer>();
    b->w = pixels_w_;
    b->h = pixels_h_;
    b->bytes = static_cast<std::size_t>(b->w) * b->h * 4;
    const int fd = memfd_create("torvane-frame", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(b->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* pixels = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    b->pixels = pixels;
    wl_shm_pool* pool = wl_shm_create_pool(display_.shm(), fd, static_cast<std::int32_t>(b->bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, b->w, b->h, b->w * 4, display_.shm_format());
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener release = {&Release};
    wl_buffer_add_listener(b->buffer, &release, this);
    buffers_.push_back(std::move(b));
    return buffers_.back().get();
}

void WaylandWindow::Release(void* data, wl_buffer* buffer) {
    auto* self = static_cast<WaylandWindow*>(data);
    for (auto& b : self->buffers_)
        if (b->buffer == buffer) b->busy = false;
    if (self->owed_) self->Show(*self->owed_);
}

void WaylandWindow::Present(const Canvas& picture, std::span<const Rect> rects) {
    fit_ = FitFrame(picture.width(), picture.height(), pixels_w_, pixels_h_);
    for (const Rect& r : rects) {
        const Rect out = ScaledRect(r, fit_, pixels_w_, pixels_h_);
        if (out.empty()) continue;
        fresh_.push_back(r);
        damage_.push_back(out);
    }
    // A window the compositor keeps all buffers of (hidden away) gets
    // redrawn whole when it comes back, not rectangle by rectangle.
    if (damage_.size() > kMostOwed) {
        damage_whole_ = true;
        damage_.clear();
        fresh_.clear();
    }
    Show(picture);
}

void WaylandWindow::PresentWhole(const Canvas& picture) {
    damage_whole_ = true;
    Show(picture);
}

namespace {

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The rectangles to write, each once: none that lies inside another.
std::vector<Rect> EachOnce(std::vector<Rect> rects) {
    std::vector<Rect> out;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        bool covered = false;
        for (std::size_t j = 0; j < rects.size() && !covered; ++j)
            covered = j != i && Inside(rects[i], rects[j]) && (!Inside(rects[j], rects[i]) || j < i);
        if (!covered) out.push_back(rects[i]);
    }
    return out;
}

}  // namespace

void WaylandWindow::Show(const Canvas& picture) {
    owed_ = nullptr;
    if (!configured_ || (!damage_whole_ && damage_.empty())) return;
    Buffer* b = FreeBuffer();
    if (!b) {
        owed_ = &picture;  // shown when the compositor hands a buffer back
        return;
    }
    fit_ = FitFrame(picture.width(), picture.height(), b->w, b->h);
    const int pitch = b->w * 4;
    auto* dst = static_cast<std::uint32_t*>(b->pixels);
    if (damage_whole_) b->whole = true;
    if (b->whole) {
        std::fill(dst, dst + static_cast<std::size_t>(b->w) * b->h, 0xFF000000u);
        ScaleRect(picture.data(), picture.width(), picture.height(), picture.pitch(),
                  Rect{0, 0, picture.width(), picture.height()}, fit_, dst, b->w, b->h, pitch);
    } else {
        // What the buffer missed while another was shown, and what is new:
        // each rectangle of the picture scaled into it once, from the
        // picture itself (no copy out of the other buffer).
        std::vector<Rect> rects = b->owed;
        rects.insert(rects.end(), fresh_.begin(), fresh_.end());
        for (const Rect& r : EachOnce(std::move(rects)))
            ScaleRect(picture.data(), picture.width(), picture.height(), picture.pitch(), r, fit_, dst, b->w, b->h,
                      pitch);
    }
    // The other buffers now lack what this one shows new.
    for (auto& other : buffers_) {
        if (other.get() == b || other->whole) continue;
        if (damage_whole_ || other->owed.size() + fresh_.size() > kMostOwed) {
            other->whole = true;
            other->owed.clear();
        } else {
            other->owed.insert(other->owed.end(), fresh_.begin(), fresh_.end());
        }
    }
    b->whole = false;
    b->owed.clear();
    b->busy = true;
    last_ = b;

    wl_surface_set_buffer_scale(surface_, buffer_scale_);
    wl_surface_attach(surface_, b->buffer, 0, 0);
    if (damage_whole_) {
        wl_surface_damage_buffer(surface_, 0, 0, b->w, b->h);
    } else {
        for (const Rect& r : damage_) wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
    }
    damage_whole_ = false;
    damage_.clear();
    fresh_.clear();
    wl_surface_commit(surface_);
    wl_display_flush(display_.display());
}

void WaylandWindow::SetTitle(const std::string& title) {
    xdg_toplevel_set_title(toplevel_, title.c_str());
    wl_display_flush(display_.display());
}

void WaylandWindow::SetFullscreen(bool on) {
    if (on) {
        xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    } else {
        xdg_toplevel_unset_fullscreen(toplevel_);
    }
    wl_display_flush(display_.display());
}

}  // namespace torvane
