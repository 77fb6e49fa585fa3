// SPDX-License-Identifier: MIT
#pragma once
// Where a desktop window opens, from the player's settings and the monitors
// there are now, and what of its place is written back when the game ends.
// The same for every desktop backend; each asks its own system for the
// monitors and puts the window where this says.

#include <optional>
#include <span>
#include <string>

#include "host/player_files.h"
#include "host/settings.h"

namespace torvane {

// A monitor's area on the desktop, in the units windows are placed in.
struct MonitorArea {
    std::string name;  // the system's name for it (X11's output, Windows' \\.\DISPLAY1)
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

struct WindowStart {
    int width = 0, height = 0;  // the window's own size (its client area)
    std::optional<int> x, y;    // its top-left corner, or nullopt: where the system puts it
    int monitor = -1;           // the monitor it goes on (an index of the list), -1 when there is none
};

// The window's start: the size the settings left it at, else the frame at
// the scale (`scale`, already the command line's or the settings' or the
// desktop's), never less than the frame at scale 1. The monitor named, or
// the primary one when it is gone. The place it was left at when that is
// still on a monitor (its top-left corner a little inside one), else
// centred on the monitor; no place at all when the settings give none and
// name no monitor.
WindowStart ChooseWindowStart(const Settings& settings, std::span<const MonitorArea> monitors, int frame_w, int frame_h,
                              int scale);

// What a window was when the game began and when it ended, as the backend
// reads it from its system: the size of its client area, its place where
// the system lets a program place its window, and its monitor's name.
struct WindowSeen {
    WindowPlace place;
    std::string monitor;
    bool operator==(const WindowSeen&) const = default;
};

// The player moved or resized the window (or took it to another monitor):
// that goes into what is written back. A window that ends as it began
// changes nothing, so a size only the command line asked for is not kept.
void KeepWindow(PlayerSettings& player, const WindowSeen& at_start, const WindowSeen& at_end);

}  // namespace torvane
