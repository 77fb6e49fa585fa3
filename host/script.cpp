// SPDX-License-Identifier: MIT
#include "host/script.h"

#include <charconv>

#include "host/catalogue.h"

namespace torvane {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Digits alone: a sign (+90, -5) is refused, as no recording writes one.
std::optional<std::int16_t> Int16(std::string_view word) {
    if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
    std::int16_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return v;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<ScriptEvent> ParseScriptLine(std::string_view line) {
    const auto words = Words(line);
    if (words.empty() || words[0].front() == '#') return BlankLine{};
    if (words[0] == "tick" && words.size() == 1) return TickEvent{};
    if (words[0] == "close" && words.size() == 1) return CloseEvent{};
    if (words[0] == "key" && (words.size() == 2 || words.size() == 3)) {
        const auto code = Int16(words[1]);
        const auto shift = words.size() == 3 ? Int16(words[2]) : std::optional<std::int16_t>(0);
        if (code && shift) return KeyEvent{*code, *shift};
    }
    return std::nullopt;
}

std::optional<ScriptEvent> ReadScriptLine(std::string_view line, long number, std::string& why) {
    if (number == 1) {
        if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
        const auto words = Words(line);
        if (words.size() >= 3 && words[0] == "#" && words[1] == "torvane" && words[2] == "replay" &&
            !(words.size() == 4 && words[3] == kReplayFormat)) {
            why = Tr("the format line of another recording format than this torvane reads ({format})",
                     {{"format", kReplayFormatLine}});
            return std::nullopt;
        }
    }
    auto event = ParseScriptLine(line);
    if (!event) why = Tr("not a script line ({kinds})", {{"kinds", Tr(kScriptLineKinds)}});
    return event;
}

std::string QuoteLine(std::string_view line, std::size_t limit) {
    static const char* hex = "0123456789abcdef";
    const bool cut = line.size() > limit;
    if (cut) line = line.substr(0, limit);
    std::string q;
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c < 0x20 || c >= 0x7F) {
            q += c == '\\' ? std::string("\\\\") : std::string{'\\', 'x', hex[c >> 4], hex[c & 15]};
        } else {
            q += ch;
        }
    }
    if (cut) q += "...";
    return q;
}

std::string ScriptLine(const ScriptEvent& event) {
    if (std::holds_alternative<TickEvent>(event)) return "tick";
    if (std::holds_alternative<CloseEvent>(event)) return "close";
    if (const auto* key = std::get_if<KeyEvent>(&event))
        return "key " + std::to_string(key->code) + " " + std::to_string(key->shift);
    return "";
}

ParsedScript ParseScript(std::string_view text) {
    ParsedScript script;
    long number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::string why;
        const auto event = ReadScriptLine(line, number, why);
        if (!event) {
            script.bad_line = number;
            script.bad_text = QuoteLine(line);
            return script;
        }
        if (!std::holds_alternative<BlankLine>(*event)) script.events.push_back(*event);
    }
    return script;
}

CompactReplay::CompactReplay(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& event : events) Add(event);
}

void CompactReplay::Add(const ScriptEvent& event) {
    if (std::holds_alternative<TickEvent>(event)) {
        ++ticks_;
    } else if (!std::holds_alternative<BlankLine>(event)) {
        steps.push_back(Step{ticks_, event});
        ticks_ = 0;
    }
}

}  // namespace torvane
