// SPDX-License-Identifier: MIT
#include "runtime/rnd.h"

namespace torvane {

float RuntimeRandom::Next() {
    x_ = (x_ * 1140671485u + 12820163u) & 0xFFFFFFu;
    // Exact: a 24-bit numerator over 2^24 fits a single's mantissa.
    return static_cast<float>(x_) / 16777216.0f;
}

}  // namespace torvane
