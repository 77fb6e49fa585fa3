// SPDX-License-Identifier: MIT
#pragma once
// What the floors show: a 476 x 261 buffer in the game's orange with a dark
// 64 x 64 block that moves 7 pixels on each tick, presented as two
// rectangles, where it was and where it is: 8,192 pixels a tick at scale 1,
// about what the game presents while a bull walks in (some 7,600 pixels in
// two or three rectangles a tick), so that a floor's cost is that of the
// same damage.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/geometry.h"

namespace torvane {

class MovingBlock {
public:
    static constexpr int kW = 476, kH = 261, kSide = 64, kStep = 7;

    // The next tick's frame: the block one step on. `changed` gets where it
    // was and where it is now.
    void Step(Rect changed[2]) {
        changed[0] = Place();
        Paint(kBackground);
        x_ = (x_ + kStep) % (kW - kSide);
        Paint(kBlock);
        changed[1] = Place();
    }
    const std::uint32_t* data() const { return pixels_.data(); }
    static constexpr int pitch() { return kW * 4; }

private:
    static constexpr std::uint32_t kBackground = 0xFFFFB655u, kBlock = 0xFF602000u;
    static constexpr int kY = 150;
    Rect Place() const { return Rect{x_, kY, kSide, kSide}; }
    void Paint(std::uint32_t colour) {
        for (int y = kY; y < kY + kSide; ++y)
            for (int x = x_; x < x_ + kSide; ++x) pixels_[static_cast<std::size_t>(y * kW + x)] = colour;
    }
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(kW * kH, kBackground);
    int x_ = 0;
};

}  // namespace torvane
