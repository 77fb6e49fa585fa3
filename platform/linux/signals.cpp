// SPDX-License-Identifier: MIT
#include "platform/linux/signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace torvane {
namespace {

void Stop(int number) { _exit(128 + number); }

}  // namespace

void EndOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = Stop;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&action.sa_mask, number);
    }
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace torvane
