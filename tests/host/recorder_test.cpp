// SPDX-License-Identifier: MIT
// Reading scripts and recordings: the line forms, the line reader and its
// limit, the compact form of a replay, and how file names are quoted in
// messages.

#include "host/recorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/files.h"
#include "host/script.h"

namespace torvane {
namespace {

struct LineCase {
    const char* line;
    bool ok;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLines, ReadOrRefused) { EXPECT_EQ(ParseScriptLine(GetParam().line).has_value(), GetParam().ok); }

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLines,
    ::testing::Values(LineCase{"tick", true}, LineCase{"  tick\t", true}, LineCase{"tick\r", true}, LineCase{"", true},
                      LineCase{"   ", true}, LineCase{"key 90", true}, LineCase{"key 90 1", true},
                      LineCase{"key 0 32767", true}, LineCase{"key -5 0", false}, LineCase{"key 90 -1", false},
                      LineCase{"key +90", false}, LineCase{"key 90 +0", false}, LineCase{"key -0", false},
                      LineCase{"close", true}, LineCase{"Tick", false}, LineCase{"tick 1", false},
                      LineCase{"ticks", false}, LineCase{"key", false}, LineCase{"key z", false},
                      LineCase{"key 32768", false}, LineCase{"key 90 1 2", false}, LineCase{"key 9x", false},
                      LineCase{"key 0x5A", false}, LineCase{"key 90.0", false}, LineCase{"key --90", false},
                      LineCase{"close now", false}, LineCase{"# comment", true}));

TEST(ScriptLines, KeyFieldsAreRead) {
    const auto e = ParseScriptLine("key 90 4");
    ASSERT_TRUE(e);
    const auto* k = std::get_if<KeyEvent>(&*e);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->code, 90);
    EXPECT_EQ(k->shift, 4);
    EXPECT_EQ(std::get<KeyEvent>(*ParseScriptLine("key 65")).shift, 0);
}

// Lines as they come, the last without its newline, and none longer than the
// limit: a longer one is refused at its limit, not read to its end.
TEST(LineReader, ReadsLinesUpToTheirLimit) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        bool too_long;
    };
    const Case cases[] = {
        {"", {}, false},
        {"tick\n", {"tick"}, false},
        {"tick\nkey 90", {"tick", "key 90"}, false},
        {"\n\ntick\r\n", {"", "", "tick\r"}, false},
        {"tick\n" + std::string(8, 'k') + "\n", {"tick", std::string(8, 'k')}, false},
        {"tick\n" + std::string(9, 'k') + "\ntick\n", {"tick"}, true},
        {std::string(100000, '\0'), {}, true},
    };
    for (const Case& c : cases) {
        LineReader reader(c.text, 8);
        std::vector<std::string> lines;
        LineReader::Status status;
        while ((status = reader.Next()) == LineReader::Status::kLine) lines.push_back(reader.line());
        EXPECT_EQ(lines, c.lines) << QuoteLine(c.text);
        EXPECT_EQ(status, c.too_long ? LineReader::Status::kTooLong : LineReader::Status::kEnd) << QuoteLine(c.text);
        if (c.too_long) {
            EXPECT_EQ(reader.line().size(), 8u);
            EXPECT_EQ(reader.number(), static_cast<long>(lines.size()) + 1);
        }
    }
}

// A replay keeps a count of ticks before each key, and plays as the script does.
TEST(Replay, CompactFormCountsTheTicksBetweenKeys) {
    std::string error;
    const auto replay = ReadReplay("# torvane replay 1\ntick\ntick\nkey 90 0\n\nkey 65\ntick\nclose\ntick\n", error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->steps,
              (std::vector<CompactReplay::Step>{{2, KeyEvent{90, 0}}, {0, KeyEvent{65, 0}}, {1, CloseEvent{}}}));
    std::string script;
    for (int i = 0; i < 200000; ++i) script += "tick\n";
    const auto ticks = ReadReplay(script, error);
    ASSERT_TRUE(ticks) << error;
    EXPECT_TRUE(ticks->steps.empty()) << "ticks alone take no room";
}

TEST(Replay, ABadOrLongLineIsNamedAndQuoted) {
    std::string error;
    EXPECT_FALSE(ReadReplay("tick\nkey Z\n", error));
    EXPECT_EQ(error, std::string("line 2 is not a script line (") + kScriptLineKinds + "): \"key Z\"");
    EXPECT_FALSE(ReadReplay("tick\ntick\n" + std::string(kMaxScriptLine + 1, '\x1b') + "\n", error));
    EXPECT_EQ(error, "line 3 is longer than 4096 bytes: \"" + QuoteLine(std::string(80, '\x1b')) + "...\"");
}

// File names in messages: one line, nothing a terminal would act on, and
// readable UTF-8 kept as it is.
TEST(QuoteName, EscapesWhatATerminalWouldActOn) {
    const std::pair<std::string, std::string> cases[] = {
        {"game.rec", "game.rec"},
        {"J\xc3\xbcrgen \xe3\x83\xaa\xe3\x83\x97\xe3\x83\xac\xe3\x82\xa4.txt",
         "J\xc3\xbcrgen \xe3\x83\xaa\xe3\x83\x97\xe3\x83\xac\xe3\x82\xa4.txt"},
        {"x\n\x1b[31m", "x\\x0a\\x1b[31m"},
#ifdef _WIN32
        {"C:\\rec\\x.txt", "C:\\rec\\x.txt"},  // the folder separator, as typed
#else
        {"a\\b", "a\\\\b"},
#endif
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},                     // a C1 control, as UTF-8
        {"\xff\xc3", "\\xff\\xc3"},           // not UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong form
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"\x7f", "\\x7f"},
    };
    for (const auto& [name, quoted] : cases) EXPECT_EQ(QuoteName(name), quoted) << QuoteLine(name);
}

// Windows reads these names as devices, in any folder and with any
// extension; elsewhere they are files like any other.
TEST(DeviceName, WindowsDevicesAreNoFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\rec\\con", "con"},  {"NUL", "NUL"},        {"com1.txt", "com1.txt"}, {"d/LPT9", "LPT9"},
        {"aux .rec", "aux .rec"}, {"C:prn", "prn"},      {"conout$", "conout$"},   {"console", nullptr},
        {"com10", nullptr},       {"game.rec", nullptr}, {"nul/x.rec", nullptr},   {"COM", nullptr},
    };
    for (const auto& [name, device] : cases) {
#ifdef _WIN32
        EXPECT_EQ(DeviceName(name), device ? std::optional<std::string>(device) : std::nullopt) << name;
#else
        EXPECT_EQ(DeviceName(name), std::nullopt) << name;
        (void)device;
#endif
    }
}

}  // namespace
}  // namespace torvane
