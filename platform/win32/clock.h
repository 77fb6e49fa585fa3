// SPDX-License-Identifier: MIT
#pragma once
// The clock the timers run on under Windows and the wait between ticks.
//
// The time is the performance counter's. The wait is a high-resolution
// waitable timer set for the session's next deadline, waited for together
// with the thread's message queue, so that a key press or a repaint is
// handled at once and a tick comes on time. The old window timers (SetTimer)
// are not used: Windows and Wine round their period to the system timer's
// 10 to 16 ms.

#include <optional>

#include "host/timer_schedule.h"

namespace torvane {

// The performance counter, in nanoseconds.
SchedTime PerformanceNow();

class DeadlineWait {
public:
    DeadlineWait();
    ~DeadlineWait();
    DeadlineWait(const DeadlineWait&) = delete;
    DeadlineWait& operator=(const DeadlineWait&) = delete;

    // Sleeps until `deadline` has come (true) or a message has arrived in
    // the thread's queue (false), whichever is first. With no deadline it
    // waits for a message alone.
    bool Wait(std::optional<SchedTime> deadline);

private:
    void* timer_ = nullptr;  // the waitable timer's handle
};

}  // namespace torvane
