// SPDX-License-Identifier: MIT
#include "platform/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

// The page's side, in page.js.
EM_JS(void, page_put, (const std::uint8_t* rgba, int x, int y, int w, int h), { torvanePage.put(rgba, x, y, w, h); });
EM_JS(void, page_message, (const char* title, const char* prompt),
      { torvanePage.message(UTF8ToString(title), UTF8ToString(prompt)); });
EM_JS(void, page_events, (const char* lines), { torvanePage.events(UTF8ToString(lines)); });
EM_JS(void, page_tick, (double due_ms, double at_ms), { torvanePage.tick(due_ms, at_ms); });
EM_JS(void, page_new_game, (double at_ms, int watching), { torvanePage.newGame(at_ms, !!watching); });
EM_JS(void, page_game_ended, (const char* recording), { torvanePage.gameEnded(UTF8ToString(recording)); });
EM_JS(void, page_visibility, (int hidden, double at_ms), { torvanePage.visibility(hidden, at_ms); });
EM_JS(void, page_title, (const char* title, int paused, double at_ms),
      { torvanePage.title(UTF8ToString(title), !!paused, at_ms); });
EM_JS(void, page_printed, (const char* text), { torvanePage.printed(UTF8ToString(text)); });
EM_JS(void, page_toggle_fullscreen, (), { torvanePage.toggleFullscreen(); });
EM_JS(void, page_listen, (), { torvanePage.listen(); });
EM_JS(void, page_no_game, (const char* line), { torvanePage.noGame(UTF8ToString(line)); });
EM_JS(int, page_start, (), { return torvanePage.start(); });
EM_JS(int, page_stored_size, (const char* name), { return torvanePage.storedSize(UTF8ToString(name)); });
EM_JS(void, page_stored_copy, (const char* name, char* into), { torvanePage.storedCopy(UTF8ToString(name), into); });
EM_JS(int, page_store, (const char* name, const char* text),
      { return torvanePage.store(UTF8ToString(name), UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, page_warn, (const char* line), { console.warn(UTF8ToString(line)); });
EM_JS(void, page_best, (double score), { torvanePage.best(score); });
EM_JS(void, page_punch_keys, (const char* keys, int choosing),
      { torvanePage.punchKeys(UTF8ToString(keys), !!choosing); });
EM_JS(void, page_status, (const char* line), { torvanePage.status(UTF8ToString(line)); });
EM_JS(int, page_japanese, (), { return torvaneLanguage == 'ja' ? 1 : 0; });

namespace torvane::page {

void Put(const std::uint8_t* rgba, int x, int y, int w, int h) { page_put(rgba, x, y, w, h); }
void Message(const std::string& title, const std::string& prompt) { page_message(title.c_str(), prompt.c_str()); }
void Events(const char* lines) { page_events(lines); }
void Tick(double due_ms, double at_ms) { page_tick(due_ms, at_ms); }
void NewGame(double at_ms, bool watching) { page_new_game(at_ms, watching ? 1 : 0); }
void GameEnded(const std::string& recording) { page_game_ended(recording.c_str()); }
void Visibility(bool hidden, double at_ms) { page_visibility(hidden ? 1 : 0, at_ms); }
void Title(const std::string& title, bool paused, double at_ms) { page_title(title.c_str(), paused ? 1 : 0, at_ms); }
void Printed(const std::string& text) { page_printed(text.c_str()); }
void ToggleFullscreen() { page_toggle_fullscreen(); }
void Listen() { page_listen(); }
void NoGame(const std::string& line) { page_no_game(line.c_str()); }

std::string Stored(const char* name) {
    const int size = page_stored_size(name);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');  // and its terminating NUL
    page_stored_copy(name, text.data());
    text.pop_back();
    return text;
}

bool Store(const char* name, const std::string& text) { return page_store(name, text.c_str()) != 0; }
void Warn(const std::string& line) { page_warn(line.c_str()); }
void Best(long long score) { page_best(static_cast<double>(score)); }
void PunchKeys(const std::string& keys, bool choosing) { page_punch_keys(keys.c_str(), choosing ? 1 : 0); }
void Status(const std::string& line) { page_status(line.c_str()); }

Start AtStart() {
    switch (page_start()) {
    case 1: return Start::kWatching;
    case 2: return Start::kLinkPending;
    default: return Start::kPlay;
    }
}

Language ReadersLanguage() { return page_japanese() ? Language::kJapanese : Language::kEnglish; }

double NowMs() { return emscripten_performance_now(); }
SchedTime ToSched(double ms) { return SchedTime{static_cast<std::int64_t>(std::llround(ms * 1e6))}; }
double ToMs(SchedTime t) { return static_cast<double>(t.count()) / 1e6; }

bool Hidden() {
    EmscriptenVisibilityChangeEvent status{};
    return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

}  // namespace torvane::page
