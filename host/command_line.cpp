// SPDX-License-Identifier: MIT
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace torvane {
namespace {

constexpr const char* kVersionLine = "torvane " TORVANE_VERSION_TEXT;

struct App {
    CLI::App app{"Torvane: knock down the bull that charges at you. Z throws the punch.", "torvane"};
    std::string record, replay, scale;
    bool fullscreen = false;
    CLI::Option* record_option = nullptr;
    CLI::Option* replay_option = nullptr;
    CLI::Option* scale_option = nullptr;

    App() {
        app.set_help_flag("--help", "Show this help and exit");
        app.set_version_flag("--version", kVersionLine, "Show the version and exit");
        record_option =
            app.add_option("--record", record, "Write the game's events to FILE as it is played")->type_name("FILE");
        replay_option =
            app.add_option("--replay", replay, "Show the game recorded in FILE at its own speed")->type_name("FILE");
        // Read as text and checked here, so that a bad value gets one plain line.
        scale_option = app.add_option("--scale", scale,
                                      "Show each game pixel as an N x N block (1 to 8; default: the desktop's scale)")
                           ->type_name("N");
        app.add_flag("--fullscreen", fullscreen, "Start fullscreen (Alt+Enter switches back and forth)");
    }
};

// A whole number from kMinScale to kMaxScale, written plainly (digits only).
std::optional<int> ParseScale(const std::string& text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < kMinScale || value > kMaxScale) return std::nullopt;
    return value;
}

}  // namespace

std::string Usage(const std::string&) {
    App a;
    return a.app.help();
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    App a;
    try {
        a.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << a.app.help();
        return {std::nullopt, 0};
    } catch (const CLI::CallForVersion&) {
        out << kVersionLine << "\n";
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        err << "torvane: " << e.what() << "\n" << a.app.help();
        return {std::nullopt, kUsageExit};
    }
    CommandLine options;
    if (*a.record_option) options.record = a.record;
    if (*a.replay_option) options.replay = a.replay;
    if (*a.scale_option) {
        options.scale = ParseScale(a.scale);
        if (!options.scale) {
            err << "torvane: --scale " << a.scale << ": not a whole number from " << kMinScale << " to " << kMaxScale
                << "\n";
            return {std::nullopt, kUsageExit};
        }
    }
    options.fullscreen = a.fullscreen;
    return {options, 0};
}

void GamePlan::ApplyTo(Session& session) {
    if (recorder) session.SetRecorder(recorder.get());
    if (replay) session.SetReplay(*replay);
}

std::optional<GamePlan> PrepareGame(const CommandLine& options, std::ostream& err) {
    GamePlan plan;
    if (options.replay) {
        const std::string& path = *options.replay;
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        if (file) text << file.rdbuf();
        if (!file || file.bad()) {
            err << "torvane: --replay " << path << ": cannot read it: " << std::strerror(errno) << "\n";
            return std::nullopt;
        }
        std::string error;
        plan.replay = ReadRecording(text.str(), error);
        if (!plan.replay) {
            err << "torvane: --replay " << path << ": " << error << "\n";
            return std::nullopt;
        }
    }
    if (options.record) {
        const std::string& path = *options.record;
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file) {
            err << "torvane: --record " << path << ": cannot write it: " << std::strerror(errno) << "\n";
            return std::nullopt;
        }
        plan.recorder = std::make_unique<Recorder>(file);
        if (!plan.recorder->ok()) {
            err << "torvane: --record " << path << ": cannot write it: " << std::strerror(errno) << "\n";
            return std::nullopt;
        }
    }
    return plan;
}

}  // namespace torvane
