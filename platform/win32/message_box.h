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

#include <string>

#include "platform/win32/windows_headers.h"

namespace torvane {

// The title of the program's own boxes.
inline constexpr char kProgramTitle[] = "Torvane";

// Modal over `owner` (or on its own, with none), until dismissed. `style`
// is MsgBox's: its icon bits are Windows' own (16 error, 32 question, 48
// warning, 64 information).
void ShowMessageBox(HWND owner, const std::string& prompt, const std::string& title, int style);

// Takes the console of the program that started this one, if there is one
// and standard output and error lead nowhere yet.
void AttachParentConsole();

// Writes the program's own lines (`text`, its usage or an error) to standard
// output or error; where that leads nowhere, shows them in a box titled
// "Torvane" too, with the error icon for an error.
void Tell(const std::string& text, bool error);

// An error that ends the program: "torvane: " and the line on standard
// error, and always a box (the player may be looking at the window alone).
void TellError(HWND owner, const std::string& line);

}  // namespace torvane
