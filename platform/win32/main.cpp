// SPDX-License-Identifier: MIT
// torvane.exe: the game.

#include "platform/win32/win32_backend.h"

int main(int argc, char** argv) { return torvane::RunGame(argc, argv); }
