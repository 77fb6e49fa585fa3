// SPDX-License-Identifier: MIT
// torvane: the game.

#include "platform/linux/launcher.h"

int main(int argc, char** argv) { return torvane::RunGame(argc, argv); }
