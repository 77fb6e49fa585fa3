// SPDX-License-Identifier: MIT
// What `cmake --install` puts under the prefix, checked in a staged copy
// (DESTDIR) of an install to /usr.

#include "tests/install/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace torvane::install_test {
namespace {

namespace fs = std::filesystem;

// Checks a staged install under the prefix against values fixed at build time and against files of
// the source tree. Each test stands alone: it builds a path below kPrefix, loads the file through
// the helpers in support.h or runs a system tool on it, then compares the result with what is
// expected. The constants here are read and never changed, so the tests can run in any order.
// Small local helpers turn parsed text into fields, words or option names, so that layout does not
// decide the outcome. Where a check needs the built program and its path is empty, the test skips
// instead of failing.
const fs::path kPrefix = TORVANE_TEST_STAGE "/usr";
const std::string kHomepage = TORVANE_TEST_HOMEPAGE;
const std::string kAppId = TORVANE_TEST_APP_ID;

// A homepage that already ends in a slash is returned as it is, so a file name appended to the
// result follows exactly one slash.
std::string site() { return kHomepage.ends_with('/') ? kHomepage : kHomepage + "/"; }

TEST(InstalledTree, ProgramCarriesItsVersionRecord) {
    // An empty path means a build without the game. The skip comes before the file checks, since
    // no program would be installed then.
    if (std::string(TORVANE_TEST_GAME).empty()) GTEST_SKIP() << "the game is not built";
    const fs::path program = kPrefix / "games/torvane";
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
    // The execute bit for others matters because the players are neither the owner nor in the
    // group of an installed file.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    // version_note_fault returns an empty string when the record matches. Comparing with ""
    // therefore prints the exact difference on failure.
    EXPECT_EQ(version_note_fault(program, kHomepage), "");
}

TEST(InstalledTree, DesktopEntryLaunchesTheGameFromTheGamesMenu) {
    const auto text = read_file(kPrefix / "share/applications" / (kAppId + ".desktop"));
    ASSERT_TRUE(text) << "no desktop file named after " << kAppId;
    const auto entries = desktop_entry(*text);
    auto value = [&](const std::string& key) -> std::optional<std::string> {
        for (const auto& [k, v] : entries) {
            if (k == key) return v;
        }
        return std::nullopt;
    };
    const std::pair<const char*, const char*> expected[] = {
        {"Type", "Application"},
        {"Name", "Torvane"},
        {"Exec", "torvane"},
        {"Icon", "torvane"},
        {"Categories", "Game;ArcadeGame;"},
        // The game's name is its own in every language.
        {"Name[ja]", "Torvane"},
        // "反射神経ゲーム"
        {"GenericName[ja]", "\xE5\x8F\x8D\xE5\xB0\x84\xE7\xA5\x9E\xE7\xB5\x8C\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},
        // "向かってくる牛を倒してください。  「ｚ」で正拳突き"
        {"Comment[ja]",
         "\xE5\x90\x91\xE3\x81\x8B\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x8F\xE3\x82\x8B\xE7\x89\x9B"
         "\xE3\x82\x92\xE5\x80\x92\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
         "\xE3\x81\x84\xE3\x80\x82\x20\x20\xE3\x80\x8C\xEF\xBD\x9A\xE3\x80\x8D\xE3\x81\xA7\xE6"
         "\xAD\xA3\xE6\x8B\xB3\xE7\xAA\x81\xE3\x81\x8D"},
    };
    for (const auto& [key, want] : expected) {
        EXPECT_EQ(value(key), std::optional<std::string>(want)) << key;
    }
    const auto comment = value("Comment");
    ASSERT_TRUE(comment);
    EXPECT_NE(comment->find('Z'), std::string::npos) << "the English comment should name the key: " << *comment;
    for (unsigned char c : *comment) EXPECT_LT(c, 0x80) << "the untranslated comment is the English one";
}

// Every size is the 32x32 icon enlarged by a whole factor: each source pixel
// becomes a solid block, colour and alpha unchanged, nothing blended.
class InstalledIcon : public ::testing::TestWithParam<int> {};

TEST_P(InstalledIcon, IsTheSourceIconEnlargedPixelForPixel) {
    const int size = GetParam();
    const auto source = load_png(TORVANE_TEST_ICON);
    ASSERT_TRUE(source) << "cannot read " << TORVANE_TEST_ICON;
    // Both source dimensions are asserted because the factor below divides by 32 and Rgba::at does
    // not check its coordinates.
    ASSERT_EQ(source->width, 32);
    ASSERT_EQ(source->height, 32);
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const fs::path file = kPrefix / "share/icons/hicolor" / dir / "apps/torvane.png";
    const auto icon = load_png(file);
    ASSERT_TRUE(icon) << "cannot read " << file;
    // These must be assertions, not expectations: the loops run up to size in both directions, and
    // a smaller picture would be read past its end.
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);
    // For size 256 the factor is 8, so the pixel at (17, 9) must equal the source pixel at (17 /
    // 8, 9 / 8) = (2, 1).
    const int factor = size / 32;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The counter goes up only when the colours differ, as && evaluates its right side
            // only then. The first five mismatches are reported one by one and later ones are just
            // counted, so a wholly wrong 256x256 icon does not print 65,536 failures.
            if (icon->at(x, y) != source->at(x / factor, y / factor) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << icon->at(x, y)
                              << ", the source pixel is " << source->at(x / factor, y / factor);
            }
        }
    }
    // Gives the full number of wrong pixels, including those beyond the five described above.
    EXPECT_EQ(wrong, 0);
}

// Each size is a multiple of 32, which keeps the integer factor in the test exact. A new size must
// be one too. The generated names, such as Size64, use only letters and digits because GoogleTest
// rejects most other characters in a test name.
INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, ::testing::Values(32, 64, 128, 256),
                         [](const auto& size) { return "Size" + std::to_string(size.param); });

TEST(InstalledTree, MetainfoDescribesTheGame) {
    const auto text = read_file(kPrefix / "share/metainfo" / (kAppId + ".metainfo.xml"));
    ASSERT_TRUE(text) << "no metainfo named after " << kAppId;
    const std::pair<const char*, std::string> expected[] = {
        {"id", "<id>" + kAppId + "</id>"},
        {"launchable", "<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"},
        {"program", "<binary>torvane</binary>"},
        {"homepage", "<url type=\"homepage\">" + kHomepage + "</url>"},
        {"release", "<release version=\"1.00\""},
        {"screenshot", "<image type=\"source\">" + site() + "screenshot.png</image>"},
        {"content rating", "<content_rating type=\"oars-1.1\">"},
        {"the game's licence", "<project_license>MIT</project_license>"},
        {"the metainfo's own licence", "<metadata_license>CC0-1.0</metadata_license>"},
        {"the summary in Japanese", "<summary xml:lang=\"ja\">"},
        {"the description in Japanese", "<p xml:lang=\"ja\">"},
        {"the screenshot's caption in Japanese", "<caption xml:lang=\"ja\">"},
        {"Japanese among the languages", "<lang>ja</lang>"},
    };
    for (const auto& [what, want] : expected) {
        EXPECT_NE(text->find(want), std::string::npos) << what << ": no " << want;
    }
}

// The value of `field` in a paragraph, empty when it has none.
std::string field(const Paragraph& p, const std::string& name) {
    // The first match wins if a name is repeated.
    for (const auto& [k, v] : p) {
        if (k == name) return v;
    }
    return "";
}

// The words of a text, so that line breaks and indents do not count.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // Extraction splits on any run of whitespace, so "a\n  b" and "a b" give the same two words.
    for (std::string w; in >> w;) {
        if (w != ".") out.push_back(w);  // "." stands for an empty line in a control file
    }
    return out;
}

// Debian's machine-readable copyright format: a header, Files paragraphs each
// with its copyright and licence, and the text of every licence named.
TEST(InstalledTree, CopyrightFileNamesEveryLicenceInDebiansFormat) {
    const auto text = read_file(kPrefix / "share/doc/torvane/copyright");
    ASSERT_TRUE(text) << "no share/doc/torvane/copyright";
    const auto paragraphs = deb822_paragraphs(*text);
    ASSERT_TRUE(paragraphs) << "not in the control-file syntax";
    // One header and at least one more paragraph. This also makes the call to front() below valid.
    ASSERT_GE(paragraphs->size(), 2u);

    const Paragraph& header = paragraphs->front();
    EXPECT_EQ(field(header, "Format"), "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(field(header, "Upstream-Name"), "Torvane");
    EXPECT_EQ(field(header, "Upstream-Contact"), TORVANE_TEST_MAINTAINER);
    EXPECT_EQ(field(header, "Source"), kHomepage);

    // Short licence name -> its text, from the stand-alone License paragraphs.
    std::map<std::string, std::string> licence_texts;
    // Holds copies of the paragraphs that have a Files field. They are collected first and checked
    // after the loop because a licence text may stand later in the file than the paragraph naming
    // it.
    std::vector<Paragraph> files;
    // Starts at 1 because paragraph 0 is the header checked above.
    for (std::size_t i = 1; i < paragraphs->size(); ++i) {
        const Paragraph& p = (*paragraphs)[i];
        const std::string licence = field(p, "License");
        ASSERT_FALSE(licence.empty()) << "paragraph " << i << " names no licence";
        if (field(p, "Files").empty()) {
            // deb822_paragraphs joins continuation lines with newlines, so the first line is the
            // short name and the rest is the text: "MIT\nPermission is..." is stored under "MIT".
            // Without a newline there is a name but no text.
            const std::size_t newline = licence.find('\n');
            ASSERT_NE(newline, std::string::npos) << "the licence " << licence << " has no text";
            // If two paragraphs carry the same short name, the later text replaces the earlier
            // one.
            licence_texts[licence.substr(0, newline)] = licence.substr(newline + 1);
        } else {
            EXPECT_FALSE(field(p, "Copyright").empty()) << "Files: " << field(p, "Files") << " has no Copyright";
            files.push_back(p);
        }
    }
    // Every licence a Files paragraph names has its text, and only one line is
    // its name ("A or B" offers a choice).
    for (const Paragraph& p : files) {
        const std::string expression = field(p, "License");
        // A newline here would mean licence text inside a Files paragraph, and its words would be
        // taken for licence names below.
        ASSERT_EQ(expression.find('\n'), std::string::npos) << expression;
        std::istringstream names(expression);
        // For "MIT or public-domain" this looks up "MIT" and "public-domain" and passes over the
        // "or".
        for (std::string name; names >> name;) {
            if (name == "or" || name == "and") continue;
            EXPECT_EQ(licence_texts.count(name), 1u) << "no text for the licence " << name;
        }
    }

    // Returns the first Files paragraph whose pattern list contains the given text, or null. The
    // search is a plain substring search, so "*" means an actual asterisk here, not a wildcard.
    // The pointer leads into the files vector, which must not grow while it is in use.
    auto files_of = [&](const std::string& pattern) -> const Paragraph* {
        for (const Paragraph& p : files) {
            if (field(p, "Files").find(pattern) != std::string::npos) return &p;
        }
        return nullptr;
    };
    // Ours: MIT, word for word the licence in the source tree.
    const Paragraph* ours = files_of("*");
    ASSERT_TRUE(ours);
    EXPECT_EQ(field(*ours, "License"), "MIT");
    const auto licence_file = read_file(TORVANE_TEST_LICENSE);
    ASSERT_TRUE(licence_file) << "cannot read " << TORVANE_TEST_LICENSE;
    const std::size_t permission = licence_file->find("Permission is hereby granted");
    ASSERT_NE(permission, std::string::npos);
    // Indexing the map with a name it lacks creates an empty text, so a missing MIT paragraph
    // shows up as a failed comparison. Comparing words ignores the different line wrapping of the
    // two files.
    EXPECT_EQ(words(licence_texts["MIT"]), words(licence_file->substr(permission)));
    EXPECT_NE(field(*ours, "Copyright").find("the Torvane developers"), std::string::npos);
    // The font glyphs built in: public domain, and the font named.
    const Paragraph* glyphs = files_of("font_glyphs");
    ASSERT_TRUE(glyphs);
    // Only the beginning is fixed, so the short name may carry a suffix after "public-domain".
    EXPECT_TRUE(field(*glyphs, "License").starts_with("public-domain")) << field(*glyphs, "License");
    EXPECT_NE(field(*glyphs, "Comment").find("Shinonome"), std::string::npos);
    // stb_image: MIT or public domain, as stb offers it.
    const Paragraph* stb = files_of("stb_image");
    ASSERT_TRUE(stb);
    const std::string stb_licence = field(*stb, "License");
    EXPECT_NE(stb_licence.find("MIT"), std::string::npos) << stb_licence;
    EXPECT_NE(stb_licence.find("public-domain"), std::string::npos) << stb_licence;
    // The spaces make sure that "or" stands as a word of its own and not inside another name.
    EXPECT_NE(stb_licence.find(" or "), std::string::npos) << stb_licence;
}

// The options --help lists, as "--name".
std::vector<std::string> options_in(const std::string& usage) {
    std::vector<std::string> options;
    std::istringstream in(usage);
    for (std::string word; in >> word;) {
        // A bare "--" is left out by the size test. Words are taken whole, so an option is
        // recognised only when whitespace stands before it.
        if (word.starts_with("--") && word.size() > 2) options.push_back(word);
    }
    return options;
}

// man renders each page as Debian's checks do, without a warning, and the
// page describes what the program does: its sections, and every option the
// program's own --help lists. The Japanese page is where man -L ja finds it.
struct ManualPage {
    const char* language;  // for man -L; "" for the English page
    const char* file;      // under share/man
    std::vector<std::string> sections;
};

void PrintTo(const ManualPage& page, std::ostream* out) { *out << page.file; }

class InstalledManualPage : public ::testing::TestWithParam<ManualPage> {};

TEST_P(InstalledManualPage, RendersAndDescribesEveryOption) {
    const ManualPage& manual = GetParam();
    const fs::path page = kPrefix / "share/man" / manual.file;
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    const CommandResult check = run({"sh", "-c",
                                     "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 "
                                     "man --warnings -E UTF-8 -l -Tutf8 -Z \"$0\" > /dev/null",
                                     page.string()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "") << "man warns about the page";

    // Found by name in the staged tree, in the page's language (man looks
    // in the language's folders of a MANPATH, not of a -M).
    std::vector<std::string> man = {"env",         "LC_ALL=C.UTF-8",
                                    "MANWIDTH=80", "MANPATH=" + (kPrefix / "share/man").string(),
                                    "man",         "-E",
                                    "UTF-8"};
    if (*manual.language) man.insert(man.end(), {"-L", manual.language});
    man.insert(man.end(), {"6", "torvane"});
    const CommandResult text = run(man);
    ASSERT_EQ(text.status, 0) << text.output;
    for (const std::string& section : manual.sections) {
        EXPECT_NE(text.output.find("\n" + section + "\n"), std::string::npos) << "no " << section;
    }
    EXPECT_NE(text.output.find("Torvane 1.00"), std::string::npos) << "the page does not name this version";

    if (std::string(TORVANE_TEST_GAME).empty()) GTEST_SKIP() << "the game is not built, so its options are unknown";
    const CommandResult help = run({TORVANE_TEST_GAME, "--help"});
    ASSERT_EQ(help.status, 0) << help.output;
    const auto options = options_in(help.output);
    EXPECT_GE(options.size(), 6u) << help.output;
    for (const std::string& option : options) {
        // Described under OPTIONS: the option at the start of its own line.
        EXPECT_NE(text.output.find("\n       " + option), std::string::npos) << option << " is not described";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, InstalledManualPage,
    ::testing::Values(ManualPage{"",
                                 "man6/torvane.6.gz",
                                 {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                                  "RECORDINGS", "EXAMPLES"}},
                      // 名前, 書式, 説明, オプション, 終了ステータス, 環境変数, ファイル, 記録, 例
                      ManualPage{"ja",
                                 "ja/man6/torvane.6.gz",
                                 {"\xE5\x90\x8D\xE5\x89\x8D", "\xE6\x9B\xB8\xE5\xBC\x8F", "\xE8\xAA\xAC\xE6\x98\x8E",
                                  "\xE3\x82\xAA\xE3\x83\x97\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3",
                                  "\xE7\xB5\x82\xE4\xBA\x86\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82"
                                  "\xBF\xE3\x82\xB9",
                                  "\xE7\x92\xB0\xE5\xA2\x83\xE5\xA4\x89\xE6\x95\xB0",
                                  "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "\xE8\xA8\x98\xE9\x8C\xB2",
                                  "\xE4\xBE\x8B"}}),
    [](const ::testing::TestParamInfo<ManualPage>& page) {
        return std::string(*page.param.language ? page.param.language : "en");
    });

// The changelog in Debian's layout, its newest entry for the version the
// program carries, signed on the release's day.
TEST(InstalledTree, ChangelogOpensWithThisVersion) {
    const fs::path changelog = kPrefix / "share/doc/torvane/changelog.gz";
    ASSERT_TRUE(fs::is_regular_file(changelog)) << changelog;
    const CommandResult text = run({"gzip", "-dc", changelog.string()});
    ASSERT_EQ(text.status, 0) << text.output;
    std::string version;
    // The version comes from the expected version record, so the changelog and the program are
    // held to the same value. With "1.00" the first line must begin "torvane (1.00)".
    for (const auto& [key, value] : expected_version_record(kHomepage)) {
        if (key == "ProductVersion") version = value;
    }
    std::istringstream lines(text.output);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "torvane (" + version + ") unstable; urgency=medium");
    std::string trailer;
    // Stops at the first signature line after the heading, which closes the newest entry. If there
    // is none, trailer stays empty and the comparison below fails.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(" -- ")) {
            trailer = line;
            break;
        }
    }
    // Debian's format wants two spaces between the maintainer and the date, so the double space in
    // the literal is deliberate.
    EXPECT_EQ(trailer, std::string(" -- ") + TORVANE_TEST_MAINTAINER + "  Fri, 18 Dec 2026 00:00:00 +0000");
}

TEST(InstalledTree, ScreenshotIsTheCommittedOne) {
    const auto committed = read_file(TORVANE_TEST_SCREENSHOT);
    ASSERT_TRUE(committed) << "cannot read " << TORVANE_TEST_SCREENSHOT;
    const fs::path file = kPrefix / "share/doc/torvane/screenshot.png";
    const auto installed = read_file(file);
    ASSERT_TRUE(installed) << "no " << file;
    // A plain truth test is used so that a failure does not print the bytes of two pictures.
    EXPECT_TRUE(*installed == *committed);
    // Equal bytes would not reveal a committed file that is damaged, so the picture is decoded as
    // well.
    EXPECT_TRUE(load_png(file)) << file << " is not a picture";
}

}  // namespace
}  // namespace torvane::install_test
