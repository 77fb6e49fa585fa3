// SPDX-License-Identifier: MIT
#include "host/tick_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/catalogue.h"
#include "host/warn.h"

namespace torvane {
namespace {
long long Ns(SchedTime t) { return static_cast<long long>(t.count()); }
bool failed = false;
}  // namespace

bool TickLog::Failed() { return failed; }

void TickLog::Flush() {
    if (std::fflush(file_) == 0 && !std::ferror(file_)) return;
    const int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    failed = true;
    Warn(Tr("cannot write the tick log any further: {why}; the game goes on without it", {{"why", ErrnoText(error)}}));
}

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
    Flush();
}

void TickLog::FirstPresent(SchedTime at) {
    if (!file_ || presented_) return;
    presented_ = true;
    std::fprintf(file_, "present %lld\n", Ns(at));
    Flush();
}

void TickLog::Start(int timer, SchedTime at) {
    if (!file_) return;
    std::fprintf(file_, "start %d %lld\n", timer, Ns(at));
    Flush();
}

void TickLog::Tick(int timer, SchedTime at, SchedTime due) {
    if (!file_) return;
    std::fprintf(file_, "tick %d %lld %lld\n", timer, Ns(at), Ns(due));
    Flush();
}

}  // namespace torvane
