// SPDX-License-Identifier: MIT
#include "platform/sdl/event_wait.h"

#include "host/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace torvane {

void SleepUntil(SchedTime when) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(when);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(s.count());
    ts.tv_nsec = static_cast<long>((when - s).count());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void TightenTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

bool WaitForEventOrDeadline(SDL_Event& event, std::optional<SchedTime> deadline) {
    if (!deadline) return SDL_WaitEvent(&event) == 1;
    for (;;) {
        if (SDL_PollEvent(&event)) return true;
        const SchedTime left = *deadline - SteadyNow();
        if (left <= SchedTime::zero()) return false;
        if (left <= kPreciseSleepMargin) {
            // The last stretch: input that comes meanwhile waits at most this long.
            SleepUntil(*deadline);
            return false;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left - kPreciseSleepMargin).count();
        if (ms <= 0) {
            SleepUntil(*deadline - kPreciseSleepMargin);
            continue;
        }
        if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) == 1) return true;
    }
}

}  // namespace torvane
