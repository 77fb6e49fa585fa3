// SPDX-License-Identifier: MIT
// torvane-sim: reads a script of events on standard input (tick, key CODE
// [SHIFT], close; one a line) and prints the game's state after each as one
// JSON object a line. Exit 0 when the script ran or the program ended, 2 for
// a line it cannot handle.

#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/scripted/scripted_game.h"

int main() {
#ifdef _WIN32
    // The output is the same bytes as on Linux, one "\n" a line, not CRLF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    return torvane::RunScript(std::cin, std::cout, std::cerr);
}
