// SPDX-License-Identifier: MIT
#pragma once
// Windows speaks UTF-16 and the game UTF-8: every text that crosses between
// them (window titles, message boxes, the command line) goes through here.

#include <string>
#include <vector>

namespace torvane {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// The program's arguments as Windows has them, read in UTF-16 (never
// through the ANSI code page, which would turn a name outside it into
// question marks or a look-alike), as UTF-8; the first is the program.
std::vector<std::string> Utf8Arguments();

}  // namespace torvane
