// SPDX-License-Identifier: MIT
#pragma once
// The player's settings: one small text file a person can read and edit,
// one `name = value` a line, `#` comments. Reading it never stops the game:
// a bad value is one line naming the file, the line and the value, and
// that setting keeps its default; a line of a name the program does not
// know (a newer version's) is kept as it is and written back unchanged, as
// are the comments and the lines that were bad.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalogue.h"
#include "host/punch_keys.h"

namespace torvane {

// A window's size and, where the system lets a program place its window,
// where it was (its top-left corner on the desktop).
struct WindowPlace {
    int width = 0, height = 0;
    std::optional<int> x, y;  // both or neither
    bool operator==(const WindowPlace&) const = default;
};

struct Settings {
    std::optional<int> scale;  // nullopt: the desktop's scale
    bool fullscreen = false;
    std::optional<WindowPlace> window;   // nullopt: the frame at the scale, where the system puts it
    std::optional<std::string> monitor;  // the monitor it was on, by the system's name for it
    PunchKeys punch;
    bool pause_when_unfocused = true;
    // The texts' language, "ja" or "en"; nullopt: the system's.
    std::optional<Language> language;
    bool operator==(const Settings&) const = default;
};

// The names, as the file spells them.
inline constexpr std::string_view kSettingScale = "scale";
inline constexpr std::string_view kSettingFullscreen = "fullscreen";
inline constexpr std::string_view kSettingWindow = "window";
inline constexpr std::string_view kSettingMonitor = "monitor";
inline constexpr std::string_view kSettingPunch = "punch";
inline constexpr std::string_view kSettingPauseWhenUnfocused = "pause-when-unfocused";
inline constexpr std::string_view kSettingLanguage = "language";

// "952x522", or "952x522 at 100,-20" with its place.
std::string WindowPlaceText(const WindowPlace& place);
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// The file as it was read, line by line, so that what the program does not
// change is written back as it was.
class SettingsText {
public:
    // Reads `text` (the file's contents) into `settings`; `file` is the name
    // the lines in `problems` give ("FILE:LINE: ..."), each one a line.
    static SettingsText Read(std::string_view text, const std::string& file, Settings& settings,
                             std::vector<std::string>& problems);

    // The file with these settings: a setting that differs from `was` gets
    // its line (the last one of its name) rewritten, or a line at the end;
    // every other line stays as it was. A new file starts with a comment
    // saying what it is.
    std::string Write(const Settings& settings, const Settings& was) const;

private:
    struct Line {
        std::string text;
        std::string name;  // empty for a comment, a blank line or one that is not `name = value`
    };
    std::vector<Line> lines_;
};

}  // namespace torvane
