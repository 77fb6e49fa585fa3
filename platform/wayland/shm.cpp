// SPDX-License-Identifier: MIT
#include "platform/wayland/shm.h"

#include <wayland-client-protocol.h>

#include <algorithm>

namespace torvane {

std::optional<std::uint32_t> ShmFormatFor(const std::vector<std::uint32_t>& formats) {
    for (const std::uint32_t f : {std::uint32_t{WL_SHM_FORMAT_XRGB8888}, std::uint32_t{WL_SHM_FORMAT_ARGB8888}})
        if (std::find(formats.begin(), formats.end(), f) != formats.end()) return f;
    return std::nullopt;
}

}  // namespace torvane
