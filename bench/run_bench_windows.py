#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures for the Windows program under Wine, beside a minimal Win32 program.

    run_bench_windows.py [--build build-windows] [--seconds 60] [--sim PATH]

Both run in one Wine of their own (a fresh prefix, its own Xvfb and home;
tests/win32/wine.py), one after the other:

1. torvane.exe played by a perfect player for about a minute: torvane-sim
   plays the same game ahead of time (the runtime's random numbers are never
   seeded, so every game draws the same bulls) and says after which tick Z
   must be down; the bench presses Z (xdotool) when the tick log shows it.
2. The same game with a game pad connected: the program copied beside the
   tests' stand-in XInput DLL (tests/win32/xinput_stand_in.cpp, built with
   the tests), which shows one pad; the bench presses its A button instead
   of Z. The game then polls the pad every 8 ms, on a thread of its own.
3. bench-minimal-win32.exe, which only waits for the same deadlines with the
   same high-resolution timer and presents a 476x261 buffer on each tick.

Measured for each: every tick's error against the ideal schedule start +
k * 65536/1193182 s (Timer3: k * 500 ms) from its tick log, and CPU (user +
system over wall time, /proc/PID/stat) of the program's process and of the
Wine server that serves it, in the steady state after the first 5 s.
By default the plan comes from torvane-sim.exe under the same Wine; --sim
names a Linux torvane-sim instead (the same game, faster to ask).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "win32"))
import run_bench  # noqa: E402
import wine as winelib  # noqa: E402

STEADY_AFTER = 5.0


def wineserver_pid(prefix):
    """The Wine server of this prefix, if it runs."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if not os.path.basename(f.read().split(b"\0")[0]).startswith(b"wineserver"):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={prefix}".encode() in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            continue
    return None


class Log(run_bench.Log):
    """The tick log as a Windows program writes it: CRLF line ends, read as bytes."""

    def update(self):
        if os.path.exists(self.path):
            with open(self.path, "rb") as f:
                f.seek(self.pos)
                data = f.read()
            complete = data[:data.rfind(b"\n") + 1]
            self.pos += len(complete)
            self.lines += [l.split() for l in complete.decode().splitlines() if l.strip()]
        return self


class Keyboard:
    """Z, pressed with xdotool."""

    def __init__(self, wine):
        self.wine = wine

    def press(self):
        self.wine.x_run("xdotool", "key", "z")

    def step(self):
        pass


class Pad:
    """The stand-in XInput DLL's pad in slot 0: A down, and up again 40 ms later."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "xinput-pads")
        self.release_at = None
        self.write(0)

    def write(self, buttons):
        with open(self.path, "r+b" if os.path.exists(self.path) else "wb") as f:
            f.write(b"%04x\n----\n----\n----\n" % buttons)

    def press(self):
        self.write(0x1000)
        self.release_at = time.monotonic() + 0.04

    def step(self):
        if self.release_at and time.monotonic() >= self.release_at:
            self.write(0)
            self.release_at = None


def with_pad(wine, game, stand_in):
    """The game copied into a folder beside the stand-in XInput DLL; (program, env, pad)."""
    folder = os.path.join(wine.dir, "pad")
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "torvane.exe")
    shutil.copy(game, program)
    shutil.copy(stand_in, os.path.join(folder, "xinput1_4.dll"))
    env = {"WINEDLLOVERRIDES": wine.env["WINEDLLOVERRIDES"] + ";xinput1_4,xinput9_1_0=n"}
    return program, env, Pad(folder)


def play(wine, program, seconds, presses, title, env=None, presser=None):
    log = Log(os.path.join(wine.dir, f"ticks-{title}"))
    presser = presser or Keyboard(wine)
    env = dict(wine.env, TORVANE_TICK_LOG=log.path, **(env or {}))
    proc = wine.start(program, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)
    t0 = time.monotonic()
    while log.update().present() is None:
        if proc.poll() is not None or time.monotonic() - t0 > 30:
            raise SystemExit(f"bench: {program} did not start")
        time.sleep(0.01)
    server = wineserver_pid(wine.prefix)
    pending = list(presses or [])
    late = 0
    start = time.monotonic()
    steady_at, steady = start + STEADY_AFTER, None
    while time.monotonic() < start + seconds and proc.poll() is None:
        log.update()
        presser.step()
        if steady is None and time.monotonic() >= steady_at:
            steady_at = time.monotonic()
            steady = (run_bench.cpu_seconds(proc.pid), run_bench.cpu_seconds(server) if server else 0.0)
        if pending and log.ticks() >= pending[0]:
            late += log.ticks() > pending[0]
            pending.pop(0)
            presser.press()
        time.sleep(0.002)
    if proc.poll() is not None:
        raise SystemExit(f"bench: {program} ended early (status {proc.returncode})")
    now = time.monotonic()
    cpu = run_bench.cpu_seconds(proc.pid) - steady[0]
    server_cpu = (run_bench.cpu_seconds(server) - steady[1]) if server else float("nan")
    wine.x_run("xdotool", "key", "alt+F4")
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    log.update()
    wall = now - steady_at
    return dict(cpu=cpu / wall * 100, server_cpu=server_cpu / wall * 100, lines=log.lines,
                late=late, score=len(presses or []) - len(pending))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "build-windows"))
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--sim")
    a = ap.parse_args()
    game = os.path.join(a.build, "torvane.exe")
    minimal = os.path.join(a.build, "bench", "bench-minimal-win32.exe")

    with tempfile.TemporaryDirectory() as d:
        os.environ["TORVANE_WINE_TEMPLATE"] = os.path.join(d, "template")
        winelib.warm()
        wine = winelib.Wine()
        try:
            sim = a.sim
            if not sim:
                sim = os.path.join(d, "sim")
                with open(sim, "w") as f:
                    f.write(f"#!/bin/sh\nexec wine {os.path.join(a.build, 'torvane-sim.exe')}\n")
                os.chmod(sim, 0o755)
                os.environ.update(wine.env)  # the plan's simulator runs in the same Wine
            presses = run_bench.plan(sim)
            g = play(wine, game, a.seconds, presses, "game")
            p = None
            stand_in = os.path.join(a.build, "tests", "xinput-stand-in.dll")
            if os.path.exists(stand_in):
                program, env, pad = with_pad(wine, game, stand_in)
                p = play(wine, program, a.seconds, presses, "pad", env=env, presser=pad)
            else:
                print(f"bench: no {stand_in} (built with the tests): no run with a pad", file=sys.stderr)
            m = play(wine, minimal, a.seconds, None, "minimal")
        finally:
            wine.close()

    def timing(run):
        ms = [abs(e) * 1000 for _, _, e in run_bench.tick_errors(run["lines"])]
        return len(ms), statistics.median(ms), run_bench.percentile(ms, 99), max(ms)

    gn, g_med, g_p99, g_max = timing(g)
    mn, m_med, m_p99, m_max = timing(m)
    row = run_bench.row
    print(f"Torvane for Windows under {subprocess.run(['wine', '--version'], capture_output=True).stdout.decode().strip()}"
          f" and Xvfb, {os.cpu_count()} CPUs, {a.seconds:.0f} s per program")
    print(f"  game: {gn} ticks, {g['score']} bulls knocked away"
          f"{', %d Z presses late' % g['late'] if g['late'] else ''}; minimal: {mn} ticks")
    print(f"  CPU is user + system time over wall time after the first {STEADY_AFTER:.0f} s, from /proc/PID/stat")
    row("CPU, game process (share of one core)", f"{g['cpu']:.2f}", "%", "(shown)", True)
    row("CPU, Wine server while the game runs", f"{g['server_cpu']:.2f}", "%", "(shown)", True)
    row("CPU, minimal Win32 program", f"{m['cpu']:.2f}", "%", "(yardstick)", True)
    row("CPU, Wine server while the minimal runs", f"{m['server_cpu']:.2f}", "%", "(yardstick)", True)
    ratio = g["cpu"] / m["cpu"] if m["cpu"] else float("inf")
    row("CPU ratio game / minimal", f"{ratio:.2f}", "x", "<= 1.5 x", ratio <= 1.5)
    if p:
        row("CPU, game with a pad connected", f"{p['cpu']:.2f}", "%", "(shown)", True)
        row("CPU, Wine server while the game polls a pad", f"{p['server_cpu']:.2f}", "%", "(shown)", True)
        pad_ratio = p["cpu"] / m["cpu"] if m["cpu"] else float("inf")
        row("CPU ratio game with a pad / minimal", f"{pad_ratio:.2f}", "x", "<= 1.5 x", pad_ratio <= 1.5)
        pn, p_med, p_p99, _ = timing(p)
        row("tick error median, game with a pad", f"{p_med:.3f}", "ms", "<= 2 ms", p_med <= 2)
        row("tick error 99th percentile, game with a pad", f"{p_p99:.3f}", "ms", "<= 10 ms", p_p99 <= 10)
        row("A presses made with the pad", f"{p['score']}", "", f"{g['score']} (Z presses)", p["score"] == g["score"])
    row("tick error median, game", f"{g_med:.3f}", "ms", "<= 2 ms", g_med <= 2)
    row("tick error 99th percentile, game", f"{g_p99:.3f}", "ms", "<= 10 ms", g_p99 <= 10)
    row("tick error max, game", f"{g_max:.3f}", "ms", "(shown)", True)
    row("tick error median, minimal", f"{m_med:.3f}", "ms", "(yardstick)", True)
    row("tick error 99th percentile, minimal", f"{m_p99:.3f}", "ms", "(yardstick)", True)


if __name__ == "__main__":
    main()
