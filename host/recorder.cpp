// SPDX-License-Identifier: MIT
#include "host/recorder.h"

namespace torvane {

Recorder::Recorder(std::FILE* file) : file_(file) { ok_ = WriteLine(kReplayFormatLine); }

Recorder::Recorder() { ok_ = WriteLine(kReplayFormatLine); }

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

void Recorder::Write(const ScriptEvent& event) {
    if (!ok_) return;
    const std::string line = ScriptLine(event);
    if (line.empty()) return;
    ok_ = WriteLine(line);
    if (!ok_) std::fprintf(stderr, "torvane: cannot write the recording any further; the game goes on\n");
}

bool Recorder::WriteLine(const std::string& line) {
    if (!file_) {
        text_ += line;
        text_ += '\n';
        return true;
    }
    return std::fprintf(file_, "%s\n", line.c_str()) > 0 && std::fflush(file_) == 0;
}

std::optional<std::vector<ScriptEvent>> ReadRecording(std::string_view bytes, std::string& error) {
    ParsedScript script = ParseScript(bytes);
    if (script.bad_line) {
        error = "line " + std::to_string(*script.bad_line) + " is not a script line (" + kScriptLineKinds + "): \"" +
                script.bad_text + "\"";
        return std::nullopt;
    }
    return std::move(script.events);
}

}  // namespace torvane
