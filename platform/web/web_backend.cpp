// SPDX-License-Identifier: MIT
#include "platform/web/web_backend.h"

#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "host/scores.h"

#include "host/catalogue.h"
#include "platform/web/keys.h"
#include "platform/web/page.h"
#include "runtime/key_codes.h"
#include "ui/form_description.h"

namespace torvane {
namespace {

// The largest recording the page takes: hours of play are well under a
// megabyte, and anything larger is not a recording of this game.
constexpr std::size_t kMaxRecordingBytes = 16u << 20;

WebBackend* Self(void* self) { return static_cast<WebBackend*>(self); }

}  // namespace

namespace {

constexpr const char* kSettingsName = "torvane-settings";
constexpr const char* kScoresName = "torvane-scores";

// The punch keys as the Keys control shows them: "Z", not "key:Z".
std::string Shown(const PunchKeys& punch) {
    std::string text = punch.Text(), shown;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 4, "key:") == 0) at += 4;
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (!shown.empty()) shown += ", ";
        shown += text.substr(at, end - at);
        at = end + 1;
    }
    return shown;
}

}  // namespace

void WebBackend::LoadSettings() {
    std::vector<std::string> problems;
    settings_ = Settings{};
    settings_text_ = SettingsText::Read(page::Stored(kSettingsName), kSettingsName, settings_, problems);
    for (const std::string& problem : problems) page::Warn("torvane: " + problem);
    page::PunchKeys(Shown(settings_.punch), false);
}

void WebBackend::RecordScore(std::int64_t score) {
    std::string why;
    const std::string text = page::Stored(kScoresName);
    std::optional<BestScores> table = text.empty() ? BestScores() : BestScores::Parse(text, why);
    if (!table) {
        // Kept aside, never lost, and a new table.
        page::Store("torvane-scores-corrupt", text);
        page::Warn("torvane: " +
                   Tr("the best scores in localStorage ({why}) are kept as {aside}, and a new table starts",
                      {{"why", why}, {"aside", "torvane-scores-corrupt"}}));
        table = BestScores();
    }
    if (table->Add(score, Today()) && !page::Store(kScoresName, table->Text()))
        page::Warn(std::string("torvane: ") + Tr("the browser keeps no best scores here"));
    page::Best(table->entries().front().score);
}

void WebBackend::ChoosePunch() {
    choosing_ = true;
    page::PunchKeys(Shown(settings_.punch), true);
}

void WebBackend::ChoseKey(const EmscriptenKeyboardEvent& e) {
    choosing_ = false;
    if (std::string_view(e.code) == "Escape") {
        page::PunchKeys(Shown(settings_.punch), false);
        return;
    }
    const std::string_view name = KeyPlaceName(WebKeyPlace(e.code));
    std::vector<std::string> problems;
    const auto punch = name.empty() ? std::nullopt : PunchKeys::Parse(name, problems);
    if (!punch) {
        page::Status(problems.empty() ? std::string(Tr("That key has no name here: choose another."))
                                      : Tr("{why}: choose another.", {{"why", problems.front()}}));
        page::PunchKeys(Shown(settings_.punch), false);
        return;
    }
    const Settings was = settings_;
    settings_.punch = *punch;
    page::Status("");
    if (!page::Store(kSettingsName, settings_text_.Write(settings_, was)))
        page::Warn("torvane: " + Tr("the browser keeps no settings here: the punch is on {keys} for this visit",
                                    {{"keys", settings_.punch.Text()}}));
    LoadSettings();
}

void WebBackend::Listen() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::OnKeyDown);
    emscripten_set_mousedown_callback("#game", this, true, &WebBackend::OnMouseDown);
    emscripten_set_touchstart_callback("#game", this, true, &WebBackend::OnTouchStart);
    emscripten_set_visibilitychange_callback(this, true, &WebBackend::OnVisibilityChange);
    emscripten_set_click_callback("#again", this, true, &WebBackend::OnPlayAgain);
    page::Listen();
}

void WebBackend::Watch(std::string_view bytes) {
    std::string error;
    std::optional<CompactReplay> replay = ReadReplay(bytes, error);
    if (!replay) {
        Stop();
        page::NoGame(Tr("That is not a recording of the game: {why}", {{"why", error}}));
        return;
    }
    Begin(std::move(*replay), false);
}

char* WebBackend::RecordingBuffer(int size) {
    if (size < 0 || static_cast<std::size_t>(size) > kMaxRecordingBytes) return nullptr;
    pending_.assign(static_cast<std::size_t>(size), '\0');
    return pending_.data();
}

void WebBackend::Pad(int pad, std::uint32_t buttons) {
    const auto actions = controllers_.Poll(pad, buttons);
    if (!Running() || (!actions[0] && !actions[1]) || !PicturesReady()) return;
    const SchedTime now = page::ToSched(page::NowMs());
    for (const std::optional<PadAction>& action : actions) {
        if (action) ApplyPadAction(*session_, *action, now);
    }
    AfterHandler();
}

void WebBackend::TogglePause() {
    if (!Running() || !PicturesReady()) return;
    session_->TogglePause(page::ToSched(page::NowMs()));
    AfterHandler();
}

void WebBackend::Begin(std::optional<CompactReplay> replay, bool held) {
    Stop();
    const double now = page::NowMs();
    page::NewGame(now, replay.has_value() || held);
    recorder_ = std::make_unique<Recorder>();
    published_ = recorder_->text().size();  // the format line: the page's event list leaves it out
    printed_.clear();
    try {
        // Each frame image names its own picture: sized here, decoded
        // once the first frame is out.
        session_ = std::make_unique<Session>(*this, [this](std::string_view name) { return pictures_.Load(name); });
    } catch (const std::exception& e) {
        ReportError(std::string("cannot load the pictures: ") + e.what());
        page::GameEnded("");
        return;
    }
    session_->SetRecorder(recorder_.get());
    if (replay) session_->SetReplay(std::move(*replay));
    // A game of the player's own enters the best scores (a watched one
    // never does: the session hands on no replay's score).
    session_->SetOnGameOver([this](std::int64_t score) { RecordScore(score); });
    session_->Start(page::ToSched(now));
    // A page opened behind another tab starts paused, on its first frame;
    // so does a game held for its recording, which never goes on.
    const bool hidden = page::Hidden();
    if (hidden || held) session_->Pause(page::ToSched(now));
    if (hidden && !held) page::Visibility(true, now);
    held_ = held;
    AfterHandler();
    // The frame is on the canvas: the pictures are decoded once the
    // browser has painted it, well before the first tick. A timeout set
    // from the animation frame before that paint runs after it; one set
    // now would run before it, and hold the paint back by the decoding.
    // A hidden page paints nothing, and decodes them at once.
    if (pictures_.pending() && !held) {
        if (hidden)
            emscripten_set_timeout(&WebBackend::OnDecodePictures, 0, this);
        else
            emscripten_request_animation_frame(&WebBackend::OnFramePainting, this);
    }
}

void WebBackend::Stop() {
    Disarm();
    session_.reset();
    recorder_.reset();
    held_ = false;
}

void WebBackend::Present(const Canvas& canvas, std::span<const Rect> rects) {
    for (const Rect& r : rects) {
        rgba_.resize(static_cast<std::size_t>(r.w) * r.h * 4);
        std::uint8_t* out = rgba_.data();
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::uint32_t* row = canvas.data() + static_cast<std::size_t>(y) * canvas.width();
            for (int x = r.x; x < r.x + r.w; ++x) {
                const std::uint32_t p = row[x];
                *out++ = static_cast<std::uint8_t>(p >> 16);
                *out++ = static_cast<std::uint8_t>(p >> 8);
                *out++ = static_cast<std::uint8_t>(p);
                *out++ = 255;
            }
        }
        page::Put(rgba_.data(), r.x, r.y, r.w, r.h);
    }
}

void WebBackend::ShowMessage(const std::string& prompt, int /*style*/, const std::string& title) {
    page::Message(title, prompt);
}

void WebBackend::ReportError(const std::string& message) {
    std::fprintf(stderr, "torvane: %s\n", message.c_str());
    page::Message(std::string(Form1Description().caption), message);
}

void WebBackend::ShowTitle(const std::string& title) {
    page::Title(title, session_ && session_->player_paused(), page::NowMs());
}

void WebBackend::AfterHandler() {
    Disarm();
    if (!session_) return;
    PublishEvents();
    PublishPrinted();
    if (session_->ended()) {
        page::GameEnded(recorder_->text());
        return;
    }
    if (held_) return;
    const std::optional<SchedTime> deadline = session_->NextDeadline();
    if (!deadline) return;
    // Whole milliseconds, rounded up: a timeout never fires before its
    // time, so the tick is never polled for. One that comes early all the
    // same (the clocks differ by a rounding) is armed again for the rest.
    const double wait = std::ceil(page::ToMs(*deadline) - page::NowMs());
    timeout_ = emscripten_set_timeout(&WebBackend::OnTimeout, wait > 0 ? wait : 0, this);
}

void WebBackend::PublishEvents() {
    const std::string& text = recorder_->text();
    if (published_ >= text.size()) return;
    page::Events(text.c_str() + published_);
    published_ = text.size();
}

void WebBackend::PublishPrinted() {
    const auto& printed = session_->runtime().form().LastPrint();
    if (!printed || printed->text == printed_) return;
    printed_ = printed->text;
    page::Printed(printed_);
}

void WebBackend::Disarm() {
    if (timeout_) emscripten_clear_timeout(timeout_);
    timeout_ = 0;
}

bool WebBackend::PicturesReady() {
    if (!pictures_.pending()) return true;
    try {
        pictures_.DecodeAll();
        return true;
    } catch (const std::exception& e) {
        ReportError(std::string("cannot load the pictures: ") + e.what());
    }
    Stop();
    page::GameEnded("");
    return false;
}

EM_BOOL WebBackend::OnFramePainting(double, void* self) {
    emscripten_set_timeout(&WebBackend::OnDecodePictures, 0, self);
    return EM_FALSE;
}

void WebBackend::OnDecodePictures(void* self) {
    if (Self(self)->Running()) Self(self)->PicturesReady();
}

void WebBackend::OnTimeout(void* self_ptr) {
    WebBackend* self = Self(self_ptr);
    self->timeout_ = 0;
    if (!self->Running() || !self->PicturesReady()) return;
    const std::optional<SchedTime> due = self->session_->NextDeadline();
    const double now = page::NowMs();
    if (due && self->session_->Due(page::ToSched(now))) page::Tick(page::ToMs(*due), now);
    self->AfterHandler();
}

// Only the keys the game has a use for are the game's, auto-repeats too:
// Z, its punch, and the Pause key, the player's Pause. The browser's own use
// of those is cancelled while the game runs. Every other key is the
// browser's and the page's (Tab, F11, zoom, the box's Enter and Escape) and
// is not recorded; so are Z and Pause with the OS key (Cmd+Z). Alt+Enter is
// the page's at any time: fullscreen on or off. While the game is paused
// only the Pause key reaches it, to go on.
EM_BOOL WebBackend::OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self_ptr) {
    WebBackend* self = Self(self_ptr);
    if (self->choosing_ && !e->repeat) {
        self->ChoseKey(*e);
        return EM_TRUE;
    }
    const auto label = WebVirtualKeyCode(static_cast<int>(e->keyCode), e->code);
    if (label == keys::kEnter && e->altKey) {
        if (!e->repeat) page::ToggleFullscreen();
        return EM_TRUE;
    }
    // The punch keys hand the game its 90, whichever key they are.
    const auto code = self->settings_.punch.Translate(WebKeyPlace(e->code), label);
    if ((code != keys::kZ && code != keys::kPause) || e->metaKey || !self->Running()) return EM_FALSE;
    if (self->session_->paused() && code != keys::kPause) return EM_FALSE;
    if (!self->PicturesReady()) return EM_TRUE;
    self->session_->Key(*code, WebShiftState(e->shiftKey, e->ctrlKey, e->altKey), page::ToSched(page::NowMs()));
    self->AfterHandler();
    return EM_TRUE;
}

// A tap or a click on the game is a press of Z, so that it plays on a
// touch screen.
bool WebBackend::Tap() {
    if (!Running() || session_->paused()) return false;
    if (!PicturesReady()) return true;
    session_->Key(keys::kZ, 0, page::ToSched(page::NowMs()));
    AfterHandler();
    return true;
}

EM_BOOL WebBackend::OnMouseDown(int, const EmscriptenMouseEvent* e, void* self) {
    return e->button == 0 && Self(self)->Tap();
}

// Cancelling the touch keeps the browser from following it with a mouse
// press of its own (a second Z) or a zoom.
EM_BOOL WebBackend::OnTouchStart(int, const EmscriptenTouchEvent*, void* self) { return Self(self)->Tap(); }

// A hidden page's timers are slowed to one a second by the browser, which
// would wreck the game's timing: the game waits, paused, until the page is
// in sight again and goes on from where it was.
EM_BOOL WebBackend::OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* self_ptr) {
    WebBackend* self = Self(self_ptr);
    if (!self->Running()) return EM_FALSE;
    const double now = page::NowMs();
    if (e->hidden) {
        if (self->session_->paused()) return EM_FALSE;
        self->session_->Pause(page::ToSched(now));
        page::Visibility(true, now);
        self->Disarm();
    } else {
        // The pictures first: the frame shown again may hold figures.
        if (!self->session_->paused() || !self->PicturesReady()) return EM_FALSE;
        self->session_->Resume(page::ToSched(now));
        page::Visibility(false, now);
        self->session_->Expose();
        self->AfterHandler();
    }
    return EM_FALSE;
}

EM_BOOL WebBackend::OnPlayAgain(int, const EmscriptenMouseEvent*, void* self) {
    Self(self)->NewGame();
    return EM_TRUE;
}

}  // namespace torvane
