#include "platform/sdl/sdl_game.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "platform/sdl/event_wait.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/present.h"
#include "platform/sdl/x11_backdrop.h"
#include "ui/form_description.h"
#include "ui/frame_pictures.h"

namespace torvane {
namespace {

int ClientWidth() { return Form1Description().client_width / kTwipsPerPixel; }
int ClientHeight() { return Form1Description().client_height / kTwipsPerPixel; }

// The message box's icon for a MsgBox style (the game uses 0: no icon).
Uint32 IconFlags(int style) {
    switch (style & 0x70) {
    case 16: return SDL_MESSAGEBOX_ERROR;
    case 48: return SDL_MESSAGEBOX_WARNING;
    case 32: case 64: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

}  // namespace

SdlGame::SdlGame() : frame_(ClientWidth(), ClientHeight()), text_(ClientWidth(), ClientHeight()) {}

// The window is left to go with the process (see RunGame).
SdlGame::~SdlGame() = default;

bool SdlGame::Open(std::string& why) {
    const FormDescription& description = Form1Description();
    const std::string caption(description.caption);
    // Fixed size (SDL windows are not resizable unless asked), no menu.
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, frame_.width(),
                               frame_.height(), SDL_WINDOW_HIDDEN);
    if (!window_) {
        why = std::string("cannot open the game window: ") + SDL_GetError();
        return false;
    }
    // Keys only: no text input and no input method, so Z reaches the game
    // whatever the layout or IME.
    SDL_StopTextInput();

    try {
        const PictureRef icon = DecodeIconPicture();
        if (icon) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(icon->pixels.data()), icon->width, icon->height, 32, icon->width * 4,
                SDL_PIXELFORMAT_ARGB8888);
            if (surface) {
                SDL_SetWindowIcon(window_, surface);
                SDL_FreeSurface(surface);
            }
        }
        // The form and its controls. Each frame image names its own picture,
        // so each picture is decoded here, once, and held by its image.
        runtime_ = std::make_unique<FormRuntime>(*this, DecodeFramePicture);
    } catch (const std::exception& e) {
        why = std::string("cannot load the pictures: ") + e.what();
        return false;
    }
    Form& form = runtime_->form();
    form.on_print = [this](const PrintedText& printed) {
        text_.Print(printed);
        ++prints_;
    };

    // Start-up runs to its end before any tick or key is handled, and the
    // timers (created enabled) start counting only once it has finished:
    // those it left enabled start then.
    runtime_->Load();
    const SchedTime loaded = Now();
    enabled_ = runtime_->TimersEnabled();
    schedule_.emplace(TimerSchedule::Intervals{form.Timer1.Interval(), form.Timer2.Interval(), form.Timer3.Interval()},
                      enabled_, loaded);
    log_.Create(loaded);
    for (int t = 1; t <= TimerSchedule::kTimers; ++t)
        if (enabled_[static_cast<std::size_t>(t - 1)]) log_.Start(t, loaded);
    SDL_ShowWindow(window_);
    RenderAndPresent();
    return true;
}

SdlGame::SceneState SdlGame::Scene() const {
    const Form& form = runtime_->form();
    return SceneState{form.BackColor,      prints_, form.usi.Item(0).Picture().get(), ActorRect(form.usi),
                      form.hito.Item(0).Picture().get(), ActorRect(form.hito)};
}

void SdlGame::RepaintChanges() {
    const SceneState now = Scene();
    if (!shown_ || shown_->back_color != now.back_color) {
        RenderAndPresent();
        return;
    }
    // Only where something changed: an actor's old and new place, the text.
    std::vector<Rect> dirty;
    if (shown_->usi != now.usi || shown_->usi_rect != now.usi_rect) dirty.insert(dirty.end(), {shown_->usi_rect, now.usi_rect});
    if (shown_->hito != now.hito || shown_->hito_rect != now.hito_rect)
        dirty.insert(dirty.end(), {shown_->hito_rect, now.hito_rect});
    if (shown_->prints != now.prints)
        dirty.push_back(Rect{text_.left(), text_.top(), text_.right() - text_.left(), text_.bottom() - text_.top()});
    std::vector<SDL_Rect> rects;
    for (const Rect& d : dirty) {
        const Rect r = Intersect(d, Rect{0, 0, frame_.width(), frame_.height()});
        if (r.empty()) continue;
        RenderScene(runtime_->form(), text_, frame_, r);
        rects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    }
    shown_ = now;
    if (!rects.empty())
        PresentPixels(window_, frame_.data(), frame_.width(), frame_.height(), frame_.pitch(), rects.data(),
                      static_cast<int>(rects.size()));
}

void SdlGame::AfterHandler() {
    // A timer switched on by the handler starts its period now, at its end.
    const SchedTime now = Now();
    const TimerSchedule::Flags enabled = runtime_->TimersEnabled();
    schedule_->Update(enabled, now);
    for (std::size_t i = 0; i < enabled.size(); ++i)
        if (enabled[i] && !enabled_[i]) log_.Start(static_cast<int>(i) + 1, now);
    enabled_ = enabled;
    if (runtime_->ended()) return;
    if (shown_ != Scene()) RepaintChanges();
}

void SdlGame::RenderAndPresent() {
    RenderScene(runtime_->form(), text_, frame_);
    shown_ = Scene();
    Present();
}

void SdlGame::Present() {
    if (PresentPixels(window_, frame_.data(), frame_.width(), frame_.height(), frame_.pitch())) log_.FirstPresent(Now());
}

void SdlGame::DeliverTick() {
    const std::optional<SchedTime> due = schedule_->NextDeadline();
    if (!due) return;
    const SchedTime now = Now();
    const std::optional<int> which = schedule_->TakeDue(now);
    if (!which) return;
    log_.Tick(*which, now, *due);
    runtime_->Tick(*which);
    AfterHandler();
}

void SdlGame::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        runtime_->Close();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) runtime_->Close();
        // Uncovered: show the last scene again, text and all.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Present();
        break;
    case SDL_KEYDOWN:  // auto-repeats too, as every key-down
        if (const auto code = VirtualKeyCode(event.key.keysym.sym, event.key.keysym.scancode)) {
            runtime_->KeyDown(*code, ShiftState(event.key.keysym.mod));
            AfterHandler();
        }
        break;
    default:
        break;
    }
}

int SdlGame::Run() {
    while (!runtime_->ended()) {
        const std::optional<SchedTime> deadline = schedule_->NextDeadline();
        if (deadline && *deadline <= Now()) {
            DeliverTick();
            continue;
        }
        SDL_Event event;
        if (WaitForEventOrDeadline(event, deadline)) Handle(event);
    }
    return runtime_->exit_status();
}

void SdlGame::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    // The player sees the scene as the handler left it before the box opens,
    // and goes on seeing it while the box is up.
    RenderAndPresent();
    LeaveFrameWithServer(window_, frame_.data(), frame_.width(), frame_.height(), frame_.pitch());
    const SDL_MessageBoxButtonData ok{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
    const SDL_MessageBoxData box{IconFlags(style), window_, title.c_str(), prompt.c_str(), 1, &ok, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        std::fprintf(stderr, "torvane: cannot show the message box (%s): %s: %s\n", SDL_GetError(), title.c_str(),
                     prompt.c_str());
}

void SdlGame::ReportError(const std::string& message) {
    std::fprintf(stderr, "torvane: %s\n", message.c_str());
    LeaveFrameWithServer(window_, frame_.data(), frame_.width(), frame_.height(), frame_.pitch());
    const std::string caption(Form1Description().caption);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), message.c_str(), window_) != 0)
        std::fprintf(stderr, "torvane: cannot show the message box: %s\n", SDL_GetError());
}

namespace {

// Starts SDL's video on a real display. Left to itself SDL would fall back
// to its offscreen driver when there is none, and the game would play
// unseen; so unless SDL_VIDEODRIVER asks for a driver, only the X11 and
// Wayland displays named by the environment are tried.
bool StartVideo(std::string& why) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        why = SDL_GetError();
        return false;
    }
    struct Candidate {
        const char* driver;
        const char* variable;
    };
    for (const Candidate& c : {Candidate{"x11", "DISPLAY"}, Candidate{"wayland", "WAYLAND_DISPLAY"}}) {
        const char* name = std::getenv(c.variable);
        if (!name || !*name) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, c.driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        if (why.empty()) why = std::string(SDL_GetError()) + " (no display at " + c.variable + "=" + name + ")";
    }
    if (why.empty()) why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

}  // namespace

int RunGame() {
    // SDL's plain X11 framebuffer: far cheaper here than the accelerated path.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    TightenTimerSlack();
    std::string why;
    if (!StartVideo(why)) {
        std::fprintf(stderr, "torvane: cannot open the game window: %s\n", why.c_str());
        return 1;
    }
    SdlGame game;
    if (!game.Open(why)) {
        std::fprintf(stderr, "torvane: %s\n", why.c_str());
        SDL_Quit();
        return 1;
    }
    // When the game ends the program ends, and the window goes with it: it is
    // not destroyed first, nor SDL shut down. SDL may still have a wake-up
    // message for the window on its way over its second X connection, and if
    // the server finds the window gone by then, Xlib ends the program with
    // status 1 over the failed request.
    return game.Run();
}

}  // namespace torvane
