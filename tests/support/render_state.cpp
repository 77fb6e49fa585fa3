// SPDX-License-Identifier: MIT
// render-state: the platform-free renderer's picture of a game state, for
// tests that compare a real window or page with it. Plays a script (the
// events of a recording, or of torvane-sim's language) on standard input
// through the session with the game's real pictures, and writes what the
// player would then see as a binary PPM file, each game pixel as an N x N
// block when --scale N is given.
//
//   render-state [--scale N] OUT.ppm < script

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/scripted/scripted_backend.h"
#include "ui/frame_pictures.h"

using namespace torvane;

int main(int argc, char** argv) {
    int scale = 1;
    std::string out_path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
        } else {
            out_path = arg;
        }
    }
    if (out_path.empty() || scale < 1 || scale > 16) {
        std::cerr << "usage: render-state [--scale N] OUT.ppm < script\n";
        return 2;
    }
    ScriptedBackend backend;
    Session session(backend, DecodeFramePicture);
    SchedTime now{0};
    session.Start(now);
    std::string line;
    for (long number = 1; !session.ended() && std::getline(std::cin, line); ++number) {
        std::string unread;
        const auto event = ReadScriptLine(line, number, unread);
        if (!event) {
            std::cerr << "render-state: line " << number << ": " << unread << ": \"" << QuoteLine(line) << "\"\n";
            return 2;
        }
        if (const auto why = PlayScriptEvent(session, *event, now)) {
            std::cerr << "render-state: line " << number << ": " << *why << "\n";
            return 2;
        }
    }
    const Canvas& f = backend.screen();
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (!out) {
        std::perror(out_path.c_str());
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", f.width() * scale, f.height() * scale);
    std::string row;
    for (int y = 0; y < f.height(); ++y) {
        row.clear();
        for (int x = 0; x < f.width(); ++x) {
            const std::uint32_t p = f.at(x, y);
            for (int k = 0; k < scale; ++k) {
                row += static_cast<char>((p >> 16) & 0xFF);
                row += static_cast<char>((p >> 8) & 0xFF);
                row += static_cast<char>(p & 0xFF);
            }
        }
        for (int k = 0; k < scale; ++k) std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
