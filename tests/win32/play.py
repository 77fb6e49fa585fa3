#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows program's other ways to play, under Wine in a real X server:
a game pad through XInput, Pause, fullscreen and Alt+Enter, errors with no
console, names outside the ANSI code page, and its recordings replayed on
Linux.

There is no pad hardware here: the game is copied into a folder of the
test's own with the stand-in XInput DLL beside it (xinput_stand_in.cpp), and
Wine is told to load that one (WINEDLLOVERRIDES). The test sets the pads by
writing the file the stand-in reads, and reads back how often each slot was
asked.

    play.py CASE     (see CASES at the end)

Paths come from the environment as for e2e.py, and XINPUT_DLL (the stand-in),
TORVANE_LINUX_SIM (a Linux torvane-sim, for the cross-backend case).
"""

import ctypes
import ctypes.util
import glob
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import (CLIENT, Game, check, grab, probe, reach_tick, rect, render, script_lines, shot_of_state,
                 sim, texts, tool, wait_window)  # noqa: E402
import testkit  # noqa: E402
from wine import Failure, Wine  # noqa: E402

# XInput's wButtons bits.
PAD_A, PAD_B, PAD_X, PAD_Y, PAD_START, PAD_BACK = 0x1000, 0x2000, 0x4000, 0x8000, 0x0010, 0x0020
OVERRIDE = "xinput1_4,xinput9_1_0=n"
SCREEN = (1024, 768)


class Pads:
    """The stand-in's four slots, as the file beside it says."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "xinput-pads")
        self.calls_path = os.path.join(folder, "xinput-calls")
        self.slots = [None] * 4
        with open(self.path, "wb") as f:
            f.write(self.text())

    def text(self):
        return b"".join((b"----" if b is None else b"%04x" % b) + b"\n" for b in self.slots)

    def set(self, slot, buttons):
        """Plugs a pad into `slot` with `buttons` held (None: unplugs it). One write
        of the whole file in place, so the stand-in never reads half of it."""
        self.slots[slot] = buttons
        fd = os.open(self.path, os.O_WRONLY)
        try:
            os.pwrite(fd, self.text(), 0)
        finally:
            os.close(fd)

    def press(self, slot, buttons, hold=0.05):
        self.set(slot, buttons)
        time.sleep(hold)
        self.set(slot, 0)

    def calls(self):
        """How many times the game asked each slot (written as the program ends)."""
        check(os.path.exists(self.calls_path), "the stand-in XInput DLL was never loaded, or the game did not end")
        out = {}
        for line in open(self.calls_path):
            slot, n = line.split()
            out[int(slot)] = int(n)
        return out


def game_with_pads(wine, *args, dll="xinput1_4.dll"):
    """The game copied into a folder with the stand-in XInput DLL beside it as `dll`
    (None: no XInput at all, Wine's own refused too); returns (game, pads)."""
    folder = os.path.join(wine.dir, "game")
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "torvane.exe")
    shutil.copy(tool("TORVANE_EXE"), program)
    if dll:
        shutil.copy(tool("XINPUT_DLL"), os.path.join(folder, dll))
    pads = Pads(folder)
    env = {"WINEDLLOVERRIDES": wine.env["WINEDLLOVERRIDES"] + ";" + OVERRIDE}
    return Game(wine, *args, program=program, env=env), pads


def keys_recorded(game):
    return [l for l in script_lines(game.recording()) if l.startswith("key")]


def ticks(game):
    return len(game.ticks())


def wait_for(what, condition, timeout, game):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        check(game.poll() is None, f"the game ended while waiting for {what}: {game.stderr()!r}")
        time.sleep(0.01)
    raise Failure(f"no {what} within {timeout} s")


def close_window(wine, game, title="Torvane"):
    wine.x_run("xdotool", "search", "--name", f"^{title}$", "windowfocus", "--sync")
    wine.x_run("xdotool", "key", "alt+F4")
    status = game.wait(10)
    check(status == 0, f"exit status {status} after closing the window: {game.stderr()!r}")


def run_case(body, screen="1024x768"):
    wine = Wine(screen)
    try:
        body(wine)
    finally:
        wine.close()


# --- Pads --------------------------------------------------------------------

def case_pad(dll):
    """A face button held down is one punch, and it lands; the connected pad is
    polled every few milliseconds, the empty slots about once a second."""
    def body(wine):
        reach = reach_tick(sim(wine, ["tick"] * 400))
        game, pads = game_with_pads(wine, dll=dll)
        pads.set(1, 0)
        try:
            wait_window(wine, "Torvane", 20, game)
            client = rect(probe(wine, "Torvane")["client"])
            started = time.monotonic()
            # A button that means nothing (Back) and a face button held for
            # half a second, pressed a few ticks before the bull is in reach.
            game.wait_ticks(1, reach - 4, 10)
            pads.set(1, PAD_BACK)
            pads.set(1, PAD_BACK | PAD_A)
            time.sleep(0.5)
            check(keys_recorded(game) == ["key 90 0"], f"A held for 0.5 s recorded {keys_recorded(game)}")
            game.wait_ticks(2, 2, 5)  # the bull was struck: its flight began
            _, recording = shot_of_state(wine, game, client)
            events = script_lines(recording)
            states = sim(wine, events)[events.index("key 90 0") + 1:]
            check(any(s["timers"] == [False, True, False] for s in states), "the pad's punch did not land")
            # Each other face button is a punch of its own.
            for button in (PAD_B, PAD_X, PAD_Y):
                before = len(keys_recorded(game))
                pads.set(1, 0)
                time.sleep(0.05)
                pads.set(1, button)
                wait_for(f"a punch from button {button:04x}", lambda: len(keys_recorded(game)) == before + 1, 2,
                         game)
            pads.set(1, 0)
            time.sleep(0.3)
            check(len(keys_recorded(game)) == 4, f"the four face buttons recorded {keys_recorded(game)}")
            close_window(wine, game)
            took = time.monotonic() - started
        finally:
            game.close()
        calls = pads.calls()
        check(calls[1] > took / 0.02, f"the pad was polled {calls[1]} times in {took:.1f} s, not every few ms")
        for slot in (0, 2, 3):
            check(calls[slot] <= took + 3, f"empty slot {slot} was asked {calls[slot]} times in {took:.1f} s,"
                                           " more than about once a second")
    run_case(body)


def case_pad_hot_plug():
    """A pad plugged in while the game runs is seen within about a second; one
    unplugged with A held and plugged back with A held punches again."""
    def body(wine):
        game, pads = game_with_pads(wine)
        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            time.sleep(0.3)
            pads.set(3, PAD_A)
            plugged = time.monotonic()
            wait_for("a punch from a pad plugged in", lambda: keys_recorded(game), 2.5, game)
            check(time.monotonic() - plugged < 1.6, "a new pad took more than a second to be seen")
            pads.set(3, None)
            time.sleep(0.2)
            pads.set(3, PAD_A)
            wait_for("a punch from the pad plugged back", lambda: len(keys_recorded(game)) == 2, 2.5, game)
            close_window(wine, game)
        finally:
            game.close()
    run_case(body)


class OtherWindow:
    """Another program's window on the game's screen, given the focus as a player's click on it would."""

    def __init__(self, wine):
        x11 = self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = x11.XOpenDisplay(wine.env["DISPLAY"].encode())
        check(self.display, "cannot open the X display")
        self.window = x11.XCreateSimpleWindow(self.display, x11.XDefaultRootWindow(self.display), 600, 500, 200, 100,
                                              0, 0, 0)
        x11.XMapWindow(self.display, self.window)
        x11.XFlush(self.display)
        time.sleep(0.2)
        wine.x_run("xdotool", "windowfocus", "--sync", str(self.window))

    def close(self):
        self.x11.XCloseDisplay(self.display)


def case_pad_focus():
    """A pad plays only the game the player is at: with another window in front its A and Start do
    nothing; back at the game (a click on it), A punches. (With pause-when-unfocused off: on, the game
    would be paused by the other window, as keep.py's focus case shows.)"""
    def body(wine):
        roaming = glob.glob(os.path.join(wine.prefix, "drive_c", "users", "*", "AppData", "Roaming"))
        check(len(roaming) == 1, f"no one AppData folder in the prefix: {roaming}")
        os.makedirs(os.path.join(roaming[0], "Torvane"))
        with open(os.path.join(roaming[0], "Torvane", "settings"), "w", newline="") as f:
            f.write("pause-when-unfocused = no\r\n")
        game, pads = game_with_pads(wine)
        pads.set(0, 0)
        other = None
        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            other = OtherWindow(wine)
            time.sleep(0.3)
            pads.press(0, PAD_A)
            pads.press(0, PAD_START)
            time.sleep(0.5)
            check(keys_recorded(game) == [], f"the pad played behind another window: {keys_recorded(game)}")
            check("Torvane" in wine.x.windows() and "Torvane (paused)" not in wine.x.windows(),
                  "Start paused the game behind another window")
            wine.x_run("xdotool", "search", "--name", "^Torvane$", "mousemove", "--window", "%1", "200", "100",
                       "click", "1")
            time.sleep(0.3)
            pads.press(0, PAD_A)
            wait_for("a punch with the game in front", lambda: keys_recorded(game) == ["key 90 0"], 2, game)
            close_window(wine, game)
        finally:
            game.close()
            if other:
                other.close()
    run_case(body)


def case_no_xinput():
    """With no XInput DLL at all the game plays from the keyboard, and says nothing about it."""
    def body(wine):
        game, _ = game_with_pads(wine, dll=None)
        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            wine.x_run("xdotool", "key", "z")
            wait_for("the Z key", lambda: keys_recorded(game) == ["key 90 0"], 2, game)
            close_window(wine, game)
            check(game.stderr() == "", f"the game wrote {game.stderr()!r} with no XInput")
        finally:
            game.close()
    run_case(body)


# --- Pause -------------------------------------------------------------------

def case_pause(how):
    """The Pause key (alone or with a modifier: Ctrl+Pause is Windows' Break) or a pad's Start: no tick
    while paused, the title says so, the same again resumes; the Pause key is never recorded, nor the
    game given it."""
    def body(wine):
        game, pads = game_with_pads(wine)
        pads.set(0, 0)

        def toggle():
            if how == "start":
                pads.press(0, PAD_START)
            else:
                wine.x_run("xdotool", "search", "--name", "^Torvane", "windowfocus", "--sync")
                wine.x_run("xdotool", "key", how)

        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 3, 10)
            toggle()
            wait_window(wine, "Torvane (paused)", 3, game)
            stopped = ticks(game)
            time.sleep(0.6)
            check(ticks(game) == stopped, f"{ticks(game) - stopped} ticks ran while paused")
            toggle()
            wait_window(wine, "Torvane", 3, game)
            wait_for("a tick after resuming", lambda: ticks(game) > stopped, 2, game)
            # A modifier is a key of its own, which the game gets (key 17 2 for Ctrl), but not while it is
            # paused: the first press's only.
            modifiers = {"ctrl+Pause": ["key 17 2"], "shift+Pause": ["key 16 1"], "alt+Pause": ["key 18 4"]}
            want = modifiers.get(how, [])
            check(keys_recorded(game) == want, f"{how} was recorded as {keys_recorded(game)}, not {want}")
            close_window(wine, game)
        finally:
            game.close()
    run_case(body)


# --- Fullscreen --------------------------------------------------------------

def fullscreen_picture(frame, scale):
    """The whole screen as it should be: black, the frame at `scale` in the middle."""
    w, h = CLIENT[0] * scale, CLIENT[1] * scale
    x, y = (SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2
    black = bytes(SCREEN[0] * 3)
    rows = [black] * y
    side_l, side_r = bytes(x * 3), bytes((SCREEN[0] - w - x) * 3)
    rows += [side_l + frame[r * w * 3:(r + 1) * w * 3] + side_r for r in range(h)]
    rows += [black] * (SCREEN[1] - y - h)
    return b"".join(rows)


def check_fullscreen(wine, game):
    """The window covers the screen, and the screen is exactly the renderer's
    picture at the largest whole scale (2), centred on black."""
    wait_for("a window covering the screen",
             lambda: rect(probe(wine, "Torvane")["window"]) == (0, 0) + SCREEN, 5, game)
    p = probe(wine, "Torvane")
    check(rect(p["client"]) == (0, 0) + SCREEN, f"fullscreen client area {p['client']}")
    check(not int(p["style"].split()[0], 16) & 0xC00000, f"fullscreen window has a caption: style {p['style']}")
    scale = min(SCREEN[0] // CLIENT[0], SCREEN[1] // CLIENT[1])
    for _ in range(40):
        before = game.recording()
        time.sleep(0.005)
        shot = grab(wine, (0, 0) + SCREEN)
        if game.recording() == before:
            expected = fullscreen_picture(render(wine, before, scale), scale)
            if shot != expected:
                for i in range(0, len(shot), 3):
                    if shot[i:i + 3] != expected[i:i + 3]:
                        n = i // 3
                        raise Failure(f"screen pixel {n % SCREEN[0]},{n // SCREEN[0]} is {tuple(shot[i:i + 3])},"
                                      f" {tuple(expected[i:i + 3])} in the renderer's picture at scale {scale}")
            return
    raise Failure("the game never stood still long enough for a screenshot")


def check_windowed(wine, game, want_window=None):
    wait_for("the window back", lambda: rect(probe(wine, "Torvane")["client"])[2:] == CLIENT, 5, game)
    p = probe(wine, "Torvane")
    if want_window:
        check(rect(p["window"]) == want_window, f"the window came back at {p['window']}, not {want_window}")
    shot_of_state(wine, game, rect(p["client"]))


def alt_enter(wine):
    # Wine, with no window manager here, does not always give a window whose
    # frame changed the X server's focus back: the test gives it.
    wine.x_run("xdotool", "search", "--name", "^Torvane$", "windowfocus", "--sync")
    wine.x_run("xdotool", "key", "alt+Return")


def case_fullscreen():
    """--fullscreen covers the screen; Alt+Enter goes to a window and back."""
    def body(wine):
        game = Game(wine, "--fullscreen")
        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            check_fullscreen(wine, game)
            alt_enter(wine)
            check_windowed(wine, game)
            alt_enter(wine)
            check_fullscreen(wine, game)
            check(keys_recorded(game) == ["key 18 4"] * 2 or keys_recorded(game) == [],
                  f"Alt+Enter reached the game as {keys_recorded(game)}")
            close_window(wine, game)
        finally:
            game.close()
    run_case(body)


def case_alt_enter():
    """From a window, Alt+Enter fills the screen, and again puts the window back where it was."""
    def body(wine):
        game = Game(wine)
        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            was = rect(probe(wine, "Torvane")["window"])
            alt_enter(wine)
            check_fullscreen(wine, game)
            ticking = ticks(game)
            alt_enter(wine)
            check_windowed(wine, game, was)
            check(ticks(game) > ticking, "the ticks stopped")
            close_window(wine, game)
        finally:
            game.close()
    run_case(body)


# --- No console, other scripts' names ---------------------------------------

def case_no_console():
    """Started as Explorer starts it (no console): a bad --replay shows its one
    line in a box titled Torvane as well, and still exits 2."""
    def body(wine):
        proc = wine.start_for_box(tool("TORVANE_EXE"), "--replay", "missing.rec")
        try:
            shown = texts(wine, "Torvane")
            line = "torvane: --replay missing.rec: cannot read it: No such file or directory"
            check(any("missing.rec" in t for t in shown) and len([t for t in shown if "missing" in t]) == 1,
                  f"the box says {shown}, not the one line {line!r}")
            wine.x_run("xdotool", "key", "Return")
            status = proc.wait(10)
            check(status == 2, f"exit status {status}, not 2")
        finally:
            if proc.poll() is None:
                proc.kill()
    run_case(body)


NAME_CASES = [
    # (arguments, what the one line says)
    (["--record", "C:\\no-such\\folder\\x.rec"], "torvane: --record C:\\no-such\\folder\\x.rec: cannot write it"),
    (["--replay", "C:\\no-such\\x.rec"], "torvane: --replay C:\\no-such\\x.rec: cannot read it"),
    (["--record", "C:\\rec\\con"], 'torvane: --record C:\\rec\\con: "con" is the name of a Windows device'),
    (["--record", "NUL"], 'torvane: --record NUL: "NUL" is the name of a Windows device'),
    (["--record", "aux.txt"], 'torvane: --record aux.txt: "aux.txt" is the name of a Windows device'),
    (["--replay", "COM1"], 'torvane: --replay COM1: "COM1" is the name of a Windows device'),
]


def case_names():
    """Names in error lines are printed as typed, one backslash each; a device's name (CON, NUL, COM1...)
    is refused as such, exit 2, before any window."""
    def body(wine):
        before = sorted(os.listdir(wine.dir))
        for args, says in NAME_CASES:
            r = wine.run(tool("TORVANE_EXE"), *args, capture_output=True, cwd=wine.dir, stdin=subprocess.DEVNULL,
                         timeout=30)
            err = r.stderr.decode("utf-8", errors="replace").replace("\r\n", "\n")
            check(r.returncode == 2, f"{args}: exit status {r.returncode}, not 2: {err!r}")
            check(err.count("\n") == 1 and err.startswith(says), f"{args}: the line is {err!r}, not {says!r}...")
        check("Torvane" not in wine.x.windows(), "a window opened")
        check(sorted(os.listdir(wine.dir)) == before, f"files made: {sorted(os.listdir(wine.dir))}")
    run_case(body)


def case_unicode_names():
    """Names outside the ANSI code page reach the game as typed: a missing one is
    named in UTF-8, a recording is written under its own name and replays."""
    def body(wine):
        missing = "リプレイ.rec"
        r = wine.run(tool("TORVANE_EXE"), "--replay", missing, capture_output=True, cwd=wine.dir,
                     stdin=subprocess.DEVNULL)
        err = r.stderr.decode("utf-8", errors="replace")
        check(r.returncode == 2 and missing in err, f"--replay {missing}: status {r.returncode}, {err!r}")
        # Jürgen is in Western code pages but not the Japanese one; 記録 in neither.
        name = "記録-Jürgen.rec"
        events = ["tick"] * 6 + ["key 90 0"] + ["tick"] * 2 + ["close"]
        with open(os.path.join(wine.dir, "replay-記録.rec"), "w", encoding="utf-8") as f:
            f.write("# torvane replay 1\n" + "\n".join(events) + "\n")
        r = wine.run(tool("TORVANE_EXE"), "--replay", "replay-記録.rec", "--record", name, capture_output=True,
                     cwd=wine.dir, stdin=subprocess.DEVNULL, timeout=30)
        check(r.returncode == 0, f"status {r.returncode}: {r.stderr.decode('utf-8', errors='replace')!r}")
        path = os.path.join(wine.dir, name)
        check(os.path.exists(path), f"no file {name!r}: the folder holds {sorted(os.listdir(wine.dir))}")
        check(script_lines(open(path, encoding="utf-8").read()) == events, f"{name} holds another game")
    run_case(body)


# --- A Windows recording on Linux --------------------------------------------

def case_linux_replay():
    """A game played on Windows with a pad, recorded to its GAME OVER (whose OK the
    pad presses too), is the same game in the Linux torvane-sim: the same trace,
    and the same score in the box."""
    linux_sim = os.environ.get("TORVANE_LINUX_SIM")
    check(linux_sim and os.path.exists(linux_sim), "TORVANE_LINUX_SIM is not set to a Linux torvane-sim")

    def body(wine):
        reach = reach_tick(sim(wine, ["tick"] * 400))
        game, pads = game_with_pads(wine)
        pads.set(0, 0)
        try:
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, reach - 3, 10)
            pads.press(0, PAD_A)
            wait_window(wine, "GAME OVER", 40, game)
            r = wine.run(tool("PROBE_EXE"), "--texts", "GAME OVER", capture_output=True, timeout=30)
            shown = [l.split(" ", 2)[2] for l in r.stdout.decode().splitlines() if l.startswith("text Static ")]
            # The pad's face button is the box's OK: the game ends.
            pads.press(0, PAD_X)
            check(game.wait(10) == 0, "the game did not end with 0 after the pad's OK on GAME OVER")
            recording = game.recording()
        finally:
            game.close()
        check("\r\n" in recording, "the recording was not written with Windows line ends")
        linux = subprocess.run([linux_sim], input=recording.encode(), capture_output=True, timeout=60)
        check(linux.returncode == 0, f"the Linux torvane-sim refused the recording: {linux.stderr!r}")
        windows = sim(wine, script_lines(recording))
        linux_states = [json.loads(l) for l in linux.stdout.decode().splitlines()]
        check(linux_states == windows, "the Linux torvane-sim played another game than torvane-sim.exe")
        last = linux_states[-1]
        check(last["ended"] and last["msgbox"] and last["vars"]["score"][1] >= 1,
              f"the Linux replay did not end in GAME OVER with a bull knocked away: {last}")
        check(last["msgbox"]["prompt"] in shown, f"the box said {shown}, the Linux replay {last['msgbox']['prompt']!r}")
    run_case(body)


CASES = {
    "pad": lambda: case_pad("xinput1_4.dll"),
    "pad-xinput9": lambda: case_pad("xinput9_1_0.dll"),
    "pad-hot-plug": case_pad_hot_plug,
    "no-xinput": case_no_xinput,
    "pad-focus": case_pad_focus,
    "pause-key": lambda: case_pause("Pause"),
    "pause-ctrl": lambda: case_pause("ctrl+Pause"),
    "pause-shift": lambda: case_pause("shift+Pause"),
    "pause-alt": lambda: case_pause("alt+Pause"),
    "names": case_names,
    "pause-start": lambda: case_pause("start"),
    "fullscreen": case_fullscreen,
    "alt-enter": case_alt_enter,
    "no-console": case_no_console,
    "unicode-names": case_unicode_names,
    "linux-replay": case_linux_replay,
}

if __name__ == "__main__":
    testkit.main(CASES)
