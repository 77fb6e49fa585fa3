// SPDX-License-Identifier: MIT
#pragma once
// Which of a compositor's shared-memory formats the game writes its frames in.

#include <cstdint>
#include <optional>
#include <vector>

namespace torvane {

// The game's pixels are 0xAARRGGBB, which is wl_shm's XRGB8888 and ARGB8888
// byte for byte; the frame is opaque, so XRGB8888 where there is a choice.
// nullopt when the compositor offers neither (the game then goes through SDL).
std::optional<std::uint32_t> ShmFormatFor(const std::vector<std::uint32_t>& formats);

}  // namespace torvane
