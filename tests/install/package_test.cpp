// SPDX-License-Identifier: MIT
// The Debian package CPack builds: its control fields, its files, the
// version record in the packaged program, and whether apt can install it.

#include "tests/install/support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace torvane::install_test {
namespace {

namespace fs = std::filesystem;

const std::string kHomepage = TORVANE_TEST_HOMEPAGE;
const std::string kAppId = TORVANE_TEST_APP_ID;

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

class Package : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(TORVANE_TEST_GAME).empty()) GTEST_SKIP() << "the game is not built, so there is no package";
        std::vector<fs::path> debs;
        for (const auto& entry : fs::directory_iterator(TORVANE_TEST_PACKAGE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("torvane_") && name.ends_with(".deb")) debs.push_back(entry.path());
        }
        ASSERT_EQ(debs.size(), 1u) << "expected one torvane_*.deb in " << TORVANE_TEST_PACKAGE_DIR;
        deb_ = fs::absolute(debs.front());
        root_ = fs::path(TORVANE_TEST_PACKAGE_DIR) / ("root-" + std::to_string(getpid()));
        fs::remove_all(root_);
        const CommandResult extract = run({"dpkg-deb", "-x", deb_.string(), root_.string()});
        ASSERT_EQ(extract.status, 0) << extract.output;
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    std::string field(const std::string& name) const {
        const CommandResult r = run({"dpkg-deb", "--field", deb_.string(), name});
        EXPECT_EQ(r.status, 0) << r.output;
        return trimmed(r.output);
    }

    fs::path deb_;
    fs::path root_;
};

TEST_F(Package, ControlFields) {
    const std::string architecture = trimmed(run({"dpkg", "--print-architecture"}).output);
    const std::pair<const char*, std::string> expected[] = {
        {"Package", "torvane"},
        {"Version", "1.00"},
        {"Section", "games"},
        {"Architecture", architecture},
        {"Maintainer", TORVANE_TEST_MAINTAINER},
        {"Homepage", kHomepage},
    };
    for (const auto& [name, want] : expected) EXPECT_EQ(field(name), want) << name;
    EXPECT_EQ(deb_.filename().string(), "torvane_1.00_" + architecture + ".deb");

    // The libraries come from the distribution, not from inside the
    // package: those the program links, and each it loads when first needed.
    const std::string depends = field("Depends");
    for (const char* library : {"libc6", "libsdl2-2.0-0", "libx11-6", "libxext6", "libxrandr2", "libwayland-client0",
                                "libwayland-cursor0", "libxkbcommon0"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << "Depends: " << depends;
    }
    const std::string description = field("Description");
    EXPECT_NE(description.find('\n'), std::string::npos) << "no long description: " << description;
    EXPECT_NE(description.substr(0, description.find('\n')), "");
}

TEST_F(Package, FilesBelongToRootUnderUsr) {
    const CommandResult list = run({"dpkg-deb", "--contents", deb_.string()});
    ASSERT_EQ(list.status, 0) << list.output;
    std::istringstream lines(list.output);
    std::string mode, owner, size, date, time, path;
    int entries = 0;
    while (lines >> mode >> owner >> size >> date >> time >> path) {
        ++entries;
        EXPECT_EQ(owner, "root/root") << path;
        EXPECT_TRUE(path.starts_with("./usr/")) << path;
        std::string rest;
        std::getline(lines, rest);
    }
    EXPECT_GT(entries, 0);
}

TEST_F(Package, CarriesTheInstalledTree) {
    const std::set<std::string> packaged = files_under(root_ / "usr");
    for (const std::string& wanted : {
             std::string("games/torvane"),
             std::string("share/man/man6/torvane.6.gz"),
             std::string("share/doc/torvane/changelog.gz"),
             "share/applications/" + kAppId + ".desktop",
             "share/metainfo/" + kAppId + ".metainfo.xml",
             std::string("share/icons/hicolor/32x32/apps/torvane.png"),
             std::string("share/icons/hicolor/64x64/apps/torvane.png"),
             std::string("share/icons/hicolor/128x128/apps/torvane.png"),
             std::string("share/icons/hicolor/256x256/apps/torvane.png"),
             std::string("share/doc/torvane/screenshot.png"),
             std::string("share/doc/torvane/copyright"),
         }) {
        EXPECT_EQ(packaged.count(wanted), 1u) << wanted << " is not in the package";
    }
    // Apart from the stripped program, the package holds exactly what a plain
    // install does, byte for byte.
    const fs::path stage = fs::path(TORVANE_TEST_STAGE) / "usr";
    EXPECT_EQ(packaged, files_under(stage));
    for (const std::string& file : packaged) {
        if (file == "games/torvane") continue;
        EXPECT_TRUE(read_file(root_ / "usr" / file) == read_file(stage / file)) << file << " differs";
    }
}

TEST_F(Package, ProgramCarriesItsVersionRecord) {
    EXPECT_EQ(version_note_fault(root_ / "usr/games/torvane", kHomepage), "");
}

// lintian, Debian's package checker, finds nothing wrong: no error and no
// warning. An informational tag may stay only where the README says why.
TEST_F(Package, LintianFindsNothingWrong) {
    const CommandResult lintian = run(
        {"lintian", "--display-info", "--fail-on", "error,warning", "--tag-display-limit", "0", deb_.string()});
    std::istringstream lines(lintian.output);
    std::vector<std::string> informational;
    for (std::string line; std::getline(lines, line);) {
        // "E: torvane: tag-name [where]", one line a finding.
        if (line.size() < 3 || line[1] != ':' || line[2] != ' ') continue;
        if (line[0] == 'I') {
            std::istringstream words(line);
            std::string level, package, tag;
            words >> level >> package >> tag;
            informational.push_back(tag);
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    const auto readme = read_file(TORVANE_TEST_README);
    ASSERT_TRUE(readme) << "cannot read " << TORVANE_TEST_README;
    for (const std::string& tag : informational) {
        EXPECT_NE(readme->find("`" + tag + "`"), std::string::npos)
            << "docs/packaging.md does not say why " << tag << " stays";
    }
}

// apt resolves the declared dependencies against the system's packages
// without installing anything.
TEST_F(Package, AptCanInstallIt) {
    const CommandResult apt = run({"apt-get", "install", "--simulate", "--yes", deb_.string()});
    ASSERT_EQ(apt.status, 0) << apt.output;
    EXPECT_NE(apt.output.find("Inst torvane"), std::string::npos) << apt.output;
}

}  // namespace
}  // namespace torvane::install_test
