#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows program under Wine in a real X server, used as a player would.

Each case has a Wine of its own (wine.py: a copy of the warmed prefix, its
own Xvfb and home). The game runs with --record, so the test always knows
which events it has handled: a screenshot taken while the recording stays
unchanged shows the state render-state.exe draws from that recording, and
the two are compared pixel for pixel. Windows itself (probe.exe) says where
the client area is.

    e2e.py CASE     (see CASES at the end)

Paths come from the environment: TORVANE_EXE, TORVANE_SIM_EXE,
RENDER_STATE_EXE, PROBE_EXE, SETUP_EXE, TORVANE_WINE_TEMPLATE.
"""

import ctypes
import ctypes.util
import json
import os
import re
import subprocess
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import testkit  # noqa: E402
from testkit import BACKGROUND, CLIENT, FALL_PERIOD, FALL_TICKS, TICK, Failure, check, tool  # noqa: E402,F401
from wine import Wine  # noqa: E402

WS_THICKFRAME, WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU, WS_CAPTION = 0x40000, 0x10000, 0x20000, 0x80000, 0xC00000


def script_lines(text):
    """A recording's events, without its format line or line ends (Windows writes CRLF)."""
    return [l.strip() for l in text.splitlines() if l.strip() and not l.startswith("#")]


def sim(wine, events):
    """torvane-sim.exe's states after each event: its output is the Linux tool's, LF only."""
    r = wine.run(tool("TORVANE_SIM_EXE"), input=("\n".join(events) + "\n").encode(), capture_output=True)
    check(r.returncode == 0, f"torvane-sim.exe exited {r.returncode}: {r.stderr.decode(errors='replace')}")
    check(b"\r" not in r.stdout, "torvane-sim.exe wrote CR characters: its output is not in binary mode")
    return [json.loads(l) for l in r.stdout.decode().splitlines()]


def reach_tick(states):
    """The first approach tick at which the first bull is within reach of a punch."""
    for n, v in enumerate(s["vars"] for s in states):
        if n > 0 and v["usiX"][1] - v["hitoX"][1] < 70:
            return n
    raise Failure("the simulator's bull never came within reach")


def approach_ticks(states):
    """How many approach ticks a game with no key pressed lasts."""
    for n, s in enumerate(states):
        if s["timers"] == [False, False, True]:
            return n
    raise Failure("the simulator never reached the fall")


class Game(testkit.Game):
    """The game (TORVANE_EXE, or `program`) run in `wine` with `--record` (unless
    `record` is false), with `env` added to its environment."""

    def __init__(self, wine, *args, record=True, program=None, env=None):
        self.wine = wine
        display = types.SimpleNamespace(env=dict(wine.env, **(env or {})))
        super().__init__(display, args=args, record=record, program=program or tool("TORVANE_EXE"),
                         launch=lambda argv, **kw: wine.start(*argv, **kw))

    def recording(self):
        """The recording so far, as written (Windows writes CRLF)."""
        return self.record()


def windows(wine):
    """The X server's top-level windows as {name: id}."""
    return wine.x.windows()


def wait_window(wine, name, timeout, game):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        wid = windows(wine).get(name)
        if wid:
            return wid
        check(game.poll() is None, f"the game ended (status {game.poll()}) before a window named {name!r} showed:"
                                   f" {game.stderr()!r}")
        time.sleep(0.01)
    raise Failure(f"no window named {name!r} within {timeout} s")


def probe(wine, title):
    r = wine.run(tool("PROBE_EXE"), title, capture_output=True, timeout=30)
    check(r.returncode == 0, f"Windows has no window {title!r}")
    out = {}
    for line in r.stdout.decode(errors="replace").splitlines():
        key, _, rest = line.strip().partition(" ")
        out[key] = rest
    return out


def texts(wine, title):
    """The texts of the controls in the window titled `title`, each as Windows holds it."""
    r = wine.run(tool("PROBE_EXE"), "--texts", title, capture_output=True, timeout=30)
    return [line.partition(" ")[2].partition(" ")[2] for line in r.stdout.decode(errors="replace").splitlines()
            if line.startswith("text ")]


def rect(text):
    return tuple(int(v) for v in text.split())


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def grab(wine, area):
    """Pixels of the screen in area (x, y, w, h) as the X server holds them, RGB bytes.
    Read with Xlib's XGetImage, quick enough to fall between two ticks."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(wine.env["DISPLAY"].encode())
    check(display, f"cannot open the X display {wine.env['DISPLAY']}")
    try:
        x, y, w, h = area
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        check(bool(image), "XGetImage failed")
        im = image.contents
        check(im.bits_per_pixel == 32 and im.byte_order == 0, "the X server's pixels are not 32-bit little-endian")
        raw = ctypes.string_at(im.data, im.bytes_per_line * h)
        if im.bytes_per_line != w * 4:
            raw = b"".join(raw[r * im.bytes_per_line:r * im.bytes_per_line + w * 4] for r in range(h))
        # Blue, green, red, unused to red, green, blue.
        out = bytearray(w * h * 3)
        out[0::3], out[1::3], out[2::3] = raw[2::4], raw[1::4], raw[0::4]
        x11.XFree(ctypes.cast(im.data, ctypes.c_void_p))
        x11.XFree(ctypes.cast(image, ctypes.c_void_p))
        return bytes(out)
    finally:
        x11.XCloseDisplay(display)


def render(wine, recording, scale=1):
    """render-state.exe's picture of the state after `recording`, each game
    pixel a scale x scale block: RGB bytes."""
    out = os.path.join(wine.dir, "expected.ppm")
    r = wine.run(tool("RENDER_STATE_EXE"), "--scale", str(scale), out, input=recording.encode(), capture_output=True)
    check(r.returncode == 0, f"render-state.exe failed: {r.stderr.decode(errors='replace')}")
    data = open(out, "rb").read()
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    size = (CLIENT[0] * scale, CLIENT[1] * scale)
    check(m and (int(m.group(1)), int(m.group(2))) == size, f"render-state.exe wrote no {size[0]}x{size[1]} picture")
    return data[m.end():]


def pixel(data, x, y, width=CLIENT[0]):
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])


def compare(shot, expected, skip=None, scale=1):
    """The first pixel where the shot differs from the renderer's picture, outside
    `skip` (x, y, w, h in window pixels); both are scale times the client's size."""
    width, height = CLIENT[0] * scale, CLIENT[1] * scale
    if shot == expected and not skip:
        return None
    for y in range(height):
        row = slice(y * width * 3, (y + 1) * width * 3)
        if shot[row] == expected[row]:
            continue
        for x in range(width):
            if skip and skip[0] <= x < skip[0] + skip[2] and skip[1] <= y < skip[1] + skip[3]:
                continue
            if pixel(shot, x, y, width) != pixel(expected, x, y, width):
                return (f"window pixel {x},{y} (game pixel {x // scale},{y // scale}) is {pixel(shot, x, y, width)}"
                        f" on screen, {pixel(expected, x, y, width)} in the renderer's picture")
    return None


def shot_of_state(wine, game, client, skip=None, scale=1):
    """A screenshot of the client area taken while no event was handled, checked
    against the renderer's picture of the recording; returns (shot, recording).
    An event is recorded as its handler starts, so the tick that opened the
    message box is in the recording while the box is up."""
    for _ in range(40):
        before = game.recording()
        time.sleep(0.005)  # what the last handler drew reaches the X server meanwhile
        shot = grab(wine, client)
        if game.recording() == before:
            problem = compare(shot, render(wine, before, scale), skip, scale)
            check(problem is None, f"the window does not show the recorded state: {problem}")
            return shot, before
    raise Failure("the game never stood still long enough for a screenshot")


def with_game(body, *args, before=None):
    """Runs body(wine, game) with the game started in a Wine of its own;
    before(wine), if given, runs in that Wine first and its result is passed on."""
    wine = Wine()
    game = None
    try:
        ahead = before(wine) if before else None
        game = Game(wine, *args)
        body(wine, game, ahead) if before else body(wine, game)
    finally:
        if game:
            game.close()
        wine.close()


# The cases.

def case_window():
    """The window as Windows has it, its icon, and its picture against the renderer's."""
    icon_rgba = subprocess.run(["convert", os.environ["TORVANE_ICON"], "-depth", "8", "rgba:-"],
                               capture_output=True, check=True).stdout

    def body(wine, game):
        wid = wait_window(wine, "Torvane", 20, game)
        game.wait_ticks(1, 2, 10)
        p = probe(wine, "Torvane")
        client = rect(p["client"])
        check(client[2:] == CLIENT, f"client area is {client[2:]}, not {CLIENT}")
        style = int(p["style"].split()[0], 16)
        check(style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU and style & WS_MINIMIZEBOX,
              f"style {style:08x}: no caption, system menu or minimise button")
        check(style & WS_THICKFRAME and style & WS_MAXIMIZEBOX, f"style {style:08x}: the window cannot be resized")
        # The bull as the window's icon, as Wine hands it to the X server.
        out = wine.x_run("xprop", "-id", wid, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON").stdout.decode()
        values = [int(v) for v in re.findall(r"\d+", out.partition("=")[2])]
        check(values[:2] == [32, 32] and len(values) >= 2 + 32 * 32, f"no 32x32 window icon: {out[:80]}")
        for i, argb in enumerate(values[2:2 + 32 * 32]):
            r, g, b, a = icon_rgba[i * 4:i * 4 + 4]
            check(argb >> 24 == a and (not a or argb & 0xFFFFFF == r << 16 | g << 8 | b),
                  f"window icon pixel {i % 32},{i // 32} is {argb:08x}, the bull's is {a:02x}{r:02x}{g:02x}{b:02x}")
        # The first approach frames: the background, the two actors, the score.
        shot, recording = shot_of_state(wine, game, client)
        check(pixel(shot, 5, 100) == BACKGROUND, f"background is {pixel(shot, 5, 100)}, not {BACKGROUND}")
        check(script_lines(recording)[:2] == ["tick", "tick"], f"unexpected recording {recording!r}")
    with_game(body)


def case_punch():
    """Keys reach the game as virtual-key codes with the shift state; Z lands the punch."""
    def body(wine, game, m):
        wait_window(wine, "Torvane", 20, game)
        game.wait_ticks(1, 1, 10)
        client = rect(probe(wine, "Torvane")["client"])
        wine.x_run("xdotool", "key", "--delay", "30", "x", "Return", "space", "a", "shift+a")
        time.sleep(0.3)
        keys = [l for l in script_lines(game.recording()) if l.startswith("key")]
        want = ["key 88 0", "key 13 0", "key 32 0", "key 65 0", "key 16 1", "key 65 1"]
        check(keys == want, f"the keys came as {keys}, not {want}")
        # A punch thrown before one of the four ticks up to tick m lands.
        game.wait_ticks(1, m - 3, 10)
        wine.x_run("xdotool", "key", "z")
        pressed_by = sum(1 for t in game.ticks() if t.timer == 1)
        check(pressed_by < m, f"the key went out after tick {pressed_by}, too late for the bull at tick {m}")
        game.wait_ticks(2, 2, 5)  # the bull was struck: its flight began
        _, recording = shot_of_state(wine, game, client)
        check("key 90 0" in script_lines(recording), "no Z in the recording")
        # The recorded game, played by the simulator, went into the flight
        # after the Z (the screenshot may come once the flight is over).
        events = script_lines(recording)
        states = sim(wine, events)[events.index("key 90 0") + 1:]
        check(any(s["timers"] == [False, True, False] for s in states), "the recorded punch did not land")
    with_game(body, before=lambda wine: reach_tick(sim(wine, ["tick"] * 400)))


def case_game_over():
    """No key: the bull tosses the karateka, the GAME OVER box comes on time, Return ends with 0."""
    def body(wine, game, n):
        wait_window(wine, "Torvane", 20, game)
        shown = time.monotonic()
        client = rect(probe(wine, "Torvane")["client"])
        wait_window(wine, "GAME OVER", 30, game)
        seen = time.monotonic()
        create, ticks = game.log()[0], game.ticks()
        counts = {t: sum(1 for tick in ticks if tick.timer == t) for t in (1, 2, 3)}
        check(counts == {1: n, 2: 0, 3: FALL_TICKS},
              f"ticks per timer {counts}, expected {n} approach and {FALL_TICKS} fall ticks")
        # On the game's own clock: approach ticks one clock tick apart, each
        # close to its deadline, and the last fall tick when it is due.
        gaps = sorted(b.at - a.at for a, b in zip(ticks[:n - 1], ticks[1:n]))
        check(abs(gaps[len(gaps) // 2] - TICK) < 0.002,
              f"approach ticks {gaps[len(gaps) // 2] * 1000:.2f} ms apart, not one clock tick")
        expected = n * TICK + FALL_TICKS * FALL_PERIOD
        last = ticks[-1].at - create
        check(abs(last - expected) < 0.05, f"the last fall tick came {last:.3f} s after start-up, not {expected:.3f} s")
        # Measured from outside: from the window showing to the box showing.
        took = seen - shown
        check(expected - 0.2 < took < expected + 1.0,
              f"GAME OVER {took:.3f} s after the window showed, expected about {expected:.3f} s")
        # The box is Windows' own, owned by the game window; the game window
        # still shows the final scene around it.
        box = probe(wine, "GAME OVER")
        check(box.get("owner") == "Torvane", f"the box's owner is {box.get('owner')!r}, not the game window")
        bx, by, bw, bh = rect(box["window"])
        covered = (bx - client[0], by - client[1], bw, bh)
        shot_of_state(wine, game, client, skip=covered)
        time.sleep(0.3)
        check(game.poll() is None, "the game ended before the message was dismissed")
        check(len(game.ticks()) == len(ticks), "a tick ran while the message was up")
        wine.x_run("xdotool", "key", "Return")
        status = game.wait(10)
        check(status == 0, f"exit status {status} after the message, not 0: {game.stderr()!r}")
        check(len(game.ticks()) == len(ticks), "a tick ran after the message")
    with_game(body, before=lambda wine: approach_ticks(sim(wine, ["tick"] * 400)))


def case_close():
    """Alt+F4, as a player closes the window: the game ends at once with 0."""
    def body(wine, game):
        wait_window(wine, "Torvane", 20, game)
        game.wait_ticks(1, 5, 10)
        wine.x_run("xdotool", "key", "alt+F4")
        asked = time.monotonic()
        status = game.wait(10)
        took = time.monotonic() - asked
        check(status == 0, f"exit status {status} after closing the window, not 0: {game.stderr()!r}")
        check(took < 2.0, f"the game took {took:.2f} s to end after the close")
        check(script_lines(game.recording())[-1] == "close", "the recording does not end with the close")
    with_game(body)


def case_replay():
    """--replay plays a recording at its own speed; --record writes the same events back."""
    events = ["tick"] * 12 + ["key 90 0"] + ["tick"] * 3 + ["close"]
    wine = Wine()
    try:
        replay = os.path.join(wine.dir, "replay")
        with open(replay, "w") as f:
            f.write("# torvane replay 1\n" + "\n".join(events) + "\n")
        game = Game(wine, "--replay", replay)
        status = game.wait(20)
        check(status == 0, f"exit status {status} after the replay, not 0: {game.stderr()!r}")
        check(script_lines(game.recording()) == events, f"the replay recorded {game.recording()!r}")
        check(len(game.ticks()) == 15, f"{len(game.ticks())} ticks, not the replay's 15")
    finally:
        wine.close()


def case_scale(n):
    """--scale N: a client area N times the form's, each game pixel an N x N
    block of its colour, against the renderer's picture at the same scale."""
    def body(wine, game):
        wait_window(wine, "Torvane", 20, game)
        game.wait_ticks(1, 2, 10)
        client = rect(probe(wine, "Torvane")["client"])
        check(client[2:] == (CLIENT[0] * n, CLIENT[1] * n), f"client area is {client[2:]} at --scale {n}")
        shot_of_state(wine, game, client, scale=n)
    wine = Wine("1600x1000")  # room for the window at 3
    game = None
    try:
        game = Game(wine, "--scale", str(n))
        body(wine, game)
    finally:
        if game:
            game.close()
        wine.close()


def case_scale_lowered():
    """--scale 3 and 8 on a 1024x768 screen: the window opens at the largest scale that fits (2), drawn at
    that scale, and one line says so (the rule on X11 too)."""
    for n in (3, 8):
        wine = Wine("1024x768")
        game = None
        try:
            game = Game(wine, "--scale", str(n))
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            client = rect(probe(wine, "Torvane")["client"])
            check(client[2:] == (CLIENT[0] * 2, CLIENT[1] * 2), f"client area is {client[2:]} at --scale {n}")
            shot_of_state(wine, game, client, scale=2)
            err = game.stderr().replace("\r\n", "\n")
            line = (f"torvane: --scale {n} does not fit the screen's work area: the window opens at 2, the largest"
                    " scale that fits\n")
            check(err == line, f"--scale {n}: standard error is {err!r}, not {line!r}")
        finally:
            if game:
                game.close()
            wine.close()


# With no --scale the window follows the monitor's DPI, as Wine reports it
# from the registry (either key works): 192 dpi is 2; 288 dpi would be 3,
# too large for a 1024x768 screen, so 2; --scale wins over the DPI.
DPI_CASES = [
    # (key, dpi, screen, arguments, client area)
    (r"HKCU\Control Panel\Desktop", 192, "1024x768", [], (952, 522)),
    (r"HKCC\Software\Fonts", 192, "1024x768", [], (952, 522)),
    (r"HKCU\Control Panel\Desktop", 288, "1600x1000", [], (1428, 783)),
    (r"HKCU\Control Panel\Desktop", 288, "1024x768", [], (952, 522)),
    (r"HKCU\Control Panel\Desktop", 192, "1024x768", ["--scale", "1"], (476, 261)),
    (r"HKCU\Control Panel\Desktop", 96, "1024x768", [], (476, 261)),
]


def case_dpi():
    for key, dpi, screen, args, want in DPI_CASES:
        what = f"{dpi} dpi in {key}, a {screen} screen, arguments {args}"
        wine = Wine(screen)
        game = None
        try:
            r = wine.run("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f",
                         capture_output=True)
            check(r.returncode == 0, f"cannot set {key}\\LogPixels")
            game = Game(wine, *args)
            wait_window(wine, "Torvane", 20, game)
            game.wait_ticks(1, 2, 10)
            client = rect(probe(wine, "Torvane")["client"])
            check(client[2:] == want, f"{what}: client area {client[2:]}, not {want}")
            if want != CLIENT:
                shot_of_state(wine, game, client, scale=want[0] // CLIENT[0])
        finally:
            if game:
                game.close()
            wine.close()


def case_bad_scale():
    """A --scale that is not a whole number from 1 to 8: one line naming the option, exit 2, no window."""
    wine = Wine()
    try:
        for value in ["0", "9", "2.5", "two", "-1", ""]:
            r = wine.run(tool("TORVANE_EXE"), "--scale", value, capture_output=True, stdin=subprocess.DEVNULL)
            err = r.stderr.decode(errors="replace").replace("\r\n", "\n")
            check(r.returncode == 2, f"--scale {value!r}: exit status {r.returncode}, not 2")
            check(err.count("\n") == 1 and "--scale" in err, f"--scale {value!r}: not one line naming it: {err!r}")
        check("Torvane" not in windows(wine), "a window opened for a bad --scale")
    finally:
        wine.close()


CASES = {
    "window": case_window,
    "punch": case_punch,
    "game-over": case_game_over,
    "close": case_close,
    "replay": case_replay,
    "scale-2": lambda: case_scale(2),
    "scale-3": lambda: case_scale(3),
    "scale-lowered": case_scale_lowered,
    "dpi": case_dpi,
    "bad-scale": case_bad_scale,
}

if __name__ == "__main__":
    testkit.main(CASES)
