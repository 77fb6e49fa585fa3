// SPDX-License-Identifier: MIT
#pragma once
// Which language the texts around the game are shown in (host/catalogue.h),
// chosen the way each platform chooses it:
//
//   - a `language = ja|en` setting, where the settings file has one, wins;
//   - Linux: the locale's variables as gettext reads them: LANGUAGE (a list,
//     "fr:ja:en", the first language the game has wins; English when it has
//     none of them), else LC_ALL, LC_MESSAGES, LANG ("ja_JP.UTF-8");
//   - Windows: the user's UI languages (platform/win32);
//   - the page: the browser's navigator.languages;
//   - anything else: English.
//
// On Linux the texts go to a terminal in the locale's character set, so
// Japanese needs a UTF-8 one: under "ja_JP.eucJP", or the C locale (which,
// as gettext does, also sets LANGUAGE aside), the texts are English rather
// than unreadable bytes.

#include <optional>
#include <string_view>
#include <vector>

#include "host/catalogue.h"

namespace torvane {

// The language a tag names: "ja", "ja-JP", "ja_JP.UTF-8" (a locale's name,
// its language before any "_", "-", "." or "@"); "en..." English; any
// other language nullopt, as the game has no text in it.
std::optional<Language> LanguageOfTag(std::string_view tag);

// The first of the tags, in the order of preference, that names a language
// the game has; English when none does.
Language LanguageFromTags(const std::vector<std::string_view>& tags);

// The value of a `language` setting: "ja" or "en" (nullopt for any other,
// which the settings' reader reports).
std::optional<Language> LanguageSetting(std::string_view value);

// The environment variable `name`, or null when it is not set
// (std::getenv, or a table in a test).
using EnvironmentLookup = const char* (*)(const char* name, void* context);

// The language the POSIX locale's variables ask for, as above.
Language LanguageFromEnvironment(EnvironmentLookup lookup, void* context);
// From the program's own environment.
Language LanguageFromEnvironment();

// Whether the locale's character set (LC_ALL, else LC_CTYPE, else LANG) is
// UTF-8, so that a terminal shows Japanese.
bool LocaleShowsUtf8(EnvironmentLookup lookup, void* context);

// Whether the program's texts can be shown in Japanese where they go: on
// Windows always (the console takes them as UTF-16, the boxes are
// Unicode); elsewhere when the program's locale is in UTF-8.
bool OutputShowsJapanese();

// The language to use: the setting when there is one, else the platform's.
// A setting of Japanese where the output cannot show it (`shows_japanese`
// false: a C or eucJP locale) is English, as the platform's would be.
inline Language ChooseLanguage(std::optional<Language> setting, Language platform, bool shows_japanese = true) {
    const Language chosen = setting ? *setting : platform;
    return chosen == Language::kJapanese && !shows_japanese ? Language::kEnglish : chosen;
}

}  // namespace torvane
