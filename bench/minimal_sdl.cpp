// SPDX-License-Identifier: MIT
// bench-minimal-sdl: the least an SDL2 program can do to show this game, as
// a yardstick for the game's own cost. One 476 x 261 window on the same
// native framebuffer, one timer on the same schedule and the same wait as the
// game (one PC clock tick), and on each tick a 64-pixel block moved and its
// old and new place presented. Writes the same TORVANE_TICK_LOG as the game.
// Runs until closed (or SIGTERM).

#include <SDL.h>

#include <cstdio>

#include "host/tick_log.h"
#include "host/timer_schedule.h"
#include "moving_block.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/present.h"

using namespace torvane;

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    TightenTimerSlack();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench-minimal-sdl: %s\n", SDL_GetError());
        return 1;
    }
    constexpr int kW = MovingBlock::kW, kH = MovingBlock::kH;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH, 0);
    if (!window) {
        std::fprintf(stderr, "bench-minimal-sdl: %s\n", SDL_GetError());
        return 1;
    }
    EventWait wait(window);
    MovingBlock frame;
    TickLog log;
    const SchedTime created = SteadyNow();
    TimerSchedule schedule({1, 0, 0}, {true, false, false}, created);
    log.Create(created);
    log.Start(1, created);

    auto present = [&] {
        if (PresentPixels(window, frame.data(), kW, kH, kW * 4)) log.FirstPresent(SteadyNow());
    };
    present();
    const auto step = [&] {
        Rect changed[2];
        frame.Step(changed);
        const SDL_Rect rects[2] = {{changed[0].x, changed[0].y, changed[0].w, changed[0].h},
                                   {changed[1].x, changed[1].y, changed[1].w, changed[1].h}};
        PresentPixels(window, frame.data(), kW, kH, kW * 4, rects, 2);
    };

    for (bool running = true; running;) {
        const auto deadline = schedule.NextDeadline();
        if (deadline && *deadline <= SteadyNow()) {
            const SchedTime now = SteadyNow();
            if (schedule.TakeDue(now)) {
                log.Tick(1, now, *deadline);
                step();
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
