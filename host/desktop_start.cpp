// SPDX-License-Identifier: MIT
#include "host/desktop_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <ostream>

#include "host/catalogue.h"
#include "host/files.h"
#include "host/tick_log.h"
#include "host/warn.h"
#include "ui/frame_pictures.h"

namespace torvane {
namespace {

// MsgBox's style for the box that tells a runtime error: vbCritical.
constexpr int kErrorStyle = 16;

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

std::unique_ptr<Session> CreateDesktopSession(Backend& backend, std::string& why) {
    try {
        return std::make_unique<Session>(backend, DecodeFramePicture);
    } catch (const std::bad_alloc&) {
        why = Tr("out of memory while loading the pictures");
    } catch (const std::exception& e) {
        why = Tr("cannot load the pictures: {why}", {{"why", e.what()}});
    }
    return nullptr;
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
    std::optional<GamePlan> plan = PrepareGame(*command_line.options, err);
    if (!plan) return kUsageExit;

    // The backend outlives its session. When the start fails, the line is
    // printed first, then the session and the backend go (and the window and
    // display with them).
    std::string why;
    std::unique_ptr<DesktopBackend> game = start(why);
    std::unique_ptr<Session> session;
    const auto opened = [&] {
        if (!game) return false;
        session = CreateDesktopSession(*game, why);
        if (!session) return false;
        game->session_ = session.get();
        if (!game->OpenWindow(*command_line.options, why)) return false;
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
    game->AfterFirstFrame();
    const int status = RunSession(*session, *game);
    // The player asked for a recording and did not get it whole (the game
    // said so when the write failed, and played on).
    return status == 0 && (!plan->RecordingWhole() || TickLog::Failed()) ? 1 : status;
}

}  // namespace torvane
