// SPDX-License-Identifier: MIT
#pragma once
// The platform-free heart of the form runtime: it creates Form1 from its
// description, raises Form_Load, and raises one handler at a time for the
// ticks and key presses that a backend delivers. A backend (a real window or
// a script) owns the clock and the input; this class owns the rules.

#include <array>
#include <cstdint>
#include <string>

#include "game/form1.h"
#include "runtime/rnd.h"
#include "runtime/services.h"
#include "ui/form.h"

namespace torvane {

class FormRuntime final : private Runtime {
public:
    // What the dispatcher needs from whoever runs it (the session, a test):
    // the message box and the report of a runtime error.
    class Owner {
    public:
        virtual ~Owner() = default;
        // Show a modal message box over the window and wait until it is dismissed.
        virtual void ShowMessage(const std::string& prompt, int style, const std::string& title) = 0;
        // A runtime error ends the program; the owner tells the player first.
        virtual void ReportError(const std::string& message) = 0;
    };

    FormRuntime(Owner& owner, const PictureLoader& load);
    FormRuntime(const FormRuntime&) = delete;
    FormRuntime& operator=(const FormRuntime&) = delete;

    // Raises Form_Load. Until it has completed no other event is handled.
    void Load();
    // A tick of Timer1, Timer2 or Timer3 (which = 1, 2, 3); ignored unless that
    // timer is enabled. True when the handler was raised.
    bool Tick(int which);
    // True when Form_KeyDown was raised (not before start-up, during another
    // handler or after the end).
    bool KeyDown(std::int16_t key_code, std::int16_t shift);
    // The player closed the window: the program ends, whatever the phase.
    void Close();

    Form& form() { return form_; }
    const Form& form() const { return form_; }
    Form1Code& code() { return code_; }
    const Form1Code& code() const { return code_; }
    Timer& timer(int which);
    std::array<bool, 3> TimersEnabled() const;

    bool ended() const { return ended_; }
    // Whether an event would be handled now: start-up has run, no handler
    // is running (a message box may be up inside one) and the program has
    // not ended.
    bool accepting() const { return loaded_ && !running_ && !ended_; }
    // 0 after End or a close; 1 after a runtime error.
    int exit_status() const { return exit_status_; }

private:
    float Rnd() override { return random_.Next(); }
    void MsgBox(const std::string& prompt, int buttons, const std::string& title) override;

    template <typename Handler>
    bool Raise(Handler handler);
    void Fail(const std::string& message);

    Owner& owner_;
    Form form_;
    Form1Code code_;
    RuntimeRandom random_;
    bool loaded_ = false;
    bool running_ = false;  // a handler is running (a modal message box may be up)
    bool ended_ = false;
    int exit_status_ = 0;
};

}  // namespace torvane
