// SPDX-License-Identifier: MIT
#include "platform/linux/desktop_order.h"

#include <cstdlib>

namespace torvane {
namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

DesktopEnvironment DesktopEnvironmentNow() {
    DesktopEnvironment env;
    env.sdl_driver_named = Set("SDL_VIDEODRIVER");
    // A compositor that started the game may hand it its connection in
    // WAYLAND_SOCKET instead.
    env.wayland = Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET");
    env.x11 = Set("DISPLAY");
    return env;
}

std::vector<DesktopWay> DesktopOrder(const DesktopEnvironment& env, const std::function<CompositorAnswer()>& ask) {
    if (env.sdl_driver_named) return {DesktopWay::kSdlNamed};
    std::vector<DesktopWay> order;
    if (env.wayland && ask() == CompositorAnswer::kDraws) order.push_back(DesktopWay::kOwnWayland);
    if (env.x11) {
        order.push_back(DesktopWay::kOwnX11);
        order.push_back(DesktopWay::kSdlX11);
    }
    if (env.wayland) order.push_back(DesktopWay::kSdlWayland);
    return order;
}

}  // namespace torvane
