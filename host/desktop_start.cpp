// SPDX-License-Identifier: MIT
#include "host/desktop_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "host/catalogue.h"
#include "host/deferred_pictures.h"
#include "host/files.h"
#include "host/language.h"
#include "host/player_files.h"
#include "host/tick_log.h"
#include "host/warn.h"
#include "ui/frame_pictures.h"

namespace torvane {
namespace {

// MsgBox's style for the box that tells a runtime error: vbCritical.
constexpr int kErrorStyle = 16;

// Runs `load`, which sizes or decodes the frame pictures; false, with the
// reason in `why`, when it throws.
template <typename Load>
bool LoadingPictures(std::string& why, Load load) {
    try {
        load();
        return true;
    } catch (const std::bad_alloc&) {
        why = Tr("out of memory while loading the pictures");
    } catch (const std::exception& e) {
        why = Tr("cannot load the pictures: {why}", {{"why", e.what()}});
    }
    return false;
}

// --help and --version: the text was what the player asked for, so a
// standard output that does not take it (a full disk, /dev/full) is a
// failure, said on standard error.
int AllWritten(int status, std::ostream& out, std::ostream& err) {
    if (status != 0 || out.flush()) return status;
    const std::string why = ErrnoText(errno);
    err << "torvane: " << Tr("cannot write to standard output: {why}", {{"why", why}}) << "\n" << std::flush;
    return 1;
}

}  // namespace

void DesktopBackend::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    std::string why;
    if (!ShowBox(title, prompt, style, why))
        Warn(Tr("cannot show the message box ({why}): {title}: {text}",
                {{"why", why}, {"title", title}, {"text", prompt}}));
}

void DesktopBackend::ReportError(const std::string& message) {
    Warn(message);
    // The game's caption, and "error" in the player's language.
    const std::string title = Tr("{title}: error", {{"title", session_->runtime().form().Caption()}});
    std::string why;
    if (!ShowBox(title, message, kErrorStyle, why)) Warn(Tr("cannot show the message box: {why}", {{"why", why}}));
}

void DesktopBackend::KeyDown(KeyPlace place, std::optional<std::int16_t> code, std::int16_t shift) {
    if (const auto key = settings_->punch.Translate(place, code)) session_->Key(*key, shift, Now());
}

void DesktopBackend::FocusLost() {
    if (settings_->pause_when_unfocused && !session_->player_paused() && !session_->ended())
        session_->TogglePause(Now());
}

void DesktopBackend::FullscreenSwitched(bool on) { player_->changed().fullscreen = on; }

namespace {

int PrintBestScores(const CommandLine& options, const PlayerFilePlaces& places, std::ostream& out, std::ostream& err) {
    if (options.no_settings || !places.scores) {
        out << (options.no_settings ? Tr("No best scores are kept with --no-settings.")
                                    : Tr("No best scores are kept: there is no home folder to keep them in."))
            << "\n";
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
            err << "torvane: " << BestScoresLine(*places.scores, why) << "\n";
            return 1;
        }
    } else if (read == SmallFile::kFailed || read == SmallFile::kUnreadable) {
        err << "torvane: " << BestScoresLine(*places.scores, why) << "\n";
        return 1;
    }
    out << Tr("Best scores ({file}):", {{"file", QuoteName(*places.scores)}}) << "\n" << table.Listing();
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

bool DecodeWindowIcon(PictureRef& icon, std::string& why) {
    return LoadingPictures(why, [&] { icon = DecodeIconPicture(); });
}

std::unique_ptr<Session> CreateDesktopSession(Backend& backend, std::string& why, const PictureLoader& load) {
    std::unique_ptr<Session> session;
    LoadingPictures(why, [&] { session = std::make_unique<Session>(backend, load); });
    return session;
}

int RunDesktopGame(const std::vector<std::string>& args, const DesktopStarter& start, std::ostream& out,
                   std::ostream& err) {
    // TORVANE_TICK_LOG's file (for the tests and the benchmark): made before
    // the command line is read, even for a game that does not start.
    TickLog log;
    // A recording or the tick log sent into a pipe that closes stops there.
    KeepGoingOnBrokenPipes();
    const ParsedCommandLine command_line = ParseCommandLine(args, out, err);
    if (!command_line.options) return AllWritten(command_line.exit_status, out, err);
    const PlayerFilePlaces places = DefaultPlayerFilePlaces();
    // The player's settings: nothing in them can stop the game. Their
    // language wins over the system's from here on (--scores, the files'
    // lines, the window's).
    PlayerSettings player;
    if (!command_line.options->no_settings) {
        if (const auto path = command_line.options->settings ? command_line.options->settings : places.settings)
            player.Load(*path, err);
        SetLanguage(ChooseLanguage(player.saved().language, CurrentLanguage(), OutputShowsJapanese()));
    }
    if (command_line.options->scores)
        return AllWritten(PrintBestScores(*command_line.options, places, out, err), out, err);
    std::optional<GamePlan> plan = PrepareGame(*command_line.options, err);
    if (!plan) return kUsageExit;
    if (!command_line.options->no_settings && places.scores)
        plan->on_game_over = [&err, path = *places.scores](std::int64_t score) {
            RecordBestScore(path, score, Today(), err);
        };
    plan->settings = SettingsForRun(player.saved(), *command_line.options);
    plan->player = &player;
    // The backends take the scale and fullscreen from the options.
    CommandLine options = *command_line.options;
    options.scale = plan->settings.scale;
    options.fullscreen = plan->settings.fullscreen;

    // The backend outlives its session. When the start fails, the line is
    // printed first, then the session and the backend go (and the window and
    // display with them).
    std::string why;
    DeferredPictures pictures;
    std::unique_ptr<DesktopBackend> game = start(why);
    std::unique_ptr<Session> session;
    const auto opened = [&] {
        if (!game) return false;
        session = CreateDesktopSession(*game, why, [&pictures](std::string_view name) { return pictures.Load(name); });
        if (!session) return false;
        game->session_ = session.get();
        game->settings_ = &plan->settings;
        game->player_ = &player;
        if (!game->OpenWindow(options, why)) return false;
        session->SetTickLog(&log);
        return plan->ApplyTo(*session, why);
    };
    if (!opened()) {
        err << "torvane: " << why << "\n" << std::flush;
        return 1;
    }
    game->Show();
    session->Start(game->Now());
    // Once the first frame is drawn and on its way to the screen.
    log.FirstPresent(game->Now());
    // The first frame is the form alone: the figures' pictures are decoded
    // now, before anything can draw them.
    if (!LoadingPictures(why, [&] { pictures.DecodeAll(); })) {
        err << "torvane: " << why << "\n" << std::flush;
        return 1;
    }
    game->AfterFirstFrame();
    const int status = RunSession(*session, *game);
    game->GameEnded();
    player.Save(err);
    // The player asked for a recording and did not get it whole (the game
    // said so when the write failed, and played on).
    return status == 0 && (!plan->RecordingWhole() || TickLog::Failed()) ? 1 : status;
}

}  // namespace torvane
