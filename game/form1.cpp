// SPDX-License-Identifier: MIT
#include "game/form1.h"

namespace torvane {

void ShowFrame(ControlArray& actor, const Value& k) { actor(0).SetPicture(actor(k).Picture()); }

void Place(ControlArray& actor, const Value& left, const Value& top) { actor(0).Move(left.ToSingle(), top.ToSingle()); }

Form1Code::Form1Code(Form& form, Runtime& runtime)
    : Form1(form),
      Timer1(form.Timer1),
      Timer2(form.Timer2),
      Timer3(form.Timer3),
      usi(form.usi),
      hito(form.hito),
      runtime_(runtime) {}

void Form1Code::Form_Load() {
    Form1.BackColor = RGB(255, 182, 85);
    Timer1.Enabled = true;
    Timer2.Enabled = false;
    Timer3.Enabled = false;
    score = 0;
    punch = 0;
    usiX = 500;
    usiY = 150;
    hitoX = 100;
    hitoY = 150;
}

void Form1Code::Timer1_Timer() {
    // The score is printed over itself on every tick, never cleared.
    Form1.CurrentX = 200;
    Form1.CurrentY = 0;
    Form1.Print("SCORE" + Str(score));

    // A random odd step from 5 up to 2 * score + 13 pixels.
    usiX = usiX - (5 + 2 * Int(Value::Single(Rnd()) * (score + 5)));
    // Mod rounds walk half to even first, so the second walk frame shows on
    // one tick in four.
    walk = walk + 0.5;
    ShowFrame(usi, Mod(walk, 2) + 1);
    Place(usi, usiX, usiY);
    Place(hito, hitoX, hitoY);

    // The bull has reached him. Checked before the punch, so that a punch
    // still out wins the tick.
    if (usiX - hitoX < 50) {
        tumble = 0;
        Timer1.Enabled = false;
        Timer2.Enabled = false;
        Timer3.Enabled = true;
    }
    if (punch == 0) ShowFrame(hito, 1);
    // The punch is out for four ticks: 1, 1.3, 1.6, 1.9.
    if (punch > 0 && punch < 2) {
        ShowFrame(hito, 2);
        punch = punch + 0.3;
        if (usiX - hitoX < 70) {
            tumble = 0;
            Timer1.Enabled = false;
            Timer2.Enabled = true;
            Timer3.Enabled = false;
        }
    }
    if (punch >= 2) ShowFrame(hito, 3);
}

void Form1Code::Form_KeyDown(std::int16_t KeyCode, std::int16_t /*Shift*/) {
    // Z, once per bull: a press while the punch is out or spent does nothing.
    if (Value(KeyCode) == 90 && punch == 0) punch = 1;
}

void Form1Code::Timer2_Timer() {
    tumble = tumble + 1;
    usiX = usiX + 5;
    usiY = usiY - 5;
    ShowFrame(usi, Mod(tumble, 4) + 2);
    Place(usi, usiX, usiY);
    // Wholly above the window: score it and send the next bull.
    if (usiY < -64) {
        score = score + 1;
        usiX = 500;
        usiY = 150;
        punch = 0;
        Timer1.Enabled = true;
        Timer2.Enabled = false;
        Timer3.Enabled = false;
    }
}

void Form1Code::Timer3_Timer() {
    tumble = tumble + 1;
    hitoX = hitoX - 20;
    hitoY = hitoY - 34;
    ShowFrame(hito, tumble + 3);
    Place(hito, hitoX, hitoY);
    if (tumble > 4) {
        runtime_.MsgBox("SCORE" + Str(score), 0, "GAME OVER");
        runtime_.End();
    }
}

}  // namespace torvane
