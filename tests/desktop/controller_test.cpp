// SPDX-License-Identifier: MIT
// Game controllers on SDL: what each of SDL's buttons does, and the thread
// that has SDL read the controllers only when there is something to read (a
// named pipe stands in for a pad's device file, a temporary folder for
// /dev/input).

#include "platform/sdl/controller.h"
#include "platform/sdl/pad_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace torvane {
namespace {

using namespace std::chrono_literals;

TEST(SdlControllerButtons, FaceButtonsPunchStartPausesTheRestDoNothing) {
    struct Case {
        SDL_GameControllerButton button;
        std::optional<PadAction> action;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PadAction::kPunch},     {SDL_CONTROLLER_BUTTON_B, PadAction::kPunch},
        {SDL_CONTROLLER_BUTTON_X, PadAction::kPunch},     {SDL_CONTROLLER_BUTTON_Y, PadAction::kPunch},
        {SDL_CONTROLLER_BUTTON_START, PadAction::kPause}, {SDL_CONTROLLER_BUTTON_BACK, std::nullopt},
        {SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt},      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::nullopt},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, std::nullopt},    {SDL_CONTROLLER_BUTTON_LEFTSTICK, std::nullopt},
        {SDL_CONTROLLER_BUTTON_PADDLE1, std::nullopt},    {SDL_CONTROLLER_BUTTON_TOUCHPAD, std::nullopt},
    };
    for (const Case& c : cases) {
        const char* name = SDL_GameControllerGetStringForButton(c.button);
        Controllers pads;
        const std::optional<int> standard = StandardButton(c.button);
        const std::optional<PadAction> action = standard ? pads.Button(0, *standard, true) : std::nullopt;
        EXPECT_EQ(action, c.action) << (name ? name : "?");
        // Only the punch buttons close the GAME OVER box.
        EXPECT_EQ(IsFaceButton(c.button), c.action == PadAction::kPunch) << (name ? name : "?");
    }
    // The standard layout puts B east and X west (SDL names them by the
    // Xbox pad's letters, whose B is on the right).
    EXPECT_EQ(StandardButton(SDL_CONTROLLER_BUTTON_B), kPadEast);
    EXPECT_EQ(StandardButton(SDL_CONTROLLER_BUTTON_X), kPadWest);
}

template <typename F>
bool WaitUntil(F done) {
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

class PadWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/pad-watch-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        pipe_ = folder_ / "pad";
        ASSERT_EQ(mkfifo(pipe_.c_str(), 0600), 0);
        watch_.emplace([this] { ++reads_; }, std::vector<std::string>{folder_ / "input"});
    }
    void TearDown() override {
        watch_.reset();
        if (writer_ >= 0) close(writer_);
        std::filesystem::remove_all(folder_);
    }

    // The pad's side of the pipe: open for reading and writing, so that it
    // neither blocks nor lacks a reader.
    void OpenPad() {
        writer_ = open(pipe_.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer_, 0);
    }
    void Input() { ASSERT_EQ(write(writer_, "x", 1), 1); }

    // No read comes for a while: the thread sleeps.
    bool Quiet() {
        const int before = reads_;
        std::this_thread::sleep_for(150ms);
        return reads_ == before;
    }

    std::filesystem::path folder_, pipe_;
    int writer_ = -1;
    std::atomic<int> reads_{0};
    std::optional<PadWatch> watch_;
};

TEST_F(PadWatchTest, ReadsWhenThePadHasInputAndSleepsOtherwise) {
    OpenPad();
    ASSERT_TRUE(watch_->Start());
    watch_->Add(1, pipe_.c_str());
    EXPECT_TRUE(Quiet());
    for (int n = 1; n <= 3; ++n) {
        Input();
        EXPECT_TRUE(WaitUntil([&] { return reads_ >= n; })) << "input " << n;
        // The input was read off the watch's own descriptor: no spin on it.
        EXPECT_TRUE(Quiet()) << "input " << n;
    }
    // Removed, its input wakes nothing.
    watch_->Remove(1);
    std::this_thread::sleep_for(20ms);
    const int before = reads_;
    Input();
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(reads_, before);
}

TEST_F(PadWatchTest, APadThatGoesAwayIsReadOnceAndNoLongerWaitedOn) {
    OpenPad();
    ASSERT_TRUE(watch_->Start());
    watch_->Add(1, pipe_.c_str());
    Input();
    ASSERT_TRUE(WaitUntil([&] { return reads_ >= 1; }));
    const int before = reads_;
    close(writer_);  // the pad is pulled out: its file hangs up
    writer_ = -1;
    EXPECT_TRUE(WaitUntil([&] { return reads_ > before; })) << "SDL was not told to look";
    EXPECT_TRUE(Quiet()) << "a hung-up file keeps waking the watch";
}

TEST_F(PadWatchTest, APadWithNoFileIsReadOnAPeriodUntilRemoved) {
    ASSERT_TRUE(watch_->Start());
    for (const char* path : {static_cast<const char*>(nullptr), "/nonexistent/event0"}) {
        const int before = reads_;
        watch_->Add(2, path);
        EXPECT_TRUE(WaitUntil([&] { return reads_ >= before + 3; })) << (path ? path : "no path");
        watch_->Remove(2);
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(Quiet()) << (path ? path : "no path");
    }
}

TEST_F(PadWatchTest, ADeviceFileComingIntoTheFolderIsLookedFor) {
    std::filesystem::create_directory(folder_ / "input");
    ASSERT_TRUE(watch_->Start());
    std::ofstream(folder_ / "input" / "mouse0").put('x');
    EXPECT_TRUE(Quiet()) << "a file that is no controller's woke the watch";
    std::ofstream(folder_ / "input" / "event7").put('x');
    EXPECT_TRUE(WaitUntil([&] { return reads_ >= 1; }));
    // And again while udev may still be setting it up.
    EXPECT_TRUE(WaitUntil([&] { return reads_ >= 3; }));
}

TEST_F(PadWatchTest, NoReadWhileTheGameHoldsThePads) {
    OpenPad();
    ASSERT_TRUE(watch_->Start());
    watch_->Add(1, pipe_.c_str());
    std::this_thread::sleep_for(20ms);
    {
        const auto hold = watch_->Hold();
        Input();
        EXPECT_TRUE(Quiet());
        EXPECT_EQ(reads_, 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return reads_ >= 1; }));
}

}  // namespace
}  // namespace torvane
