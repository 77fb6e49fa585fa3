// SPDX-License-Identifier: MIT
// torvane: the game.

#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) { return torvane::RunGame(argc, argv); }
