// torvane: the game. It takes no command line.

#include "platform/sdl/sdl_game.h"

int main(int, char**) { return torvane::RunGame(); }
