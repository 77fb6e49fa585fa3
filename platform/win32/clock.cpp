// SPDX-License-Identifier: MIT
#include "platform/win32/clock.h"

// Windows' headers come last: they define macros (RGB among them) that
// would clash with names in the game's own headers.
#include <windows.h>

namespace torvane {
namespace {

std::int64_t CounterFrequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

// Older Windows lacks the flag (Windows 10 1803 brought it); their timers
// are coarser but still follow the absolute deadlines.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

}  // namespace

SchedTime PerformanceNow() {
    static const std::int64_t frequency = CounterFrequency();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const std::int64_t seconds = c.QuadPart / frequency;
    const std::int64_t rest = c.QuadPart % frequency;
    return SchedTime(seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency);
}

DeadlineWait::DeadlineWait() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

DeadlineWait::~DeadlineWait() {
    if (timer_) CloseHandle(timer_);
}

bool DeadlineWait::Wait(std::optional<SchedTime> deadline) {
    HANDLE handles[1] = {timer_};
    DWORD count = 0;
    if (deadline) {
        const SchedTime left = *deadline - PerformanceNow();
        if (left <= SchedTime::zero()) return true;
        // A relative due time, in 100 ns units, rounded up so the timer
        // never fires before the deadline.
        LARGE_INTEGER due;
        due.QuadPart = -((left.count() + 99) / 100);
        if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
            count = 1;
        } else {
            // No timer: the old wait, to the millisecond.
            const auto ms = static_cast<DWORD>((left.count() + 999'999) / 1'000'000);
            const DWORD r = MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            return r == WAIT_TIMEOUT;
        }
    }
    const DWORD r = MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return count == 1 && r == WAIT_OBJECT_0;
}

}  // namespace torvane
