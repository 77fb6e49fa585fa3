// SPDX-License-Identifier: MIT
#pragma once
// The clock the timers run on: the standard library's monotonic clock
// (CLOCK_MONOTONIC on Linux, the performance counter on Windows).

#include <chrono>

#include "host/timer_schedule.h"

namespace torvane {

inline SchedTime SteadyNow() {
    return std::chrono::duration_cast<SchedTime>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace torvane
