// SPDX-License-Identifier: MIT
#include "host/tick_log.h"

#include <cstdlib>

namespace torvane {
namespace {
long long Ns(SchedTime t) { return static_cast<long long>(t.count()); }
}  // namespace

TickLog::TickLog() {
    const char* path = std::getenv("TORVANE_TICK_LOG");
    if (path && *path) file_ = std::fopen(path, "w");
}

TickLog::~TickLog() {
    if (file_) std::fclose(file_);
}

void TickLog::Create(SchedTime at) {
    if (!file_) return;
    std::fprintf(file_, "create %lld\n", Ns(at));
    std::fflush(file_);
}

void TickLog::FirstPresent(SchedTime at) {
    if (!file_ || presented_) return;
    presented_ = true;
    std::fprintf(file_, "present %lld\n", Ns(at));
    std::fflush(file_);
}

void TickLog::Start(int timer, SchedTime at) {
    if (!file_) return;
    std::fprintf(file_, "start %d %lld\n", timer, Ns(at));
    std::fflush(file_);
}

void TickLog::Tick(int timer, SchedTime at, SchedTime due) {
    if (!file_) return;
    std::fprintf(file_, "tick %d %lld %lld\n", timer, Ns(at), Ns(due));
    std::fflush(file_);
}

}  // namespace torvane
