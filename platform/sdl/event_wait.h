// SPDX-License-Identifier: MIT
#pragma once
// Sleeping between events: the program waits for input until the next timer
// deadline and does nothing else meanwhile (no busy loop, no vsync spin).

#include <SDL.h>

#include <optional>

#include "host/clock.h"
#include "host/timer_schedule.h"

namespace torvane {

// How long before a deadline the wait for input hands over to a precise
// sleep. SDL's event wait only has millisecond resolution.
inline constexpr std::chrono::microseconds kPreciseSleepMargin{2000};

// Waits for the next event or the deadline, whichever comes first. Returns
// true with `event` filled in, or false once the deadline has passed. With no
// deadline it waits for an event alone.
bool WaitForEventOrDeadline(SDL_Event& event, std::optional<SchedTime> deadline);

// Sleeps until `when` on the monotonic clock, to the kernel's precision.
void SleepUntil(SchedTime when);

// Asks the kernel to wake this thread as close to its deadlines as it can.
void TightenTimerSlack();

}  // namespace torvane
