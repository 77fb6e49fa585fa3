// SPDX-License-Identifier: MIT
#pragma once
// The script language of events, one a line, that the scripted backend plays
// and that a recording of a real game is written in:
//
//   tick               the next tick of the one enabled timer
//   key CODE [SHIFT]   a key-down on the window (90 is Z); SHIFT defaults to 0
//   close              the player closes the window
//   # ...              a comment, as is a blank line

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/catalogue.h"

namespace torvane {

struct TickEvent {
    bool operator==(const TickEvent&) const = default;
};
struct KeyEvent {
    std::int16_t code;
    std::int16_t shift;
    bool operator==(const KeyEvent&) const = default;
};
struct CloseEvent {
    bool operator==(const CloseEvent&) const = default;
};
struct BlankLine {
    bool operator==(const BlankLine&) const = default;
};
using ScriptEvent = std::variant<BlankLine, TickEvent, KeyEvent, CloseEvent>;

// One line of a script; nullopt when the line cannot be read. Comments read
// as blank lines. CODE and SHIFT are written in digits alone, from 0 to
// 32767: no sign.
std::optional<ScriptEvent> ParseScriptLine(std::string_view line);

// What an unreadable line's message should say it is.
inline constexpr const char* kScriptLineKinds = N_("tick, key CODE [SHIFT], close or a # comment");

// The recordings' format, and the line a recording starts with.
inline constexpr const char* kReplayFormat = "1";
inline constexpr const char* kReplayFormatLine = "# torvane replay 1";

// Line `number` (from 1) of a script or a recording, as every reader of one
// reads it (torvane-sim, --replay, the page), so that they all play the same
// file alike: as ParseScriptLine, but a UTF-8 byte-order mark before the
// first line is skipped (Windows' editors save one), and a first line that
// is the format line of another format ("# torvane replay 2", written by a
// newer game) is refused rather than read as a comment. Nullopt with what
// the line is in `why` (to follow "line N is ...", then the quoted line).
std::optional<ScriptEvent> ReadScriptLine(std::string_view line, long number, std::string& why);

// The longest line a script or a recording may have, in bytes: a longer one
// is refused at once rather than read to its end (a file of no newlines at
// all, such as /dev/zero, would never end).
inline constexpr std::size_t kMaxScriptLine = 4096;

// How much of a line a message quotes: a bad line may be of any length.
inline constexpr std::size_t kQuotedLineLimit = 80;

// The first `limit` characters of a line made safe to quote on one line of a
// message, with "..." after them when the line was longer.
std::string QuoteLine(std::string_view line, std::size_t limit = kQuotedLineLimit);

// The line an event is written as in a script (no newline); empty for a blank line.
std::string ScriptLine(const ScriptEvent& event);

// A whole script read into its events (blank lines and comments left out).
struct ParsedScript {
    std::vector<ScriptEvent> events;
    // For a line that cannot be read: its number (from 1) and its quoted text.
    std::optional<long> bad_line;
    std::string bad_text;
};
ParsedScript ParseScript(std::string_view text);

// A replay as a game plays it: each key or close with the number of ticks
// that come before it (after the previous one), so that its size grows with
// the keys pressed and not with the length of the game. Ticks after the last
// key need not be kept: a replayed game plays on without keys anyway.
struct CompactReplay {
    struct Step {
        std::uint64_t ticks_before = 0;
        ScriptEvent event;  // a KeyEvent or a CloseEvent
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;

    CompactReplay() = default;
    // From a script's events (blank lines are skipped).
    CompactReplay(const std::vector<ScriptEvent>& events);  // implicit: SetReplay takes either
    void Add(const ScriptEvent& event);

private:
    std::uint64_t ticks_ = 0;  // since the last step
};

}  // namespace torvane
