// SPDX-License-Identifier: MIT
// The desktop game's command line: --scale and --fullscreen.

#include "host/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
}

TEST(CommandLine, Fullscreen) {
    const Parsed p = Parse({"--fullscreen", "--scale", "2"});
    ASSERT_TRUE(p.result.options) << p.err;
    EXPECT_TRUE(p.result.options->fullscreen);
    EXPECT_EQ(p.result.options->scale, 2);
}

}  // namespace
}  // namespace torvane
