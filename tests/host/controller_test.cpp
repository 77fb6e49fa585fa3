// SPDX-License-Identifier: MIT
// A controller's buttons and the player's Pause, as every backend hands them
// to the session.

#include "host/controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/catalogue.h"
#include "host/recorder.h"
#include "host/session.h"
#include "platform/scripted/scripted_backend.h"
#include "runtime/key_codes.h"

namespace torvane {
namespace {

using std::chrono::milliseconds;

struct ButtonStep {
    int pad, button;
    bool down;
    std::optional<PadAction> expected;
    const char* why;
};

TEST(Controllers, OnlyAFaceButtonOrStartGoingDownDoesAnything) {
    const ButtonStep steps[] = {
        {0, kPadSouth, true, PadAction::kPunch, "south goes down"},
        {0, kPadSouth, true, std::nullopt, "held: no repeat"},
        {0, kPadEast, true, PadAction::kPunch, "another face button while south is held"},
        {0, kPadSouth, false, std::nullopt, "going up does nothing"},
        {0, kPadSouth, true, PadAction::kPunch, "pressed again"},
        {1, kPadSouth, true, PadAction::kPunch, "another pad's own south"},
        {0, kPadWest, true, PadAction::kPunch, "west"},
        {0, kPadNorth, true, PadAction::kPunch, "north"},
        {0, kPadStart, true, PadAction::kPause, "start"},
        {0, kPadStart, true, std::nullopt, "start held"},
        {0, 4, true, std::nullopt, "a shoulder button"},
        {0, 8, true, std::nullopt, "back"},
        {0, 12, true, std::nullopt, "the pad's up"},
        {0, 16, true, std::nullopt, "home"},
        {0, 17, true, std::nullopt, "past the layout"},
        {0, -1, true, std::nullopt, "no button"},
    };
    Controllers pads;
    for (const ButtonStep& s : steps) EXPECT_EQ(pads.Button(s.pad, s.button, s.down), s.expected) << s.why;
}

TEST(Controllers, APolledPadActsOnlyOnWhatWentDown) {
    Controllers pads;
    using Actions = std::array<std::optional<PadAction>, 2>;
    const std::uint32_t south = 1u << kPadSouth, east = 1u << kPadEast, start = 1u << kPadStart;
    EXPECT_EQ(pads.Poll(3, south | east), (Actions{PadAction::kPunch, std::nullopt})) << "two at once are one punch";
    EXPECT_EQ(pads.Poll(3, south | east), (Actions{})) << "held";
    EXPECT_EQ(pads.Poll(3, south | start), (Actions{std::nullopt, PadAction::kPause}));
    EXPECT_EQ(pads.Poll(3, 0), (Actions{}));
    EXPECT_EQ(pads.Poll(3, east), (Actions{PadAction::kPunch, std::nullopt}));
    pads.Removed(3);
    EXPECT_EQ(pads.Poll(3, east), (Actions{PadAction::kPunch, std::nullopt})) << "a pad plugged in again starts up";
}

// Remembers the titles it was asked to show.
struct TitledBackend : ScriptedBackend {
    std::vector<std::string> titles;
    void ShowTitle(const std::string& title) override { titles.push_back(title); }
};

class PauseTest : public ::testing::Test {
protected:
    PauseTest() : session(backend, BlankFramePicture) {
        session.SetRecorder(&recorder);
        session.Start(now);
    }
    void Tick() { ASSERT_FALSE(PlayScriptEvent(session, TickEvent{}, now)); }

    TitledBackend backend;
    Session session;
    Recorder recorder;
    SchedTime now{0};
};

TEST_F(PauseTest, ThePauseKeyStopsTheClockAndIsNeitherSeenNorRecorded) {
    Tick();
    const SchedTime due = *session.NextDeadline();
    session.Key(keys::kPause, 0, due - milliseconds(5));
    EXPECT_TRUE(session.player_paused());
    EXPECT_FALSE(session.NextDeadline());
    EXPECT_EQ(session.WindowTitle(), "Torvane (paused)");
    session.Key(keys::kZ, 0, due);  // the game is frozen: not seen, not recorded
    ApplyPadAction(session, PadAction::kPunch, due);
    session.Key(keys::kPause, 0, due + std::chrono::seconds(30));
    EXPECT_FALSE(session.paused());
    EXPECT_EQ(session.WindowTitle(), "Torvane");
    EXPECT_EQ(backend.titles, (std::vector<std::string>{"Torvane (paused)", "Torvane"}));
    EXPECT_EQ(session.NextDeadline(), due + std::chrono::seconds(30) + milliseconds(5));
    EXPECT_EQ(recorder.text(), std::string(kReplayFormatLine) + "\ntick\n");
    session.Key(keys::kZ, 0, due + std::chrono::seconds(30));
    EXPECT_EQ(recorder.text(), std::string(kReplayFormatLine) + "\ntick\nkey 90 0\n");
}

TEST_F(PauseTest, ThePausedTitleIsThePlayersLanguageAroundTheGamesOwnCaption) {
    SetLanguage(Language::kJapanese);
    session.TogglePause(now);
    const std::string paused = session.WindowTitle();
    session.TogglePause(now);
    const std::string playing = session.WindowTitle();
    SetLanguage(Language::kEnglish);
    EXPECT_EQ(paused, "Torvane (\xE4\xB8\x80\xE6\x99\x82\xE5\x81\x9C\xE6\xAD\xA2\xE4\xB8\xAD)");  // 一時停止中
    EXPECT_EQ(playing, "Torvane");
}

TEST_F(PauseTest, APadPunchIsRecordedAsZ) {
    ApplyPadAction(session, PadAction::kPunch, now);
    EXPECT_EQ(recorder.text(), std::string(kReplayFormatLine) + "\nkey 90 0\n");
    ApplyPadAction(session, PadAction::kPause, now);
    EXPECT_TRUE(session.player_paused());
}

TEST_F(PauseTest, HidingAndThePlayersPauseAreOneClockWithTwoReasons) {
    const SchedTime due = *session.NextDeadline();
    session.TogglePause(SchedTime{0});
    session.Pause(milliseconds(100));   // the page is hidden
    session.Resume(milliseconds(200));  // and shown again: still the player's pause
    EXPECT_FALSE(session.NextDeadline());
    session.TogglePause(milliseconds(300));
    EXPECT_EQ(session.NextDeadline(), due + milliseconds(300));
    session.Pause(milliseconds(400));
    session.TogglePause(milliseconds(500));  // on and off while hidden
    session.TogglePause(milliseconds(600));
    EXPECT_FALSE(session.NextDeadline()) << "still hidden";
    session.Resume(milliseconds(700));
    EXPECT_EQ(session.NextDeadline(), due + milliseconds(300) + milliseconds(300));
}

TEST_F(PauseTest, NothingPausesOnceTheGameHasEnded) {
    session.Close();
    session.TogglePause(now);
    EXPECT_FALSE(session.player_paused());
}

TEST(Recorder, ReadsBackWhatItWroteInMemory) {
    Recorder recorder;
    recorder.Write(TickEvent{});
    recorder.Write(KeyEvent{90, 4});
    recorder.Write(CloseEvent{});
    std::string error;
    const auto replay = ReadReplay(recorder.text(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->steps, (std::vector<CompactReplay::Step>{{1, KeyEvent{90, 4}}, {0, CloseEvent{}}}));
    EXPECT_FALSE(ReadReplay("tick\nkey Z\n", error));
    EXPECT_EQ(error, "line 2 is not a script line (tick, key CODE [SHIFT], close or a # comment): \"key Z\"");
}

}  // namespace
}  // namespace torvane
