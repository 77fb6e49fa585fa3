// SPDX-License-Identifier: MIT
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

#include "host/catalogue.h"
#include "host/files.h"

namespace torvane {
namespace {

constexpr const char* kVersionLine = "torvane " TORVANE_VERSION_TEXT;

// --help's last words: the settings, their file and the best scores.
constexpr const char* kSettingsHelp = N_(
    "Settings, kept in a file of one `name = value` a line (`#` a comment):\n"
    "  scale = N                    each game pixel an N x N block (1 to 8)\n"
    "  fullscreen = yes|no          start fullscreen\n"
    "  window = WxH [at X,Y]        the window's size (and place) as it was left\n"
    "  monitor = NAME               the monitor the window was on\n"
    "  punch = KEYS                 the punch keys, by their place on a US keyboard\n"
    "                               (Z, Space, LeftCtrl, ...) or key:Q for the key\n"
    "                               labelled Q; default key:Z; the keys of Pause\n"
    "                               and Alt+Enter are refused\n"
    "  pause-when-unfocused = yes|no   pause when the window loses the keyboard\n"
    "                               (default yes)\n"
    "  language = ja|en             the language of these texts (default: the\n"
    "                               system's; Japanese only where the terminal\n"
    "                               shows UTF-8)\n"
    "The command line wins for its run and is not written back; what the player\n"
    "changes while playing (Alt+Enter, the window's size and place) is. A bad value\n"
    "is one line naming the file, the line and the value, and that setting keeps its\n"
    "default; a file that cannot be read is one line, is left as it is, and the\n"
    "defaults play.\n"
    "Files: $XDG_CONFIG_HOME/torvane/settings (~/.config/torvane/settings) and the\n"
    "ten best scores in $XDG_STATE_HOME/torvane/scores (~/.local/state/torvane/scores);\n"
    "on Windows %APPDATA%\\Torvane\\settings and scores, or beside torvane.exe when a\n"
    "settings file is there.");

struct App {
    CLI::App app{Tr("Torvane: knock down the bull that charges at you. Z throws the punch."), "torvane"};
    std::string record, replay, scale, settings;
    bool fullscreen = false, no_settings = false, scores = false;
    CLI::Option* record_option = nullptr;
    CLI::Option* replay_option = nullptr;
    CLI::Option* scale_option = nullptr;
    CLI::Option* settings_option = nullptr;

    App() {
        // --help's words in the player's language; the options and their
        // values' names (FILE, N) as they are typed.
        app.get_formatter()->label("Usage", Tr("Usage"));
        app.get_formatter()->label("OPTIONS", Tr("OPTIONS"));
        app.option_defaults()->group(Tr("Options"));
        app.set_help_flag("--help", Tr("Show this help and exit"));
        app.set_version_flag("--version", kVersionLine, Tr("Show the version and exit"));
        record_option = app.add_option("--record", record, Tr("Write the game's events to FILE as it is played"))
                            ->type_name("FILE");
        replay_option = app.add_option("--replay", replay, Tr("Show the game recorded in FILE at its own speed"))
                            ->type_name("FILE");
        // Read as text and checked here, so that a bad value gets one plain line.
        scale_option =
            app.add_option("--scale", scale,
                           Tr("Show each game pixel as an N x N block (1 to 8; default: the desktop's scale)"))
                ->type_name("N");
        app.add_flag("--fullscreen", fullscreen, Tr("Start fullscreen (Alt+Enter switches back and forth)"));
        settings_option =
            app.add_option("--settings", settings, Tr("Read and keep the settings in FILE instead"))->type_name("FILE");
        app.add_flag("--no-settings", no_settings, Tr("Read and write no settings and no best scores"));
        app.add_flag("--scores", scores, Tr("Show the best scores and exit"));
        app.footer(Tr(kSettingsHelp));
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
    {"--record", N_("the file to write the game to")},
    {"--replay", N_("the file of a recorded game")},
    {"--scale", N_("a whole number from 1 to 8")},
    {"--settings", N_("the settings file")},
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

// CLI11's words for what it could not take, in English; in another
// language the game's own words for the faults its command line can have.
std::string ParseErrorLine(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (CurrentLanguage() == Language::kEnglish) return what;
    const std::size_t colon = what.find(": ");
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && colon != std::string::npos)
        return Tr("the game does not take {arguments}", {{"arguments", what.substr(colon + 2)}});
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.rfind("--", 0) == 0 && colon != std::string::npos)
        return Tr("{option} is given more than once", {{"option", what.substr(0, colon)}});
    return Tr("the command line is not as the game takes it: {why}", {{"why", what}});
}

ParsedCommandLine RefuseMissingValue(const ValueOption& option, const App& a, std::ostream& err) {
    err << "torvane: " << Tr("{option} needs a value: {value}", {{"option", option.name}, {"value", Tr(option.value)}})
        << "\n"
        << a.app.help();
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
        err << "torvane: " << QuoteName(ParseErrorLine(e)) << "\n" << a.app.help();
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
            err << "torvane: "
                << Tr("--scale {value}: not a whole number from {min} to {max}", {{"value", QuoteName(a.scale)},
                                                                                  {"min", std::to_string(kMinScale)},
                                                                                  {"max", std::to_string(kMaxScale)}})
                << "\n";
            return {std::nullopt, kUsageExit};
        }
    }
    options.fullscreen = a.fullscreen;
    if (*a.settings_option && a.no_settings) {
        err << "torvane: " << Tr("--settings and --no-settings: give one or the other") << "\n";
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
            err << "torvane: "
                << Tr("--replay {replay} and --record {record} are the same file: record to another one",
                      {{"replay", Named(*options.replay)}, {"record", Named(*options.record)}})
                << "\n";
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
            const std::string why = ErrnoText(errno);
            err << "torvane: --replay " << name << ": " << Tr("cannot read it: {why}", {{"why", why}}) << "\n";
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
