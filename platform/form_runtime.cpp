#include "platform/form_runtime.h"

namespace torvane {

FormRuntime::FormRuntime(Host& host, const PictureLoader& load)
    : host_(host), form_(Form1Description(), load), code_(form_, *this) {}

Timer& FormRuntime::timer(int which) {
    switch (which) {
    case 1: return form_.Timer1;
    case 2: return form_.Timer2;
    default: return form_.Timer3;
    }
}

std::array<bool, 3> FormRuntime::TimersEnabled() const {
    return {form_.Timer1.Enabled, form_.Timer2.Enabled, form_.Timer3.Enabled};
}

template <typename Handler>
void FormRuntime::Raise(Handler handler) {
    // One handler at a time, to its end. An event that arrives while one runs
    // (as a tick could while the final message is up) or after the end is
    // dropped: after the game-over step no fall step may follow.
    if (ended_ || running_) return;
    running_ = true;
    try {
        handler();
    } catch (const ProgramEnd&) {
        ended_ = true;
    } catch (const RuntimeError& e) {
        ended_ = true;
        exit_status_ = 1;
        error_ = "Run-time error '" + std::to_string(e.number()) + "': " + e.what();
        host_.ReportError(error_);
    }
    running_ = false;
}

void FormRuntime::Load() {
    if (loaded_) return;
    Raise([this] { code_.Form_Load(); });
    loaded_ = true;
}

void FormRuntime::Tick(int which) {
    if (!loaded_ || which < 1 || which > 3 || !timer(which).Enabled) return;
    switch (which) {
    case 1: Raise([this] { code_.Timer1_Timer(); }); break;
    case 2: Raise([this] { code_.Timer2_Timer(); }); break;
    default: Raise([this] { code_.Timer3_Timer(); }); break;
    }
}

void FormRuntime::KeyDown(std::int16_t key_code, std::int16_t shift) {
    if (!loaded_) return;
    Raise([&] { code_.Form_KeyDown(key_code, shift); });
}

void FormRuntime::Close() { ended_ = true; }

void FormRuntime::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    host_.ShowMessage(prompt, buttons, title);
}

}  // namespace torvane
