#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game's web page with a game controller connected, in headless
Chromium, beside the minimal page (bench/minimal_page.html) and the game's
page with no controller, each played for the same wall time in a browser of
its own:

    web_pad_bench.py [--page build-web] [--sim build/torvane-sim] [--seconds 30]

The controller is navigator.getGamepads as the page tests script it (one pad
with the standard mapping): while it is connected the page polls it on every
animation frame. The game is played by a perfect player (torvane-sim plans
after which tick Z must be down, as for the other benchmarks), pressing the
pad's south button for one frame with a pad and Z with the DevTools protocol
without; a game that ends anyway is started again from the page's button.
Measured: the CPU time of all the browser's processes (user + system, from
/proc/PID/stat) over wall time, and each tick's error (the time it was
handled less its deadline).
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, here)
from browser import Browser, Server  # noqa: E402
from page_test import GAMEPAD_SCRIPT  # noqa: E402
from run_bench import plan  # noqa: E402
from web_bench import POLL, cpu_seconds  # noqa: E402


def play(folder, page, seconds, presses, pad):
    """Plays `page` for `seconds`; returns tick errors (ms), CPU share, games, pad polls."""
    server = Server(folder)
    browser = Browser()
    errors, games = [], 0
    try:
        browser.open_page()
        if pad:
            browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": GAMEPAD_SCRIPT})
        browser.navigate(server.origin + "/" + page)
        ev = browser.evaluate
        while not ev("window.torvaneTiming && torvaneTiming.firstFrame !== null"):
            time.sleep(POLL)
        if pad:
            ev("testPad.connect(0, 'standard')")

        def press():
            if pad:
                ev("testPad.set(0, 0, true); requestAnimationFrame(function () {"
                   " requestAnimationFrame(function () { testPad.set(0, 0, false); }); })")
            else:
                for kind in ("keyDown", "keyUp"):
                    browser.send("Input.dispatchKeyEvent", {"type": kind, "windowsVirtualKeyCode": 90,
                                                            "key": "z", "code": "KeyZ", "text": "z"})

        pids = browser.processes()
        cpu0, t0 = cpu_seconds(pids), time.monotonic()
        polls0 = ev("window.testPadPolls || 0")
        pending = list(presses)
        games = 1
        while time.monotonic() - t0 < seconds:
            ticked, over = ev("[torvaneEvents.filter(function (e) { return e === 'tick'; }).length,"
                              " !!(document.getElementById('message') && document.getElementById('message').open)]")
            if pending and ticked >= pending[0]:
                pending.pop(0)
                press()
            if over:
                errors += [at - due for due, at in ev("torvaneTiming.ticks")]
                browser.send("Input.dispatchKeyEvent", {"type": "keyDown", "windowsVirtualKeyCode": 13,
                                                        "key": "Enter", "code": "Enter", "text": "\r"})
                while not ev("!document.getElementById('ended').hidden"):
                    time.sleep(POLL)
                ev("document.getElementById('again').click()")
                pending = list(presses)
                games += 1
            time.sleep(POLL)
        wall = time.monotonic() - t0
        cpu = cpu_seconds(browser.processes()) - cpu0
        polls = ev("window.testPadPolls || 0") - polls0
        errors += [at - due for due, at in ev("torvaneTiming.ticks")]
    finally:
        browser.close()
        server.close()
    return errors, cpu / wall, games, polls / wall


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", default="build-web", help="the folder with the built index.html")
    parser.add_argument("--sim", default="build/torvane-sim")
    parser.add_argument("--seconds", type=float, default=30)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="torvane-web-pad-bench-")
    try:
        shutil.copy(os.path.join(args.page, "index.html"), folder)
        shutil.copy(os.path.join(here, "minimal_page.html"), folder)
        presses = plan(args.sim)
        runs = {
            "minimal page": play(folder, "minimal_page.html", args.seconds, [], False),
            "game, keyboard": play(folder, "index.html", args.seconds, presses, False),
            "game, controller": play(folder, "index.html", args.seconds, presses, True),
        }
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    def row(name, value, unit, target=""):
        print("%-48s %14s %-6s %s" % (name, value, unit, target))

    print("web page with a game controller, %g s each" % args.seconds)
    for name, (errors, cpu, games, polls) in runs.items():
        row("CPU, %s (all browser processes)" % name, "%.1f" % (100 * cpu), "%")
        if name != "minimal page":
            row("  games, tick error median / p99", "%d, %.2f / %.2f" % (
                games, statistics.median(errors), sorted(errors)[int(0.99 * (len(errors) - 1))]), "ms")
        if polls:
            row("  controller polls", "%.0f" % polls, "per s")
    minimal = runs["minimal page"][1]
    with_pad = runs["game, controller"][1]
    row("CPU ratio game with controller / minimal", "%.2f" % (with_pad / minimal if minimal else float("inf")), "",
        "(target <= 1.5)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
