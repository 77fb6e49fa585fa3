// SPDX-License-Identifier: MIT
// torvane-sim: reads a script of events (tick, key CODE [SHIFT], close; one a
// line) from FILE or standard input and prints the game's state after each
// as one JSON object a line. Exit 0 when the script ran or the program
// ended, 1 when the input cannot be read, 2 for a line it cannot handle or a
// command line it does not take.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "host/files.h"
#include "platform/scripted/scripted_backend.h"

namespace {

constexpr const char* kUsage =
    "Usage: torvane-sim [FILE]\n"
    "Plays the script of events in FILE (or standard input) against the game with no display\n"
    "and prints the game's state after each event, one JSON object a line.\n"
    "Script lines: tick, key CODE [SHIFT], close, # comment.\n"
    "\n"
    "  --help     Show this help and exit\n"
    "  --version  Show the version and exit\n"
    "A FILE whose name begins with a dash is given as ./-name.\n";

// --help and --version: text that could not be written is a failure.
int Written() {
    if (std::cout.flush()) return 0;
    std::cerr << "torvane-sim: cannot write to standard output: " << std::strerror(errno) << "\n";
    return 1;
}

int Refuse(const std::string& why) {
    std::cerr << "torvane-sim: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned closed = torvane::EnsureStandardStreams();
#ifdef _WIN32
    // The output is the same bytes as on Linux, one "\n" a line, not CRLF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args = torvane::Utf8Arguments(argc, argv);
    std::string file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return Written();
        }
        if (arg == "--version") {
            std::cout << "torvane-sim " TORVANE_VERSION_TEXT "\n";
            return Written();
        }
        if (arg.empty() || arg[0] == '-') return Refuse("unknown option " + torvane::QuoteName(arg));
        if (!file.empty()) return Refuse("one FILE only, not also " + torvane::QuoteName(arg));
        file = arg;
    }

    int fd = 0;
    if (!file.empty()) {
        fd = torvane::OpenForReading(file);
        if (fd < 0) {
            std::cerr << "torvane-sim: " << torvane::QuoteName(file) << ": cannot read it: " << std::strerror(errno)
                      << "\n";
            return 1;
        }
    } else if (closed & 1u) {
        std::cerr << "torvane-sim: cannot read the script: standard input is closed\n";
        return 1;
    }
#ifdef _WIN32
    _setmode(fd, _O_BINARY);
#endif
    torvane::LineReader in(fd, torvane::kMaxScriptLine);
    return torvane::RunScript(in, std::cout, std::cerr);
}
