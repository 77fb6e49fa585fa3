/*
 * Turns script text into events and plays them against a form runtime, writing one trace line for
 * the load and one for each event played. RunScript loads the form before it reads anything,
 * because the runtime ignores ticks and keys until then. Each line goes through ParseScriptLine; a
 * blank line leaves no trace, while an unreadable line or a tick without exactly one enabled timer
 * stops the run with status 2. Once the runtime has ended, later lines stay unread.
 */
#include "platform/scripted/script.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <vector>

#include "platform/scripted/trace.h"
#include "ui/form_description.h"

namespace torvane {
namespace {

// '\r' is included so that a script with CRLF line ends reads the same; '\n' never arrives, as
// std::getline removes it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into `line` and must not outlive its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        // Trailing space leaves `start` at the end of the line; without this test "tick " would
        // gain an empty second word and be refused.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<std::int16_t> Int16(std::string_view word) {
    // std::from_chars takes a minus sign but no plus. A lone "+" becomes empty here and is refused
    // below.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    std::int16_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // The whole word must be a number in range: "90x" stops short of the word's end, and 40000
    // overflows 16 bits.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<ScriptEvent> ParseScriptLine(std::string_view line) {
    const auto words = Words(line);
    if (words.empty()) return BlankLine{};
    if (words[0] == "tick" && words.size() == 1) return TickEvent{};
    if (words[0] == "close" && words.size() == 1) return CloseEvent{};
    if (words[0] == "key" && (words.size() == 2 || words.size() == 3)) {
        const auto code = Int16(words[1]);
        // Only a missing SHIFT becomes 0; one that is present but malformed refuses the line, so
        // "key 90 x" is not played as "key 90".
        const auto shift = words.size() == 3 ? Int16(words[2]) : std::optional<std::int16_t>(0);
        if (code && shift) return KeyEvent{*code, *shift};
    }
    return std::nullopt;
}

std::string QuoteLine(std::string_view line) {
    static const char* hex = "0123456789abcdef";
    std::string q;
    for (const char ch : line) {
        // Unsigned, since a negative char would give a negative index into `hex`. Byte 0xE9 is
        // written as \xe9, and a backslash is doubled so that it cannot be mistaken for an escape.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c < 0x20 || c >= 0x7F) {
            q += c == '\\' ? std::string("\\\\") : std::string{'\\', 'x', hex[c >> 4], hex[c & 15]};
        } else {
            q += ch;
        }
    }
    return q;
}

void ScriptedHost::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    message_ = Message{prompt, title, style};
}

// The runtime keeps the same text, and RunScript prints it from there after the trace.
void ScriptedHost::ReportError(const std::string&) {}

PictureRef BlankFramePicture(std::string_view) {
    auto p = std::make_shared<Picture>();
    p->width = 64;
    p->height = 64;
    p->pixels.assign(64 * 64, kPictureBackground);
    return p;
}

int RunScript(std::istream& in, std::ostream& out, std::ostream& err) {
    ScriptedHost host;
    FormRuntime runtime(host, BlankFramePicture);
    runtime.Load();
    WriteTrace(out, "load", runtime, host);

    std::string line;
    for (long number = 1; !runtime.ended() && std::getline(in, line); ++number) {
        const auto event = ParseScriptLine(line);
        auto fail = [&](const std::string& why) {
            err << "torvane-sim: line " << number << ": " << why << ": \"" << QuoteLine(line) << "\"\n";
            return 2;
        };
        if (!event) return fail("not a script line (tick, key CODE [SHIFT] or close)");
        const char* name = nullptr;
        if (std::holds_alternative<BlankLine>(*event)) {
            continue;
        } else if (std::holds_alternative<TickEvent>(*event)) {
            // A script tick names no timer, so exactly one must be enabled for the choice to be
            // clear.
            const auto on = runtime.TimersEnabled();
            const int count = on[0] + on[1] + on[2];
            if (count != 1)
                return fail(count == 0 ? "tick, but no timer is enabled" : "tick, but more than one timer is enabled");
            runtime.Tick(on[0] ? 1 : on[1] ? 2 : 3);
            name = "tick";
        } else if (const auto* key = std::get_if<KeyEvent>(&*event)) {
            runtime.KeyDown(key->code, key->shift);
            name = "key";
        } else {
            runtime.Close();
            name = "close";
        }
        WriteTrace(out, name, runtime, host);
    }
    out.flush();
    if (!runtime.error().empty()) err << "torvane-sim: " << runtime.error() << "\n";
    return runtime.exit_status();
}

}  // namespace torvane
