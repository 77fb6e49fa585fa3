#pragma once
// The form runtime on SDL2: one window for Form1, its timers on the PC clock
// tick, the keyboard, the message box, and the end of the program.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/form_runtime.h"
#include "platform/sdl/tick_log.h"
#include "platform/timer_schedule.h"
#include "ui/render.h"

namespace torvane {

class SdlGame final : public Host {
public:
    SdlGame();
    ~SdlGame() override;
    SdlGame(const SdlGame&) = delete;
    SdlGame& operator=(const SdlGame&) = delete;

    // Creates the window and the form, runs start-up and shows the first
    // frame. On failure returns false with the reason in `why`.
    bool Open(std::string& why);
    // Delivers ticks and key presses until the program ends; returns the exit status.
    int Run();

    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;

private:
    // What the player can see; a handler that changes it gets the scene presented.
    struct SceneState {
        std::uint32_t back_color;
        std::uint64_t prints;
        const Picture* usi;
        Rect usi_rect;
        const Picture* hito;
        Rect hito_rect;
        bool operator==(const SceneState&) const = default;
    };
    SceneState Scene() const;
    // Repaints what differs between the scene last shown and now, and shows it.
    void RepaintChanges();

    void Handle(const SDL_Event& event);
    void DeliverTick();
    void AfterHandler();
    void RenderAndPresent();
    void Present();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<FormRuntime> runtime_;
    std::optional<TimerSchedule> schedule_;
    TimerSchedule::Flags enabled_{};
    Frame frame_;
    TextLayer text_;
    std::uint64_t prints_ = 0;
    std::optional<SceneState> shown_;
    TickLog log_;
};

// The whole program: opens the window, plays, and returns the exit status.
int RunGame();

}  // namespace torvane
