// SPDX-License-Identifier: MIT
#pragma once
// The runtime's own random-number generator: a 24-bit linear congruential
// sequence. The game never seeds it, so every run draws the same numbers.

#include <cstdint>

namespace torvane {

class RuntimeRandom {
public:
    float Next();
    std::uint32_t state() const { return x_; }

private:
    std::uint32_t x_ = 327680;  // the runtime's state when a program starts
};

}  // namespace torvane
