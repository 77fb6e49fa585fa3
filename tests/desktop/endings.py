#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How the real game ends, and what it shows, under hostile conditions.

Each case starts its own Xvfb (display number chosen by the server) and the
game in it, with the helpers of tests/support/testkit.py. The cases: what the window shows,
pixel for pixel against the platform-free renderer, mid-approach and
mid-flight; the message box (its pixels, its place, its pings, under a window
manager); the stop signals in each phase; SIGKILL with the box up; the
display killed; a palette display; a click flood; running out of memory.

    endings.py CASE [ARG...]   (see CASES at the end)

Paths come from the environment as for e2e.py, and RENDER_STATE and
RENDER_BOX (the renderer's pictures of a game state and of the box).
"""

import concurrent.futures
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import (SKIP, Failure, Game, XServer, check, differences, main, reach_tick,  # noqa: E402,F401
                     rendered_box, rendered_state, start_openbox, tool, wait_for)


def run(body, depth=24, wm=False, args=()):
    x = XServer(depth=depth)
    game = wm_proc = None
    try:
        if wm:
            check(shutil.which("openbox"), "openbox is not installed (bash tools/deps.sh endings)")
            x.windows = lambda: XServer.windows(x, anywhere=True)
            wm_proc = start_openbox(x)
        game = Game(x, args=args, record=True)  # the record holds every event the game handled
        body(x, game)
    finally:
        if game:
            game.close()
        if wm_proc:
            wm_proc.terminate()
            wm_proc.wait(5)
        x.close()


def grab(x, wid):
    """The window's pixels as (width, height, RGB bytes), in one request."""
    r = subprocess.run([tool("X11_HELPER"), "grab", wid], env=x.env, capture_output=True, timeout=10)
    check(r.returncode == 0, f"could not grab window {wid}: {r.stderr.decode()}")
    header, _, data = r.stdout.partition(b"\n")
    w, h = map(int, header.split())
    return w, h, data


def steady_shot(x, game, wid, tries=40):
    """A grab during which the game handled no event, with the record of the state it shows."""
    for _ in range(tries):
        before = game.record()
        time.sleep(0.005)  # the last event's repaint is on the server by now
        shot = grab(x, wid)
        if game.record() == before:
            return before, shot
    raise Failure(f"an event came during each of {tries} grabs")


def no_windows_left(x, timeout=2):
    wait_for(lambda: not ({"Torvane", "GAME OVER"} & set(x.windows())), timeout,
             f"windows left on the display: {x.windows()}")


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rpartition(")")[2].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return found


def ticks(game):
    return len(game.ticks())


def reach_phase(x, game, phase):
    """Waits for a phase: approach, flight (a bull struck), fall, or box."""
    wid = x.wait_window("Torvane", 10, game)
    if phase == "approach":
        game.wait_ticks(1, 5, 5)
    elif phase == "flight":
        m = reach_tick()
        game.wait_ticks(1, m - 3, 10)
        x.focus(wid)
        x.keys("z")
        game.wait_ticks(2, 3, 5)
    elif phase == "fall":
        game.wait_ticks(3, 1, 15)
    elif phase == "box":
        x.wait_window("GAME OVER", 30, game)
    else:
        raise Failure(f"no phase {phase!r}")
    return wid


# The cases.

def case_shot(phase):
    """The whole client area, pixel for pixel, against the renderer's picture of the state it shows."""
    def body(x, game):
        wid = reach_phase(x, game, phase)
        record, shot = steady_shot(x, game, wid)
        check(record.count("tick") >= 5, f"the record holds only {record.count('tick')} ticks")
        wrong = differences(shot, rendered_state(record))
        check(not wrong, f"{len(wrong)} pixels differ from the renderer's picture, first at {wrong[:5]}")
    run(body)


def case_box():
    """The box without a window manager: its pixels, its place, its caption and owner, repaint, pings."""
    def body(x, game):
        wid = reach_phase(x, game, "box")
        box = x.windows()["GAME OVER"]
        gx, gy, gw, gh = x.geometry(wid)
        bx, by, bw, bh = x.geometry(box)
        centre = (gx + gw / 2, gy + gh / 2)
        check(abs(bx + bw / 2 - centre[0]) <= 1 and abs(by + bh / 2 - centre[1]) <= 1,
              f"the box at {bx},{by} ({bw}x{bh}) is not centred over the game at {gx},{gy} ({gw}x{gh})")
        transient = x.run("xprop", "-id", box, "WM_TRANSIENT_FOR").stdout.decode()
        owner = [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", transient)]
        check(owner == [int(wid, 16)], f"the box is not transient for the game: {transient}")
        kind = x.run("xprop", "-id", box, "_NET_WM_WINDOW_TYPE").stdout.decode()
        check("_NET_WM_WINDOW_TYPE_DIALOG" in kind, f"the box is no dialog: {kind}")
        expected = rendered_box("SCORE 0")  # no key was pressed
        for attempt in ("shown", "uncovered"):
            if attempt == "uncovered":
                for w in (box, wid):
                    r = subprocess.run([tool("X11_HELPER"), "cover", w, "100"], env=x.env, capture_output=True,
                                       timeout=10)
                    check(r.returncode == 0, f"could not cover {w}: {r.stderr.decode()}")
                time.sleep(0.05)
            wrong = differences(grab(x, box), expected)
            check(not wrong, f"{attempt}: {len(wrong)} box pixels differ from render-box's, first at {wrong[:5]}")
            # The record lists a tick as it starts, so the game-over tick
            # whose handler shows the box is in it. Under the box the
            # server has none of the game window's pixels.
            game_wrong = differences(grab(x, wid), rendered_state(game.record()),
                                     (bx - gx, by - gy, bw, bh))
            check(not game_wrong, f"{attempt}: {len(game_wrong)} game pixels differ under the box")
        # Both windows answer the window manager's pings while the box is up.
        for w in (box, wid):
            r = subprocess.run([tool("X11_HELPER"), "ping", w, "1000"], env=x.env, capture_output=True, timeout=10)
            check(r.returncode == 0, f"window {w} did not answer a ping: {r.stderr.decode()}")
        check(children(game.proc.pid) == [], f"the game has child processes: {children(game.proc.pid)}")
        before = ticks(game)
        x.focus(box)
        x.keys("space")
        check(game.wait(5) == 0, f"exit status {game.proc.returncode} after Space, not 0")
        check(ticks(game) == before, "a tick ran while the box was up")
        check(game.stderr() == "", f"the game printed {game.stderr()!r}")
    run(body)


def case_box_wm():
    """Under openbox: the box opens over the game, takes the keyboard, and Return dismisses it."""
    def body(x, game):
        wid = reach_phase(x, game, "box")
        box = x.windows()["GAME OVER"]
        gx, gy, gw, gh = x.geometry(wid)
        bx, by, bw, bh = x.geometry(box)
        # The window manager adds a frame and may nudge the box; its middle
        # stays over the game's.
        dx, dy = bx + bw / 2 - (gx + gw / 2), by + bh / 2 - (gy + gh / 2)
        check(abs(dx) <= 30 and abs(dy) <= 40, f"the box is {dx:+.0f},{dy:+.0f} px off the game's centre")
        active = lambda: [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+",
                                                        x.run("xprop", "-root", "_NET_ACTIVE_WINDOW").stdout.decode())]
        wait_for(lambda: active() == [int(box, 16)], 3, "the window manager did not make the box the active window")
        wrong = differences(grab(x, box), rendered_box("SCORE 0"))
        check(not wrong, f"{len(wrong)} box pixels differ from render-box's, first at {wrong[:5]}")
        time.sleep(0.2)
        x.keys("Return")  # to whatever has the focus: the box
        check(game.wait(5) == 0, f"exit status {game.proc.returncode} after Return, not 0")
        check(game.stderr() == "", f"the game printed {game.stderr()!r}")
        no_windows_left(x)
    run(body, wm=True)


def case_signal(name, phase):
    number = getattr(signal, "SIG" + name)

    def body(x, game):
        reach_phase(x, game, phase)
        sent = time.monotonic()
        game.proc.send_signal(number)
        status = game.wait(5)
        took = time.monotonic() - sent
        check(status == 128 + number, f"exit status {status} after SIG{name}, not {128 + number}")
        check(took < 1.0, f"the game took {took:.2f} s to end after SIG{name}")
        check(game.stderr() == "", f"the game printed {game.stderr()!r}")
        no_windows_left(x)
    run(body)


def case_kill_box():
    """SIGKILL with the box up: nothing stays on the display, no process stays behind."""
    def body(x, game):
        reach_phase(x, game, "box")
        left = children(game.proc.pid)
        game.proc.kill()
        game.proc.wait(5)
        check(left == [], f"the game had child processes {left} with the box up")
        no_windows_left(x)
    run(body)


def case_lost_display(phase):
    def body(x, game):
        reach_phase(x, game, phase)
        x.proc.kill()
        status = game.wait(5)
        lines = game.stderr().splitlines()
        check(status == 1, f"exit status {status} after the display went, not 1")
        check(len(lines) == 1 and lines[0].startswith("torvane: lost the display"),
              f"not one 'torvane: lost the display' line: {game.stderr()!r}")
    run(body)


def case_palette():
    """An 8-bit display: one clear line and exit 1 before any tick, never a game played unseen."""
    def body(x, game):
        status = game.wait(10)
        lines = game.stderr().splitlines()
        check(status == 1, f"exit status {status} on an 8-bit display, not 1")
        check(len(lines) == 1 and lines[0].startswith("torvane: cannot draw on this display"),
              f"not one clear line: {game.stderr()!r}")
        check(ticks(game) == 0 and "tick" not in game.record(), "ticks ran on a display the game cannot draw on")
    run(body, depth=8)


def case_click_flood():
    """Two thousand clicks at once mid-approach hold up no tick."""
    def body(x, game):
        wid = reach_phase(x, game, "approach")
        gx, gy, _, _ = x.geometry(wid)
        x.run("xdotool", "mousemove", str(gx + 50), str(gy + 50))
        before = ticks(game)
        r = x.run("xdotool", "click", "--repeat", "2000", "--delay", "0", "1")
        check(r.returncode == 0, f"xdotool click failed: {r.stderr.decode()}")
        game.wait_ticks(1, before + 10, 5)
        worst = max(t.at - t.due for t in game.ticks()[before:])
        check(worst < 0.1, f"a tick came {worst * 1000:.0f} ms late during the click flood")
        check(game.poll() is None, "the game ended during the click flood")
    run(body)


def case_out_of_memory():
    """Start-up under every address-space limit from the least at which the game plays down to where the
    dynamic loader gives up: each run plays (and is closed), or prints one line, "torvane: out of memory...",
    and ends with 1. The limits follow the program's own size, so a larger build (RelWithDebInfo, a release
    built elsewhere) is tried over its own range, a page at a time; and twice, with the C library's heap
    growing in its usual steps and in the least it can, so that another allocation is the one that finds
    the limit each time (as it is in another build, or on another system)."""
    if os.environ.get("TORVANE_SANITIZED") == "1":
        print("skipped: a sanitizer build reserves more address space than any limit here allows")
        sys.exit(SKIP)
    page = resource.getpagesize()
    x = XServer()
    try:
        with tempfile.TemporaryDirectory() as d:
            replay = os.path.join(d, "close")
            with open(replay, "w") as f:
                f.write("# torvane replay 1\nclose\n")

            for heap in ({}, {"GLIBC_TUNABLES": "glibc.malloc.top_pad=0"}):
                every_limit(replay, dict(x.env, **heap), page)
    finally:
        x.close()


# How a program ends when memory runs out before main: in the C++ library's
# own start-up, or in the libraries' static objects (CLI11's validators).
BEFORE_MAIN = ("terminate called without an active exception\n",
               "terminate called after throwing an instance of 'std::bad_alloc'\n  what():  std::bad_alloc\n")


def every_limit(replay, env, page):
    def start(limit):
        r = subprocess.run([tool("TORVANE"), "--replay", replay], env=env, capture_output=True, timeout=30,
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        return limit, r.returncode, r.stderr.decode(errors="replace")

    def plays(limit):
        _, status, err = start(limit)
        return status == 0 and err == ""

    # The least limit at which the game plays: the program's own size.
    low, high = 2 << 20, 1 << 30
    check(plays(high), f"the game does not play even with {high >> 20} MiB")
    while high - low > page:
        middle = (low + high) // 2 // page * page
        if plays(middle):
            high = middle
        else:
            low = middle
    outcomes = {"played": high}
    before_main = 0
    limit = high + (256 << 10)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        while before_main < 8:
            # Less than the C library alone maps.
            check(limit > 2 << 20, "the game started with less than 2 MiB: the limit is not applied")
            batch = [limit - i * page for i in range(16)]
            limit = batch[-1] - page
            for lim, status, err in pool.map(start, batch):
                lines = err.splitlines()
                if status == 127 or (status == -signal.SIGABRT and err in BEFORE_MAIN):
                    # The dynamic loader, or the C++ library's start-up before
                    # main, ran out: none of the game's code had run yet.
                    before_main += 1
                    continue
                before_main = 0
                check((status == 0 and err == "") or
                      (status == 1 and len(lines) == 1 and lines[0].startswith("torvane: out of memory")),
                      f"with {lim >> 10} KiB: exit status {status}, standard error {err!r}")
                outcomes.setdefault(lines[0] if lines else "played", lim)
    print(f"plays from {high >> 10} KiB; outcomes: {outcomes}")
    check(len(outcomes) >= 3, f"too few of the game's own outcomes were reached: {sorted(outcomes)}")


CASES = {
    "shot": case_shot,                  # ARG: approach or flight
    "box": case_box,
    "box-wm": case_box_wm,
    "signal": case_signal,              # ARGS: TERM, INT or HUP; approach, fall or box
    "kill-box": case_kill_box,
    "lost-display": case_lost_display,  # ARG: approach or box
    "palette": case_palette,
    "click-flood": case_click_flood,
    "out-of-memory": case_out_of_memory,
}

if __name__ == "__main__":
    main(CASES)
