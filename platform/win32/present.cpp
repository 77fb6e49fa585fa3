// SPDX-License-Identifier: MIT
#include "platform/win32/present.h"

#include <algorithm>
#include <cstdint>

namespace torvane {
namespace {

RECT Client(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// Black over the part of `area` that lies outside `inside`: above, below,
// then left and right of it.
void FillAround(HDC dc, const RECT& area, const RECT& inside) {
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const LONG top = std::max(area.top, inside.top), bottom = std::min(area.bottom, inside.bottom);
    const RECT parts[] = {
        {area.left, area.top, area.right, std::min(area.bottom, inside.top)},
        {area.left, std::max(area.top, inside.bottom), area.right, area.bottom},
        {area.left, top, std::min(area.right, inside.left), bottom},
        {std::max(area.left, inside.right), top, area.right, bottom},
    };
    for (const RECT& r : parts)
        if (r.left < r.right && r.top < r.bottom) FillRect(dc, &r, black);
}

}  // namespace

void InvalidateFrameRects(HWND window, std::span<const Rect> rects, const FrameScale& scale) {
    const RECT client = Client(window);
    for (const Rect& r : rects) {
        const Rect s = ScaledRect(r, scale, client.right, client.bottom);
        if (s.empty()) continue;
        const RECT area{s.x, s.y, s.x + s.w, s.y + s.h};
        InvalidateRect(window, &area, FALSE);
    }
    UpdateWindow(window);
}

void PaintFrame(HDC dc, const RECT& area, const Canvas& canvas, const FrameScale& scale) {
    const int f = scale.factor;
    const RECT placed{scale.x, scale.y, scale.x + canvas.width() * f, scale.y + canvas.height() * f};
    FillAround(dc, area, placed);
    RECT shown;
    if (!IntersectRect(&shown, &area, &placed)) return;
    // The frame pixels whose blocks the paint covers, a part block counting
    // whole (the paint is clipped to its rectangle anyway).
    const int left = (shown.left - scale.x) / f, top = (shown.top - scale.y) / f;
    const int right = (shown.right - scale.x + f - 1) / f, bottom = (shown.bottom - scale.y + f - 1) / f;
    const int w = right - left, h = bottom - top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = canvas.pitch() / 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The rows of the area, as a top-down bitmap as wide as the frame and
    // exactly as high as the area: its first row is the area's top either
    // way the source rectangle is read.
    info.bmiHeader.biHeight = -h;
    const std::uint32_t* rows = canvas.data() + static_cast<std::size_t>(top) * (canvas.pitch() / 4);
    const int x = scale.x + left * f, y = scale.y + top * f;
    if (f == 1) {
        SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), left, 0, 0, static_cast<UINT>(h),
                          rows, &info, DIB_RGB_COLORS);
    } else {
        // Stretched by a whole factor: each pixel repeated, never blended.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, x, y, w * f, h * f, left, 0, w, h, rows, &info, DIB_RGB_COLORS, SRCCOPY);
    }
}

}  // namespace torvane
