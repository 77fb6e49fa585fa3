// SPDX-License-Identifier: MIT
// torvane.exe: the game. Its arguments are read as Windows holds them, in
// UTF-16, and handed on as UTF-8, so a file name in any script reaches the
// game as it was typed.

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_game.h"

int main() {
    std::vector<std::string> args = torvane::Utf8Arguments();
    if (args.empty()) args.emplace_back("torvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return torvane::RunGame(static_cast<int>(args.size()), argv.data());
}
