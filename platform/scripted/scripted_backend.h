// SPDX-License-Identifier: MIT
#pragma once
// The scripted backend: a game with no display, driven by a script of
// events (host/script.h), one a line. It is how every behaviour of the game
// can be played and watched without a window. Its clock is virtual: a tick
// moves it straight to the next deadline.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/script.h"
#include "host/session.h"
#include "ui/picture.h"
#include "ui/render.h"

namespace torvane {

// The scripted backend answers the message box at once, as if OK were
// pressed, remembers what it showed, and keeps its own copy of the screen
// made only of the rectangles it was asked to present.
class ScriptedBackend : public Backend {
public:
    struct Message {
        std::string prompt;
        std::string title;
        int style;
    };
    ScriptedBackend();

    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;

    const std::optional<Message>& message() const { return message_; }
    const std::optional<std::string>& error() const { return error_; }
    // What a player would see: every presented rectangle copied in.
    const Canvas& screen() const { return screen_; }

private:
    std::optional<Message> message_;
    std::optional<std::string> error_;
    Canvas screen_;
};

// Pictures for a runtime without a display: 64 x 64 and blank, one object per
// frame, which is all the game's logic can tell of them.
PictureRef BlankFramePicture(std::string_view name);

// Plays one event of a script at the virtual time `now` (a tick moves `now`
// to its deadline). Returns an error text for an event that cannot be played.
std::optional<std::string> PlayScriptEvent(Session& session, const ScriptEvent& event, SchedTime& now);

// Runs a whole script against a fresh game, writing the trace to `out` and
// errors to `err`. Returns the exit status: 0 when the script ran (or the
// program ended), 2 for a line that cannot be handled (or is longer than
// kMaxScriptLine), 1 after a runtime error, when the script cannot be read
// or the trace cannot be written.
int RunScript(LineReader& in, std::ostream& out, std::ostream& err);

}  // namespace torvane
