// SPDX-License-Identifier: MIT
#pragma once
// Showing the frame with GDI. The frame is shown at a whole scale: each of
// its pixels a factor x factor block of the window's pixels of exactly its
// colour, at the offset host/geometry.h's FitFrame gives for the client
// area (none in a window of exactly the picture's size; centred on black
// when fullscreen).
//
// Presenting only marks what changed for repainting; WM_PAINT then copies
// from the session's frame, which already holds the new picture, so a
// window uncovered later repaints from the same place.

#include <span>

#include "host/geometry.h"
#include "platform/win32/windows_headers.h"

namespace torvane {

// Marks the window pixels of these frame rectangles for repainting and
// repaints them at once.
void InvalidateFrameRects(HWND window, std::span<const Rect> rects, const FrameScale& scale);

// Paints `area` of the client area (WM_PAINT's rectangle): the blocks of
// the frame pixels it touches, and black where it lies outside the frame.
void PaintFrame(HDC dc, const RECT& area, const Canvas& canvas, const FrameScale& scale);

}  // namespace torvane
