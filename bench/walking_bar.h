// SPDX-License-Identifier: MIT
#pragma once
// What the minimal programs show: a 476 x 261 buffer in the game's orange
// with a dark bar that walks 7 pixels across on each tick, so that every
// tick has something new to present, as the game's does.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane {

class WalkingBar {
public:
    static constexpr int kW = 476, kH = 261;

    // The next tick's frame: the bar one step on.
    void Step() {
        Paint(kBackground);
        x_ = (x_ + 7) % kW;
        Paint(kBar);
    }
    const std::uint32_t* data() const { return pixels_.data(); }

private:
    static constexpr std::uint32_t kBackground = 0xFFFFB655u, kBar = 0xFF602000u;
    void Paint(std::uint32_t colour) {
        for (int y = 150; y < 214; ++y) pixels_[static_cast<std::size_t>(y * kW + x_)] = colour;
    }
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(kW * kH, kBackground);
    int x_ = 0;
};

}  // namespace torvane
