// SPDX-License-Identifier: MIT
// The page's way into the game: main(), run once the game's code has loaded,
// and the functions page.js calls.

#include <emscripten.h>

#include <cstdint>

#include "platform/web/page.h"
#include "platform/web/web_backend.h"

namespace {

// The game lives as long as the page: it is never destroyed.
torvane::WebBackend* the_game = nullptr;

}  // namespace

// What page.js calls: a recording to watch (its bytes copied into the buffer
// first), no game at all (for a link that holds no recording), the game
// controllers, polled on animation frames, and the Pause button.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* torvane_recording_buffer(int size) { return the_game->RecordingBuffer(size); }
EMSCRIPTEN_KEEPALIVE void torvane_watch() { the_game->WatchBuffer(); }
EMSCRIPTEN_KEEPALIVE void torvane_stop() { the_game->Stop(); }
EMSCRIPTEN_KEEPALIVE void torvane_pad(int pad, std::uint32_t buttons) { the_game->Pad(pad, buttons); }
EMSCRIPTEN_KEEPALIVE void torvane_pad_removed(int pad) { the_game->PadRemoved(pad); }
EMSCRIPTEN_KEEPALIVE void torvane_toggle_pause() { the_game->TogglePause(); }
EMSCRIPTEN_KEEPALIVE void torvane_choose_punch() { the_game->ChoosePunch(); }
}

int main() {
    torvane::SetLanguage(torvane::page::ReadersLanguage());
    the_game = new torvane::WebBackend;
    the_game->LoadSettings();
    switch (torvane::page::AtStart()) {
    case torvane::page::Start::kPlay: the_game->NewGame(); break;
    case torvane::page::Start::kWatching: break;
    // The first frame now; the recording's game once the page has decoded it.
    case torvane::page::Start::kLinkPending: the_game->Hold(); break;
    }
    the_game->Listen();
    return 0;
}
