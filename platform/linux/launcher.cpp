// SPDX-License-Identifier: MIT
#include "platform/linux/launcher.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/catalogue.h"
#include "host/desktop_start.h"
#include "host/files.h"
#include "host/language.h"
#include "host/start_room.h"
#include "platform/linux/desktop_order.h"
#include "platform/linux/signals.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/library.h"
#include "platform/sdl/pad_on_demand.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/wayland/display.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/display.h"
#include "platform/x11/x11_backend.h"

namespace torvane {
namespace {

SdlVideo SdlVideoFor(DesktopWay way) {
    switch (way) {
    case DesktopWay::kSdlNamed: return SdlVideo::kNamed;
    case DesktopWay::kOwnX11:
    case DesktopWay::kSdlX11: return SdlVideo::kX11;
    default: return SdlVideo::kWayland;
    }
}

// The backend of the first way in DesktopOrder that starts.
std::unique_ptr<DesktopBackend> StartDesktop(std::string& why) {
    // Both backends sleep until a deadline: the kernel is to wake the game
    // as close to it as it can.
    TightenTimerSlack();
    auto display = std::make_unique<WaylandDisplay>();
    CompositorAnswer answer = CompositorAnswer::kNone;
    std::string unsuitable;
    const std::vector<DesktopWay> order = DesktopOrder(DesktopEnvironmentNow(), [&] {
        if (display->Connect(unsuitable)) return answer = CompositorAnswer::kDraws;
        return answer = display->display() ? CompositorAnswer::kUnsuitable : CompositorAnswer::kNone;
    });
    // Game controllers through SDL, which draws nothing on the game's own
    // windows: loaded once a pad is plugged in.
    const auto pads = [] {
        return std::make_unique<PadsOnDemand>([] { return std::make_unique<SdlPadSource>(); }, SdlInProcess);
    };
    if (!order.empty() && order.front() == DesktopWay::kOwnWayland)
        return std::make_unique<WaylandBackend>(std::move(display), pads());
    display.reset();
    if (std::find(order.begin(), order.end(), DesktopWay::kOwnX11) != order.end()) {
        // No X server, or a screen the game cannot draw on itself: SDL's X11
        // driver, next, says why or converts the pixels.
        // Xlib's own start, the window's image, the pictures and the first
        // frame take about 2 MiB.
        if (!RoomToStartDisplay(4u << 20)) {
            why = Tr("out of memory before opening the display");
            return nullptr;
        }
        auto x11 = std::make_unique<X11Display>();
        std::string not_here;
        if (x11->Connect(not_here)) return std::make_unique<X11Backend>(std::move(x11), pads());
    }
    std::vector<SdlVideo> videos;
    for (const DesktopWay way : order)
        if (way != DesktopWay::kOwnX11) videos.push_back(SdlVideoFor(way));
    // Only Wayland here, and a compositor the game's own window cannot use:
    // say why it looks as SDL draws it. (With X at hand the game just goes
    // there, as every program does on that desktop.)
    if (answer == CompositorAnswer::kUnsuitable && !videos.empty() && videos.front() == SdlVideo::kWayland)
        std::fprintf(stderr, "torvane: %s\n",
                     Tr("{why}; drawing through SDL's renderer instead", {{"why", unsuitable}}).c_str());
    auto sdl = std::make_unique<SdlBackend>();
    if (!sdl->StartDisplay(videos, why)) return nullptr;
    return sdl;
}

}  // namespace

int RunGame(int argc, char** argv) {
    EnsureStandardStreams();
    EndOnStopSignals();
    // The texts around the game in the locale's language, where the
    // terminal can show it (host/language.h).
    SetLanguage(LanguageFromEnvironment());
    try {
        return RunDesktopGame(Utf8Arguments(argc, argv), StartDesktop, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // Anywhere in start-up (SDL, the form, the window) or later.
        std::fprintf(stderr, "torvane: %s\n", Tr("out of memory"));
        return 1;
    }
}

}  // namespace torvane
