// SPDX-License-Identifier: MIT
// torvane-sim's script reader and trace, and golden traces of whole games.

#include "platform/scripted/scripted_backend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "host/files.h"
#include "host/recorder.h"

namespace torvane {
namespace {

struct SimRun {
    int status;
    std::vector<std::string> lines;
    std::string err;
};

SimRun RunText(const std::string& script) {
    LineReader in(script, kMaxScriptLine);
    std::ostringstream out, err;
    SimRun r{RunScript(in, out, err), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

TEST(TorvaneSim, ALineTooLongIsRefusedAtItsLimit) {
    const SimRun r = RunText("tick\n" + std::string(kMaxScriptLine + 1, 'x'));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.err, "torvane-sim: line 2: longer than 4096 bytes: \"" + std::string(80, 'x') + "...\"\n");
}

TEST(TorvaneSim, TraceHasALineForLoadAndForEachEvent) {
    const SimRun r = RunText("tick\n\nkey 90\n   \ntick\n");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0],
              R"({"event":"load","vars":{"usiX":["integer",500],"usiY":["integer",150],"score":["integer",0],)"
              R"("walk":["empty"],"hitoX":["integer",100],"hitoY":["integer",150],"punch":["integer",0],)"
              R"("tumble":["empty"]},"timers":[true,false,false],"usi":{"frame":null,"left":456,"top":144,)"
              R"("width":57,"height":41},"hito":{"frame":null,"left":100,"top":150,"width":49,"height":41},)"
              R"("text":null,"msgbox":null,"ended":false})");
    EXPECT_NE(r.lines[1].find(R"("event":"tick")"), std::string::npos);
    EXPECT_NE(r.lines[1].find(R"("usiX":["single",489])"), std::string::npos);
    EXPECT_NE(r.lines[1].find(R"("text":{"x":200,"y":0,"text":"SCORE 0"})"), std::string::npos);
    EXPECT_NE(r.lines[2].find(R"("event":"key")"), std::string::npos);
    EXPECT_NE(r.lines[2].find(R"("punch":["integer",1])"), std::string::npos);
    EXPECT_NE(r.lines[3].find(R"("punch":["double",1.3])"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

// A script's key is the game's, as a replay hands it over: the Pause key
// pauses a window, not a script.
TEST(TorvaneSim, ThePauseKeyGoesToTheGameAsAReplayGivesIt) {
    const SimRun r = RunText("key 19 0\ntick\ntick\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lines.size(), 4u);
}

TEST(TorvaneSim, DoublesPrintInTheirShortestExactForm) {
    const SimRun r = RunText("key 90\ntick\ntick\ntick\n");
    EXPECT_NE(r.lines.back().find(R"("punch":["double",1.9000000000000001])"), std::string::npos) << r.lines.back();
}

TEST(TorvaneSim, ClosingEndsTheProgramAndTheRestIsNotRead) {
    const SimRun r = RunText("tick\nclose\nnonsense\ntick\n");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_NE(r.lines[2].find(R"("event":"close")"), std::string::npos);
    EXPECT_NE(r.lines[2].find(R"("ended":true)"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

TEST(TorvaneSim, ABadLineIsNamedAndStopsTheRun) {
    const SimRun r = RunText("tick\n\nkey Z\ntick\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.lines.size(), 2u);  // load and the first tick, none for the bad line
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"key Z\""), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST(TorvaneSim, ControlBytesInABadLineStayOnOneLine) {
    const SimRun r = RunText(std::string("ti\x01\x1b[2Jck\r\xff\n", 11));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_NE(r.err.find("\\x1b"), std::string::npos) << r.err;
}

TEST(TorvaneSim, AHugeBadLineIsQuotedToEightyCharacters) {
    const std::string line = "key " + std::string(1'000'000, '9');
    const SimRun r = RunText("tick\n" + line + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("\"").append(line, 0, 80).append("...\"")), std::string::npos)
        << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 300u);
}

TEST(TorvaneSim, CommentsAreSkippedLikeBlankLines) {
    const SimRun r = RunText("# torvane replay 1\ntick\n   # a note\ntick\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lines.size(), 3u);
}

// torvane-sim and --replay (and the page, which reads a replay the same way)
// read every file alike: both play it, or both refuse the same line for the
// same reason.
TEST(TorvaneSim, ReadsEveryFileAsAReplayDoes) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string text;
        long bad_line;     // 0: played
        const char* says;  // in both messages when refused
    } cases[] = {
        {bom + "# torvane replay 1\r\ntick\r\nkey 90 0\r\n", 0, ""},  // as Windows' Notepad saves it
        {bom + "tick\nkey 90\n", 0, ""},
        {"# torvane replay 1\ntick\n# torvane replay 2\n", 0, ""},  // a comment, further down
        {"tick\n" + bom + "tick\n", 2, "not a script line"},
        {"# torvane replay 2\ntick\n", 1, "another recording format"},
        {bom + "# torvane replay 2\ntick\n", 1, "another recording format"},
        {"#  torvane  replay  10\n", 1, "another recording format"},
        {"# torvane replay\n", 1, "another recording format"},
        {"tick\nkey -5 0\n", 2, "not a script line"},
        {"tick\ntick\nkey 90 -1\n", 3, "not a script line"},
        {"key +90 0\n", 1, "not a script line"},
    };
    for (const auto& c : cases) {
        const SimRun sim = RunText(c.text);
        std::string error;
        const auto replay = ReadReplay(c.text, error);
        if (c.bad_line == 0) {
            EXPECT_EQ(sim.status, 0) << QuoteLine(c.text) << ": " << sim.err;
            EXPECT_TRUE(replay) << QuoteLine(c.text) << ": " << error;
            continue;
        }
        const std::string line = "line " + std::to_string(c.bad_line);
        EXPECT_EQ(sim.status, 2) << QuoteLine(c.text);
        EXPECT_EQ(sim.err.rfind("torvane-sim: " + line + ": ", 0), 0u) << sim.err;
        EXPECT_NE(sim.err.find(c.says), std::string::npos) << sim.err;
        ASSERT_FALSE(replay) << QuoteLine(c.text);
        EXPECT_EQ(error.rfind(line + " is ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The refused format line is named, and the one this torvane reads.
    std::string error;
    ReadReplay("# torvane replay 2\n", error);
    EXPECT_EQ(error,
              "line 1 is the format line of another recording format than this torvane reads (# torvane replay 1): "
              "\"# torvane replay 2\"");
}

// Standard output that refuses to be written (a full disk, > /dev/full).
TEST(TorvaneSim, AFailedWriteIsAnErrorNotSuccess) {
    struct Full : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } full;
    std::ostream out(&full);
    LineReader in("tick\ntick\n", kMaxScriptLine);
    std::ostringstream err;
    EXPECT_EQ(RunScript(in, out, err), 1);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
}

TEST(TorvaneSim, AWholeGameWithoutKeysEndsInTheFall) {
    std::string script;
    for (int i = 0; i < 200; ++i) script += "tick\n";
    const SimRun r = RunText(script);
    EXPECT_EQ(r.status, 0);
    const std::string& last = r.lines.back();
    EXPECT_NE(last.find(R"("msgbox":{"prompt":"SCORE 0","title":"GAME OVER","style":0})"), std::string::npos);
    EXPECT_NE(last.find(R"("ended":true)"), std::string::npos);
    EXPECT_NE(last.find(R"("timers":[false,false,true])"), std::string::npos);
    EXPECT_NE(last.find(R"("hito":{"frame":8,"left":0,"top":-20,"width":64,"height":64})"), std::string::npos);
    // The message is not there one line earlier.
    EXPECT_NE(r.lines[r.lines.size() - 2].find(R"("msgbox":null)"), std::string::npos);
}

// Whatever arrives on standard input, the reader neither crashes nor hangs:
// it runs or it names a line and exits 2.
TEST(TorvaneSim, SurvivesRandomInput) {
    std::mt19937 gen(20261218);
    const char* words[] = {"tick", "key", "close", "90", "-1", "65536", " ", "\t", "\n", "\r\n", "key 90", "tick\n"};
    for (int round = 0; round < 400; ++round) {
        std::string script;
        const int n = static_cast<int>(gen() % 200);
        for (int i = 0; i < n; ++i) {
            if (round % 2)
                script += static_cast<char>(gen() % 256);
            else
                script += words[gen() % std::size(words)];
        }
        const SimRun r = RunText(script);
        ASSERT_TRUE(r.status == 0 || r.status == 2) << r.status;
        ASSERT_FALSE(r.lines.empty());
        for (const std::string& l : r.lines) ASSERT_EQ(l.rfind("{\"event\":", 0), 0u) << l;
        if (r.status == 2) {
            ASSERT_NE(r.err.find("line "), std::string::npos);
        }
    }
}

// Golden traces: whole games played by fixed scripts. A change of any value,
// type or frame in any line shows up here.
class GoldenTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTrace, MatchesTheRecordedGame) {
    const std::string base = std::string(TORVANE_GOLDEN_DIR) + "/" + GetParam();
    std::ifstream script_file(base + ".script"), trace(base + ".trace");
    ASSERT_TRUE(script_file && trace) << base;
    std::ostringstream text, out, err;
    text << script_file.rdbuf();
    LineReader script(text.str(), kMaxScriptLine);
    EXPECT_EQ(RunScript(script, out, err), 0) << err.str();
    std::stringstream expected;
    expected << trace.rdbuf();
    std::istringstream got(out.str());
    std::string g, e;
    for (int line = 1; std::getline(expected, e); ++line) {
        ASSERT_TRUE(std::getline(got, g)) << "trace ends early at line " << line;
        ASSERT_EQ(g, e) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got, g)) << "extra trace line: " << g;
}

INSTANTIATE_TEST_SUITE_P(Games, GoldenTrace, ::testing::Values("no_keys", "early_punch", "good_player"));

}  // namespace
}  // namespace torvane
