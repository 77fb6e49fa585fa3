// SPDX-License-Identifier: MIT
#pragma once
// Drawing Form1: the scene as the player sees it, rendered into a pixel
// buffer with no display involved. A backend only presents the buffer.
//
// The scene is, bottom to top: the form's BackColor, the text that Print has
// drawn into the form's text layer, the bull (usi(0)) and the karateka (hito(0)). Only element 0 of each
// control array is an actor; the frame images exist to hold pictures.

#include <cstdint>
#include <vector>

#include "ui/form.h"

namespace torvane {

// The client area as pixels: 0xAARRGGBB, row-major, top row first.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0) {}
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* data() const { return pixels_.data(); }
    int pitch() const { return width_ * 4; }  // bytes per row

private:
    int width_, height_;
    std::vector<std::uint32_t> pixels_;
};

// A rectangle of pixels: left, top, width, height.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const Rect&) const = default;
};

// `r` cut to the part that lies inside `bounds`.
Rect Intersect(const Rect& r, const Rect& bounds);

// Renders the whole scene into `out` (which should be the form's client size).
void RenderScene(const Form& form, Canvas& out);
// Renders only the pixels inside `clip`, leaving the rest of `out` as it was:
// for repainting just what a handler changed.
void RenderScene(const Form& form, Canvas& out, const Rect& clip);

// Where the form's text lies (every cell ever printed on).
Rect TextRect(const TextLayer& text);

// Where an actor (element 0 of a control array) shows, on the form's pixel
// grid; empty when it has no picture.
Rect ActorRect(const ControlArray& actor);

// Draws a picture unscaled with its top-left corner at (left, top), clipped
// at the buffer's edges (and at `clip`, if given). Pictures are opaque: every
// pixel covers what is below.
void DrawPicture(const Picture& picture, int left, int top, Canvas& out);
void DrawPicture(const Picture& picture, int left, int top, Canvas& out, const Rect& clip);

}  // namespace torvane
