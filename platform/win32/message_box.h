// SPDX-License-Identifier: MIT
#pragma once
// Windows' own message box, for the game's MsgBox and for the program's
// errors; and where the program's own lines go when it has no console.
//
// A program of the Windows subsystem starts with no console. Started from a
// command prompt it writes its usage and its errors there; started from
// Explorer or a shortcut it has nowhere to write them, and an error would
// end the program with nothing shown at all: then the same line is shown in
// a message box as well.

#include <cstdio>
#include <streambuf>
#include <string>

#include "platform/win32/windows_headers.h"

namespace torvane {

// The title of the program's own boxes.
inline constexpr char kProgramTitle[] = "Torvane";

// Modal over `owner` (or on its own, with none), until dismissed. `style`
// is MsgBox's: its icon bits are Windows' own (16 error, 32 question, 48
// warning, 64 information).
void ShowMessageBox(HWND owner, const std::string& prompt, const std::string& title, int style);

// Answers OK on the message box that is up over `owner`, as a click would
// (a pad's face button, for a player with no keyboard at hand).
void PressOk(HWND owner);

// Takes the console of the program that started this one, if there is one
// and standard output and error lead nowhere yet.
void AttachParentConsole();

// Writes UTF-8 text to standard output or error: to a console as UTF-16,
// so that it reads right in the console's code page whatever it is (932 on
// a Japanese Windows, 65001), and to a file or a pipe as the UTF-8 bytes.
void WriteLines(std::FILE* stream, const std::string& utf8);

// A stream for the program's own lines (its usage, its errors): written to
// standard output or error as they come; where that leads nowhere, they are
// kept and shown in a box titled "Torvane" as well, with the error icon for
// errors, when the stream is flushed (and at the latest when it goes).
class ToldLines final : public std::streambuf {
public:
    ToldLines(std::FILE* stream, bool errors);
    ~ToldLines() override;
    ToldLines(const ToldLines&) = delete;
    ToldLines& operator=(const ToldLines&) = delete;

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::FILE* stream_;
    bool errors_;
    bool seen_;            // the stream leads to a console, a file or a pipe
    bool console_;         // to a console: written as UTF-16, in whole lines
    std::string pending_;  // the console's line so far
    std::string kept_;     // for the box, when it does not
};

// An error that ends the program: "torvane: " and the line on standard
// error, and always a box (the player may be looking at the window alone).
void TellError(HWND owner, const std::string& line);

}  // namespace torvane
