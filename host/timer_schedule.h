// SPDX-License-Identifier: MIT
#pragma once
// When the form's timers tick. The runtime's timers run on the PC clock
// tick, "18 ticks a second" (65536 / 1193182 s): a timer whose Interval is
// shorter than one clock tick still ticks only once per clock tick, and the
// game's speeds were tuned for exactly that.
//
// A timer's schedule starts when it is enabled (a timer created enabled
// starts at creation) and its ticks fall on absolute deadlines, start + k *
// period, so they never drift. A tick that is late is delivered once, when
// the backend gets to it; the ticks it missed meanwhile merge into it.
// Platform-free: the backend passes in the time and delivers the ticks.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

namespace torvane {

// One PC clock tick, exactly.
using ClockTicks = std::chrono::duration<std::int64_t, std::ratio<65536, 1193182>>;
// The resolution of the runtime's timers: one clock tick, about 54.925 ms.
inline constexpr ClockTicks kTimerResolution{1};

// A time on the backend's monotonic clock.
using SchedTime = std::chrono::nanoseconds;

class TimerSchedule {
public:
    static constexpr int kTimers = 3;  // Timer1, Timer2, Timer3
    using Flags = std::array<bool, kTimers>;
    using Intervals = std::array<int, kTimers>;

    // Exact enough to hold both milliseconds and clock ticks without rounding.
    using Exact = std::chrono::duration<std::int64_t, std::ratio<1, 596591000>>;

    // A timer's period: its Interval in milliseconds or one clock tick,
    // whichever is longer. An Interval of 0 (or less) never ticks.
    static std::optional<Exact> Period(int interval_ms);

    // The timers as they are created; those enabled start at `now`.
    TimerSchedule(const Intervals& intervals, const Flags& enabled, SchedTime now);

    // The Enabled flags after a handler has run (or any other change). A timer
    // that went from off to on starts at `now`; one that went off stops. Within
    // one handler only the final setting counts, so a timer switched off and on
    // again in the same handler keeps its schedule.
    void Update(const Flags& enabled, SchedTime now);

    // Moves every schedule later by `by`, as if that time had not passed
    // (a paused game).
    void Shift(SchedTime by);

    // The earliest deadline of a running timer, if any timer runs.
    std::optional<SchedTime> NextDeadline() const;

    // The timer (1 to 3) whose deadline has come by `now` (the earliest; on a
    // tie the lowest number), or nullopt. Its next deadline becomes the first
    // one after `now`: a late tick is taken once and the missed ones merge.
    std::optional<int> TakeDue(SchedTime now);

    bool running(int which) const { return timers_[static_cast<std::size_t>(which - 1)].running; }
    // When a running timer's schedule started, and its next deadline.
    SchedTime start(int which) const { return timers_[static_cast<std::size_t>(which - 1)].start; }
    SchedTime deadline(int which) const;

private:
    struct State {
        std::optional<Exact> period;
        bool enabled = false;
        bool running = false;  // enabled and with a period
        SchedTime start{};
        std::int64_t next = 1;  // index of the next deadline
    };
    static SchedTime Deadline(const State& s, std::int64_t k);
    static void Start(State& s, SchedTime now);

    std::array<State, kTimers> timers_;
};

}  // namespace torvane
