#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Game controllers in the real game, with no pad at hand.

The game runs in an Xvfb of its own with libvirtual-pad preloaded: the
library plugs SDL virtual controllers into the game and sets their buttons
as the test tells it (tests/desktop/virtual_pad.cpp), so each press takes the
game's real way: SDL's controller events, the game's pads, the session. The
game records what it handled (--record) and logs its ticks; the window is
compared pixel for pixel with render-state's picture of the recording.

    controller.py CASE [ARG]   (see CASES at the end)

Paths come from the environment as for the other window tests
(tests/support/testkit.py), and VIRTUAL_PAD (the library).
"""

import os
import subprocess
import sys
import tempfile
import time
from types import SimpleNamespace

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import sway as compositor  # noqa: E402
from endings import grab, steady_shot  # noqa: E402
from testkit import (TICK, Failure, Game, Skip, XServer, check, differences, main, reach_tick,  # noqa: E402
                     rendered_state, tool, wait_for)

TITLE, PAUSED = "Torvane", "Torvane (paused)"
FACE = ("a", "b", "x", "y")
# Buttons that mean nothing to the game.
OTHERS = ("back", "guide", "leftshoulder", "rightshoulder", "leftstick", "rightstick", "dpup", "dpdown", "dpleft",
          "dpright")


class PadGame(Game):
    """The game with --record and the virtual pads in `display`; `pad` sends them commands."""

    def __init__(self, display, env=None):
        self.pads = tempfile.TemporaryDirectory(prefix="torvane-pads.")
        self.pad_in = os.path.join(self.pads.name, "in")
        self.pad_out = os.path.join(self.pads.name, "out")
        os.mkfifo(self.pad_in)
        env = dict(display.env, TORVANE_VIRTUAL_PAD=self.pads.name, LD_PRELOAD=tool("VIRTUAL_PAD"), **(env or {}))
        if os.environ.get("TORVANE_SANITIZED") == "1":
            # The preloaded library comes before the sanitizer's runtime.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        super().__init__(SimpleNamespace(env=env), record=True)
        self.commands = None
        self.sent = 0

    def pad(self, *words, timeout=10):
        """Sends one command to the virtual pads and waits until it is done."""
        if self.commands is None:
            # The library opens the pipe once the game has started its controllers.
            deadline = time.monotonic() + timeout
            while True:
                try:
                    fd = os.open(self.pad_in, os.O_WRONLY | os.O_NONBLOCK)
                    break
                except OSError:
                    check(self.poll() is None, f"the game ended (status {self.poll()}): {self.stderr()!r}")
                    check(time.monotonic() < deadline, "the virtual pads never started in the game")
                    time.sleep(0.01)
            os.set_blocking(fd, True)
            self.commands = os.fdopen(fd, "w")
        line = " ".join(str(w) for w in words)
        self.commands.write(line + "\n")
        self.commands.flush()
        self.sent += 1

        def answers():
            try:
                with open(self.pad_out) as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []
        wait_for(lambda: len(answers()) >= self.sent, timeout, f"the virtual pads did not answer {line!r}")
        answer = answers()[self.sent - 1]
        check(answer == "ok " + line, f"the virtual pads answered {answer!r}")

    def button(self, pad, button, down):
        self.pad("press" if down else "release", pad, button)
        # The game reads a virtual pad's state every 16 ms (it has no device
        # file to wait on): a state held for less might go unseen, where a
        # real pad's every change is queued.
        time.sleep(0.04)

    def tap(self, pad, button):
        self.button(pad, button, True)
        self.button(pad, button, False)

    def events(self):
        return [l for l in self.record().split("\n")[:-1] if l and not l.startswith("#")]

    def punches(self):
        return self.events().count("key 90 0")

    def main_thread_wakes(self):
        """How many times the game's main thread has gone to sleep and woken since it started."""
        with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        raise Failure("no voluntary_ctxt_switches in the game's thread status")

    def close(self):
        super().close()
        if self.commands:
            try:
                self.commands.close()
            except OSError:
                pass
        self.pads.cleanup()


def play(body, env=None):
    x = XServer()
    game = None
    try:
        game = PadGame(x, env)
        wid = x.wait_window(TITLE, 10, game)
        # SDL passes a controller's presses on only to a program with the
        # keyboard focus, as the keyboard's.
        x.focus(wid)
        body(x, game, wid)
    finally:
        if game:
            game.close()
        x.close()


def title(x, wid):
    return x.run("xdotool", "getwindowname", wid).stdout.decode().strip()


def wait_title(x, wid, want):
    wait_for(lambda: title(x, wid) == want, 2, f"the window's title is {title(x, wid)!r}, not {want!r}")


def check_shows_record(x, game, wid):
    record, shot = steady_shot(x, game, wid)
    wrong = differences(shot, rendered_state(record))
    check(not wrong, f"{len(wrong)} pixels differ from the renderer's picture of the recording, first at {wrong[:5]}")


# The cases.

def case_punch(button):
    """A pad plugged in after the start: a face button lands the punch as Z does, recorded as one key 90 0."""
    m = reach_tick()

    def body(x, game, wid):
        game.pad("attach", 0)
        game.wait_ticks(1, m - 3, 10)
        game.button(0, button, True)
        pressed_by = sum(1 for t, _ in game.log()[1] if t == 1)
        check(pressed_by < m, f"the button went out after tick {pressed_by}, too late for the bull at tick {m}")
        game.wait_ticks(2, 1, 3)  # struck: the bull flies
        check(game.punches() == 1, f"the recording holds {game.punches()} punches: {game.events()[-6:]}")
        check_shows_record(x, game, wid)
        game.button(0, button, False)
    play(body)


def case_held():
    """A held button does not repeat; the other buttons do nothing; two pads are two players' thumbs."""
    def body(x, game, wid):
        game.pad("attach", 0)
        game.pad("attach", 1)
        game.wait_ticks(1, 2, 5)
        game.button(0, "a", True)
        wait_for(lambda: game.punches() == 1, 2, "the press of A was not handed to the game")
        # Held down for a dozen ticks, while the other buttons go down and up.
        held_from = len(game.ticks())
        for other in OTHERS:
            game.tap(0, other)
        game.wait_ticks(1, held_from + 12, 5)
        check(game.punches() == 1, f"a held A gave {game.punches()} punches")
        # Another face button, and the same one on the other pad, are presses of their own.
        game.tap(0, "b")
        game.tap(1, "a")
        wait_for(lambda: game.punches() == 3, 2, f"{game.punches()} punches, not 3 after B and the second pad's A")
        game.button(0, "a", False)
        game.tap(0, "a")
        wait_for(lambda: game.punches() == 4, 2, "A let go and pressed again was not a punch")
        events = game.events()
        check(set(events) <= {"tick", "key 90 0"}, f"the recording holds other events: {set(events)}")
    play(body)


def case_hotplug():
    """Pads plugged in, pulled out and plugged in again while the game runs."""
    def body(x, game, wid):
        game.pad("attach", 0)
        game.tap(0, "x")
        wait_for(lambda: game.punches() == 1, 2, "the first pad's X was not handed to the game")
        # Pulled out with its button down: nothing more comes from it.
        game.button(0, "y", True)
        wait_for(lambda: game.punches() == 2, 2, "the first pad's Y was not handed to the game")
        game.pad("detach", 0)
        game.pad("attach", 0)
        game.tap(0, "y")
        wait_for(lambda: game.punches() == 3, 2, "the pad plugged in again was not heard")
        game.pad("detach", 0)
        check(game.poll() is None, f"the game ended (status {game.poll()}): {game.stderr()!r}")
        check(game.stderr() == "", f"the game printed: {game.stderr()!r}")
    play(body)


def case_pause():
    """Start pauses and resumes, as the Pause key does: no tick while paused, the title says so, and the timers
    carry on where they were."""
    def body(x, game, wid):
        game.pad("attach", 0)
        game.wait_ticks(1, 3, 5)
        pauses = []  # (ticks recorded when paused, when paused)
        for how in ("start", "Pause"):
            if how == "start":
                game.tap(0, "start")
            else:
                x.keys("Pause")
            wait_title(x, wid, PAUSED)
            before = game.events().count("tick")
            paused_at = time.monotonic()
            wakes = game.main_thread_wakes()
            time.sleep(0.6)  # some eleven ticks' worth
            check(game.events().count("tick") == before, f"{how}: ticks ran while paused")
            # Nothing to do, with a pad plugged in: the game's thread sleeps
            # (SDL's own wait would poll the pads every millisecond).
            wakes = game.main_thread_wakes() - wakes
            check(wakes < 30, f"{how}: the game's thread woke {wakes} times in 0.6 s of pause")
            check_shows_record(x, game, wid)
            if how == "start":
                # The Pause key resumes what Start paused.
                x.keys("Pause")
            else:
                # A pad plugged in while nothing ticks is heard at once.
                game.pad("attach", 1)
                game.tap(1, "start")
            wait_title(x, wid, TITLE)
            wait_for(lambda: game.events().count("tick") > before + 3, 2, f"{how}: the ticks did not resume")
            pauses.append(time.monotonic() - paused_at)
        check(all(e in ("tick", "key 90 0") for e in game.events()), "the pause was recorded")
        # In the tick log each pause is one step of the deadlines, as long as
        # the pause, and no burst of ticks to catch up after it.
        ticks = [t for t in game.ticks() if t.timer == 1]
        steps = [(i, b.due - a.due) for i, (a, b) in enumerate(zip(ticks, ticks[1:])) if b.due - a.due > 5 * TICK]
        check(len(steps) == 2, f"the deadlines stepped {len(steps)} times, not once per pause: {steps}")
        for (i, step), took in zip(steps, pauses):
            check(step > 0.5 and step < took + 0.5, f"a pause of {took:.2f} s moved the deadlines {step:.2f} s")
            after = [t.at for t in ticks[i + 1:i + 4]]
            gaps = [b - a for a, b in zip(after, after[1:])]
            check(all(g > TICK / 2 for g in gaps), f"a burst of ticks after the pause, {gaps} s apart")
        check_shows_record(x, game, wid)
    play(body)


def case_box():
    """The GAME OVER box: a face button is its OK; Start and the other buttons are not."""
    def body(x, game, wid):
        game.pad("attach", 0)
        box = x.wait_window("GAME OVER", 40, game)
        x.focus(box)
        for button in ("start", "back", "dpdown"):
            game.tap(0, button)
        time.sleep(0.3)
        check(game.poll() is None, "a button other than a face button dismissed the box")
        gx, gy, _, _ = x.geometry(wid)
        bx, by, bw, bh = x.geometry(box)
        wrong = differences(grab(x, wid), rendered_state(game.record()), (bx - gx, by - gy, bw, bh))
        check(not wrong, f"{len(wrong)} pixels of the window differ from the recorded game's end, first {wrong[:3]}")
        game.button(0, "b", True)
        status = game.wait(5)
        check(status == 0, f"exit status {status} after B, not 0; it printed {game.stderr()!r}")
    play(body)


def case_config():
    """A pad SDL's database does not know, mapped by SDL_GAMECONTROLLERCONFIG (which SDL reads itself)."""
    # Pad 7 of libvirtual-pad (vendor 1209, product 7a07) with its buttons 0
    # and 6 the other way round from SDL's own mapping for it.
    mapping = "ff00000009120000077a000000007601,Odd pad,a:b6,b:b1,x:b2,y:b3,start:b0,platform:Linux,"

    def body(x, game, wid):
        def tap(n):
            for down in (1, 0):
                game.pad("raw", 7, n, down)
                time.sleep(0.04)
        game.pad("attach", 7)
        game.wait_ticks(1, 2, 5)
        tap(0)
        wait_title(x, wid, PAUSED)
        check(game.punches() == 0, "the pad's button 0 punched: SDL_GAMECONTROLLERCONFIG was not used")
        tap(0)
        wait_title(x, wid, TITLE)
        tap(6)
        wait_for(lambda: game.punches() == 1, 2, "the pad's button 6, its A, did not punch")
    play(body, env={"SDL_GAMECONTROLLERCONFIG": mapping})


def case_wayland():
    """The game's own Wayland window, where SDL draws nothing: a pad punches and pauses there too, the game's
    thread sleeps while paused, and a face button is the GAME OVER box's OK."""
    why = compositor.unavailable()
    if why:
        raise Skip(why)
    m = reach_tick()
    sway = compositor.Sway(floating=True)
    game = None
    try:
        game = PadGame(sway)

        def title():
            names = [n.get("name") for n, _ in sway.windows() if n.get("pid") == game.proc.pid]
            return names[0] if names else None
        wait_for(lambda: title() == TITLE, 10, f"no game window in sway; the game printed {game.stderr()!r}")
        check(game.stderr() == "", f"the game did not draw through its own window: {game.stderr()!r}")
        game.pad("attach", 0)
        game.wait_ticks(1, m - 3, 10)
        game.button(0, "a", True)
        pressed_by = sum(1 for t, _ in game.log()[1] if t == 1)
        check(pressed_by < m, f"the button went out after tick {pressed_by}, too late for the bull at tick {m}")
        game.wait_ticks(2, 1, 3)
        check(game.punches() == 1, f"the recording holds {game.punches()} punches")
        game.button(0, "a", False)
        game.tap(0, "start")
        wait_for(lambda: title() == PAUSED, 2, f"the title is {title()!r}, not {PAUSED!r}")
        before, wakes = game.events().count("tick"), game.main_thread_wakes()
        time.sleep(0.6)
        check(game.events().count("tick") == before, "ticks ran while paused")
        wakes = game.main_thread_wakes() - wakes
        check(wakes < 30, f"the game's thread woke {wakes} times in 0.6 s of pause")
        game.tap(0, "start")
        wait_for(lambda: title() == TITLE, 2, f"the title is {title()!r} after Start again")
        wait_for(lambda: game.events().count("tick") > before + 3, 2, "the ticks did not resume")
        # The next bull goes by: the GAME OVER box, on the game's own
        # connection too, takes a face button as its OK and nothing else.
        wait_for(lambda: any(n.get("name") == "GAME OVER" for n, _ in sway.windows()), 40,
                 f"no GAME OVER box in sway; the game printed {game.stderr()!r}")
        for button in ("start", "back"):
            game.tap(0, button)
        time.sleep(0.3)
        check(game.poll() is None, "a button other than a face button dismissed the box")
        game.button(0, "b", True)
        status = game.wait(5)
        check(status == 0, f"exit status {status} after B, not 0; it printed {game.stderr()!r}")
    finally:
        if game:
            game.close()
        sway.close()


CASES = {
    "punch": case_punch,  # ARG: the face button, a, b, x or y
    "held": case_held,
    "hotplug": case_hotplug,
    "pause": case_pause,
    "box": case_box,
    "config": case_config,
    "wayland": case_wayland,  # in a headless sway (as root; skipped otherwise)
}

if __name__ == "__main__":
    main(CASES)
