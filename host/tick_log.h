// SPDX-License-Identifier: MIT
#pragma once
// Opt-in timing instrumentation, off unless the environment variable
// TORVANE_TICK_LOG names a file. The file gets one line per event, each with
// a time on the backend's monotonic clock in nanoseconds
// (std::chrono::steady_clock: CLOCK_MONOTONIC on Linux):
//
//   create NS            start-up has finished and the timers start
//   present NS           the first frame was presented (stamped after it
//                        was drawn and handed to the display)
//   start TIMER NS       TIMER (1 to 3) was enabled: its schedule starts at NS
//   tick TIMER NS DUE    TIMER's tick was delivered at NS for the deadline DUE
//
// The benchmark reads it; the game never does. A write that fails ends the
// log, not the game (Failed).

#include <cstdio>

#include "host/timer_schedule.h"

namespace torvane {

class TickLog {
public:
    // Opens the file named by TORVANE_TICK_LOG, if set.
    TickLog();
    ~TickLog();
    TickLog(const TickLog&) = delete;
    TickLog& operator=(const TickLog&) = delete;

    void Create(SchedTime at);
    void FirstPresent(SchedTime at);
    void Start(int timer, SchedTime at);
    void Tick(int timer, SchedTime at, SchedTime due);

    // Whether a tick log of this program could not be written whole: a
    // write that fails (a full disk, a pipe whose reader went) is said once
    // on standard error and the log stops there; the game goes on, and
    // then ends with status 1.
    static bool Failed();

private:
    // After each line: out at once, or the log stops.
    void Flush();

    std::FILE* file_ = nullptr;
    bool presented_ = false;
};

}  // namespace torvane
