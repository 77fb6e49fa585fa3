// SPDX-License-Identifier: MIT
// Preloaded into the game by settings.py: the program is killed (SIGKILL,
// which nothing can catch) at the moment it would rename a file over
// another, the last step of writing the settings safely. What is on the
// disk then is what a power cut or a kill at the worst moment leaves.
#include <signal.h>
#include <unistd.h>

extern "C" int rename(const char* /*from*/, const char* /*to*/) {
    kill(getpid(), SIGKILL);
    pause();
    return -1;
}
