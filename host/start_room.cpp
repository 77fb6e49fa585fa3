// SPDX-License-Identifier: MIT
#include "host/start_room.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <cstdlib>

namespace torvane {

bool RoomToStartDisplay(std::size_t bytes) {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes * 2));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes * 2));
#endif
    // Volatile, so that the compiler does not fold the allocation away.
    void* volatile margin = std::malloc(bytes);
    const bool room = margin != nullptr;
    std::free(margin);
    return room;
}

}  // namespace torvane
