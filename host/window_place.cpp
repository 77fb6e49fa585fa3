// SPDX-License-Identifier: MIT
#include "host/window_place.h"

#include <algorithm>

namespace torvane {
namespace {

// How far inside a monitor a window's corner must be for the player to find
// it there (and grab its title bar).
constexpr int kOnScreenMargin = 16;

bool Inside(const MonitorArea& m, int x, int y) {
    return x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height;
}

}  // namespace

WindowStart ChooseWindowStart(const Settings& settings, std::span<const MonitorArea> monitors, int frame_w, int frame_h,
                              int scale) {
    WindowStart start;
    if (settings.window) {
        start.width = std::max(settings.window->width, frame_w);
        start.height = std::max(settings.window->height, frame_h);
    } else {
        start.width = frame_w * scale;
        start.height = frame_h * scale;
    }
    int named = -1, primary = -1;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (settings.monitor && monitors[i].name == *settings.monitor && named < 0) named = static_cast<int>(i);
        if (monitors[i].primary && primary < 0) primary = static_cast<int>(i);
    }
    if (primary < 0 && !monitors.empty()) primary = 0;
    start.monitor = named >= 0 ? named : primary;

    const bool placed = settings.window && settings.window->x && settings.window->y;
    if (placed) {
        const int x = *settings.window->x, y = *settings.window->y;
        for (const MonitorArea& m : monitors) {
            if (Inside(m, x + kOnScreenMargin, y + kOnScreenMargin)) {
                start.x = x;
                start.y = y;
                return start;
            }
        }
    }
    // Off every screen, or only a monitor named: centred on its monitor.
    if ((placed || settings.monitor) && start.monitor >= 0) {
        const MonitorArea& m = monitors[static_cast<std::size_t>(start.monitor)];
        start.x = m.x + (m.width - start.width) / 2;
        start.y = m.y + (m.height - start.height) / 2;
    }
    return start;
}

void KeepWindow(PlayerSettings& player, const WindowSeen& at_start, const WindowSeen& at_end) {
    if (at_end == at_start) return;
    player.changed().window = at_end.place;
    if (!at_end.monitor.empty()) player.changed().monitor = at_end.monitor;
}

}  // namespace torvane
