#pragma once
// The scripted runtime: a backend with no display, driven by a script of
// events, one per line. It is how every behaviour of the game can be played
// and watched without a window.
//
//   tick               the next tick of the one enabled timer
//   key CODE [SHIFT]   a key-down on the window (90 is Z); SHIFT defaults to 0
//   close              the player closes the window

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/form_runtime.h"
#include "platform/runtime.h"
#include "ui/picture.h"

namespace torvane {

struct TickEvent {};
struct KeyEvent {
    std::int16_t code;
    std::int16_t shift;
};
struct CloseEvent {};
struct BlankLine {};
using ScriptEvent = std::variant<BlankLine, TickEvent, KeyEvent, CloseEvent>;

// One line of a script; nullopt when the line cannot be read.
std::optional<ScriptEvent> ParseScriptLine(std::string_view line);

// A line's text made safe to quote on one line of a message.
std::string QuoteLine(std::string_view line);

// The scripted host answers the message box at once, as if OK were pressed,
// and remembers what it showed.
class ScriptedHost : public Host {
public:
    struct Message {
        std::string prompt;
        std::string title;
        int style;
    };
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;
    const std::optional<Message>& message() const { return message_; }

private:
    std::optional<Message> message_;
};

// Pictures for a runtime without a display: 64 x 64 and blank, one object per
// frame, which is all the game's logic can tell of them.
PictureRef BlankFramePicture(std::string_view name);

// Runs a whole script against a fresh game, writing the trace to `out` and
// errors to `err`. Returns the exit status: 0 when the script ran (or the
// program ended), 2 for a line that cannot be handled, 1 after a runtime error.
int RunScript(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace torvane
