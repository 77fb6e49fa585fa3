// SPDX-License-Identifier: MIT
#include "platform/scripted/scripted_backend.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "platform/scripted/trace.h"
#include "ui/form_description.h"

namespace torvane {
namespace {

const char* EventName(const ScriptEvent& event) {
    if (std::holds_alternative<TickEvent>(event)) return "tick";
    if (std::holds_alternative<KeyEvent>(event)) return "key";
    return "close";
}

}  // namespace

ScriptedBackend::ScriptedBackend() : screen_(Form1Description().ScaleWidth(), Form1Description().ScaleHeight()) {}

void ScriptedBackend::Present(const Canvas& canvas, std::span<const Rect> rects) {
    for (const Rect& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) screen_.row(y)[x] = canvas.at(x, y);
}

void ScriptedBackend::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    message_ = Message{prompt, title, style};
}

void ScriptedBackend::ReportError(const std::string& message) { error_ = message; }

PictureRef BlankFramePicture(std::string_view) {
    auto p = std::make_shared<Picture>();
    p->width = 64;
    p->height = 64;
    p->pixels.assign(64 * 64, kPictureBackground);
    return p;
}

std::optional<std::string> PlayScriptEvent(Session& session, const ScriptEvent& event, SchedTime& now) {
    if (std::holds_alternative<TickEvent>(event)) {
        const auto on = session.runtime().TimersEnabled();
        const int count = on[0] + on[1] + on[2];
        if (count != 1)
            return count == 0 ? "tick, but no timer is enabled" : "tick, but more than one timer is enabled";
        const std::optional<SchedTime> due = session.NextDeadline();
        if (!due) return "tick, but no timer is running";
        now = std::max(now, *due);
        session.Due(now);
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        session.GameKey(key->code, key->shift, now);
    } else if (std::holds_alternative<CloseEvent>(event)) {
        session.Close();
    }
    return std::nullopt;
}

int RunScript(LineReader& in, std::ostream& out, std::ostream& err) {
    ScriptedBackend backend;
    Session session(backend, BlankFramePicture);
    SchedTime now{0};
    session.Start(now);
    WriteTrace(out, "load", session.runtime(), backend.message());

    while (!session.ended()) {
        const LineReader::Status status = in.Next();
        if (status == LineReader::Status::kEnd) break;
        if (status == LineReader::Status::kError) {
            err << "torvane-sim: cannot read the script: " << std::strerror(in.error()) << "\n";
            return 1;
        }
        auto fail = [&](const std::string& why) {
            err << "torvane-sim: line " << in.number() << ": " << why << ": \"" << QuoteLine(in.line()) << "\"\n";
            return 2;
        };
        if (status == LineReader::Status::kTooLong)
            return fail("longer than " + std::to_string(kMaxScriptLine) + " bytes");
        std::string unread;
        const auto event = ReadScriptLine(in.line(), in.number(), unread);
        if (!event) return fail(unread);
        if (std::holds_alternative<BlankLine>(*event)) continue;
        if (const auto why = PlayScriptEvent(session, *event, now)) return fail(*why);
        WriteTrace(out, EventName(*event), session.runtime(), backend.message());
        if (!out) break;
    }
    out.flush();
    if (!out) {
        err << "torvane-sim: cannot write the trace to standard output\n";
        return 1;
    }
    if (backend.error()) err << "torvane-sim: " << *backend.error() << "\n";
    return session.exit_status();
}

}  // namespace torvane
