// SPDX-License-Identifier: MIT
#pragma once
// Form1's code: the eight form-level variables and the event handlers.

#include <cstdint>

#include "runtime/services.h"
#include "runtime/value.h"
#include "ui/form.h"

namespace torvane {

class Form1Code {
public:
    Form1Code(Form& form, Runtime& runtime);

    void Form_Load();
    void Form_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
    void Timer1_Timer();  // the bull's approach
    void Timer2_Timer();  // a struck bull's flight
    void Timer3_Timer();  // the karateka's fall and the game's end

    // The form-level variables, declared without a type, in declaration order.
    Value usiX, usiY;    // the bull's top-left corner
    Value score;         // bulls knocked away
    Value walk;          // the bull's walk cycle, in half steps
    Value hitoX, hitoY;  // the karateka's top-left corner
    Value punch;         // 0 ready, 1 to 2 out, 2 or more spent
    Value tumble;        // tick of the flight or the fall

private:
    float Rnd() { return runtime_.Rnd(); }

    Form& Form1;
    Timer& Timer1;
    Timer& Timer2;
    Timer& Timer3;
    ControlArray& usi;
    ControlArray& hito;
    Runtime& runtime_;
};

// The two things a handler does to an actor: element 0 of its control array
// takes the picture of frame k (a reference, never a copy), or moves its
// top-left corner, keeping its size.
void ShowFrame(ControlArray& actor, const Value& k);
void Place(ControlArray& actor, const Value& left, const Value& top);

}  // namespace torvane
