#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Recording a real game and replaying it, and the game's command line.

    replay.py CASE [ARG]   (see CASES at the end)

A game played in a real window with --record is played again by torvane-sim
and must end in the same state the window showed; a recording shown with
--replay must land the same punch without a key pressed. The window is
compared pixel for pixel with render-state's picture of the events the game
handled (which --record writes as they happen). Paths come from the
environment as for e2e.py and endings.py.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import (Failure, Game, XServer, check, differences, main, reach_tick,  # noqa: E402,F401
                     rendered_state, simulate, tool)
from endings import grab  # noqa: E402


def read_events(path):
    """The events of a recording, without its comment lines."""
    with open(path) as f:
        text = f.read()
    lines = text.split("\n")
    check(text == "" or lines[0] == "# torvane replay 1", f"the recording does not start with its format line: {text[:40]!r}")
    # A line still being written is not an event yet.
    return [l for l in lines[:-1] if l and not l.startswith("#")]


def end_with_box(x, game, wid, record):
    """Waits for the GAME OVER box, checks the window against the recording, then dismisses the box."""
    box = x.wait_window("GAME OVER", 40, game)
    time.sleep(0.2)  # nothing ticks while the box is up
    gx, gy, _, _ = x.geometry(wid)
    bx, by, bw, bh = x.geometry(box)
    events = read_events(record)
    # Under the box the server holds none of the game window's pixels.
    wrong = differences(grab(x, wid), rendered_state("".join(e + "\n" for e in events)), (bx - gx, by - gy, bw, bh))
    check(not wrong, f"{len(wrong)} pixels of the window differ from the recorded game's final state, first {wrong[:3]}")
    x.focus(box)
    x.keys("Return")
    status = game.wait(5)
    check(status == 0, f"exit status {status} after the message, not 0; it printed {game.stderr()!r}")
    check(read_events(record) == events, "the recording changed after the box came up")
    return events


def case_record():
    """A game played with the keyboard and recorded; torvane-sim plays the recording to the same end."""
    m = reach_tick()
    x = XServer()
    game = None
    try:
        with tempfile.TemporaryDirectory() as d:
            record = os.path.join(d, "game.replay")
            game = Game(x, args=["--record", record])
            wid = x.wait_window("Torvane", 10, game)
            x.focus(wid)
            game.wait_ticks(1, m - 3, 10)
            x.keys("z")
            game.wait_ticks(2, 1, 3)  # struck: the flight began
            events = end_with_box(x, game, wid, record)
            check("key 90 0" in events, f"the Z press is not in the recording: {events[:m + 2]}")
            trace = simulate(events)
            final = trace[-1]
            check(final["ended"], "torvane-sim did not reach the end of the recorded game")
            check(final["msgbox"] and final["msgbox"]["prompt"] == "SCORE 1",
                  f"torvane-sim's final message is {final['msgbox']}, not SCORE 1 as the window's game")
    finally:
        if game:
            game.close()
        x.close()


def case_replay():
    """A recording shown in the window lands its punch, with no key pressed and the keyboard ignored."""
    m = reach_tick()
    script = ["# torvane replay 1"] + ["tick"] * (m - 3) + ["key 90 0"] + ["tick"] * 400
    x = XServer()
    game = None
    try:
        with tempfile.TemporaryDirectory() as d:
            replay = os.path.join(d, "in.replay")
            record = os.path.join(d, "out.replay")
            with open(replay, "w") as f:
                f.write("\n".join(script) + "\n")
            game = Game(x, args=["--replay", replay, "--record", record])
            wid = x.wait_window("Torvane", 10, game)
            x.focus(wid)
            game.wait_ticks(1, 2, 5)
            # The keyboard does not play: a Z now would spend the punch early.
            x.keys("z")
            events = end_with_box(x, game, wid, record)
            wanted = [e for e in script if not e.startswith("#")]
            check(events == wanted[:len(events)], "the replayed game handled other events than the recording's")
            check(sum(1 for t, _ in game.log()[1] if t == 2) > 0, "the recorded punch did not land: no flight")
            check(simulate(events)[-1]["msgbox"]["prompt"] == "SCORE 1", "the replayed game did not score the punch")
    finally:
        if game:
            game.close()
        x.close()


def run_alone(args):
    """The game run with no display at all: bad input must be refused before a window is tried."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    return subprocess.run([tool("TORVANE"), *args], env=env, capture_output=True, timeout=20)


def case_refused(kind):
    with tempfile.TemporaryDirectory() as d:
        bad = os.path.join(d, "bad.replay")
        long_line = "punch " + "z" * 200
        with open(bad, "w") as f:
            f.write("# torvane replay 1\ntick\n" + long_line + "\ntick\n")
        args, needle = {
            "missing-replay": (["--replay", os.path.join(d, "none.replay")], "none.replay"),
            "bad-line": (["--replay", bad], "line 3"),
            "unwritable-record": (["--record", os.path.join(d, "no", "such", "dir", "r")], "--record"),
            "unknown-option": (["--speed", "2"], "--speed"),
            "missing-value": (["--record"], "--record"),
            "extra-argument": (["game.replay"], "game.replay"),
        }[kind]
        r = run_alone(args)
    err = r.stderr.decode(errors="replace")
    check(r.returncode == 2, f"exit status {r.returncode} for {args}, not 2; it printed {err!r}")
    check(r.stdout == b"", f"it printed on standard output: {r.stdout[:80]!r}")
    first = err.splitlines()[0] if err else ""
    check(first.startswith("torvane: ") and needle in first, f"the first line does not name the problem: {first!r}")
    check("cannot open the game window" not in err, "it tried to open the window")
    if kind == "bad-line":
        check(len(err.splitlines()) == 1, f"more than one line: {err!r}")
        check(long_line[:80] in first and long_line[:81] not in first, f"the bad line is not quoted to 80 characters: {first!r}")
    if kind in ("unknown-option", "missing-value", "extra-argument"):
        check("--replay" in err and "--record" in err, "the usage is not on standard error")


def case_info(option):
    r = run_alone([option])
    out = r.stdout.decode()
    check(r.returncode == 0, f"exit status {r.returncode} for {option}, not 0")
    check(r.stderr == b"", f"{option} printed on standard error: {r.stderr!r}")
    if option == "--version":
        check(out == "torvane 1.00\n", f"--version printed {out!r}")
    else:
        for word in ("--record", "--replay", "--help", "--version"):
            check(word in out, f"the usage does not name {word}: {out!r}")


CASES = {
    "record": case_record,
    "replay": case_replay,
    "refused": case_refused,  # ARG: what is wrong
    "info": case_info,        # ARG: --help or --version
}

if __name__ == "__main__":
    main(CASES)
