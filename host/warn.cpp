// SPDX-License-Identifier: MIT
#include "host/warn.h"

#include <atomic>
#include <cstdio>

namespace torvane {
namespace {

// Set once at the start; read from any thread that has something to say.
std::atomic<LineWriter> writer{nullptr};

}  // namespace

void Warn(const std::string& line) {
    const std::string text = "torvane: " + line + "\n";
    if (const LineWriter write = writer.load()) {
        write(text);
        return;
    }
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void SetWarningWriter(LineWriter line_writer) { writer.store(line_writer); }

}  // namespace torvane
