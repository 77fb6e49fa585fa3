// SPDX-License-Identifier: MIT
#include "host/language.h"

#include <cstdlib>
#include <string>

namespace torvane {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char* Variable(EnvironmentLookup lookup, void* context, const char* name) {
    const char* value = lookup(name, context);
    return value && *value ? value : nullptr;
}

// The locale a category is in: LC_ALL, then the category's own variable,
// then LANG, the first that is set and not empty; the C locale without any.
std::string_view LocaleOf(EnvironmentLookup lookup, void* context, const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"})
        if (const char* value = Variable(lookup, context, name)) return value;
    return "C";
}

// The C locale itself, whose texts are the program's own: gettext sets
// LANGUAGE aside in it. ("C.UTF-8" is a locale of its own, in UTF-8.)
bool IsCLocale(std::string_view locale) { return locale == "C" || locale == "POSIX"; }

// Whether text in this locale's character set is UTF-8: the codeset after
// the "." ("ja_JP.UTF-8", "C.utf8"). A locale that names none is in its
// system's default set, which for Japanese is EUC-JP.
bool ShowsUtf8(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string codeset = Lower(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
    return codeset == "utf-8" || codeset == "utf8";
}

}  // namespace

std::optional<Language> LanguageOfTag(std::string_view tag) {
    const std::string language = Lower(tag.substr(0, tag.find_first_of("_-.@")));
    if (language == "ja") return Language::kJapanese;
    if (language == "en") return Language::kEnglish;
    return std::nullopt;
}

Language LanguageFromTags(const std::vector<std::string_view>& tags) {
    for (std::string_view tag : tags)
        if (const auto language = LanguageOfTag(tag)) return *language;
    return Language::kEnglish;
}

std::optional<Language> LanguageSetting(std::string_view value) {
    if (value == "ja") return Language::kJapanese;
    if (value == "en") return Language::kEnglish;
    return std::nullopt;
}

Language LanguageFromEnvironment(EnvironmentLookup lookup, void* context) {
    // The terminal shows the characters of the locale's character set.
    if (!LocaleShowsUtf8(lookup, context)) return Language::kEnglish;
    const std::string_view messages = LocaleOf(lookup, context, "LC_MESSAGES");
    if (IsCLocale(messages)) return Language::kEnglish;
    if (const char* list = Variable(lookup, context, "LANGUAGE")) {
        std::vector<std::string_view> tags;
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            tags.push_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        // As gettext: the list alone decides, and a list of languages the
        // game has none of means its own texts, English.
        return LanguageFromTags(tags);
    }
    return LanguageOfTag(messages).value_or(Language::kEnglish);
}

bool LocaleShowsUtf8(EnvironmentLookup lookup, void* context) {
    return ShowsUtf8(LocaleOf(lookup, context, "LC_CTYPE"));
}

bool OutputShowsJapanese() {
#ifdef _WIN32
    return true;
#else
    return LocaleShowsUtf8([](const char* name, void*) -> const char* { return std::getenv(name); }, nullptr);
#endif
}

Language LanguageFromEnvironment() {
    return LanguageFromEnvironment([](const char* name, void*) -> const char* { return std::getenv(name); }, nullptr);
}

}  // namespace torvane
