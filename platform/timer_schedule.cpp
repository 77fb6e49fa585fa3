#include "platform/timer_schedule.h"

#include <algorithm>

namespace torvane {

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

SchedTime TimerSchedule::Deadline(const State& s, std::int64_t k) {
    // From the start each time, never by adding periods up, so that rounding
    // to nanoseconds cannot accumulate.
    return s.start + std::chrono::duration_cast<SchedTime>(*s.period * k);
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
    const std::int64_t elapsed = std::chrono::duration_cast<Exact>(now - s.start).count();
    std::int64_t k = std::max(s.next, elapsed / s.period->count() + 1);
    while (Deadline(s, k) <= now) ++k;  // deadlines are rounded to whole nanoseconds
    s.next = k;
    return static_cast<int>(*due) + 1;
}

}  // namespace torvane
