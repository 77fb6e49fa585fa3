// SPDX-License-Identifier: MIT
// The desktop game's command line, and getting the game's files ready
// without touching a user's file before the game is sure to start.

#include "host/command_line.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scripted/scripted_backend.h"

namespace torvane {
namespace {

struct Parsed {
    ParsedCommandLine result;
    std::string out, err;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "torvane");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Parsed p{ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), "", ""};
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, ScaleFromOneToEight) {
    for (int n = 1; n <= 8; ++n) {
        const Parsed p = Parse({"--scale", std::to_string(n)});
        ASSERT_TRUE(p.result.options) << n << ": " << p.err;
        EXPECT_EQ(p.result.options->scale, n);
    }
    const Parsed joined = Parse({"--scale=3"});
    ASSERT_TRUE(joined.result.options) << joined.err;
    EXPECT_EQ(joined.result.options->scale, 3);
}

TEST(CommandLine, NoScaleLeavesItToTheDesktop) {
    const Parsed p = Parse({});
    ASSERT_TRUE(p.result.options);
    EXPECT_FALSE(p.result.options->scale.has_value());
    EXPECT_FALSE(p.result.options->fullscreen);
}

TEST(CommandLine, BadScaleIsOneLineNamingTheOption) {
    for (const char* value : {"0", "9", "10", "2.5", "word", "-1", "", "1x", " 2", "+2", "0x2"}) {
        const Parsed p = Parse({"--scale", value});
        EXPECT_FALSE(p.result.options) << "'" << value << "'";
        EXPECT_EQ(p.result.exit_status, kUsageExit) << "'" << value << "'";
        EXPECT_EQ(p.err, std::string("torvane: --scale ") + value + ": not a whole number from 1 to 8\n");
        EXPECT_EQ(p.out, "");
    }
    EXPECT_EQ(Parse({"--scale", "\x1b[2J"}).err, "torvane: --scale \\x1b[2J: not a whole number from 1 to 8\n");
}

// A value left out, or one that reads as another option, is a missing value:
// never a file named "--fullscreen".
TEST(CommandLine, AMissingValueIsSaidPlainlyWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"--scale"}, "torvane: --scale needs a value: a whole number from 1 to 8"},
        {{"--record"}, "torvane: --record needs a value: the file to write the game to"},
        {{"--replay"}, "torvane: --replay needs a value: the file of a recorded game"},
        {{"--record", "--fullscreen"}, "torvane: --record needs a value: the file to write the game to"},
        {{"--record", "--help"}, "torvane: --record needs a value: the file to write the game to"},
        {{"--fullscreen", "--replay", "--scale", "2"}, "torvane: --replay needs a value: the file of a recorded game"},
        {{"--record=--fullscreen"}, "torvane: --record needs a value: the file to write the game to"},
        {{"--replay", "r", "--scale", "--record", "x"}, "torvane: --scale needs a value: a whole number from 1 to 8"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.result.options) << c.args[0];
        EXPECT_EQ(p.result.exit_status, kUsageExit);
        EXPECT_EQ(p.err.substr(0, p.err.find('\n')), c.line);
        EXPECT_NE(p.err.find("--replay FILE"), std::string::npos) << "the usage follows";
        EXPECT_EQ(p.out, "");
    }
    // A file whose name begins with a dash, given as a path.
    const Parsed dashed = Parse({"--record", "./--fullscreen", "--replay", "-r"});
    ASSERT_TRUE(dashed.result.options) << dashed.err;
    EXPECT_EQ(dashed.result.options->record, "./--fullscreen");
    EXPECT_EQ(dashed.result.options->replay, "-r");
}

TEST(CommandLine, Fullscreen) {
    const Parsed p = Parse({"--fullscreen", "--scale", "2"});
    ASSERT_TRUE(p.result.options) << p.err;
    EXPECT_TRUE(p.result.options->fullscreen);
    EXPECT_EQ(p.result.options->scale, 2);
}

// A folder of the test's own, with a user's recording in it.
class GameFiles : public ::testing::Test {
protected:
    GameFiles() {
        std::filesystem::create_directories(dir);
        Write(kept, std::string(kReplayFormatLine) + "\ntick\nkey 90 0\ntick\n");
    }
    ~GameFiles() override { std::filesystem::remove_all(dir); }

    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    std::optional<GamePlan> Prepare(std::optional<std::filesystem::path> replay,
                                    std::optional<std::filesystem::path> record) {
        CommandLine options;
        if (replay) options.replay = replay->string();
        if (record) options.record = record->string();
        err.str("");
        return PrepareGame(options, err);
    }
    long Lines() const {
        const std::string text = err.str();
        return std::count(text.begin(), text.end(), '\n');
    }

    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("torvane-files-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::filesystem::path kept = dir / "kept.rec";
    std::ostringstream err;
};

TEST_F(GameFiles, NothingIsWrittenUntilTheGameStarts) {
    const std::string before = Read(kept);
    {
        std::optional<GamePlan> existing = Prepare(std::nullopt, kept);
        std::optional<GamePlan> fresh = Prepare(std::nullopt, dir / "new.rec");
        ASSERT_TRUE(existing && fresh) << err.str();
        // The window does not open: the plans go unused.
    }
    EXPECT_EQ(Read(kept), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.rec"));

    std::optional<GamePlan> plan = Prepare(kept, dir / "new.rec");
    ASSERT_TRUE(plan) << err.str();
    ScriptedBackend backend;
    Session session(backend, BlankFramePicture);
    std::string why;
    ASSERT_TRUE(plan->ApplyTo(session, why)) << why;
    EXPECT_EQ(Read(dir / "new.rec"), std::string(kReplayFormatLine) + "\n");
    session.Start(SchedTime{0});
    SchedTime now{0};
    for (int i = 0; i < 2; ++i) ASSERT_FALSE(PlayScriptEvent(session, TickEvent{}, now));
    EXPECT_EQ(Read(dir / "new.rec"), before) << "the replay, recorded again";
    EXPECT_TRUE(plan->RecordingWhole());
}

TEST_F(GameFiles, OneFileByAnyNameIsRefused) {
    std::filesystem::create_symlink(kept, dir / "link.rec");
    std::filesystem::create_hard_link(kept, dir / "hard.rec");
    for (const std::filesystem::path& other : {kept, dir / "." / "kept.rec", dir / "link.rec", dir / "hard.rec"}) {
        EXPECT_FALSE(Prepare(kept, other)) << other;
        EXPECT_NE(err.str().find("are the same file"), std::string::npos) << err.str();
        EXPECT_EQ(Lines(), 1);
    }
    Write(dir / "copy.rec", Read(kept));
    EXPECT_TRUE(Prepare(kept, dir / "copy.rec")) << err.str();
}

TEST_F(GameFiles, AReplayThatCannotBeReadIsOneLine) {
    Write(dir / "long.rec", "tick\n" + std::string(kMaxScriptLine + 1, 'k') + "\n");
    Write(dir / "bad.rec", "tick\nkey Z\n");
    const struct {
        std::filesystem::path replay;
        const char* says;
    } cases[] = {
        {dir, "cannot read it: Is a directory"},
        {dir / "none.rec", "cannot read it: No such file or directory"},
        {dir / "long.rec", "line 2 is longer than 4096 bytes: \"kkkk"},
        {dir / "bad.rec", "line 2 is not a script line"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Prepare(c.replay, std::nullopt)) << c.replay;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(Lines(), 1) << err.str();
    }
}

TEST_F(GameFiles, ARecordingThatCannotBeWrittenIsRefusedUntouched) {
    std::filesystem::create_directory(dir / "folder.rec");
    for (const std::filesystem::path& record : {dir / "no" / "such" / "r.rec", dir / "folder.rec"}) {
        EXPECT_FALSE(Prepare(std::nullopt, record)) << record;
        EXPECT_NE(err.str().find("cannot write it"), std::string::npos) << err.str();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// A limit on the file's size stands for a disk that fills up: the write that
// crosses it falls short, and the file is cut back to its whole lines.
TEST_F(GameFiles, AFullDiskCutsTheRecordingBackToWholeLines) {
    std::string error;
    auto file = RecordingFile::Check((dir / "cut.rec").string(), error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->Begin(error)) << error;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    const rlimit limit{100, old_limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    Recorder recorder(std::move(file));
    int written = 0;
    for (; written < 50 && recorder.ok(); ++written) recorder.Write(KeyEvent{90, 0});
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(recorder.ok());
    const std::string text = Read(dir / "cut.rec");
    std::string whole = std::string(kReplayFormatLine) + "\n";
    while (whole.size() + 9 <= 100) whole += "key 90 0\n";
    EXPECT_EQ(text, whole) << "not cut back to the last whole line";
    recorder.Write(TickEvent{});  // nothing more once it has failed
    EXPECT_EQ(Read(dir / "cut.rec"), whole);
}

// The error said of a write cut short by a limit on the file's size is the
// system's own (EFBIG), not a full disk's.
TEST_F(GameFiles, AShortWriteReportsTheSystemsReason) {
    std::string error;
    auto file = RecordingFile::Check((dir / "limit.rec").string(), error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->Begin(error)) << error;
    const std::size_t begun = Read(dir / "limit.rec").size();
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    const rlimit limit{begun + 12, old_limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool first = file->Append("key 90 0\n");
    errno = 0;
    const bool second = file->Append("key 90 0\n");
    const int reason = errno;
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(reason, EFBIG) << std::strerror(reason);
    EXPECT_EQ(Read(dir / "limit.rec").size(), begun + 9) << "not cut back to the last whole line";
}

}  // namespace
}  // namespace torvane
