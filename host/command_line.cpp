// SPDX-License-Identifier: MIT
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

#include "host/files.h"

namespace torvane {
namespace {

constexpr const char* kVersionLine = "torvane " TORVANE_VERSION_TEXT;

constexpr const char* kSettingsHelp = R"(Settings, kept in a file of one `name = value` a line (`#` a comment):
  scale = N                    each game pixel an N x N block (1 to 8)
  fullscreen = yes|no          start fullscreen
  window = WxH [at X,Y]        the window's size (and place) as it was left
  monitor = NAME               the monitor the window was on
  punch = KEYS                 the punch keys, by their place on a US keyboard
                               (Z, Space, LeftCtrl, ...) or key:Q for the key
                               labelled Q; default key:Z; the keys of Pause
                               and Alt+Enter are refused
  pause-when-unfocused = yes|no   pause when the window loses the keyboard
                               (default yes)
The command line wins for its run and is not written back; what the player
changes while playing (Alt+Enter, the window's size and place) is. A bad value
is one line naming the file, the line and the value, and that setting keeps its
default; a file that cannot be read is one line, is left as it is, and the
defaults play.
Files: $XDG_CONFIG_HOME/torvane/settings (~/.config/torvane/settings) and the
ten best scores in $XDG_STATE_HOME/torvane/scores (~/.local/state/torvane/scores);
on Windows %APPDATA%\Torvane\settings and scores, or beside torvane.exe when a
settings file is there.)";

struct App {
    CLI::App app{"Torvane: knock down the bull that charges at you. Z throws the punch.", "torvane"};
    std::string record, replay, scale, settings;
    bool fullscreen = false, no_settings = false, scores = false;
    CLI::Option* record_option = nullptr;
    CLI::Option* replay_option = nullptr;
    CLI::Option* scale_option = nullptr;
    CLI::Option* settings_option = nullptr;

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
        settings_option =
            app.add_option("--settings", settings, "Read and keep the settings in FILE instead")->type_name("FILE");
        app.add_flag("--no-settings", no_settings, "Read and write no settings and no best scores");
        app.add_flag("--scores", scores, "Show the best scores and exit");
        app.footer(kSettingsHelp);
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

// What each option's value is, for the line that says it is missing.
struct ValueOption {
    const char* name;
    const char* value;
};
constexpr ValueOption kValueOptions[] = {
    {"--record", "the file to write the game to"},
    {"--replay", "the file of a recorded game"},
    {"--scale", "a whole number from 1 to 8"},
    {"--settings", "the settings file"},
};

// The option whose value is missing: at the end of the line, or followed by
// what reads as another option. Nullptr when every value is there.
const ValueOption* MissingValue(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        for (const ValueOption& option : kValueOptions) {
            if (std::strcmp(argv[i], option.name) != 0) continue;
            if (i + 1 == argc || std::strncmp(argv[i + 1], "--", 2) == 0) return &option;
            ++i;  // the value, whatever it says
            break;
        }
    }
    return nullptr;
}

bool LooksLikeOption(const std::string& value) { return value.rfind("--", 0) == 0; }

// A file's name as a message gives it: an empty one shows as "".
std::string Named(const std::string& name) { return name.empty() ? "\"\"" : QuoteName(name); }

ParsedCommandLine RefuseMissingValue(const ValueOption& option, const App& a, std::ostream& err) {
    err << "torvane: " << option.name << " needs a value: " << option.value << "\n" << a.app.help();
    return {std::nullopt, kUsageExit};
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    App a;
    if (const ValueOption* missing = MissingValue(argc, argv)) return RefuseMissingValue(*missing, a, err);
    try {
        a.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << a.app.help();
        return {std::nullopt, 0};
    } catch (const CLI::CallForVersion&) {
        out << kVersionLine << "\n";
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        err << "torvane: " << QuoteName(e.what()) << "\n" << a.app.help();
        return {std::nullopt, kUsageExit};
    }
    // --record=--fullscreen: a file named so is given as ./--fullscreen.
    const std::string* values[] = {&a.record, &a.replay, &a.scale, &a.settings};  // in kValueOptions' order
    const CLI::Option* given[] = {a.record_option, a.replay_option, a.scale_option, a.settings_option};
    for (std::size_t i = 0; i < std::size(values); ++i)
        if (*given[i] && LooksLikeOption(*values[i])) return RefuseMissingValue(kValueOptions[i], a, err);
    CommandLine options;
    if (*a.record_option) options.record = a.record;
    if (*a.replay_option) options.replay = a.replay;
    if (*a.scale_option) {
        options.scale = ParseScale(a.scale);
        if (!options.scale) {
            err << "torvane: --scale " << QuoteName(a.scale) << ": not a whole number from " << kMinScale << " to "
                << kMaxScale << "\n";
            return {std::nullopt, kUsageExit};
        }
    }
    options.fullscreen = a.fullscreen;
    if (*a.settings_option && a.no_settings) {
        err << "torvane: --settings and --no-settings: give one or the other\n";
        return {std::nullopt, kUsageExit};
    }
    if (*a.settings_option) options.settings = a.settings;
    options.no_settings = a.no_settings;
    options.scores = a.scores;
    return {options, 0};
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
}

bool GamePlan::ApplyTo(Session& session, std::string& why) {
    if (record_file) {
        if (!record_file->Begin(why)) {
            why = "--record " + Named(record_file->path()) + ": " + why;
            return false;
        }
        recorder = std::make_unique<Recorder>(std::move(record_file));
        session.SetRecorder(recorder.get());
    }
    if (replay) session.SetReplay(std::move(*replay));
    if (on_game_over) session.SetOnGameOver(on_game_over);
    return true;
}

std::optional<GamePlan> PrepareGame(const CommandLine& options, std::ostream& err) {
    GamePlan plan;
    if (options.replay && options.record) {
        const auto in = IdentifyFile(*options.replay), out = IdentifyFile(*options.record);
        if (in && out && *in == *out) {
            err << "torvane: --replay " << Named(*options.replay) << " and --record " << Named(*options.record)
                << " are the same file: record to another one\n";
            return std::nullopt;
        }
    }
    if (options.replay) {
        const std::string name = Named(*options.replay);
        if (const auto device = DeviceName(*options.replay)) {
            err << "torvane: --replay " << name << ": " << DeviceNameRefused(*device) << "\n";
            return std::nullopt;
        }
        const int fd = OpenForReading(*options.replay);
        if (fd < 0) {
            err << "torvane: --replay " << name << ": cannot read it: " << std::strerror(errno) << "\n";
            return std::nullopt;
        }
        std::string error;
        plan.replay = ReadReplayFrom(fd, error);
        CloseFile(fd);
        if (!plan.replay) {
            err << "torvane: --replay " << name << ": " << error << "\n";
            return std::nullopt;
        }
    }
    if (options.record) {
        std::string error;
        plan.record_file = RecordingFile::Check(*options.record, error);
        if (!plan.record_file) {
            err << "torvane: --record " << Named(*options.record) << ": " << error << "\n";
            return std::nullopt;
        }
    }
    return plan;
}

}  // namespace torvane
