// SPDX-License-Identifier: MIT
#include "host/warn.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "host/catalogue.h"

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

void EndOverLostX11Display(const char* name, int error) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) Warn(LostX11DisplayLine(name, error));
    std::_Exit(1);
}

}  // namespace torvane
