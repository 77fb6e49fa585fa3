// SPDX-License-Identifier: MIT
// Pads started only once there is one: a temporary folder stands in for
// /dev, plain files for device files (a plain file is no event device: its
// key bits cannot be read), and a source of our own for SDL's pads.

#include "platform/sdl/pad_on_demand.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace torvane {
namespace {

namespace fs = std::filesystem;

// What the test sees of the pads it stands in for.
struct Seen {
    int made = 0;        // sources built
    bool starts = true;  // whether they can start
    int fd = -1;         // the started source's eventfd, written to as a pad would
};

struct FakePads final : PadSource {
    explicit FakePads(Seen& shared) : seen(shared) { ++seen.made; }
    ~FakePads() override {
        if (seen.fd >= 0) close(seen.fd);
        seen.fd = -1;
    }
    int Start() override {
        if (seen.starts) seen.fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return seen.fd;
    }
    void HandleQueued(Session&, SchedTime) override {}
    // True when a "button" went down: the eventfd had been written to.
    bool HandleQueuedInBox() override {
        std::uint64_t n = 0;
        return read(seen.fd, &n, sizeof n) == sizeof n;
    }
    Seen& seen;
};

bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

class PadsOnDemandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev_ = fs::temp_directory_path() / ("torvane-pads-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dev_);
        fs::create_directories(dev_);
    }
    void TearDown() override { fs::remove_all(dev_); }

    void Touch(const std::string& name) { std::ofstream(dev_ / name) << ""; }

    std::unique_ptr<PadsOnDemand> Make(bool in_process = false) {
        return std::make_unique<PadsOnDemand>([this] { return std::make_unique<FakePads>(seen_); },
                                              [in_process] { return in_process; }, dev_.string());
    }

    fs::path dev_;
    Seen seen_;
};

TEST_F(PadsOnDemandTest, StartsAtOnceOnlyWhereAPadIsThereOrNothingIsSavedByWaiting) {
    struct Case {
        const char* what;
        const char* folder;  // made under the device folder first, if any
        const char* file;    // then this file in it, if any
        bool in_process;
        bool started;
    };
    const Case cases[] = {
        {"no device files", nullptr, nullptr, false, false},
        {"a kernel joystick", "input", "input/js0", false, true},
        {"a raw HID device the player may open", nullptr, "hidraw3", false, true},
        {"an event device without a pad's buttons", "input", "input/event0", false, false},
        {"a file that is no pad's", "input", "input/mice", false, false},
        {"SDL already in the process", nullptr, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dev_);
        fs::create_directories(dev_);
        if (c.folder) fs::create_directories(dev_ / c.folder);
        if (c.file) Touch(c.file);
        seen_.made = 0;
        auto pads = Make(c.in_process);
        EXPECT_GE(pads->Start(), 0);
        EXPECT_EQ(pads->started(), c.started);
        EXPECT_EQ(seen_.made, c.started ? 1 : 0);
    }
}

TEST_F(PadsOnDemandTest, AFolderThatCannotBeWatchedStartsThePadsAtOnce) {
    fs::remove_all(dev_);
    auto pads = Make();
    EXPECT_GE(pads->Start(), 0);
    EXPECT_TRUE(pads->started());
}

TEST_F(PadsOnDemandTest, PadsThatCannotStartLeaveTheKeyboardAlone) {
    fs::create_directories(dev_ / "input");
    Touch("input/js0");
    seen_.starts = false;
    auto pads = Make();
    EXPECT_EQ(pads->Start(), -1);
    EXPECT_FALSE(pads->started());
}

TEST_F(PadsOnDemandTest, APadPluggedInLaterStartsThemAndTheSameDescriptorWakesForThem) {
    auto pads = Make();
    const int fd = pads->Start();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd, 0));

    // The input folder comes with the first input device: a keyboard's
    // event device wakes the game, which looks and starts nothing.
    fs::create_directories(dev_ / "input");
    ASSERT_TRUE(Readable(fd, 2000));
    EXPECT_FALSE(pads->HandleQueuedInBox());
    Touch("input/event4");
    ASSERT_TRUE(Readable(fd, 2000));
    EXPECT_FALSE(pads->HandleQueuedInBox());
    EXPECT_FALSE(pads->started());
    EXPECT_FALSE(Readable(fd, 0)) << "the notices were read";

    Touch("input/js1");
    ASSERT_TRUE(Readable(fd, 2000));
    EXPECT_FALSE(pads->HandleQueuedInBox()) << "nothing pressed yet";
    ASSERT_TRUE(pads->started());
    EXPECT_EQ(seen_.made, 1);

    // From now on the pads' own descriptor wakes the same wait.
    EXPECT_FALSE(Readable(fd, 0));
    const std::uint64_t one = 1;
    ASSERT_EQ(write(seen_.fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    ASSERT_TRUE(Readable(fd, 2000));
    EXPECT_TRUE(pads->HandleQueuedInBox());
    EXPECT_FALSE(Readable(fd, 0));
    // And the folder is no longer looked at.
    Touch("input/js2");
    EXPECT_FALSE(Readable(fd, 100));
    EXPECT_EQ(seen_.made, 1);
}

}  // namespace
}  // namespace torvane
