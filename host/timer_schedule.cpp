// SPDX-License-Identifier: MIT
#include "host/timer_schedule.h"

#include <algorithm>

namespace torvane {
namespace {

// Periods and times meet in products that overflow 64 bits after a few hours
// of one running timer (nanoseconds times the exact unit's 596591000 a
// second), so they are worked in 128 bits, which holds any product of two
// 64-bit numbers.
__extension__ using Wide = __int128;

constexpr Wide kExactPerSecond = TimerSchedule::Exact::period::den;
constexpr Wide kNsPerSecond = 1'000'000'000;

// Whole nanoseconds in `count` exact units, rounded down.
std::int64_t ExactToNs(Wide count) {
    Wide ns = count * kNsPerSecond;
    Wide q = ns / kExactPerSecond;
    if (ns % kExactPerSecond < 0) --q;
    return static_cast<std::int64_t>(q);
}

}  // namespace

std::optional<TimerSchedule::Exact> TimerSchedule::Period(int interval_ms) {
    if (interval_ms <= 0) return std::nullopt;
    return std::max(Exact(std::chrono::milliseconds(interval_ms)), Exact(kTimerResolution));
}

TimerSchedule::TimerSchedule(const Intervals& intervals, const Flags& enabled, SchedTime now) {
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        timers_[i].period = Period(intervals[i]);
        timers_[i].enabled = enabled[i];
        if (enabled[i]) Start(timers_[i], now);
    }
}

void TimerSchedule::Start(State& s, SchedTime now) {
    s.running = s.period.has_value();
    s.start = now;
    s.next = 1;
}

void TimerSchedule::Update(const Flags& enabled, SchedTime now) {
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        State& s = timers_[i];
        if (enabled[i] && !s.enabled) Start(s, now);
        if (!enabled[i]) s.running = false;
        s.enabled = enabled[i];
    }
}

void TimerSchedule::Shift(SchedTime by) {
    for (State& s : timers_) s.start += by;
}

SchedTime TimerSchedule::Deadline(const State& s, std::int64_t k) {
    // From the start each time, never by adding periods up, so that rounding
    // to nanoseconds cannot accumulate.
    return s.start + SchedTime(ExactToNs(static_cast<Wide>(s.period->count()) * k));
}

SchedTime TimerSchedule::deadline(int which) const {
    const State& s = timers_[static_cast<std::size_t>(which - 1)];
    return Deadline(s, s.next);
}

std::optional<SchedTime> TimerSchedule::NextDeadline() const {
    std::optional<SchedTime> next;
    for (const State& s : timers_)
        if (s.running) {
            const SchedTime d = Deadline(s, s.next);
            if (!next || d < *next) next = d;
        }
    return next;
}

std::optional<int> TimerSchedule::TakeDue(SchedTime now) {
    std::optional<std::size_t> due;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        const State& s = timers_[i];
        if (!s.running || Deadline(s, s.next) > now) continue;
        if (!due || Deadline(s, s.next) < Deadline(timers_[*due], timers_[*due].next)) due = i;
    }
    if (!due) return std::nullopt;
    State& s = timers_[*due];
    // The first deadline after now.
    // Periods elapsed since the start: ns * units-per-ns / period, in 128 bits.
    const Wide elapsed_units = static_cast<Wide>((now - s.start).count()) * kExactPerSecond / kNsPerSecond;
    std::int64_t k = std::max(s.next, static_cast<std::int64_t>(elapsed_units / s.period->count()) + 1);
    while (Deadline(s, k) <= now) ++k;  // deadlines are rounded to whole nanoseconds
    s.next = k;
    return static_cast<int>(*due) + 1;
}

}  // namespace torvane
