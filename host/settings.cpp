// SPDX-License-Identifier: MIT
#include "host/settings.h"

#include <charconv>

#include "host/files.h"
#include "host/geometry.h"
#include "host/language.h"

namespace torvane {
namespace {

constexpr const char* kHeader =
    "# Torvane's settings, read when the game starts and written back when the\n"
    "# player changes one while playing. One `name = value` a line; see\n"
    "# `torvane --help` or the manual page (torvane(6)) for the names.\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A whole number written plainly, with an optional minus sign.
std::optional<int> Whole(std::string_view s, bool may_be_negative) {
    if (s.empty() || s.size() > 6) return std::nullopt;
    if (s.front() == '-' && !may_be_negative) return std::nullopt;
    if (s.front() == '+') return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<bool> YesNo(std::string_view s) {
    if (s == "yes") return true;
    if (s == "no") return false;
    return std::nullopt;
}

const char* YesNoText(bool on) { return on ? "yes" : "no"; }

// Reads one setting's value into `settings`; an empty string when it read,
// else what is wrong with it.
std::string ReadValue(std::string_view name, std::string_view value, Settings& settings) {
    if (name == kSettingScale) {
        const auto n = Whole(value, false);
        if (!n || *n < kMinScale || *n > kMaxScale) return Tr("not a whole number from 1 to 8");
        settings.scale = *n;
    } else if (name == kSettingFullscreen || name == kSettingPauseWhenUnfocused) {
        const auto on = YesNo(value);
        if (!on) return Tr("not yes or no");
        (name == kSettingFullscreen ? settings.fullscreen : settings.pause_when_unfocused) = *on;
    } else if (name == kSettingWindow) {
        const auto place = ParseWindowPlace(value);
        if (!place) return Tr("not a size such as 952x522, or 952x522 at 100,50");
        settings.window = *place;
    } else if (name == kSettingMonitor) {
        if (value.empty() || value.size() > 200) return Tr("not a monitor's name");
        settings.monitor = std::string(value);
    } else if (name == kSettingPunch) {
        std::vector<std::string> refused;
        const auto punch = PunchKeys::Parse(value, refused);
        std::string why;
        for (const std::string& r : refused) why += (why.empty() ? "" : "; ") + r;
        if (!punch) return why.empty() ? std::string(Tr("no key named")) : why;
        settings.punch = *punch;
        return why;  // the keys that are left count; the line still says what was left out
    } else if (name == kSettingLanguage) {
        const auto language = LanguageSetting(value);
        if (!language) return Tr("not ja or en");
        settings.language = *language;
    }
    return {};
}

bool Known(std::string_view name) {
    for (std::string_view known : {kSettingScale, kSettingFullscreen, kSettingWindow, kSettingMonitor, kSettingPunch,
                                   kSettingPauseWhenUnfocused, kSettingLanguage})
        if (name == known) return true;
    return false;
}

}  // namespace

std::string WindowPlaceText(const WindowPlace& place) {
    std::string text = std::to_string(place.width) + "x" + std::to_string(place.height);
    if (place.x && place.y) text += " at " + std::to_string(*place.x) + "," + std::to_string(*place.y);
    return text;
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
    WindowPlace place;
    std::string_view size = text, at;
    if (const std::size_t space = text.find(" at "); space != std::string_view::npos) {
        size = text.substr(0, space);
        at = Trim(text.substr(space + 4));
        if (at.empty()) return std::nullopt;
    }
    size = Trim(size);
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = Whole(size.substr(0, x), false), h = Whole(size.substr(x + 1), false);
    if (!w || !h || *w < 1 || *h < 1 || *w > 32767 || *h > 32767) return std::nullopt;
    place.width = *w;
    place.height = *h;
    if (!at.empty()) {
        const std::size_t comma = at.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        const auto px = Whole(Trim(at.substr(0, comma)), true), py = Whole(Trim(at.substr(comma + 1)), true);
        if (!px || !py || *px < -32768 || *px > 32767 || *py < -32768 || *py > 32767) return std::nullopt;
        place.x = *px;
        place.y = *py;
    }
    return place;
}

SettingsText SettingsText::Read(std::string_view text, const std::string& file, Settings& settings,
                                std::vector<std::string>& problems) {
    SettingsText read;
    const Settings defaults;
    LineReader reader(text, text.size() + 1);
    while (reader.Next() == LineReader::Status::kLine) {
        Line line{reader.line(), {}};
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        const std::string_view body = Trim(line.text);
        const std::string where = QuoteName(file) + ":" + std::to_string(reader.number()) + ": ";
        if (body.empty() || body.front() == '#') {
            read.lines_.push_back(std::move(line));
            continue;
        }
        const std::size_t equals = body.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where +
                               Tr("{text}: not a `name = value` line; left as it is", {{"text", QuoteName(body)}}));
            read.lines_.push_back(std::move(line));
            continue;
        }
        const std::string_view name = Trim(body.substr(0, equals)), value = Trim(body.substr(equals + 1));
        line.name = std::string(name);
        if (Known(name)) {
            const std::string why = ReadValue(name, value, settings);
            if (!why.empty()) {
                // The default, or for the punch the keys that were left.
                const std::string fallback = name == kSettingPunch
                                                 ? Tr("the punch is on {keys}", {{"keys", settings.punch.Text()}})
                                                 : std::string(Tr("the default is used"));
                problems.push_back(where + Tr("{setting}: {why}; {fallback}",
                                              {{"setting", std::string(name) + " = " + QuoteName(value)},
                                               {"why", why},
                                               {"fallback", fallback}}));
                if (name == kSettingScale) settings.scale = defaults.scale;
                if (name == kSettingFullscreen) settings.fullscreen = defaults.fullscreen;
                if (name == kSettingPauseWhenUnfocused) settings.pause_when_unfocused = defaults.pause_when_unfocused;
                if (name == kSettingWindow) settings.window = defaults.window;
                if (name == kSettingMonitor) settings.monitor = defaults.monitor;
                if (name == kSettingLanguage) settings.language = defaults.language;
            }
        }
        read.lines_.push_back(std::move(line));
    }
    return read;
}

std::string SettingsText::Write(const Settings& settings, const Settings& was) const {
    std::vector<Line> lines = lines_;
    if (lines.empty()) {
        LineReader header(kHeader, 200);
        while (header.Next() == LineReader::Status::kLine) lines.push_back({header.line(), {}});
    }
    const auto set = [&](std::string_view name, const std::optional<std::string>& value) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->name != name) continue;
            if (value)
                it->text = std::string(name) + " = " + *value;
            else
                lines.erase(std::next(it).base());  // back to the default: the line goes
            return;
        }
        if (value) lines.push_back({std::string(name) + " = " + *value, std::string(name)});
    };
    if (settings.scale != was.scale)
        set(kSettingScale, settings.scale ? std::optional(std::to_string(*settings.scale)) : std::nullopt);
    if (settings.fullscreen != was.fullscreen) set(kSettingFullscreen, YesNoText(settings.fullscreen));
    if (settings.window != was.window)
        set(kSettingWindow, settings.window ? std::optional(WindowPlaceText(*settings.window)) : std::nullopt);
    if (settings.monitor != was.monitor) set(kSettingMonitor, settings.monitor);
    if (settings.punch != was.punch) set(kSettingPunch, settings.punch.Text());
    if (settings.pause_when_unfocused != was.pause_when_unfocused)
        set(kSettingPauseWhenUnfocused, YesNoText(settings.pause_when_unfocused));
    if (settings.language != was.language)
        set(kSettingLanguage,
            settings.language ? std::optional<std::string>(LanguageTag(*settings.language)) : std::nullopt);
    std::string text;
    for (const Line& line : lines) text += line.text + kTextLineEnd;
    return text;
}

}  // namespace torvane
