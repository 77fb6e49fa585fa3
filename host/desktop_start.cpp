// SPDX-License-Identifier: MIT
#include "host/desktop_start.h"

#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <utility>

#include "host/files.h"

#include "ui/frame_pictures.h"

namespace torvane {

std::unique_ptr<Session> CreateDesktopSession(Backend& backend, std::string& why) {
    try {
        return std::make_unique<Session>(backend, DecodeFramePicture);
    } catch (const std::bad_alloc&) {
        why = "out of memory while loading the pictures";
    } catch (const std::exception& e) {
        why = std::string("cannot load the pictures: ") + e.what();
    }
    return nullptr;
}

namespace {

int PrintBestScores(const CommandLine& options, const PlayerFilePlaces& places, std::ostream& out, std::ostream& err) {
    if (options.no_settings || !places.scores) {
        out << (options.no_settings ? "No best scores are kept with --no-settings.\n"
                                    : "No best scores are kept: there is no home folder to keep them in.\n");
        return 0;
    }
    BestScores table;
    // Shown, not written: a file that is not a table is left where it is.
    std::string text, why;
    const SmallFile read = ReadSmallFile(*places.scores, kMaxPlayerFile, text, why);
    if (read == SmallFile::kRead) {
        if (auto parsed = BestScores::Parse(text, why)) {
            table = std::move(*parsed);
        } else {
            err << "torvane: best scores " << QuoteName(*places.scores) << ": " << why << "\n";
            return 1;
        }
    } else if (read == SmallFile::kFailed) {
        err << "torvane: best scores " << QuoteName(*places.scores) << ": " << why << "\n";
        return 1;
    }
    out << "Best scores (" << QuoteName(*places.scores) << "):\n" << table.Listing();
    return 0;
}

}  // namespace

Settings SettingsForRun(const Settings& saved, const CommandLine& options) {
    Settings run = saved;
    if (options.scale) {
        // N x N blocks at start, whatever size the window was left at.
        run.scale = options.scale;
        run.window.reset();
    }
    if (options.fullscreen) run.fullscreen = true;
    return run;
}

int RunDesktopGame(const std::vector<std::string>& args, DesktopBackend& game, std::ostream& out, std::ostream& err) {
    const ParsedCommandLine command_line = ParseCommandLine(args, out, err);
    if (!command_line.options) return command_line.exit_status;
    const PlayerFilePlaces places = DefaultPlayerFilePlaces();
    if (command_line.options->scores) return PrintBestScores(*command_line.options, places, out, err);
    std::optional<GamePlan> plan = PrepareGame(*command_line.options, err);
    if (!plan) return kUsageExit;

    // The player's settings: nothing in them can stop the game.
    PlayerSettings player;
    if (!command_line.options->no_settings) {
        if (const auto path = command_line.options->settings ? command_line.options->settings : places.settings)
            player.Load(*path, err);
        if (places.scores)
            plan->on_game_over = [&err, path = *places.scores](std::int64_t score) {
                RecordBestScore(path, score, Today(), err);
            };
    }
    plan->settings = SettingsForRun(player.saved(), *command_line.options);
    plan->player = &player;
    // The backends take the scale and fullscreen from the options.
    CommandLine options = *command_line.options;
    options.scale = plan->settings.scale;
    options.fullscreen = plan->settings.fullscreen;

    std::string why;
    if (!game.StartDisplay(why) || !game.Open(options, *plan, why)) {
        err << "torvane: " << why << "\n" << std::flush;
        return 1;
    }
    const int status = game.Run();
    player.Save(err);
    // The player asked for a recording and did not get it whole (the game
    // said so when the write failed, and played on).
    return status == 0 && !plan->RecordingWhole() ? 1 : status;
}

}  // namespace torvane
