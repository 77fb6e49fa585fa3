// SPDX-License-Identifier: MIT
#pragma once
// Windows speaks UTF-16 and the game UTF-8: every text that crosses between
// them (window titles, message boxes) goes through here. (The command line
// is read in UTF-16 by host/files.h's Utf8Arguments.)

#include <string>

namespace torvane {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace torvane
