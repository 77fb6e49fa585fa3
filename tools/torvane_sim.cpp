// torvane-sim: reads a script of events on standard input (tick, key CODE
// [SHIFT], close; one a line) and prints the game's state after each as one
// JSON object a line. Exit 0 when the script ran or the program ended, 2 for
// a line it cannot handle.

#include <iostream>

#include "platform/scripted/script.h"

int main() {
    std::ios::sync_with_stdio(false);
    return torvane::RunScript(std::cin, std::cout, std::cerr);
}
