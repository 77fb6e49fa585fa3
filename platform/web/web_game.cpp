// SPDX-License-Identifier: MIT
// The game in a web page: a 476x261 canvas for Form1, the page's clock and
// one timeout for the next tick, the keyboard, taps and game controllers, a
// <dialog> for the message box, and a pause while the page is out of sight.
// A game can also be watched from a recording (a link or a file), and the
// recording of each game is kept for the page to save. Everything else is
// the session's. The JavaScript it needs is in page.js.

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/controller.h"
#include "host/recorder.h"
#include "host/session.h"
#include "platform/web/keys.h"
#include "runtime/key_codes.h"
#include "ui/form_description.h"
#include "ui/frame_pictures.h"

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
EM_JS(void, page_toggle_fullscreen, (), { torvanePage.toggleFullscreen(); });
EM_JS(void, page_listen, (), { torvanePage.listen(); });
EM_JS(void, page_no_game, (const char* line), { torvanePage.noGame(UTF8ToString(line)); });
// Whether the page had a recording to watch at its start (its address's
// #replay=, or a file dropped while it loaded) and has begun on it.
EM_JS(int, page_start, (), { return torvanePage.start(); });

namespace torvane {
namespace {

// The page's clock: performance.now(), milliseconds since the page started
// to load, with fractions.
double NowMs() { return emscripten_performance_now(); }
SchedTime ToSched(double ms) { return SchedTime{static_cast<std::int64_t>(std::llround(ms * 1e6))}; }
double ToMs(SchedTime t) { return static_cast<double>(t.count()) / 1e6; }

bool PageHidden() {
    EmscriptenVisibilityChangeEvent status{};
    return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

// The largest recording the page takes: hours of play are well under a
// megabyte, and anything larger is not a recording of this game.
constexpr std::size_t kMaxRecordingBytes = 16u << 20;

// The frame pictures, decoded only once the first frame is out: start-up
// shows the orange form alone, and decoding them first would hold that
// frame back by the time it takes (most of it spent compiling the decoder's
// code on its first run). Until then each image holds a picture of the right
// size with no pixels yet; decoding fills those same pictures in, so every
// image that refers to one sees it. They are kept for every later game.
class DeferredPictures {
public:
    // The session's picture loader.
    PictureRef Load(std::string_view name) {
        for (const Entry& entry : pictures_)
            if (entry.name == name) return entry.picture;
        const PictureSize size = FramePictureSize(name);
        auto picture = std::make_shared<Picture>();
        picture->width = size.width;
        picture->height = size.height;
        pictures_.push_back(Entry{std::string(name), picture});
        pending_ = true;
        return picture;
    }

    bool pending() const { return pending_; }

    // Decodes every picture that is still empty. Throws as DecodeFramePicture does.
    void DecodeAll() {
        for (Entry& entry : pictures_)
            if (entry.picture->pixels.empty()) *entry.picture = *DecodeFramePicture(entry.name);
        pending_ = false;
    }

private:
    struct Entry {
        std::string name;
        std::shared_ptr<Picture> picture;
    };
    std::vector<Entry> pictures_;
    bool pending_ = false;
};

class WebGame final : public Backend {
public:
    // The page's input, game controllers too. Listened to from after the
    // first frame: nothing can come in before it, as that frame is drawn in
    // the task that starts the page, and putting it up first is what
    // start-up is about.
    void Listen() {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebGame::OnKeyDown);
        emscripten_set_mousedown_callback("#game", this, true, &WebGame::OnMouseDown);
        emscripten_set_touchstart_callback("#game", this, true, &WebGame::OnTouchStart);
        emscripten_set_visibilitychange_callback(this, true, &WebGame::OnVisibilityChange);
        emscripten_set_click_callback("#again", this, true, &WebGame::OnPlayAgain);
        page_listen();
    }

    // A fresh game from start-up, played from the keyboard, taps and pads.
    void NewGame() { Begin(std::nullopt); }

    // A game played from a recording's bytes, as --replay plays a file; the
    // player's input does not play. Bytes that are not a recording end the
    // game there was and say why, on one line.
    void Watch(std::string_view bytes) {
        std::string error;
        std::optional<CompactReplay> replay = ReadReplay(bytes, error);
        if (!replay) {
            Stop();
            page_no_game(("That is not a recording of the game: " + error).c_str());
            return;
        }
        Begin(std::move(*replay));
    }

    // Where the page puts a recording's bytes before Watch.
    char* RecordingBuffer(int size) {
        if (size < 0 || static_cast<std::size_t>(size) > kMaxRecordingBytes) return nullptr;
        pending_.assign(static_cast<std::size_t>(size), '\0');
        return pending_.data();
    }
    void WatchBuffer() { Watch(pending_); }

    // Pad `pad` (the Gamepad API's index) now holds these buttons of the
    // standard layout down (bit N for button N). While the game is paused
    // only Start does anything (the session takes no punch then).
    void Pad(int pad, std::uint32_t buttons) {
        const auto actions = controllers_.Poll(pad, buttons);
        if (!Running() || (!actions[0] && !actions[1]) || !PicturesReady()) return;
        const SchedTime now = ToSched(NowMs());
        for (const std::optional<PadAction>& action : actions) {
            if (action) ApplyPadAction(*session_, *action, now);
        }
        AfterHandler();
    }
    void PadRemoved(int pad) { controllers_.Removed(pad); }

private:
    // A game from start-up: the first frame is shown at once and the first
    // tick is armed. With `replay` it plays that recording.
    void Begin(std::optional<CompactReplay> replay) {
        Stop();
        const double now = NowMs();
        page_new_game(now, replay.has_value());
        recorder_ = std::make_unique<Recorder>();
        published_ = recorder_->text().size();  // the format line: the page's event list leaves it out
        try {
            // Each frame image names its own picture: sized here, decoded
            // once the first frame is out.
            session_ = std::make_unique<Session>(*this, [this](std::string_view name) { return pictures_.Load(name); });
        } catch (const std::exception& e) {
            ReportError(std::string("cannot load the pictures: ") + e.what());
            page_game_ended("");
            return;
        }
        session_->SetRecorder(recorder_.get());
        if (replay) session_->SetReplay(std::move(*replay));
        session_->Start(ToSched(now));
        // A page opened behind another tab starts paused, on its first frame.
        const bool hidden = PageHidden();
        if (hidden) {
            session_->Pause(ToSched(now));
            page_visibility(1, now);
        }
        AfterHandler();
        // The frame is on the canvas: the pictures are decoded once the
        // browser has painted it, well before the first tick. A timeout set
        // from the animation frame before that paint runs after it; one set
        // now would run before it, and hold the paint back by the decoding.
        // A hidden page paints nothing, and decodes them at once.
        if (pictures_.pending()) {
            if (hidden)
                emscripten_set_timeout(&WebGame::OnDecodePictures, 0, this);
            else
                emscripten_request_animation_frame(&WebGame::OnFramePainting, this);
        }
    }

public:
    // No game: the one there was ends where it is.
    void Stop() {
        Disarm();
        session_.reset();
        recorder_.reset();
    }

    // Backend
    void Present(const Frame& frame, std::span<const Rect> rects) override {
        for (const Rect& r : rects) {
            rgba_.resize(static_cast<std::size_t>(r.w) * r.h * 4);
            std::uint8_t* out = rgba_.data();
            for (int y = r.y; y < r.y + r.h; ++y) {
                const std::uint32_t* row = frame.data() + static_cast<std::size_t>(y) * frame.width();
                for (int x = r.x; x < r.x + r.w; ++x) {
                    const std::uint32_t p = row[x];
                    *out++ = static_cast<std::uint8_t>(p >> 16);
                    *out++ = static_cast<std::uint8_t>(p >> 8);
                    *out++ = static_cast<std::uint8_t>(p);
                    *out++ = 255;
                }
            }
            page_put(rgba_.data(), r.x, r.y, r.w, r.h);
        }
    }

    // The page cannot wait for the box: it opens and this returns, and the
    // handler goes on (the game's ends the program next).
    void ShowMessage(const std::string& prompt, int /*style*/, const std::string& title) override {
        page_message(title.c_str(), prompt.c_str());
    }

    void ReportError(const std::string& message) override {
        std::fprintf(stderr, "torvane: %s\n", message.c_str());
        const std::string caption(Form1Description().caption);
        page_message(caption.c_str(), message.c_str());
    }

    // The player paused or went on: the page says so under the game and in
    // its title; the game's own picture stays as it is.
    void ShowTitle(const std::string& title) override {
        page_title(title.c_str(), session_ && session_->player_paused(), NowMs());
    }

private:
    bool Running() const { return session_ && !session_->ended(); }

    // After every handler: the next tick is armed again, or the page learns
    // that the game has ended.
    void AfterHandler() {
        Disarm();
        if (!session_) return;
        PublishEvents();
        if (session_->ended()) {
            page_game_ended(recorder_->text().c_str());
            return;
        }
        const std::optional<SchedTime> deadline = session_->NextDeadline();
        if (!deadline) return;
        // Whole milliseconds, rounded up: a timeout never fires before its
        // time, so the tick is never polled for. One that comes early all the
        // same (the clocks differ by a rounding) is armed again for the rest.
        const double wait = std::ceil(ToMs(*deadline) - NowMs());
        timeout_ = emscripten_set_timeout(&WebGame::OnTimeout, wait > 0 ? wait : 0, this);
    }

    // The events handled since the last call, to the page's event list.
    void PublishEvents() {
        const std::string& text = recorder_->text();
        if (published_ >= text.size()) return;
        page_events(text.c_str() + published_);
        published_ = text.size();
    }

    void Disarm() {
        if (timeout_) emscripten_clear_timeout(timeout_);
        timeout_ = 0;
    }

    // Before any handler runs: the pictures it may show are decoded (they
    // normally are by the first tick). False when they cannot be, which
    // ends the game.
    bool PicturesReady() {
        if (!pictures_.pending()) return true;
        try {
            pictures_.DecodeAll();
            return true;
        } catch (const std::exception& e) {
            ReportError(std::string("cannot load the pictures: ") + e.what());
        }
        Stop();
        page_game_ended("");
        return false;
    }

    static EM_BOOL OnFramePainting(double, void* self_ptr) {
        emscripten_set_timeout(&WebGame::OnDecodePictures, 0, self_ptr);
        return EM_FALSE;
    }

    static void OnDecodePictures(void* self_ptr) {
        auto* self = static_cast<WebGame*>(self_ptr);
        if (self->Running()) self->PicturesReady();
    }

    static void OnTimeout(void* self_ptr) {
        auto* self = static_cast<WebGame*>(self_ptr);
        self->timeout_ = 0;
        if (!self->Running() || !self->PicturesReady()) return;
        const std::optional<SchedTime> due = self->session_->NextDeadline();
        const double now = NowMs();
        if (due && self->session_->Due(ToSched(now))) page_tick(ToMs(*due), now);
        self->AfterHandler();
    }

    // Every key-down goes to the game while it runs, auto-repeats too, and
    // the browser's own use of the key is cancelled then; once the game has
    // ended the keys are the page's again (the dialog's Enter and Escape).
    // Alt+Enter is the page's at any time: fullscreen on or off. While the
    // game is paused only the Pause key reaches it, to go on.
    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self_ptr) {
        auto* self = static_cast<WebGame*>(self_ptr);
        const auto code = WebVirtualKeyCode(static_cast<int>(e->keyCode), e->code);
        if (code == keys::kEnter && e->altKey) {
            if (!e->repeat) page_toggle_fullscreen();
            return EM_TRUE;
        }
        if (!self->Running()) return EM_FALSE;
        if (self->session_->paused() && code != keys::kPause) return EM_FALSE;
        if (code) {
            if (!self->PicturesReady()) return EM_TRUE;
            self->session_->Key(*code, WebShiftState(e->shiftKey, e->ctrlKey, e->altKey), ToSched(NowMs()));
            self->AfterHandler();
        }
        return EM_TRUE;
    }

    // A tap or a click on the game is a press of Z, so that it plays on a
    // touch screen.
    bool Tap() {
        if (!Running() || session_->paused()) return false;
        if (!PicturesReady()) return true;
        session_->Key(90, 0, ToSched(NowMs()));
        AfterHandler();
        return true;
    }
    static EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* self_ptr) {
        return e->button == 0 && static_cast<WebGame*>(self_ptr)->Tap();
    }
    // Cancelling the touch keeps the browser from following it with a
    // mouse press of its own (a second Z) or a zoom.
    static EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent*, void* self_ptr) {
        return static_cast<WebGame*>(self_ptr)->Tap();
    }

    // A hidden page's timers are slowed to one a second by the browser,
    // which would wreck the game's timing: the game waits, paused, until the
    // page is in sight again and goes on from where it was.
    static EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* self_ptr) {
        auto* self = static_cast<WebGame*>(self_ptr);
        if (!self->Running()) return EM_FALSE;
        const double now = NowMs();
        if (e->hidden) {
            if (self->session_->paused()) return EM_FALSE;
            self->session_->Pause(ToSched(now));
            page_visibility(1, now);
            self->Disarm();
        } else {
            // The pictures first: the frame shown again may hold figures.
            if (!self->session_->paused() || !self->PicturesReady()) return EM_FALSE;
            self->session_->Resume(ToSched(now));
            page_visibility(0, now);
            self->session_->Expose();
            self->AfterHandler();
        }
        return EM_FALSE;
    }

    static EM_BOOL OnPlayAgain(int, const EmscriptenMouseEvent*, void* self_ptr) {
        static_cast<WebGame*>(self_ptr)->NewGame();
        return EM_TRUE;
    }

    DeferredPictures pictures_;
    std::unique_ptr<Recorder> recorder_;  // the game's recording, in memory
    std::size_t published_ = 0;           // how much of it the page's event list has
    std::unique_ptr<Session> session_;
    Controllers controllers_;
    std::string pending_;  // a recording the page handed over, before Watch
    long timeout_ = 0;
    std::vector<std::uint8_t> rgba_;
};

// The game lives as long as the page: it is never destroyed.
WebGame* the_game = nullptr;

}  // namespace
}  // namespace torvane

// What page.js calls: a recording to watch (its bytes copied into the buffer
// first), no game at all (for a link that holds no recording), and the game
// controllers, polled on animation frames.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* torvane_recording_buffer(int size) { return torvane::the_game->RecordingBuffer(size); }
EMSCRIPTEN_KEEPALIVE void torvane_watch() { torvane::the_game->WatchBuffer(); }
EMSCRIPTEN_KEEPALIVE void torvane_stop() { torvane::the_game->Stop(); }
EMSCRIPTEN_KEEPALIVE void torvane_pad(int pad, std::uint32_t buttons) { torvane::the_game->Pad(pad, buttons); }
EMSCRIPTEN_KEEPALIVE void torvane_pad_removed(int pad) { torvane::the_game->PadRemoved(pad); }
}

int main() {
    torvane::the_game = new torvane::WebGame;
    if (!page_start()) torvane::the_game->NewGame();
    torvane::the_game->Listen();
    return 0;
}
