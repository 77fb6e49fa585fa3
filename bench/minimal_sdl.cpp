// SPDX-License-Identifier: MIT
// bench-minimal-sdl: the least an SDL2 program can do to show this game, as
// a yardstick for the game's own cost. One 476 x 261 window on the same
// native framebuffer, one timer on the same schedule and the same wait as the
// game (one PC clock tick), and on each tick a new frame presented. Writes the
// same TORVANE_TICK_LOG as the game. Runs until closed (or SIGTERM).

#include <SDL.h>

#include <cstdio>

#include "host/tick_log.h"
#include "host/timer_schedule.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/present.h"
#include "walking_bar.h"

using namespace torvane;

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    TightenTimerSlack();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench-minimal-sdl: %s\n", SDL_GetError());
        return 1;
    }
    constexpr int kW = WalkingBar::kW, kH = WalkingBar::kH;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH, 0);
    if (!window) {
        std::fprintf(stderr, "bench-minimal-sdl: %s\n", SDL_GetError());
        return 1;
    }
    EventWait wait(window);
    WalkingBar frame;
    TickLog log;
    const SchedTime created = SteadyNow();
    TimerSchedule schedule({1, 0, 0}, {true, false, false}, created);
    log.Create(created);
    log.Start(1, created);

    auto present = [&] {
        if (PresentPixels(window, frame.data(), kW, kH, kW * 4)) log.FirstPresent(SteadyNow());
    };
    present();

    for (bool running = true; running;) {
        const auto deadline = schedule.NextDeadline();
        if (deadline && *deadline <= SteadyNow()) {
            const SchedTime now = SteadyNow();
            if (schedule.TakeDue(now)) {
                log.Tick(1, now, *deadline);
                frame.Step();
                present();
            }
            continue;
        }
        SDL_Event event;
        if (!wait.Next(event, deadline)) continue;
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
