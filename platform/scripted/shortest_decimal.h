// SPDX-License-Identifier: MIT
#pragma once
// The shortest decimal text of a float or double that reads back as the same
// value, written the way std::to_chars(first, last, value) writes it: plain
// decimal or scientific, whichever is shorter (plain on a tie), "-0" for
// negative zero, integers past the significant digits written in full.
//
// The trace uses std::to_chars where the standard library has it for
// floating point; this is what it uses where the library has only the
// integer overloads (the WebAssembly build's). It is built everywhere, so
// that its tests compare it with the real std::to_chars on the desktop.

#include <string>

namespace torvane {

std::string ShortestDecimal(float v);
std::string ShortestDecimal(double v);

}  // namespace torvane
