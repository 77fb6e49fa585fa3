// SPDX-License-Identifier: MIT
// The handlers of Form1, tick by tick, against a runtime whose random
// numbers the test chooses.

#include "game/form1.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/form_runtime.h"
#include "platform/scripted/scripted_backend.h"

namespace torvane {
namespace {

using T = Value::Type;

// The largest single below 1: the runtime's generator can come this close.
constexpr float kAlmostOne = 0.99999994f;

struct Shown {
    std::optional<int> frame;
    float left, top;
    int width, height;
};

Shown Actor(const ControlArray& a) {
    const Image& img = a.Item(0);
    return {a.FrameShownBy(0), img.Left(), img.Top(), img.Width(), img.Height()};
}

class FakeRuntime : public Runtime {
public:
    std::deque<float> draws;  // next random numbers; 0 once they run out
    int drawn = 0;
    struct Message {
        std::string prompt, title;
        int style;
        Shown karateka;  // what the window showed while the box was up
    };
    std::optional<Message> message;
    const Form* form = nullptr;

    float Rnd() override {
        ++drawn;
        if (draws.empty()) return 0.0f;
        const float r = draws.front();
        draws.pop_front();
        return r;
    }
    void MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
        message = Message{prompt, title, buttons, Actor(form->hito)};
    }
};

class Handlers : public ::testing::Test {
protected:
    Handlers() : form(Form1Description(), BlankFramePicture), code(form, runtime) {
        runtime.form = &form;
        code.Form_Load();
    }

    std::array<bool, 3> Timers() const { return {form.Timer1.Enabled, form.Timer2.Enabled, form.Timer3.Enabled}; }
    static constexpr std::array<bool, 3> kApproach{true, false, false};
    static constexpr std::array<bool, 3> kFlight{false, true, false};
    static constexpr std::array<bool, 3> kFall{false, false, true};

    // Puts the bull where the next approach tick, stepping 5 pixels (a random
    // number of 0), leaves the given reach.
    void BullBeforeStep(int reach) { code.usiX = Value::Single(static_cast<float>(100 + reach + 5)); }

    FakeRuntime runtime;
    Form form;
    Form1Code code;
};

TEST_F(Handlers, StartUpSetsTheStageAndDrawsNothing) {
    EXPECT_EQ(form.BackColor, RGB(255, 182, 85));
    EXPECT_EQ(Timers(), kApproach);
    for (const Value* v : {&code.usiX, &code.usiY, &code.score, &code.hitoX, &code.hitoY, &code.punch})
        EXPECT_EQ(v->type(), T::Integer);
    EXPECT_EQ(code.usiX.number(), 500);
    EXPECT_EQ(code.hitoX.number(), 100);
    EXPECT_TRUE(code.walk.empty());
    EXPECT_TRUE(code.tumble.empty());
    const Shown bull = Actor(form.usi), man = Actor(form.hito);
    EXPECT_FALSE(bull.frame);
    EXPECT_FALSE(man.frame);
    EXPECT_EQ(form.usi(0).Picture(), nullptr);
    EXPECT_EQ((std::array{bull.left, bull.top}), (std::array{456.0f, 144.0f}));
    EXPECT_EQ((std::array{bull.width, bull.height}), (std::array{57, 41}));
    EXPECT_EQ((std::array{man.width, man.height}), (std::array{49, 41}));
    EXPECT_FALSE(form.LastPrint());
    EXPECT_EQ(runtime.drawn, 0);
}

struct FirstTickCase {
    float draw;
    float usiX;
};

void PrintTo(const FirstTickCase& c, std::ostream* os) { *os << "draw " << c.draw; }

class FirstTick : public Handlers, public ::testing::WithParamInterface<FirstTickCase> {};

TEST_P(FirstTick, PrintsTheScoreStepsInAndStandsOnGuard) {
    runtime.draws = {GetParam().draw};
    code.Timer1_Timer();
    ASSERT_TRUE(form.LastPrint());
    EXPECT_EQ(form.LastPrint()->text, "SCORE 0");
    EXPECT_EQ(form.LastPrint()->x, 200);
    EXPECT_EQ(form.LastPrint()->y, 0);
    EXPECT_EQ(code.usiX.type(), T::Single);
    EXPECT_EQ(code.usiX.number(), GetParam().usiX);
    EXPECT_EQ(code.walk.type(), T::Double);
    EXPECT_EQ(code.walk.number(), 0.5);
    const Shown bull = Actor(form.usi), man = Actor(form.hito);
    EXPECT_EQ(bull.frame, 1);
    EXPECT_EQ((std::array{bull.left, bull.top}), (std::array{GetParam().usiX, 150.0f}));
    EXPECT_EQ(man.frame, 1);
    EXPECT_EQ((std::array{man.left, man.top}), (std::array{100.0f, 150.0f}));
    EXPECT_EQ((std::array{bull.width, bull.height, man.width, man.height}), (std::array{64, 64, 64, 64}));
    EXPECT_EQ(Timers(), kApproach);
    EXPECT_EQ(runtime.drawn, 1);
}

INSTANTIATE_TEST_SUITE_P(Draws, FirstTick,
                         ::testing::Values(FirstTickCase{0.0f, 495}, FirstTickCase{0.1999f, 495},
                                           FirstTickCase{0.2f, 493}, FirstTickCase{0.4f, 491},
                                           FirstTickCase{0.7055475f, 489}, FirstTickCase{0.8f, 487},
                                           FirstTickCase{kAlmostOne, 487}));

TEST_F(Handlers, EachStepOfTheRangeComesForEachScore) {
    for (int score : {0, 1, 10, 19, 100, 1000}) {
        const int n = score + 5;
        std::vector<int> steps;
        std::vector<float> draws;
        for (int k = 0; k < n; ++k) draws.push_back((static_cast<float>(k) + 0.5f) / static_cast<float>(n));
        draws.push_back(kAlmostOne);
        for (float r : draws) {
            code.score = score;
            code.usiX = Value::Single(30000.0f);
            runtime.draws = {r};
            code.Timer1_Timer();
            steps.push_back(static_cast<int>(30000 - code.usiX.number()));
        }
        std::vector<int> expected;
        for (int k = 0; k < n; ++k) expected.push_back(5 + 2 * k);
        expected.push_back(2 * score + 13);
        EXPECT_EQ(steps, expected) << "score " << score;
    }
}

TEST_F(Handlers, WalkCycleShowsTheSecondFrameOnOneTickInFour) {
    std::vector<int> frames;
    for (int i = 0; i < 12; ++i) {
        code.Timer1_Timer();
        frames.push_back(*Actor(form.usi).frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1}));
    EXPECT_EQ(code.walk.number(), 6);
}

TEST_F(Handlers, PunchRunsFourTicksThenIsSpent) {
    code.Form_KeyDown(90, 0);
    EXPECT_EQ(code.punch.type(), T::Integer);
    EXPECT_EQ(code.punch.number(), 1);
    const double p13 = 1.0 + 0.3, p16 = p13 + 0.3, p19 = p16 + 0.3, p22 = p19 + 0.3;
    struct Row {
        double punch_after;
        int frame;
    };
    const Row rows[] = {{p13, 2}, {p16, 2}, {p19, 2}, {p22, 3}, {p22, 3}, {p22, 3}};
    for (const Row& row : rows) {
        code.Timer1_Timer();  // the bull is still far off
        EXPECT_EQ(code.punch.number(), row.punch_after);
        EXPECT_EQ(Actor(form.hito).frame, row.frame);
        EXPECT_EQ(Timers(), kApproach);
    }
    EXPECT_EQ(code.punch.type(), T::Double);
    // A spent punch ignores Z.
    code.Form_KeyDown(90, 0);
    EXPECT_EQ(code.punch.number(), p22);
}

struct KeyCase {
    int code;
    int shift;
    double punch_before;
    double punch_after;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << c.code << " shift " << c.shift << " punch " << c.punch_before;
}

class StrikeKey : public Handlers, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StrikeKey, OnlyZStartsAPunchAndOnlyWhenReady) {
    const KeyCase& c = GetParam();
    code.punch = c.punch_before == 0 ? Value(0) : Value(c.punch_before);
    code.Form_KeyDown(static_cast<std::int16_t>(c.code), static_cast<std::int16_t>(c.shift));
    EXPECT_EQ(code.punch.number(), c.punch_after);
    EXPECT_EQ(runtime.drawn, 0);
    EXPECT_FALSE(form.LastPrint());
}

INSTANTIATE_TEST_SUITE_P(Keys, StrikeKey,
                         ::testing::Values(KeyCase{90, 0, 0, 1}, KeyCase{90, 1, 0, 1}, KeyCase{90, 7, 0, 1},
                                           KeyCase{90, 0, 1, 1}, KeyCase{90, 0, 1.6, 1.6}, KeyCase{90, 0, 2.2, 2.2},
                                           KeyCase{122, 0, 0, 0}, KeyCase{65, 0, 0, 0}, KeyCase{32, 0, 0, 0},
                                           KeyCase{0, 0, 0, 0}, KeyCase{-32768, 0, 0, 0}, KeyCase{26, 0, 0, 0}));

struct PhaseCase {
    const char* what;
    double punch;  // before the tick
    int reach;     // after the tick's move
    std::array<bool, 3> timers;
    int karateka_frame;
};

void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.what; }

class PhaseDecision : public Handlers, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseDecision, ThresholdsAndTieBreak) {
    const PhaseCase& c = GetParam();
    code.punch = c.punch == 0 ? Value(0) : c.punch == 1 ? Value(1) : Value(c.punch);
    BullBeforeStep(c.reach);
    code.Timer1_Timer();
    EXPECT_EQ(code.usiX.number() - code.hitoX.number(), c.reach);
    EXPECT_EQ(Timers(), c.timers) << c.what;
    EXPECT_EQ(Actor(form.hito).frame, c.karateka_frame) << c.what;
    if (c.timers != kApproach) {
        EXPECT_EQ(code.tumble.type(), T::Integer) << c.what;
        EXPECT_EQ(code.tumble.number(), 0) << c.what;
    } else {
        EXPECT_TRUE(code.tumble.empty()) << c.what;
    }
}

const double kSpent = 1.0 + 0.3 + 0.3 + 0.3 + 0.3;
const double kLastOut = 1.0 + 0.3 + 0.3 + 0.3;

INSTANTIATE_TEST_SUITE_P(
    Table, PhaseDecision,
    ::testing::Values(PhaseCase{"no punch, reach 50 walks on", 0, 50, {true, false, false}, 1},
                      PhaseCase{"no punch, reach 49 falls", 0, 49, {false, false, true}, 1},
                      PhaseCase{"no punch, negative reach falls", 0, -30, {false, false, true}, 1},
                      PhaseCase{"spent punch, reach 49 falls", kSpent, 49, {false, false, true}, 3},
                      PhaseCase{"spent punch, reach 69 walks on", kSpent, 69, {true, false, false}, 3},
                      PhaseCase{"punch out, reach 70 misses", 1, 70, {true, false, false}, 2},
                      PhaseCase{"punch out, reach 69 lands", 1, 69, {false, true, false}, 2},
                      PhaseCase{"punch out, reach 49: the flight wins", 1, 49, {false, true, false}, 2},
                      PhaseCase{"punch out, negative reach: the flight wins", 1.3, -40, {false, true, false}, 2},
                      PhaseCase{"fourth punch tick lands pulled back", kLastOut, 60, {false, true, false}, 3},
                      PhaseCase{"fourth punch tick misses and is spent", kLastOut, 70, {true, false, false}, 3}));

TEST_F(Handlers, AFlightTakesFortyThreeTicksAndSendsTheNextBull) {
    code.punch = 1;
    BullBeforeStep(60);
    code.score = 7;
    code.Timer1_Timer();
    ASSERT_EQ(Timers(), kFlight);
    const float x0 = static_cast<float>(code.usiX.number());
    const Value walk = code.walk;
    const Shown karateka = Actor(form.hito);
    const int frames[] = {3, 4, 5, 2};
    for (int k = 1; k <= 43; ++k) {
        code.Timer2_Timer();
        const Shown bull = Actor(form.usi);
        ASSERT_EQ(bull.frame, frames[(k - 1) % 4]) << k;
        ASSERT_EQ(bull.left, x0 + 5.0f * static_cast<float>(k)) << k;
        ASSERT_EQ(bull.top, 150.0f - 5.0f * static_cast<float>(k)) << k;
        ASSERT_NE(bull.top, -64.0f);
        if (k < 43) {
            ASSERT_EQ(Timers(), kFlight) << k;
            ASSERT_EQ(code.score.number(), 7) << k;
        }
    }
    EXPECT_EQ(Timers(), kApproach);
    EXPECT_EQ(code.score.number(), 8);
    EXPECT_EQ(code.usiX.type(), T::Integer);
    EXPECT_EQ(code.usiX.number(), 500);
    EXPECT_EQ(code.usiY.number(), 150);
    EXPECT_EQ(code.punch.type(), T::Integer);
    EXPECT_EQ(code.punch.number(), 0);
    EXPECT_EQ(code.tumble.number(), 43);
    EXPECT_EQ(code.walk.number(), walk.number());
    // The bull stays drawn above the window until the next approach tick,
    // and the karateka keeps the picture of the strike.
    EXPECT_EQ(Actor(form.usi).top, -65.0f);
    EXPECT_EQ(Actor(form.hito).frame, karateka.frame);
    EXPECT_EQ(form.LastPrint()->text, "SCORE 7");

    runtime.draws = {kAlmostOne};
    code.Timer1_Timer();
    EXPECT_EQ(form.LastPrint()->text, "SCORE 8");
    EXPECT_EQ(code.usiX.number(), 500 - (2 * 8 + 13));
    EXPECT_EQ(Actor(form.hito).frame, 1);
    EXPECT_EQ(code.walk.number(), walk.number() + 0.5);
}

TEST_F(Handlers, AFlightFromHigherUpEndsSooner) {
    struct Row {
        int top;
        int ticks;
    };
    for (const Row row : {Row{-60, 1}, Row{-59, 2}, Row{-55, 2}, Row{-54, 3}, Row{150, 43}}) {
        code.usiY = row.top;
        code.tumble = 0;
        form.Timer1.Enabled = false;
        form.Timer2.Enabled = true;
        int ticks = 0;
        while (form.Timer2.Enabled && ticks < 100) {
            code.Timer2_Timer();
            ++ticks;
        }
        EXPECT_EQ(ticks, row.ticks) << "from " << row.top;
    }
}

TEST_F(Handlers, TheFallTossesHimAwayInFiveStepsThenTheGameEnds) {
    BullBeforeStep(40);
    code.score = 12;
    code.Timer1_Timer();
    ASSERT_EQ(Timers(), kFall);
    const Shown bull = Actor(form.usi);
    struct Row {
        int frame;
        float left, top;
    };
    const Row rows[] = {{4, 80, 116}, {5, 60, 82}, {6, 40, 48}, {7, 20, 14}, {8, 0, -20}};
    for (int i = 0; i < 4; ++i) {
        code.Timer3_Timer();
        const Shown man = Actor(form.hito);
        EXPECT_EQ(man.frame, rows[i].frame);
        EXPECT_EQ((std::array{man.left, man.top}), (std::array{rows[i].left, rows[i].top}));
        EXPECT_FALSE(runtime.message);
    }
    EXPECT_THROW(code.Timer3_Timer(), ProgramEnd);
    ASSERT_TRUE(runtime.message);
    EXPECT_EQ(runtime.message->prompt, "SCORE 12");
    EXPECT_EQ(runtime.message->title, "GAME OVER");
    EXPECT_EQ(runtime.message->style, 0);
    // The star was in place before the box opened.
    EXPECT_EQ(runtime.message->karateka.frame, 8);
    EXPECT_EQ((std::array{runtime.message->karateka.left, runtime.message->karateka.top}), (std::array{0.0f, -20.0f}));
    // The bull took no part; Timer3 is still on.
    EXPECT_EQ(Actor(form.usi).left, bull.left);
    EXPECT_EQ(Actor(form.usi).frame, bull.frame);
    EXPECT_EQ(Timers(), kFall);
}

TEST_F(Handlers, ScoreCarriesOnPastSixteenBits) {
    code.score = 32767;
    code.usiY = -60;
    code.tumble = 0;
    code.Timer2_Timer();
    EXPECT_EQ(code.score.type(), T::Long);
    EXPECT_EQ(code.score.number(), 32768);
    runtime.draws = {kAlmostOne};
    code.Timer1_Timer();
    EXPECT_EQ(form.LastPrint()->text, "SCORE 32768");
    EXPECT_EQ(code.usiX.number(), 500 - (2 * 32768 + 13));
}

// The runtime around the handlers.

class RecordingHost : public FormRuntime::Owner {
public:
    std::function<void()> during_message;
    std::vector<std::string> messages, errors;
    void ShowMessage(const std::string& prompt, int, const std::string&) override {
        messages.push_back(prompt);
        if (during_message) during_message();
    }
    void ReportError(const std::string& message) override { errors.push_back(message); }
};

TEST(FormRuntime, NothingIsHandledBeforeStartUpOrAfterTheEnd) {
    RecordingHost host;
    FormRuntime rt(host, BlankFramePicture);
    rt.KeyDown(90, 0);
    rt.Tick(1);
    rt.Tick(2);
    rt.Tick(3);
    EXPECT_TRUE(rt.code().punch.empty());
    EXPECT_FALSE(rt.form().LastPrint());
    EXPECT_EQ(rt.TimersEnabled(), (std::array{true, true, true}));  // created enabled
    rt.Load();
    EXPECT_EQ(rt.TimersEnabled(), (std::array{true, false, false}));
    rt.Tick(2);  // not enabled: ignored
    EXPECT_TRUE(rt.code().tumble.empty());
    rt.Close();
    EXPECT_TRUE(rt.ended());
    EXPECT_EQ(rt.exit_status(), 0);
    rt.Tick(1);
    EXPECT_FALSE(rt.form().LastPrint());
}

TEST(FormRuntime, NoFallStepFollowsTheGameOverStep) {
    RecordingHost host;
    FormRuntime rt(host, BlankFramePicture);
    // A runtime that kept delivering ticks while its message box is up
    // would otherwise reach for hito(9).
    host.during_message = [&] {
        rt.Tick(3);
        rt.Tick(3);
    };
    rt.Load();
    while (!rt.TimersEnabled()[2]) rt.Tick(1);
    for (int i = 0; i < 5; ++i) rt.Tick(3);
    EXPECT_TRUE(rt.ended());
    EXPECT_EQ(rt.exit_status(), 0);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"SCORE 0"}));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(rt.code().tumble.number(), 5);
    rt.Tick(3);
    EXPECT_EQ(rt.code().tumble.number(), 5);
}

TEST(FormRuntime, AMissingControlIsReportedAndEndsTheProgram) {
    RecordingHost host;
    FormRuntime rt(host, BlankFramePicture);
    rt.Load();
    rt.form().Timer1.Enabled = false;
    rt.form().Timer3.Enabled = true;
    rt.code().tumble = 5;  // the next fall step asks for hito(9)
    rt.Tick(3);
    EXPECT_TRUE(rt.ended());
    EXPECT_NE(rt.exit_status(), 0);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("hito(9)"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("340"), std::string::npos) << host.errors[0];
    EXPECT_TRUE(host.messages.empty());
}

// Whatever escapes a handler ends the program as a runtime error does: one
// report, exit status 1, and nothing handled after it.
struct EscapeCase {
    const char* name;
    std::function<void()> raise;
    const char* reported;
};

class UnexpectedExceptions : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UnexpectedExceptions, EndTheProgramWithOneReport) {
    RecordingHost host;
    FormRuntime rt(host, BlankFramePicture);
    host.during_message = GetParam().raise;
    rt.Load();
    while (!rt.TimersEnabled()[2]) rt.Tick(1);
    for (int i = 0; i < 5 && !rt.ended(); ++i) rt.Tick(3);
    EXPECT_TRUE(rt.ended());
    EXPECT_EQ(rt.exit_status(), 1);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find(GetParam().reported), std::string::npos) << host.errors[0];
    EXPECT_FALSE(rt.accepting());
    EXPECT_FALSE(rt.Tick(3));
    EXPECT_FALSE(rt.KeyDown(90, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, UnexpectedExceptions,
                         ::testing::Values(EscapeCase{"logic_error", [] { throw std::logic_error("box exploded"); },
                                                      "box exploded"},
                                           EscapeCase{"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory"},
                                           EscapeCase{"not_an_exception", [] { throw 42; }, "unknown exception"}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace torvane
