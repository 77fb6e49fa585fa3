// SPDX-License-Identifier: MIT
#pragma once
// The texts around the game in the player's language: --help, the error and
// warning lines, the message boxes of errors, the title's "(paused)". The
// game's own texts (its caption, SCORE, GAME OVER, the score and the GAME
// OVER box) are the game's and never go through here.
//
// Each text is written in the code in English, as Tr("..."), and that
// English is its key in the catalogue (po/ja.po, a gettext catalogue
// compiled into the program at build time; nothing is read when it runs).
// A placeholder is a name in braces, filled in by Tr's arguments:
//
//     err << Tr("--replay {file}: cannot read it: {why}", {{"file", name}, {"why", ErrnoText(errno)}});
//
// A translation holds the same placeholders in the order its language
// wants; the catalogue test (tests/l10n) fails on one that lost any, and the
// build leaves such a translation out, so the player sees the English.

#include <initializer_list>
#include <string>
#include <string_view>

namespace torvane {

enum class Language { kEnglish, kJapanese };

// The language of every text from now on, for the whole program: chosen
// once at the start (host/language.h says how), English until then.
void SetLanguage(Language language);
Language CurrentLanguage();

// The language's own tag, as a page's lang attribute or a setting writes it.
const char* LanguageTag(Language language);

// The text in the current language: its translation, or `english` itself
// when the language is English or the catalogue has none.
const char* Tr(const char* english);

struct TextArg {
    std::string_view name;  // without the braces
    std::string_view value;
};
// Tr, then each {name} replaced by its value. A value is put in as it is
// (braces in a file's name stay); a placeholder with no value stays as written.
std::string Tr(const char* english, std::initializer_list<TextArg> args);
std::string FillIn(std::string_view text, std::initializer_list<TextArg> args);

// Marks a text for the catalogue without looking it up, for a table of
// texts that Tr is given later (the catalogue's extractor looks for Tr and N_).
constexpr const char* N_(const char* english) { return english; }

// The system's words for an errno value (strerror) in the current language:
// the C library's own in English, the catalogue's for the errors a file or a
// display gives in Japanese (the C library's for the others).
std::string ErrnoText(int error);

// The line of a display that went away, "lost the display :0 (why)", for
// every backend: `name` as the environment gave it, or null.
std::string LostDisplayLine(const char* name, const std::string& why);
// The same for an X connection that broke with errno `error`: a server that
// went away shows as an end of file or a broken pipe, and no memory for the
// connection's buffers is said as such.
std::string LostX11DisplayLine(const char* name, int error);

}  // namespace torvane
