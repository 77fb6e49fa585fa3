// SPDX-License-Identifier: MIT
#pragma once
// A decoded picture as the form runtime holds it: every image control that
// shows it refers to the same object, so showing a frame never copies pixels.

#include <cstdint>
#include <memory>
#include <vector>

namespace torvane {

struct Picture {
    int width = 0;
    int height = 0;
    // Row-major, top row first, one 0xAARRGGBB word per pixel.
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace torvane
