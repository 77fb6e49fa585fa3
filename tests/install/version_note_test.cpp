// SPDX-License-Identifier: MIT
// The version record must be readable from the program file itself, by our
// own ELF reader and by readelf, without running the program.

#include "tests/install/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace torvane::install_test {
namespace {

struct Program {
    const char* what;
    const char* path;  // empty when that program is not built
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.what; }

class VersionNote : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        if (std::string(GetParam().path).empty()) GTEST_SKIP() << GetParam().what << " is not built";
        // The real file, so another program (readelf) can be pointed at it.
        path_ = std::filesystem::canonical(GetParam().path).string();
    }
    std::string path_;
};

TEST_P(VersionNote, CarriesTheWholeRecord) { EXPECT_EQ(version_note_fault(path_, TORVANE_TEST_HOMEPAGE), ""); }

// readelf cannot decode a note it does not know, but it lists it with its
// owner and dumps the descriptor bytes, which must be the record.
TEST_P(VersionNote, ReadelfListsTheRecord) {
    const CommandResult readelf = run({"readelf", "--notes", "--wide", path_});
    ASSERT_EQ(readelf.status, 0) << readelf.output;

    std::istringstream lines(readelf.output);
    std::string line;
    bool in_section = false;
    bool owner_seen = false;
    std::string bytes;
    while (std::getline(lines, line)) {
        if (line.find("Displaying notes found in:") != std::string::npos) {
            in_section = line.find(".note.torvane.version") != std::string::npos;
            continue;
        }
        if (!in_section) continue;
        // With --wide the bytes follow the owner on the same line.
        if (line.find("Torvane") != std::string::npos) owner_seen = true;
        const std::size_t at = line.find("description data:");
        if (owner_seen && at != std::string::npos) {
            std::istringstream hex(line.substr(at + sizeof("description data:") - 1));
            unsigned byte = 0;
            while (hex >> std::hex >> byte) bytes += static_cast<char>(byte);
        }
    }
    ASSERT_TRUE(owner_seen) << readelf.output;

    std::string expected;
    for (const auto& [key, value] : expected_version_record(TORVANE_TEST_HOMEPAGE))
        expected += key + "=" + value + "\n";
    EXPECT_EQ(bytes, expected);
}

// The test program links the same note object as the game, so the record is
// checked even in a build without the game.
INSTANTIATE_TEST_SUITE_P(Programs, VersionNote,
                         ::testing::Values(Program{"the test program", "/proc/self/exe"},
                                           Program{"the game", TORVANE_TEST_GAME}),
                         [](const auto& program) { return program.index == 0 ? "TestProgram" : "Game"; });

}  // namespace
}  // namespace torvane::install_test
