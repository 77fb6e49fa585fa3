#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures for the game's web page in headless Chromium, beside a minimal
page (bench/minimal_page.html) that only waits for the same deadlines and
puts the same 476x261 image, measured in the same run:

    web_bench.py [--page build-web] [--sim build/torvane-sim] [--seconds 30] [--loads 15]
                 [--before OLD_BUILD_WEB] [--stages]

1. Play: each page for the same wall time, in a browser of its own. The game
   is played by a perfect player (torvane-sim plans after which tick Z must
   be down, as for the desktop benchmark; the bench presses Z with the
   DevTools protocol when the page's event list shows that tick), and a
   game that ends anyway is started again from the page's own button.
   Measured: each tick's error (the time it was handled less its deadline,
   as the page records them on performance.now()), and the CPU time of all
   the browser's processes (user + system, /proc/PID/stat) over wall time.
   Both pages are watched the same way, so the watching costs both alike.
2. First frames: the time from the start of the navigation (performance.now()
   is 0 there) to the first frame put on the canvas, to the first paint that
   shows it, and to the first tick's frame, over several loads of each page
   in turn, from 127.0.0.1 and from the disk, in one browser. With --before,
   an older build's page (OLD_BUILD_WEB/index.html) is loaded in turn with
   them, in the same browser, for a change's before and after side by side.
   With --stages, where the game's pages spend the time before their first
   frame: the page's bytes in (the navigation's responseEnd), its
   WebAssembly compiled (new WebAssembly.Module, or WebAssembly.compile and
   its streaming kin, from call to result) and instantiated, timed by
   wrappers the bench puts into every page before its own scripts run (so
   these loads are measured apart from the plain ones above).
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, here)
from browser import Browser, Server  # noqa: E402
from run_bench import plan  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
POLL = 0.01


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / CLK_TCK


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def play(folder, page, seconds, presses):
    """Plays `page` for `seconds`; returns tick errors (ms), CPU share, games."""
    server = Server(folder)
    browser = Browser()
    errors, games = [], 0
    try:
        browser.open_page()
        browser.navigate(server.origin + "/" + page)
        ev = browser.evaluate
        while not ev("window.torvaneTiming && torvaneTiming.firstFrame !== null"):
            time.sleep(POLL)
        pids = browser.processes()
        cpu0, t0 = cpu_seconds(pids), time.monotonic()
        pending = list(presses)
        games = 1
        while time.monotonic() - t0 < seconds:
            state = ev("[torvaneEvents.length, torvaneEvents.filter(function (e) { return e === 'tick'; }).length,"
                       " !!(document.getElementById('message') && document.getElementById('message').open)]")
            _, ticked, over = state
            if pending and ticked >= pending[0]:
                pending.pop(0)
                for kind in ("keyDown", "keyUp"):
                    browser.send("Input.dispatchKeyEvent", {"type": kind, "windowsVirtualKeyCode": 90,
                                                            "key": "z", "code": "KeyZ", "text": "z"})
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
        errors += [at - due for due, at in ev("torvaneTiming.ticks")]
    finally:
        browser.close()
        server.close()
    return errors, cpu / wall, games


# When a load's first frames came, on the page's performance.now() (0 at the
# start of the navigation): the first frame put on the canvas, the first
# paint with it on screen (the browser's first contentful paint: the canvas
# is all there is to see), and the first tick's frame put.
FIRST_FRAMES = """(function () {
  var t = window.torvaneTiming, paint = performance.getEntriesByName('first-contentful-paint')[0];
  return t && t.firstFrame !== null && t.firstTickFrame !== null && paint
      ? [t.firstFrame, paint.startTime, t.firstTickFrame] : null;
})()"""
STAGES = ("put", "on screen", "first tick's frame")

# With --stages: wrappers around WebAssembly's ways to compile and
# instantiate, put into the page before any script of its own, that note
# when each was called and when its result was there.
STAGE_WRAPPERS = """(function () {
  var marks = window.torvaneBenchStages = {};
  var W = WebAssembly;
  function note(name, t0) {
    if (!marks[name]) marks[name] = [t0, performance.now()];
  }
  function sync(name, Original) {
    var wrapped = function (a, b) { var t0 = performance.now(); var r = new Original(a, b); note(name, t0); return r; };
    wrapped.prototype = Original.prototype;
    return wrapped;
  }
  function async(name, original) {
    return function () {
      var t0 = performance.now();
      return original.apply(W, arguments).then(function (r) { note(name, t0); return r; });
    };
  }
  W.Module = sync('compile', W.Module);
  W.Instance = sync('instantiate', W.Instance);
  if (W.compile) W.compile = async('compile', W.compile);
  if (W.compileStreaming) W.compileStreaming = async('compile', W.compileStreaming);
  if (W.instantiate) W.instantiate = async('compile+instantiate', W.instantiate);
  if (W.instantiateStreaming) W.instantiateStreaming = async('compile+instantiate', W.instantiateStreaming);
})();"""
STAGE_MARKS = """(function () {
  var t = window.torvaneTiming, marks = window.torvaneBenchStages || {};
  var nav = performance.getEntriesByType('navigation')[0];
  if (!t || t.firstFrame === null || !nav || !nav.responseEnd) return null;
  var out = {'page in': [nav.responseStart, nav.responseEnd]};
  Object.keys(marks).forEach(function (name) { out[name] = marks[name]; });
  out['first frame put'] = [t.firstFrame, t.firstFrame];
  return out;
})()"""


def each_load(folder, pages, loads, expression, new_document=None):
    """Loads each page in turn, `loads` times over, from 127.0.0.1 and from
    the disk, in one browser (with `new_document` run in each page before
    its own scripts), and yields (where, page, what `expression` gives)
    once it gives something."""
    server = Server(folder)
    browser = Browser()
    try:
        browser.open_page()
        if new_document:
            browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": new_document})
        origins = (("127.0.0.1", server.origin + "/"), ("disk", "file://" + os.path.abspath(folder) + "/"))
        for load in range(loads):
            for where, origin in origins:
                # Each page in its turn first: the first load from an origin
                # after the other's pays for the switch.
                turn = load % len(pages)
                for page in pages[turn:] + pages[:turn]:
                    browser.navigate(origin + page)
                    while True:
                        value = browser.evaluate(expression)
                        if value:
                            yield where, page, value
                            break
                        time.sleep(POLL)
                    browser.navigate("about:blank")
    finally:
        browser.close()
        server.close()


def first_frames(folder, pages, loads):
    """{(where, page): [times per stage]} over `loads` loads of each page."""
    times = {}
    for where, page, value in each_load(folder, pages, loads, FIRST_FRAMES):
        times.setdefault((where, page), []).append(value)
    return times


def stages(folder, pages, loads):
    """Loads each game page in turn with the stage wrappers in; returns
    {(where, page): {stage: [[start, end] per load]}}."""
    times = {}
    for where, page, value in each_load(folder, pages, loads, STAGE_MARKS, STAGE_WRAPPERS):
        for name, span in value.items():
            times.setdefault((where, page), {}).setdefault(name, []).append(span)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", default="build-web", help="the folder with the built index.html")
    parser.add_argument("--sim", default="build/torvane-sim")
    parser.add_argument("--seconds", type=float, default=30, help="how long each page is played; 0: not at all")
    parser.add_argument("--loads", type=int, default=15)
    parser.add_argument("--before", help="a folder with an older build's index.html, loaded in turn with the others")
    parser.add_argument("--stages", action="store_true", help="also where the game's pages spend their start")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="torvane-web-bench-")
    try:
        shutil.copy(os.path.join(args.page, "index.html"), folder)
        shutil.copy(os.path.join(here, "minimal_page.html"), folder)
        pages = ["index.html", "minimal_page.html"]
        if args.before:
            shutil.copy(os.path.join(args.before, "index.html"), os.path.join(folder, "before.html"))
            pages.append("before.html")
        if args.seconds > 0:
            presses = plan(args.sim)
            game_errors, game_cpu, games = play(folder, "index.html", args.seconds, presses)
            min_errors, min_cpu, _ = play(folder, "minimal_page.html", args.seconds, [])
        first = first_frames(folder, pages, args.loads)
        game_pages = [page for page in pages if page != "minimal_page.html"]
        spans = stages(folder, game_pages, args.loads) if args.stages else None
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    if args.seconds > 0:
        print_play(args.seconds, games, game_errors, min_errors, game_cpu, min_cpu)
    print_first_frames(args.loads, first, args.before)
    if spans:
        print_stages(args.loads, spans, game_pages)
    return 0


def row(name, value, unit, target=""):
    print("%-34s %10s %-4s %s" % (name, value, unit, target))


def print_play(seconds, games, game_errors, min_errors, game_cpu, min_cpu):
    print("web page, %g s each, %d game(s), %d and %d ticks" % (seconds, games, len(game_errors),
                                                                 len(min_errors)))
    row("tick error median, game", "%.2f" % statistics.median(game_errors), "ms", "(target <= 1.5)")
    row("tick error p99, game", "%.2f" % percentile(game_errors, 99), "ms", "(target <= 5)")
    row("tick error median, minimal page", "%.2f" % statistics.median(min_errors), "ms")
    row("tick error p99, minimal page", "%.2f" % percentile(min_errors, 99), "ms")
    row("CPU, game (all browser processes)", "%.1f" % (100 * game_cpu), "%")
    row("CPU, minimal page", "%.1f" % (100 * min_cpu), "%")
    row("CPU ratio game / minimal", "%.2f" % (game_cpu / min_cpu if min_cpu else float("inf")), "", "(target <= 1.5)")
    print()


def print_first_frames(loads, first, before):
    print("first frames, ms from the start of the navigation, median of %d loads each" % loads)
    if before:
        print("(before: %s)" % before)
        print("%-34s %8s %8s %6s %8s %6s" % ("", "game", "minimal", "ratio", "before", "ratio"))
    else:
        print("%-34s %8s %8s %6s" % ("", "game", "minimal", "ratio"))
    for where in ("127.0.0.1", "disk"):
        for i, stage in enumerate(STAGES):
            game = statistics.median(t[i] for t in first[(where, "index.html")])
            minimal = statistics.median(t[i] for t in first[(where, "minimal_page.html")])
            line = "%-34s %8.1f %8.1f %6.2f" % ("%s, %s" % (where, stage), game, minimal, game / minimal)
            if before:
                old = statistics.median(t[i] for t in first[(where, "before.html")])
                line += " %8.1f %6.2f" % (old, old / minimal)
            print(line + (" (target <= 2)" if i == 0 else ""))


def print_stages(loads, spans, pages):
    print()
    print("where the start goes, ms from the start of the navigation (start-end), median of %d loads each" % loads)
    for where in ("127.0.0.1", "disk"):
        for page in pages:
            marks = spans[(where, page)]
            parts = []
            for name, values in sorted(marks.items(), key=lambda item: statistics.median(v[0] for v in item[1])):
                start = statistics.median(v[0] for v in values)
                end = statistics.median(v[1] for v in values)
                parts.append("%s %.1f-%.1f" % (name, start, end) if end != start else "%s %.1f" % (name, end))
            print("%s, %s: %s" % (where, page, "; ".join(parts)))


if __name__ == "__main__":
    sys.exit(main())
