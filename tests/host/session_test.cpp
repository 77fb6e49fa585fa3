// SPDX-License-Identifier: MIT
// The session as a backend sees it: the rectangles it presents after each
// handler add up to exactly the scene a full render draws, and replays,
// recordings, pauses and exposes do what a backend relies on.

#include "host/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scripted/scripted_backend.h"
#include "platform/scripted/trace.h"
#include "ui/frame_pictures.h"

namespace torvane {
namespace {

std::string Hex(std::uint32_t argb) {
    char text[12];
    std::snprintf(text, sizeof text, "%08x", argb);
    return text;
}

// The first pixel where the backend's screen (only the presented rectangles)
// differs from a full render of the session's state.
::testing::AssertionResult ScreenIsTheScene(const Session& session, const ScriptedBackend& backend) {
    Canvas full(session.canvas().width(), session.canvas().height());
    RenderScene(session.runtime().form(), full);
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (backend.screen().at(x, y) != full.at(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") shows " << Hex(backend.screen().at(x, y))
                       << " where the scene has " << Hex(full.at(x, y));
    return ::testing::AssertionSuccess();
}

// One random player: mostly ticks, Z pressed at random or (a good player)
// when the bull is about to be in reach, now and then another key.
std::vector<ScriptEvent> PlayRandomGame(unsigned seed, Session& session, ScriptedBackend& backend) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0, 1);
    const double skill = chance(random);
    std::vector<ScriptEvent> played;
    SchedTime now{0};
    for (int step = 0; step < 1500 && !session.ended(); ++step) {
        const Form1Code& code = session.runtime().code();
        const double reach = (code.usiX - code.hitoX).number();
        ScriptEvent event = TickEvent{};
        if (reach < 90 && chance(random) < skill) {
            event = KeyEvent{90, 0};
        } else if (const double r = chance(random); r < 0.02) {
            event = KeyEvent{90, static_cast<std::int16_t>(random() % 8)};
        } else if (r < 0.04) {
            event = KeyEvent{static_cast<std::int16_t>(32 + random() % 64), 0};
        }
        if (PlayScriptEvent(session, event, now)) break;
        played.push_back(event);
        if (!session.ended()) {
            EXPECT_TRUE(ScreenIsTheScene(session, backend)) << "seed " << seed << ", after event " << step;
            if (::testing::Test::HasFailure()) break;
        }
    }
    return played;
}

TEST(Session, ThePresentedRectanglesAlwaysAddUpToTheWholeScene) {
    for (unsigned seed = 1; seed <= 24 && !::testing::Test::HasFailure(); ++seed) {
        ScriptedBackend backend;
        Session session(backend, DecodeFramePicture);
        session.Start(SchedTime{0});
        ASSERT_TRUE(ScreenIsTheScene(session, backend));
        PlayRandomGame(seed, session, backend);
    }
}

TEST(Session, TheFinalSceneIsPresentedBeforeTheMessage) {
    // The box's backend answers at once; the screen must already show the
    // last fall frame when it is asked.
    struct Checking : ScriptedBackend {
        const Session* session = nullptr;
        bool checked = false;
        void ShowMessage(const std::string& prompt, int style, const std::string& title) override {
            EXPECT_TRUE(ScreenIsTheScene(*session, *this));
            checked = true;
            ScriptedBackend::ShowMessage(prompt, style, title);
        }
    } backend;
    Session session(backend, DecodeFramePicture);
    backend.session = &session;
    SchedTime now{0};
    session.Start(now);
    while (!session.ended()) ASSERT_FALSE(PlayScriptEvent(session, TickEvent{}, now));
    EXPECT_TRUE(backend.checked);
}

// Each GAME OVER hands its score on as its box opens (the best scores keep
// it); a replayed game, the player's or not, hands on nothing.
TEST(Session, AGameOverHandsOnItsScoreAndAReplayNone) {
    Recorder recorder;
    std::vector<std::int64_t> scores;
    std::int64_t shown = -1;
    {
        ScriptedBackend backend;
        Session session(backend, BlankFramePicture);
        session.SetRecorder(&recorder);
        session.SetOnGameOver([&](std::int64_t score) {
            EXPECT_FALSE(backend.message().has_value()) << "handed on after the box opened";
            scores.push_back(score);
        });
        session.Start(SchedTime{0});
        PlayRandomGame(11, session, backend);
        ASSERT_TRUE(session.ended());
        shown = static_cast<std::int64_t>(session.runtime().code().score.number());
    }
    ASSERT_EQ(scores, std::vector<std::int64_t>{shown});
    EXPECT_GT(shown, 0) << "a game with no punch landed shows less";

    ScriptedBackend backend;
    Session session(backend, BlankFramePicture);
    session.SetReplay(ParseScript(recorder.text()).events);
    session.SetOnGameOver([&](std::int64_t score) { scores.push_back(score); });
    SchedTime now{0};
    session.Start(now);
    while (!session.ended()) ASSERT_FALSE(PlayScriptEvent(session, TickEvent{}, now));
    EXPECT_EQ(scores.size(), 1u) << "the replay's GAME OVER was handed on";
}

// The whole state a game ended in, as torvane-sim would print it.
std::string FinalState(const Session& session, const ScriptedBackend& backend) {
    std::ostringstream out;
    WriteTrace(out, "end", session.runtime(), backend.message());
    return out.str();
}

// A recording written by one game and replayed by another gives the same game.
TEST(Session, AReplayOfARecordingPlaysTheSameGame) {
    Recorder recorder;  // in memory, as the page keeps it
    std::vector<ScriptEvent> played;
    std::string first_end;
    {
        ScriptedBackend backend;
        Session session(backend, BlankFramePicture);
        session.SetRecorder(&recorder);
        session.Start(SchedTime{0});
        played = PlayRandomGame(7, session, backend);
        ASSERT_TRUE(session.ended());
        first_end = FinalState(session, backend);
    }
    const std::string& text = recorder.text();
    ASSERT_EQ(text.substr(0, text.find('\n')), kReplayFormatLine);
    const ParsedScript script = ParseScript(text);
    ASSERT_FALSE(script.bad_line);
    EXPECT_EQ(script.events, played);

    ScriptedBackend backend;
    Session session(backend, BlankFramePicture);
    session.SetReplay(script.events);
    SchedTime now{0};
    session.Start(now);
    // Only ticks come from outside; the keyboard is not listened to.
    while (!session.ended()) {
        session.Key(90, 0, now);
        ASSERT_FALSE(PlayScriptEvent(session, TickEvent{}, now));
    }
    EXPECT_EQ(FinalState(session, backend), first_end);
}

TEST(Session, APausedSessionHasNoDeadlineAndCarriesOnWhereItWas) {
    ScriptedBackend backend;
    Session session(backend, BlankFramePicture);
    session.Start(SchedTime{0});
    const SchedTime due = *session.NextDeadline();
    session.Pause(due - std::chrono::milliseconds(10));
    EXPECT_FALSE(session.NextDeadline().has_value());
    EXPECT_FALSE(session.Due(due + std::chrono::seconds(60)));
    session.Resume(due + std::chrono::seconds(60));
    // 10 ms were left before the pause; they are left after it.
    EXPECT_EQ(session.NextDeadline(), due + std::chrono::seconds(60) + std::chrono::milliseconds(10));
}

TEST(Session, AnExposePresentsTheWholeFrame) {
    struct Counting : ScriptedBackend {
        std::vector<Rect> last;
        void Present(const Canvas& canvas, std::span<const Rect> rects) override {
            last.assign(rects.begin(), rects.end());
            ScriptedBackend::Present(canvas, rects);
        }
    } backend;
    Session session(backend, BlankFramePicture);
    SchedTime now{0};
    session.Start(now);
    ASSERT_FALSE(PlayScriptEvent(session, TickEvent{}, now));
    session.Expose();
    EXPECT_EQ(backend.last, (std::vector<Rect>{Rect{0, 0, 476, 261}}));
}

}  // namespace
}  // namespace torvane
