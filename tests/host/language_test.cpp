// SPDX-License-Identifier: MIT
// The language of the texts around the game: chosen from the locale's
// variables as gettext reads them (and English where the terminal cannot
// show Japanese), from a platform's list of language tags, and the lookup
// of a text and its placeholders in the compiled catalogue.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "host/catalogue.h"
#include "host/catalogue_table.h"
#include "host/language.h"

namespace torvane {
namespace {

using Environment = std::map<std::string, std::string>;

const char* Lookup(const char* name, void* context) {
    const auto& vars = *static_cast<const Environment*>(context);
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
}

Language FromEnvironment(const Environment& env) {
    return LanguageFromEnvironment(Lookup, const_cast<Environment*>(&env));
}

struct EnvironmentCase {
    const char* what;
    Environment env;
    Language want;
};

constexpr Language ja = Language::kJapanese, en = Language::kEnglish;

const EnvironmentCase kEnvironmentCases[] = {
    {"nothing set: the C locale", {}, en},
    {"a Japanese UTF-8 locale", {{"LANG", "ja_JP.UTF-8"}}, ja},
    {"the codeset written as glibc lists it", {{"LANG", "ja_JP.utf8"}}, ja},
    {"LANGUAGE over an English locale", {{"LANGUAGE", "ja"}, {"LANG", "en_US.UTF-8"}}, ja},
    {"LANGUAGE over C.UTF-8, a UTF-8 locale of its own", {{"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}}, ja},
    {"LANGUAGE in the C locale, which gettext sets it aside in", {{"LANGUAGE", "ja"}}, en},
    {"LANGUAGE with LANG=C", {{"LANGUAGE", "ja"}, {"LANG", "C"}}, en},
    {"LANGUAGE with LANG=POSIX", {{"LANGUAGE", "ja_JP"}, {"LANG", "POSIX"}}, en},
    {"a EUC-JP terminal", {{"LANG", "ja_JP.eucJP"}}, en},
    {"a Japanese locale with no codeset is EUC-JP", {{"LANG", "ja_JP"}}, en},
    {"a Shift_JIS terminal", {{"LANG", "ja_JP.SJIS"}}, en},
    {"LANGUAGE does not make a EUC-JP terminal show UTF-8", {{"LANGUAGE", "ja"}, {"LANG", "ja_JP.eucJP"}}, en},
    {"LC_ALL over LANG", {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, en},
    {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, en},
    {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, ja},
    {"LC_CTYPE says what the terminal shows", {{"LC_CTYPE", "ja_JP.eucJP"}, {"LANG", "ja_JP.UTF-8"}}, en},
    {"an empty LC_ALL is not set", {{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, ja},
    {"an empty LANGUAGE is not set", {{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, ja},
    {"the first language of LANGUAGE the game has", {{"LANGUAGE", "fr:ja:en"}, {"LANG", "fr_FR.UTF-8"}}, ja},
    {"English first in LANGUAGE", {{"LANGUAGE", "en_GB:ja"}, {"LANG", "ja_JP.UTF-8"}}, en},
    {"LANGUAGE with none of the game's languages", {{"LANGUAGE", "fr:de"}, {"LANG", "ja_JP.UTF-8"}}, en},
    {"another language's locale", {{"LANG", "de_DE.UTF-8"}}, en},
    {"a modifier after the codeset", {{"LANG", "ja_JP.UTF-8@cjknarrow"}}, ja},
};

TEST(LanguageFromEnvironment, ReadsTheLocaleAsGettextDoesAndNeedsUtf8) {
    for (const EnvironmentCase& c : kEnvironmentCases) EXPECT_EQ(FromEnvironment(c.env), c.want) << c.what;
}

TEST(LanguageOfTag, TakesTheLanguageBeforeTheRegionOrCodeset) {
    const std::pair<const char*, std::optional<Language>> cases[] = {
        {"ja", ja},    {"ja-JP", ja},         {"JA-jp", ja},           {"ja_JP.UTF-8", ja}, {"en", en},
        {"en-US", en}, {"jav", std::nullopt}, {"fr-FR", std::nullopt}, {"", std::nullopt},  {"-ja", std::nullopt},
    };
    for (const auto& [tag, want] : cases) EXPECT_EQ(LanguageOfTag(tag), want) << tag;
}

TEST(LanguageFromTags, TakesTheFirstLanguageTheGameHas) {
    EXPECT_EQ(LanguageFromTags({"fr-FR", "ja-JP", "en-US"}), ja);
    EXPECT_EQ(LanguageFromTags({"en-GB", "ja"}), en);
    EXPECT_EQ(LanguageFromTags({"de", "fr"}), en);
    EXPECT_EQ(LanguageFromTags({}), en);
}

TEST(LanguageSetting, IsJaOrEnAndWinsOverThePlatform) {
    EXPECT_EQ(LanguageSetting("ja"), ja);
    EXPECT_EQ(LanguageSetting("en"), en);
    EXPECT_EQ(LanguageSetting("ja_JP"), std::nullopt);
    EXPECT_EQ(LanguageSetting(""), std::nullopt);
    EXPECT_EQ(ChooseLanguage(en, ja), en);
    EXPECT_EQ(ChooseLanguage(std::nullopt, ja), ja);
}

// The settings' language over the locale's, as the desktop chooses it:
// English wins anywhere, Japanese only where the locale shows UTF-8.
struct SettingCase {
    const char* what;
    std::optional<Language> setting;
    Environment env;
    Language want;
};

const SettingCase kSettingCases[] = {
    {"en over a Japanese locale", en, {{"LANG", "ja_JP.UTF-8"}}, en},
    {"en over LANGUAGE=ja", en, {{"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}}, en},
    {"ja over an English UTF-8 locale", ja, {{"LANG", "en_US.UTF-8"}}, ja},
    {"ja over C.UTF-8", ja, {{"LANG", "C.UTF-8"}}, ja},
    {"ja in the C locale: English", ja, {{"LANG", "C"}}, en},
    {"ja with no locale at all: English", ja, {}, en},
    {"ja on a EUC-JP terminal: English", ja, {{"LANG", "ja_JP.eucJP"}}, en},
    {"ja where LC_CTYPE is not UTF-8", ja, {{"LC_CTYPE", "C"}, {"LANG", "en_US.UTF-8"}}, en},
    {"ja where LC_ALL is UTF-8 and LC_CTYPE not", ja, {{"LC_ALL", "en_US.UTF-8"}, {"LC_CTYPE", "C"}}, ja},
    {"no setting: the locale's", std::nullopt, {{"LANG", "ja_JP.UTF-8"}}, ja},
};

TEST(LanguageSetting, WinsOverTheLocaleWhereItsTextsCanBeShown) {
    for (const SettingCase& c : kSettingCases) {
        auto* env = const_cast<Environment*>(&c.env);
        EXPECT_EQ(ChooseLanguage(c.setting, FromEnvironment(c.env), LocaleShowsUtf8(Lookup, env)), c.want) << c.what;
    }
}

// Each test leaves the program in English, as it starts.
class Catalogue : public ::testing::Test {
protected:
    void TearDown() override { SetLanguage(Language::kEnglish); }
};

TEST_F(Catalogue, EnglishIsTheTextItself) {
    const char* text = "Show this help and exit";
    EXPECT_EQ(Tr(text), text);
    const char* unknown = "a text the catalogue does not have";
    SetLanguage(ja);
    EXPECT_EQ(Tr(unknown), unknown);
}

TEST_F(Catalogue, EveryCompiledTranslationIsFoundByItsEnglish) {
    // The lookup searches the table by halves: a table out of order would
    // lose texts without a word.
    ASSERT_GT(catalogue::kJapaneseSize, 0u);
    SetLanguage(ja);
    for (std::size_t i = 0; i < catalogue::kJapaneseSize; ++i) {
        const catalogue::Translation& entry = catalogue::kJapanese[i];
        const std::string english = entry.english;  // another copy of the key
        EXPECT_STREQ(Tr(english.c_str()), entry.text) << english;
    }
}

TEST_F(Catalogue, PlaceholdersTakeTheirValuesInTheTranslationsOrder) {
    SetLanguage(ja);
    // "--replay {replay} と --record {record} は同じファイルです: ..."
    const std::string line = Tr("--replay {replay} and --record {record} are the same file: record to another one",
                                {{"record", "'b{why}'"}, {"replay", "'a'"}});
    EXPECT_EQ(line.rfind("--replay 'a' \xE3\x81\xA8 --record 'b{why}' ", 0), 0u) << line;
    SetLanguage(en);
    EXPECT_EQ(Tr("cannot read it: {why}", {{"why", "No such file or directory"}}),
              "cannot read it: No such file or directory");
}

TEST(FillIn, PutsEachValueInOnceAndLeavesTheRest) {
    EXPECT_EQ(FillIn("{a} and {b}, {a}", {{"a", "1"}, {"b", "2"}}), "1 and 2, 1");
    // A value is not read again for placeholders, whatever it holds.
    EXPECT_EQ(FillIn("file {file}: {why}", {{"file", "{why}"}, {"why", "gone"}}), "file {why}: gone");
    EXPECT_EQ(FillIn("{unknown} {a}", {{"a", "x"}}), "{unknown} x");
    EXPECT_EQ(FillIn("open { brace {a", {{"a", "x"}}), "open { brace {a");
    EXPECT_EQ(FillIn("{}{a}{", {{"a", "x"}}), "{}x{");
    EXPECT_EQ(FillIn("", {}), "");
}

TEST_F(Catalogue, ErrnoTextIsTheSystemsInEnglishAndTheCataloguesInJapanese) {
    EXPECT_EQ(ErrnoText(ENOENT), std::strerror(ENOENT));
    SetLanguage(ja);
    // "そのようなファイルやディレクトリはありません"
    EXPECT_EQ(ErrnoText(ENOENT).rfind("\xE3\x81\x9D\xE3\x81\xAE", 0), 0u) << ErrnoText(ENOENT);
    EXPECT_EQ(ErrnoText(ENOSPC), Tr("No space left on device"));
    // One the catalogue does not have: the system's own words.
    EXPECT_EQ(ErrnoText(EDOM), std::strerror(EDOM));
}

}  // namespace
}  // namespace torvane
