// SPDX-License-Identifier: MIT
#pragma once
// One window on the game's own X connection, showing a picture through one
// image of the window's size: shared with the server (MIT-SHM) where it can
// be, so that a present sends the server only which rectangles to copy, and
// in the requests themselves where it cannot (a server across a network). A
// present writes only the changed blocks into the image, scaled, and puts
// only those. The picture sits at the largest whole scale that fits,
// centred on black, when the window is larger (fullscreen, a tiling window
// manager).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/geometry.h"
#include "host/window_place.h"
#include "platform/x11/display.h"
#include "ui/render.h"

namespace torvane {

struct X11WindowOptions {
    std::string title;
    int width = 0, height = 0;          // its own size, in pixels
    int min_width = 0, min_height = 0;  // the least the player may take it down to (0: its own size)
    std::optional<int> x, y;            // the corner of its frame, or the window manager's choice
    bool fixed = false;                 // the player cannot resize it, and it is a dialog of `parent`
    bool fullscreen = false;
    // Shown whole and seldom (a dialog): no image of the window's size, its
    // pixels go to the server a band of rows at a time.
    bool banded = false;
    Window parent = 0;  // a dialog's owner
};

class X11Window {
public:
    explicit X11Window(X11Display& display);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Creates the window, not yet shown. False with the reason in `why`.
    bool Open(const X11WindowOptions& options, std::string& why);
    // Maps it and waits until it is shown (a second at most: a window
    // manager that has only begun to start may never show it).
    void Show();
    // Makes it the one with the keyboard, above its owner (a dialog).
    void TakeFocus();

    // Shows these rectangles of `picture`; the whole window when it has
    // changed size since the last present.
    void Present(const Canvas& picture, std::span<const Rect> rects);
    // The whole window: the picture at its scale and black around it.
    void PresentWhole(const Canvas& picture);

    // Asks the window manager for fullscreen or the window back; false when
    // there is no window manager that can.
    bool SetFullscreen(bool on);
    void SetTitle(const std::string& title);
    // A 0xAARRGGBB picture as the window's icon.
    void SetIcon(const std::uint32_t* pixels, int width, int height);

    bool fullscreen() const { return fullscreen_; }
    Window window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Where the picture goes in the window's pixels.
    const FrameScale& fit() const { return fit_; }
    // Its size, and the corner of the window manager's frame around it.
    WindowPlace Place() const;

    // The window changed size or was uncovered: it is to be presented whole again.
    std::function<void()> on_change;
    // The window lost the keyboard to another window.
    std::function<void()> on_deactivated;
    // The player asked to close the window.
    std::function<void()> on_close;

private:
    void Handle(const XEvent& event);
    // An image of the window's size, made anew when the size changed.
    bool EnsureImage();
    void FreeImage();
    // Waits until the server has read the image since the last put.
    void WaitForServer();
    void Put(const Rect& r, bool last);
    void PresentBands(const Canvas& picture);
    // The picture put as it is, when it fills the window at scale 1; false otherwise.
    bool PresentAsItIs(const Canvas& picture);

    X11Display& display_;
    Window window_ = 0;
    GC gc_ = nullptr;
    bool mapped_ = false;
    bool fullscreen_ = false;
    int width_ = 0, height_ = 0;
    int frame_w_ = 0, frame_h_ = 0;  // the picture's own size
    FrameScale fit_;
    bool whole_ = true;  // the next present paints the whole window
    bool banded_ = false;

    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;  // the image is in shared memory
    bool in_use_ = false;  // the server may still be reading it
};

}  // namespace torvane
