// SPDX-License-Identifier: MIT
#pragma once
// One window on the game's own Wayland connection: a desktop window
// (xdg-shell) with a frame the compositor draws, showing a picture through
// buffers in shared memory. Two or three buffers take turns, each reused as
// soon as the compositor lets go of it; a present writes only the changed
// blocks into the buffer and tells the compositor only those
// (wl_surface_damage_buffer). The buffers have the output's own pixels
// (wl_surface_set_buffer_scale), so the picture's pixels are whole blocks
// of the screen, and the picture sits at the largest whole scale that fits,
// centred on black, when the window is larger.

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "platform/wayland/display.h"
#include "ui/render.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace torvane {

struct WaylandWindowOptions {
    std::string title;
    int width = 0, height = 0;          // its own size, in the compositor's units
    int min_width = 0, min_height = 0;  // the least the player may take it down to (0: its own size)
    bool fixed = false;                 // the player cannot resize it (a dialog)
    bool fullscreen = false;
    xdg_toplevel* parent = nullptr;  // a dialog's owner
};

class WaylandWindow {
public:
    explicit WaylandWindow(WaylandDisplay& display);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // Creates the window and waits for the compositor to give it its size;
    // nothing shows until the first present.
    bool Open(const WaylandWindowOptions& options, std::string& why);

    // Shows these rectangles of `picture` (a width x height block of
    // 0xAARRGGBB pixels that stays where it is while the window shows it).
    void Present(const Canvas& picture, std::span<const Rect> rects);
    // The whole window: the picture at its scale and black around it.
    void PresentWhole(const Canvas& picture);

    void SetFullscreen(bool on);
    void SetTitle(const std::string& title);
    bool fullscreen() const { return fullscreen_; }
    // The size the compositor gave it, in its units.
    int units_width() const { return units_w_; }
    int units_height() const { return units_h_; }

    wl_surface* surface() const { return surface_; }
    xdg_toplevel* toplevel() const { return toplevel_; }
    // Where the picture goes in the window's pixels, and how many pixels a
    // unit of the compositor's is.
    const FrameScale& fit() const { return fit_; }
    int buffer_scale() const { return buffer_scale_; }

    // The compositor changed the window (size, fullscreen, output scale):
    // it is to be presented whole again.
    std::function<void()> on_change;
    // The window stopped being the active one (the compositor's word, not
    // a keyboard that came or went).
    std::function<void()> on_deactivated;
    // The player asked to close the window.
    std::function<void()> on_close;

private:
    struct Buffer;

    static void Configure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states);
    static void ToplevelClose(void* data, xdg_toplevel*);
    static void Enter(void* data, wl_surface*, wl_output* output);
    static void Leave(void* data, wl_surface*, wl_output* output);
    static void Release(void* data, wl_buffer* buffer);

    // The window's pixel size and the picture's place in it, from its size
    // in units and the scale of the outputs it is on. True if they changed.
    bool Relayout();
    void Changed();
    // A free buffer of the window's pixel size, made if there is room for
    // one more; null when the compositor holds them all.
    Buffer* FreeBuffer();
    // Writes what the buffer lacks, attaches it and commits.
    void Show(const Canvas& picture);

    WaylandDisplay& display_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdg_surface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    std::vector<wl_output*> outputs_;  // the outputs the window is on

    int natural_w_ = 0, natural_h_ = 0;  // its own size, in units
    int units_w_ = 0, units_h_ = 0;      // the size the compositor gave it
    int pending_w_ = 0, pending_h_ = 0;
    bool pending_fullscreen_ = false;
    bool pending_activated_ = false, activated_ = false;
    bool fullscreen_ = false;
    bool configured_ = false;
    int buffer_scale_ = 1;
    int pixels_w_ = 0, pixels_h_ = 0;
    FrameScale fit_;

    std::vector<std::unique_ptr<Buffer>> buffers_;
    Buffer* last_ = nullptr;  // the buffer last committed
    // What changed since the last commit: in the picture, and in the window's pixels.
    std::vector<Rect> fresh_;
    std::vector<Rect> damage_;
    bool damage_whole_ = true;
    // A present is owed: every buffer was with the compositor.
    const Canvas* owed_ = nullptr;
};

}  // namespace torvane
