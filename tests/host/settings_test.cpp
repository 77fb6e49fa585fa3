// SPDX-License-Identifier: MIT
// The player's settings file, the punch keys and the best scores: what a
// file a person wrote reads as, what is written back, and the files
// themselves (the places, the safe replacement, a folder that cannot be
// written, a file that cannot be read and is not written over).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/player_files.h"
#include "host/punch_keys.h"
#include "host/scores.h"
#include "host/settings.h"
#include "host/window_place.h"
#include "runtime/key_codes.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

struct Read {
    Settings settings;
    SettingsText text;
    std::vector<std::string> problems;
};

Read ReadText(const std::string& text) {
    Read r;
    r.text = SettingsText::Read(text, "FILE", r.settings, r.problems);
    return r;
}

TEST(Settings, GoodLinesRead) {
    const Read r = ReadText(
        "# mine\n"
        "scale = 3\n"
        "fullscreen=yes\n"
        "  window =  952x522 at -10,20  \n"
        "monitor = HDMI-1\r\n"
        "punch = Z Space key:q\n"
        "pause-when-unfocused = no\n"
        "language = ja\n");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.settings.scale, 3);
    EXPECT_TRUE(r.settings.fullscreen);
    EXPECT_EQ(r.settings.window, (WindowPlace{952, 522, -10, 20}));
    EXPECT_EQ(r.settings.monitor, "HDMI-1");
    EXPECT_EQ(r.settings.punch.Text(), "Z Space key:Q");
    EXPECT_FALSE(r.settings.pause_when_unfocused);
    EXPECT_EQ(r.settings.language, Language::kJapanese);
}

// Each bad line: one line naming the file, the line and the value; that
// setting keeps its default, the others read.
struct BadLine {
    const char* line;
    const char* says;
};

class SettingsBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(SettingsBadLine, OneLineAndTheDefault) {
    const Read r = ReadText(std::string("fullscreen = yes\n") + GetParam().line + "\nscale = 2\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].rfind("FILE:2: ", 0), 0u) << r.problems[0];
    EXPECT_NE(r.problems[0].find(GetParam().says), std::string::npos) << r.problems[0];
    EXPECT_EQ(r.problems[0].find('\n'), std::string::npos);
    Settings want;
    want.fullscreen = true;
    want.scale = 2;
    EXPECT_EQ(r.settings, want) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsBadLine,
    testing::Values(BadLine{"scale = 0", "scale = 0: not a whole number from 1 to 8; the default is used"},
                    BadLine{"scale = 9", "scale = 9"}, BadLine{"scale = 2.5", "scale = 2.5"},
                    BadLine{"scale = ", "scale = : not a whole"},
                    BadLine{"pause-when-unfocused = maybe", "pause-when-unfocused = maybe: not yes or no"},
                    BadLine{"window = 0x522", "window = 0x522"}, BadLine{"window = 952x522 at 10", "at 10"},
                    BadLine{"window = big", "window = big"}, BadLine{"punch = Pause", "Pause is kept for Pause"},
                    BadLine{"punch = Return", "kept for Alt+Enter"}, BadLine{"punch = LeftAlt", "kept for Alt+Enter"},
                    BadLine{"punch = Zed", "Zed is not a key's name; the punch is on key:Z"},
                    BadLine{"just words", "just words: not a `name = value` line"},
                    BadLine{"language = fr", "language = fr: not ja or en; the default is used"},
                    BadLine{"language = ja_JP.UTF-8", "not ja or en"},
                    BadLine{"scale = \x1b[31m", "scale = \\x1b[31m"}));

TEST(Settings, APunchListKeepsTheKeysThatAreLeft) {
    const Read r = ReadText("punch = Space Pause X\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("the punch is on Space X"), std::string::npos) << r.problems[0];
    EXPECT_EQ(r.settings.punch.Text(), "Space X");
}

TEST(Settings, WritingKeepsEveryLineItDoesNotChange) {
    const std::string file =
        "# my own comment\n"
        "colour-scheme = night\n"
        "scale = 0\n"
        "fullscreen = no\n"
        "future-thing = 1 2 3\n";
    Read r = ReadText(file);
    // Nothing changed: the same file.
    EXPECT_EQ(r.text.Write(r.settings, r.settings), file);
    // Alt+Enter and a resized window: their lines, and nothing else.
    Settings changed = r.settings;
    changed.fullscreen = true;
    changed.window = WindowPlace{1000, 600, std::nullopt, std::nullopt};
    EXPECT_EQ(r.text.Write(changed, r.settings),
              "# my own comment\n"
              "colour-scheme = night\n"
              "scale = 0\n"
              "fullscreen = yes\n"
              "future-thing = 1 2 3\n"
              "window = 1000x600\n");
}

TEST(Settings, ANewFileSaysWhatItIsAndReadsBack) {
    const Read empty = ReadText("");
    Settings changed;
    changed.fullscreen = true;
    changed.window = WindowPlace{952, 522, 5, -6};
    std::vector<std::string> problems;
    changed.punch = *PunchKeys::Parse("Space key:Z", problems);
    const std::string text = empty.text.Write(changed, Settings{});
    EXPECT_EQ(text.rfind("# Torvane's settings", 0), 0u) << text;
    EXPECT_EQ(ReadText(text).settings, changed) << text;
    EXPECT_TRUE(ReadText(text).problems.empty());
}

struct Translation {
    const char* punch;
    KeyPlace place;
    std::optional<std::int16_t> code;  // what the backend worked out by the label
    std::optional<std::int16_t> gives;
};

class PunchKeyTranslation : public testing::TestWithParam<Translation> {};

TEST_P(PunchKeyTranslation, TheGameGetsNinetyForAPunchKeyOnly) {
    std::vector<std::string> problems;
    const auto punch = PunchKeys::Parse(GetParam().punch, problems);
    ASSERT_TRUE(punch) << GetParam().punch;
    EXPECT_EQ(punch->Translate(GetParam().place, GetParam().code), GetParam().gives)
        << GetParam().punch << " place " << GetParam().place;
}

constexpr KeyPlace kPlaceW = 0x1A, kPlaceY = 0x1C;
INSTANTIATE_TEST_SUITE_P(Table, PunchKeyTranslation,
                         testing::Values(
                             // Z alone, by its place: on a French layout the key where Z is on a
                             // US keyboard is labelled W, and it punches; the key labelled Z does not.
                             Translation{"Z", kPlaceZ, keys::kZ, keys::kZ}, Translation{"Z", kPlaceZ, 'W', keys::kZ},
                             Translation{"Z", kPlaceW, keys::kZ, std::nullopt},
                             Translation{"Z", kPlaceSpace, keys::kSpace, keys::kSpace},
                             // By its label: wherever the layout puts it.
                             Translation{"key:z", kPlaceY, keys::kZ, keys::kZ}, Translation{"key:z", kPlaceZ, 'Y', 'Y'},
                             // Other keys, and keys the backend has no code for.
                             Translation{"Space", kPlaceSpace, keys::kSpace, keys::kZ},
                             Translation{"Space", kPlaceZ, keys::kZ, std::nullopt},
                             Translation{"Z Space", kPlaceZ, keys::kZ, keys::kZ},
                             Translation{"Z Space", kPlaceSpace, keys::kSpace, keys::kZ},
                             Translation{"NonUSBackslash", 0x64, std::nullopt, keys::kZ},
                             Translation{"Z", kPlacePause, keys::kPause, keys::kPause}));

TEST(PunchKeys, EveryPlaceNameReadsBackAndCaseDoesNotMatter) {
    int named = 0;
    for (int place = 0; place < 0x100; ++place) {
        const std::string_view name = KeyPlaceName(static_cast<KeyPlace>(place));
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(KeyPlaceFromName(name), place) << name;
    }
    EXPECT_GT(named, 100);
    EXPECT_EQ(KeyPlaceFromName("space"), kPlaceSpace);
    EXPECT_EQ(KeyPlaceFromName("LEFTCTRL"), 0xE0);
    EXPECT_FALSE(KeyPlaceFromName(""));
    EXPECT_FALSE(KeyPlaceFromName("Left Ctrl"));
}

TEST(BestScores, TheTenBestInOrderWithTheirDays) {
    BestScores table;
    for (int score : {3, 7, 1, 7, 0, 12, 5, 5, 2, 9, 4, 6})
        table.Add(score, "2027-01-0" + std::to_string(score % 9 + 1));
    ASSERT_EQ(table.entries().size(), 10u);
    std::vector<std::int64_t> scores;
    for (const BestScore& e : table.entries()) scores.push_back(e.score);
    EXPECT_EQ(scores, (std::vector<std::int64_t>{12, 9, 7, 7, 6, 5, 5, 4, 3, 2}));
    EXPECT_FALSE(table.Add(1, "2027-01-09"));  // not among them
    EXPECT_FALSE(table.Add(2, "2027-01-09"));  // as good as the last: after it, the eleventh
    EXPECT_TRUE(table.Add(3, "2027-01-09"));   // after the 3 made before it; the 2 goes
    EXPECT_EQ(table.entries()[8], (BestScore{3, "2027-01-04"}));
    EXPECT_EQ(table.entries()[9], (BestScore{3, "2027-01-09"}));
    std::string why;
    const auto again = BestScores::Parse(table.Text(), why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(again->entries(), table.entries());
    EXPECT_EQ(table.Listing().rfind("1.      12  2027-01-04\n2.       9", 0), 0u) << table.Listing();
}

TEST(BestScores, AnythingElseIsNotATable) {
    for (const char* text : {"7\n", "7 yesterday\n", "x 2027-01-01\n", "-1 2027-01-01\n",
                             "3 2027-01-01\n5 2027-01-01\n", "7 2027-13-01\n", "7  2027-01-01\n"}) {
        std::string why;
        EXPECT_FALSE(BestScores::Parse(text, why)) << text;
        EXPECT_FALSE(why.empty());
    }
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += "5 2027-01-01\n";
    std::string why;
    EXPECT_FALSE(BestScores::Parse(eleven, why));
}

// A folder of its own for each case.
class PlayerFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("torvane-settings-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(PlayerFiles, TheXdgPlacesAndTheirFallbacks) {
    const auto places = [](const char* config, const char* state, const char* home) {
        for (const auto& [name, value] :
             {std::pair{"XDG_CONFIG_HOME", config}, std::pair{"XDG_STATE_HOME", state}, std::pair{"HOME", home}}) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        return DefaultPlayerFilePlaces();
    };
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    PlayerFilePlaces p = places("/c", "/s", "/h");
    EXPECT_EQ(p.settings, "/c/torvane/settings");
    EXPECT_EQ(p.scores, "/s/torvane/scores");
    p = places(nullptr, "relative/not/used", "/h");
    EXPECT_EQ(p.settings, "/h/.config/torvane/settings");
    EXPECT_EQ(p.scores, "/h/.local/state/torvane/scores");
    p = places(nullptr, nullptr, nullptr);
    EXPECT_FALSE(p.settings);
    EXPECT_FALSE(p.scores);
    setenv("HOME", home.c_str(), 1);
}

TEST_F(PlayerFiles, WrittenOnlyWhenChangedIntoAFolderItMakes) {
    const std::string path = Path("deep/er/settings");
    std::ostringstream err;
    PlayerSettings player;
    player.Load(path, err);
    player.Save(err);
    EXPECT_FALSE(fs::exists(path)) << "nothing changed, nothing written";
    player.changed().fullscreen = true;
    player.Save(err);
    EXPECT_EQ(err.str(), "");
    PlayerSettings again;
    again.Load(path, err);
    EXPECT_TRUE(again.saved().fullscreen);
    EXPECT_EQ(Files(), std::vector<std::string>{"deep"});
    EXPECT_EQ(fs::directory_iterator(dir_ / "deep/er")->path().filename(), "settings") << "no temporary file left";
}

TEST_F(PlayerFiles, AFileThatCannotBeReadIsOneLineAndNeverWrittenOver) {
    const std::string huge(kMaxPlayerFile + 1, 'x');
    const std::string binary = std::string("scale = 2\n\0\x01\x02", 13);
    for (const std::string& contents : {huge, binary, std::string("scale = \xff\xfe\n")}) {
        const std::string path = Path("settings");
        Put(path, contents);
        std::ostringstream err;
        PlayerSettings player;
        player.Load(path, err);
        EXPECT_EQ(Lines(err.str()), 1) << err.str();
        EXPECT_NE(err.str().find("playing on the defaults"), std::string::npos) << err.str();
        EXPECT_EQ(player.saved(), Settings{});
        player.changed().fullscreen = true;
        player.Save(err);
        EXPECT_EQ(Contents(path), contents);
    }
}

TEST_F(PlayerFiles, AFolderThatIsAFileIsOneLine) {
    Put(Path("plain"), "not a folder\n");
    std::ostringstream err;
    PlayerSettings player;
    player.Load(Path("plain/settings"), err);
    player.changed().scale = 2;
    player.Save(err);
    RecordBestScore(Path("plain/scores"), 3, "2027-01-02", err);
    EXPECT_EQ(Lines(err.str()), 2) << err.str();
    EXPECT_NE(err.str().find("settings " + Path("plain/settings") + ": cannot read it"), std::string::npos)
        << err.str();
    EXPECT_EQ(Contents(Path("plain")), "not a folder\n");
}

TEST_F(PlayerFiles, AFolderThatCannotBeWrittenIsOneLineAndTheOldFileStays) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const std::string path = Path("settings");
    Put(path, "scale = 2\n");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    std::ostringstream err;
    PlayerSettings player;
    player.Load(path, err);
    player.changed().fullscreen = true;
    player.Save(err);
    EXPECT_NE(err.str().find("cannot write in its folder"), std::string::npos) << err.str();
    EXPECT_EQ(Lines(err.str()), 1) << err.str();
    EXPECT_EQ(Contents(path), "scale = 2\n");
}

TEST_F(PlayerFiles, ACorruptScoresFileIsKeptAsideAndANewTableStarts) {
    const std::string path = Path("scores");
    for (const char* bad : {"garbage\n", "also bad\n"}) {
        Put(path, bad);
        std::ostringstream err;
        RecordBestScore(path, 4, "2027-01-02", err);
        EXPECT_NE(err.str().find("a new table starts"), std::string::npos) << err.str();
        EXPECT_EQ(Lines(err.str()), 1) << err.str();
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"scores", "scores.corrupt", "scores.corrupt-2"}));
    EXPECT_EQ(Contents(Path("scores.corrupt")), "garbage\n");
    EXPECT_EQ(Contents(Path("scores.corrupt-2")), "also bad\n");
    BestScores table;
    std::ostringstream err;
    ASSERT_TRUE(LoadBestScores(path, table, err));
    EXPECT_EQ(table.entries(), (std::vector<BestScore>{{4, "2027-01-02"}}));
}

}  // namespace
}  // namespace torvane

namespace torvane {
namespace {

struct StartCase {
    const char* name;
    const char* settings;
    int scale;
    WindowStart want;
};

// Two monitors side by side, the second the primary one.
const MonitorArea kMonitors[] = {{"DP-1", 0, 0, 1024, 768, false}, {"HDMI-1", 1024, 0, 1920, 1080, true}};

class WindowStartChoice : public testing::TestWithParam<StartCase> {};

TEST_P(WindowStartChoice, FromTheSettingsAndTheMonitorsThereAreNow) {
    Settings settings;
    std::vector<std::string> problems;
    SettingsText::Read(GetParam().settings, "FILE", settings, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    const WindowStart got = ChooseWindowStart(settings, kMonitors, 476, 261, GetParam().scale);
    EXPECT_EQ(got.width, GetParam().want.width);
    EXPECT_EQ(got.height, GetParam().want.height);
    EXPECT_EQ(got.x, GetParam().want.x);
    EXPECT_EQ(got.y, GetParam().want.y);
    EXPECT_EQ(got.monitor, GetParam().want.monitor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowStartChoice,
    testing::Values(StartCase{"nothing: the scale's size where the system puts it", "", 2, {952, 522, {}, {}, 1}},
                    StartCase{"a size", "window = 1000x700\n", 1, {1000, 700, {}, {}, 1}},
                    StartCase{"never smaller than the frame", "window = 100x100\n", 1, {476, 261, {}, {}, 1}},
                    StartCase{"a place on a monitor", "window = 600x400 at 10,20\n", 1, {600, 400, 10, 20, 1}},
                    StartCase{"a place on the other one", "window = 600x400 at 1100,-5\n", 1, {600, 400, 1100, -5, 1}},
                    StartCase{"off every screen: centred on the primary",
                              "window = 600x400 at 5000,5000\n",
                              1,
                              {600, 400, 1024 + 660, 340, 1}},
                    StartCase{"off every screen: centred on its own monitor",
                              "window = 600x400 at -900,10\nmonitor = DP-1\n",
                              1,
                              {600, 400, 212, 184, 0}},
                    StartCase{"a monitor that is gone: the primary",
                              "window = 600x400 at 5000,0\nmonitor = VGA-9\n",
                              1,
                              {600, 400, 1024 + 660, 340, 1}},
                    StartCase{"a monitor and no place: centred on it", "monitor = DP-1\n", 1, {476, 261, 274, 253, 0}}),
    [](const testing::TestParamInfo<StartCase>& p) { return "Case" + std::to_string(p.index); });

TEST(WindowKept, OnlyWhatThePlayerChanged) {
    PlayerSettings player;
    const WindowSeen start{{952, 522, 10, 10}, "DP-1"};
    KeepWindow(player, start, start);
    EXPECT_EQ(player.changed(), Settings{});
    KeepWindow(player, start, WindowSeen{{1000, 600, 10, 10}, "DP-1"});
    EXPECT_EQ(player.changed().window, (WindowPlace{1000, 600, 10, 10}));
    EXPECT_EQ(player.changed().monitor, "DP-1");
}

}  // namespace
}  // namespace torvane
