// SPDX-License-Identifier: MIT
// The timer schedule: PC clock tick resolution, absolute deadlines, late ticks
// delivered once, and schedules that start when a timer is enabled.

#include "host/timer_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace torvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// k clock ticks after `start`, in whole nanoseconds (rounded down), worked
// out independently of the schedule: 65536 / 1193182 s each.
SchedTime TicksAfter(SchedTime start, std::int64_t k) {
    return start + nanoseconds(k * 65536 * 1'000'000'000LL / 1193182);
}

constexpr TimerSchedule::Intervals kGame{1, 1, 500};  // Timer1, Timer2, Timer3 as the form has them
constexpr SchedTime kT0{5'000'000'000};

TEST(TimerResolution, IsOnePcClockTick) {
    EXPECT_EQ(std::chrono::duration_cast<nanoseconds>(kTimerResolution).count(), 54'925'401);
}

struct PeriodCase {
    int interval_ms;
    std::int64_t expected_ns;  // 0: never ticks
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << "Interval " << c.interval_ms; }

class TimerPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(TimerPeriod, IsTheIntervalOrOneClockTickWhicheverIsLonger) {
    const auto period = TimerSchedule::Period(GetParam().interval_ms);
    if (GetParam().expected_ns == 0) {
        EXPECT_FALSE(period.has_value());
    } else {
        ASSERT_TRUE(period.has_value());
        EXPECT_EQ(std::chrono::duration_cast<nanoseconds>(*period).count(), GetParam().expected_ns);
    }
}

INSTANTIATE_TEST_SUITE_P(Intervals, TimerPeriod,
                         ::testing::Values(PeriodCase{1, 54'925'401}, PeriodCase{54, 54'925'401},
                                           PeriodCase{55, 55'000'000}, PeriodCase{500, 500'000'000}, PeriodCase{0, 0},
                                           PeriodCase{-5, 0}));

TEST(TimerSchedule, TimersCreatedEnabledStartAtCreation) {
    TimerSchedule s(kGame, {true, false, true}, kT0);
    EXPECT_TRUE(s.running(1));
    EXPECT_FALSE(s.running(2));
    EXPECT_EQ(s.deadline(1), TicksAfter(kT0, 1));
    EXPECT_EQ(s.deadline(3), kT0 + milliseconds(500));
    EXPECT_EQ(s.NextDeadline(), TicksAfter(kT0, 1));
}

TEST(TimerSchedule, NoTimerRunningMeansNoDeadline) {
    TimerSchedule s(kGame, {false, false, false}, kT0);
    EXPECT_FALSE(s.NextDeadline().has_value());
    EXPECT_FALSE(s.TakeDue(kT0 + milliseconds(10'000)).has_value());
}

TEST(TimerSchedule, NothingIsDueBeforeTheDeadline) {
    TimerSchedule s(kGame, {true, false, false}, kT0);
    EXPECT_FALSE(s.TakeDue(TicksAfter(kT0, 1) - nanoseconds(1)).has_value());
    EXPECT_EQ(s.TakeDue(TicksAfter(kT0, 1)), 1);
}

TEST(TimerSchedule, DeadlinesStayOnTheAbsoluteGridHoweverLateTheTicksAre) {
    TimerSchedule s(kGame, {true, false, false}, kT0);
    for (std::int64_t k = 1; k <= 1000; ++k) {
        ASSERT_EQ(s.NextDeadline(), TicksAfter(kT0, k)) << "tick " << k;
        // Delivered up to 40 ms late, by a different amount each time.
        const SchedTime late = *s.NextDeadline() + milliseconds((k * 7) % 41);
        ASSERT_EQ(s.TakeDue(late), 1) << "tick " << k;
        ASSERT_FALSE(s.TakeDue(late).has_value()) << "tick " << k << " came twice";
    }
    // After 1,000 ticks the next one is exactly where the clock says it is.
    EXPECT_EQ(s.NextDeadline(), TicksAfter(kT0, 1001));
}

TEST(TimerSchedule, ALateTickComesOnceAndTheMissedOnesMerge) {
    TimerSchedule s(kGame, {true, false, false}, kT0);
    // 3.5 periods pass without the program looking: one tick, not three.
    const SchedTime now = TicksAfter(kT0, 3) + milliseconds(27);
    EXPECT_EQ(s.TakeDue(now), 1);
    EXPECT_FALSE(s.TakeDue(now).has_value());
    EXPECT_EQ(s.NextDeadline(), TicksAfter(kT0, 4));
}

TEST(TimerSchedule, ATickTakenExactlyOnALaterDeadlineMovesPastIt) {
    TimerSchedule s(kGame, {true, false, false}, kT0);
    EXPECT_EQ(s.TakeDue(TicksAfter(kT0, 5)), 1);
    EXPECT_FALSE(s.TakeDue(TicksAfter(kT0, 5)).has_value());
    EXPECT_EQ(s.NextDeadline(), TicksAfter(kT0, 6));
}

TEST(TimerSchedule, EnablingATimerStartsItsPeriodThen) {
    TimerSchedule s(kGame, {true, false, false}, kT0);
    ASSERT_EQ(s.TakeDue(TicksAfter(kT0, 1)), 1);
    // The handler of that tick switched Timer1 off and Timer3 on; it ended 3 ms later.
    const SchedTime end = TicksAfter(kT0, 1) + milliseconds(3);
    s.Update({false, false, true}, end);
    EXPECT_FALSE(s.running(1));
    EXPECT_EQ(s.NextDeadline(), end + milliseconds(500));
    EXPECT_EQ(s.start(3), end);
    // A disabled timer's old deadlines never come.
    EXPECT_EQ(s.TakeDue(TicksAfter(kT0, 2)), std::nullopt);
}

TEST(TimerSchedule, ATimerEnabledAgainRestartsFromTheNewTime) {
    TimerSchedule s(kGame, {true, false, false}, kT0);
    const SchedTime off = kT0 + milliseconds(20);
    s.Update({false, true, false}, off);
    const SchedTime on = kT0 + milliseconds(2'000);
    s.Update({true, false, false}, on);
    EXPECT_EQ(s.NextDeadline(), TicksAfter(on, 1));
}

TEST(TimerSchedule, EnabledThroughoutKeepsItsSchedule) {
    // Setting Enabled again (or off and on within one handler) changes
    // nothing the runtime can see after the handler, so nothing restarts.
    TimerSchedule s(kGame, {true, false, false}, kT0);
    s.Update({true, false, false}, kT0 + milliseconds(30));
    EXPECT_EQ(s.NextDeadline(), TicksAfter(kT0, 1));
}

TEST(TimerSchedule, TheEarliestDeadlineComesFirstAndTiesGoToTheLowestTimer) {
    TimerSchedule s({1, 1, 500}, {true, true, true}, kT0);
    // Timer1 and Timer2 share every deadline; Timer3 comes at 500 ms.
    const SchedTime late = kT0 + milliseconds(600);
    EXPECT_EQ(s.TakeDue(late), 1);
    EXPECT_EQ(s.TakeDue(late), 2);
    EXPECT_EQ(s.TakeDue(late), 3);
    EXPECT_FALSE(s.TakeDue(late).has_value());

    TimerSchedule t({500, 1, 1}, {true, false, true}, kT0);
    EXPECT_EQ(t.TakeDue(kT0 + milliseconds(501)), 3);
    EXPECT_EQ(t.TakeDue(kT0 + milliseconds(501)), 1);
}

// One timer left running for hours, days or years: every deadline is still
// exactly on the clock-tick grid (the products involved pass 64 bits after
// about four and a half hours).
struct LongRunCase {
    const char* name;
    std::int64_t ticks;  // clock ticks since the timer started
};

class LongRun : public ::testing::TestWithParam<LongRunCase> {};

TEST_P(LongRun, DeadlinesStayExact) {
    __extension__ using Wide = __int128;
    const std::int64_t k = GetParam().ticks;
    auto exact = [](std::int64_t n) {
        return kT0 + nanoseconds(static_cast<std::int64_t>(Wide{n} * 65536 * 1'000'000'000 / 1193182));
    };
    TimerSchedule s(kGame, {true, false, false}, kT0);
    // Half a tick past tick k: tick k is due, and the next is k + 1.
    const SchedTime now = exact(k) + nanoseconds(27'000'000);
    ASSERT_EQ(s.TakeDue(now), 1);
    EXPECT_EQ(s.NextDeadline(), exact(k + 1));
    EXPECT_FALSE(s.TakeDue(now).has_value());
    ASSERT_EQ(s.TakeDue(exact(k + 1)), 1);
    EXPECT_EQ(s.NextDeadline(), exact(k + 2));
}

INSTANTIATE_TEST_SUITE_P(Durations, LongRun,
                         ::testing::Values(LongRunCase{"an_hour", 65'543}, LongRunCase{"five_hours", 327'716},
                                           LongRunCase{"a_week", 11'011'008}, LongRunCase{"a_century", 57'413'000'000}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(TimerSchedule, APauseMovesEveryDeadlineByItsLength) {
    TimerSchedule s(kGame, {true, false, true}, kT0);
    ASSERT_EQ(s.TakeDue(TicksAfter(kT0, 2)), 1);
    s.Shift(milliseconds(7'000));
    EXPECT_EQ(s.deadline(1), TicksAfter(kT0 + milliseconds(7'000), 3));
    EXPECT_EQ(s.deadline(3), kT0 + milliseconds(7'500));
    EXPECT_FALSE(s.TakeDue(TicksAfter(kT0, 3)).has_value());
}

}  // namespace
}  // namespace torvane
