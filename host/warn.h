// SPDX-License-Identifier: MIT
#pragma once
// The lines the program says on standard error while it plays on or ends
// (a recording that cannot be written any further, a box that cannot be
// shown, a runtime error): "torvane: " and the line. A backend whose
// standard error needs more than bytes hands over a writer of its own
// (Windows: a console takes the line as UTF-16, so that it reads right in
// any code page).

#include <string>

namespace torvane {

// Writes "torvane: LINE\n" on standard error, and flushes it.
void Warn(const std::string& line);

// Writes a whole line, its newline included, to standard error.
using LineWriter = void (*)(const std::string& line);
// The writer Warn uses from now on; null for the plain one.
void SetWarningWriter(LineWriter writer);

// Ends the program with status 1 over an X connection that broke with errno
// `error` (LostX11DisplayLine, host/catalogue.h), for Xlib's handler of a
// lost connection: the line is said once, also when several connections
// (SDL keeps two) or threads find it broken together.
[[noreturn]] void EndOverLostX11Display(const char* name, int error);

}  // namespace torvane
