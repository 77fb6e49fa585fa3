// SPDX-License-Identifier: MIT
#include "host/desktop_start.h"

#include <exception>
#include <new>
#include <optional>
#include <ostream>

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

int RunDesktopGame(const std::vector<std::string>& args, DesktopBackend& game, std::ostream& out, std::ostream& err) {
    const ParsedCommandLine command_line = ParseCommandLine(args, out, err);
    if (!command_line.options) return command_line.exit_status;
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
    return status == 0 && !plan->RecordingWhole() ? 1 : status;
}

}  // namespace torvane
