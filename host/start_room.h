// SPDX-License-Identifier: MIT
#pragma once
// Room for a display's start, before its libraries are in the program.

#include <cstddef>

namespace torvane {

// Whether there is room to start a display: `bytes` of memory, more than
// everything the start takes from here on, taken into the program's heap and
// handed back to the heap, not to the system, so that what the display's
// libraries allocate while they start is had from memory the program
// already holds (Xlib does not survive every failed allocation while it
// opens a display). Large blocks come from the heap too, for the same
// reason. Only reserved, never touched, so it costs no memory.
bool RoomToStartDisplay(std::size_t bytes);

}  // namespace torvane
