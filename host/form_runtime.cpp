// SPDX-License-Identifier: MIT
#include "host/form_runtime.h"

#include <exception>
#include <new>

#include "host/catalogue.h"

namespace torvane {
namespace {

// The runtime's own words for its errors (runtime/value.cpp), for the
// catalogue: the box tells them in the player's language.
constexpr const char* kOutOfMemory = N_("Out of memory");
[[maybe_unused]] constexpr const char* kRuntimeWords[] = {N_("Overflow"), N_("Division by zero")};

}  // namespace

FormRuntime::FormRuntime(Owner& owner, const PictureLoader& load)
    : owner_(owner), form_(Form1Description(), load), code_(form_, *this) {}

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

namespace {

// Marks a handler as running for as long as it runs, however it leaves.
class RunningGuard {
public:
    explicit RunningGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningGuard() { flag_ = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

template <typename Handler>
bool FormRuntime::Raise(Handler handler) {
    // One handler at a time, to its end. An event that arrives while one runs
    // (as a tick could while the final message is up) or after the end is
    // dropped: after the game-over step no fall step may follow.
    if (ended_ || running_) return false;
    const RunningGuard guard(running_);
    try {
        handler();
    } catch (const ProgramEnd&) {
        ended_ = true;
    } catch (const RuntimeError& e) {
        Fail(Tr("Run-time error '{number}': {why}", {{"number", std::to_string(e.number())}, {"why", Tr(e.what())}}));
    } catch (const std::bad_alloc&) {
        Fail(Tr("Run-time error '{number}': {why}", {{"number", "7"}, {"why", Tr(kOutOfMemory)}}));
    } catch (const std::exception& e) {
        // Nothing the game does should get here; if it does, the program ends
        // as after any runtime error rather than going deaf.
        Fail(std::string("internal error: ") + e.what());
    } catch (...) {
        Fail("internal error: unknown exception");
    }
    return true;
}

void FormRuntime::Fail(const std::string& message) {
    ended_ = true;
    exit_status_ = 1;
    owner_.ReportError(message);
}

void FormRuntime::Load() {
    if (loaded_) return;
    Raise([this] { code_.Form_Load(); });
    loaded_ = true;
}

bool FormRuntime::Tick(int which) {
    if (!loaded_ || which < 1 || which > 3 || !timer(which).Enabled) return false;
    switch (which) {
    case 1: return Raise([this] { code_.Timer1_Timer(); });
    case 2: return Raise([this] { code_.Timer2_Timer(); });
    default: return Raise([this] { code_.Timer3_Timer(); });
    }
}

bool FormRuntime::KeyDown(std::int16_t key_code, std::int16_t shift) {
    if (!loaded_) return false;
    return Raise([&] { code_.Form_KeyDown(key_code, shift); });
}

void FormRuntime::Close() { ended_ = true; }

void FormRuntime::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    owner_.ShowMessage(prompt, buttons, title);
}

}  // namespace torvane
