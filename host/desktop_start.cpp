// SPDX-License-Identifier: MIT
#include "host/desktop_start.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <ostream>

#include "host/files.h"
#include "host/tick_log.h"
#include "ui/frame_pictures.h"

namespace torvane {
namespace {

// --help and --version: the text was what the player asked for, so a
// standard output that does not take it (a full disk, /dev/full) is a
// failure, said on standard error.
int AllWritten(int status, std::ostream& out, std::ostream& err) {
    if (status != 0 || out.flush()) return status;
    err << "torvane: cannot write to standard output: " << std::strerror(errno) << "\n" << std::flush;
    return 1;
}

}  // namespace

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

int RunDesktopGame(const std::vector<std::string>& args, DesktopBackend& game, std::ostream& out, std::ostream& err) {
    // A recording or the tick log sent into a pipe that closes stops there.
    KeepGoingOnBrokenPipes();
    const ParsedCommandLine command_line = ParseCommandLine(args, out, err);
    if (!command_line.options) return AllWritten(command_line.exit_status, out, err);
    std::optional<GamePlan> plan = PrepareGame(*command_line.options, err);
    if (!plan) return kUsageExit;

    std::string why;
    if (!game.StartDisplay(why) || !game.Open(*command_line.options, *plan, why)) {
        err << "torvane: " << why << "\n" << std::flush;
        return 1;
    }
    const int status = game.Run();
    // The player asked for a recording and did not get it whole (the game
    // said so when the write failed, and played on).
    return status == 0 && (!plan->RecordingWhole() || TickLog::Failed()) ? 1 : status;
}

}  // namespace torvane
