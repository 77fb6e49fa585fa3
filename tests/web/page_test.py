#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game's web page in headless Chromium, one case a run:

  page_test.py first-frame | mid-game | from-disk | pixel-ratio | punch-key | punch-tap | punch-click |
               game-over-enter | game-over-escape | game-over-ok | hidden |
               pad | pause-key | fullscreen-key | fullscreen-button |
               replay-link | replay-bad | save | copy-link | watch-drop | watch-button |
               best-score | keys-control

The page is served from 127.0.0.1 by the test and driven over the DevTools
protocol's pipe. The page lists the events its game has handled
(window.torvaneEvents, in the script language); what it shows is compared,
pixel for pixel, with render-state's picture of the same events, and what
the game did with them is read from torvane-sim's trace of them.

Environment: TORVANE_WEB_PAGE (the folder with index.html), RENDER_STATE,
TORVANE_SIM; CHROMIUM to use another browser binary.
"""

import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from browser import Browser, Server  # noqa: E402
from testkit import Failure, check, main, read_ppm  # noqa: E402

WIDTH, HEIGHT = 476, 261
# One timer tick: 65536 / 1193182 s, in milliseconds.
TICK_MS = 65536 * 1000 / 1193182
# The karateka's fall (Timer3) ticks on its Interval of 500 ms.
FALL_MS = 500
# A window in which the game shows at twice its size.
WINDOW = (1000, 700)

# Lets the test hide and show the page: the page reads document.hidden and
# visibilityState, and hears of a change through visibilitychange, just as
# when another tab comes in front.
VISIBILITY_SCRIPT = """(function () {
  var hidden = %s;
  Object.defineProperty(Document.prototype, 'hidden', {configurable: true, get: function () { return hidden; }});
  Object.defineProperty(Document.prototype, 'visibilityState',
                        {configurable: true, get: function () { return hidden ? 'hidden' : 'visible'; }});
  window.testSetHidden = function (h) { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
})();"""


# --- Pictures ---------------------------------------------------------------

def read_png(data):
    """Width, height and RGB bytes of an 8-bit RGB or RGBA PNG image."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG image")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    check(depth == 8 and colour in (2, 6), "PNG of depth %d colour type %d" % (depth, colour))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        previous = line
        if channels == 3:
            rgb += line
        else:
            for x in range(width):
                rgb += line[x * 4:x * 4 + 3]
    return width, height, bytes(rgb)


def write_ppm(path, width, height, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)


def render_state(events, scale):
    """render-state's picture of the game after these events."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "state.ppm")
        subprocess.run([os.environ["RENDER_STATE"], "--scale", str(scale), out],
                       input="".join(line + "\n" for line in events), text=True, check=True)
        return read_ppm(out)


def sim_trace(events):
    """torvane-sim's trace of the events: the state after each, as dicts."""
    run = subprocess.run([os.environ["TORVANE_SIM"]], input="".join(line + "\n" for line in events),
                         text=True, capture_output=True, check=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def ticks(events):
    return sum(1 for line in events if line == "tick")


# --- The page ---------------------------------------------------------------

def ratio_flags(ratio):
    """The browser's command line for a screen of this pixel ratio. The
    browser's device mode emulates one too, but lays the page out in whole
    CSS pixels then, as no real screen of that ratio does: a box half a CSS
    pixel high is drawn a screen pixel off."""
    return ["--force-device-scale-factor=%g" % ratio]


def emulate_screen(browser, width, height, phone):
    """A screen of width x height CSS pixels (at the browser's own pixel
    ratio, ratio_flags): a phone's is a touch screen, with a coarse pointer
    and touch events, laid out as a phone's browser does."""
    browser.send("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5})
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 0, "mobile": phone})


class Page:
    def __init__(self, start_hidden=False, from_disk=False, pixel_ratio=None, fragment="", scripts=(),
                 first_frame=True, window=WINDOW, screen=None, phone=None, folder=None, flags=()):
        """`phone`: (width, height, pixel ratio), a touch screen of that many
        CSS pixels; `folder`: what the server serves (the built page's by
        default); `flags`: more of the browser's command line."""
        self.folder = folder or os.environ["TORVANE_WEB_PAGE"]
        self.server = Server(self.folder)
        flags = (["--screen-info={%dx%d}" % screen] if screen else []) + list(flags)
        if phone:
            flags += ratio_flags(phone[2])
        self.browser = Browser(*window, extra_flags=flags)
        try:
            self.browser.open_page()
            self.browser.send("Network.enable")
            if pixel_ratio:
                self.browser.send("Emulation.setDeviceMetricsOverride", {
                    "width": WINDOW[0], "height": WINDOW[1], "deviceScaleFactor": pixel_ratio, "mobile": False})
            if phone:
                emulate_screen(self.browser, phone[0], phone[1], True)
            self.browser.send("Page.addScriptToEvaluateOnNewDocument",
                              {"source": VISIBILITY_SCRIPT % ("true" if start_hidden else "false")})
            for source in scripts:
                self.browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})
            if from_disk:
                path = os.path.join(os.path.abspath(self.folder), "index.html")
                self.address = "file://" + path
            else:
                self.address = self.server.origin + "/index.html"
            self.browser.navigate(self.address + fragment)
            if first_frame:
                self.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the first frame")
        except BaseException:
            self.close()
            raise

    def close(self):
        self.browser.close()
        self.server.close()

    def js(self, expression):
        return self.browser.evaluate(expression)

    def wait_for(self, expression, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.js(expression)
            if value:
                return value
            time.sleep(0.005)
        raise Failure("timed out waiting for %s" % what)

    def events(self):
        return self.js("torvaneEvents.slice()")

    def wait_ticks(self, n):
        self.wait_for("torvaneEvents.filter(function (e) { return e === 'tick'; }).length >= %d" % n,
                      "%d ticks" % n)

    def network_urls(self):
        """Every address the page has asked for so far."""
        urls = []
        while not self.browser.events.empty():
            event = self.browser.events.get()
            if event.get("method") == "Network.requestWillBeSent":
                urls.append(event["params"]["request"]["url"])
        return urls

    def canvas_box(self):
        return self.js("(function () { var r = document.getElementById('game').getBoundingClientRect();"
                       " return [r.left, r.top, r.width, r.height, window.devicePixelRatio]; })()")

    def screenshot(self):
        """What the page shows of the game (the canvas as laid out on the
        screen) and the events handled when it was taken. A screenshot can
        take longer than a tick on a busy machine, so the page is hidden for
        it, which holds the game still (the picture is what the game drew
        while it ran: showing the page again is what repaints it whole);
        the events are read before and after to make sure."""
        x, y, w, h, ratio = self.canvas_box()
        # The browser lays boxes out in 1/64ths of a CSS pixel: at a pixel
        # ratio such as 1.25 a box cannot be exactly 952 screen pixels wide,
        # only a 1/64th off, which the browser paints snapped to the pixels.
        scale = round(w * ratio / WIDTH)
        check(scale >= 1 and abs(w * ratio - scale * WIDTH) <= ratio / 64 and
              abs(h * ratio - scale * HEIGHT) <= ratio / 64,
              "the game is shown at %gx%g CSS pixels (ratio %g): not a whole number of screen pixels a pixel"
              % (w, h, ratio))
        was_hidden = self.js("document.hidden")
        if not was_hidden:
            self.js("testSetHidden(true)")
        try:
            before = self.events()
            # The whole viewport, in screen pixels, cut here: a clip at
            # fractional CSS pixels would be resampled by the browser.
            shot = self.browser.send("Page.captureScreenshot", {"format": "png"})
            after = self.events()
        finally:
            if not was_hidden:
                self.js("testSetHidden(false)")
        check(before == after, "the game went on while the page was hidden for a screenshot")
        full_width, _, full = read_png(base64.b64decode(shot["data"]))
        left, top = round(x * ratio), round(y * ratio)
        width, height = round(w * ratio), round(h * ratio)
        rgb = b"".join(full[((top + row) * full_width + left) * 3:((top + row) * full_width + left + width) * 3]
                       for row in range(height))
        return before, int(scale), (width, height, rgb)

    def key(self, vk, key, code, text=""):
        down = {"type": "keyDown", "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk, "key": key, "code": code}
        if text:
            down["text"] = text
        self.browser.send("Input.dispatchKeyEvent", down)
        self.browser.send("Input.dispatchKeyEvent",
                          {"type": "keyUp", "windowsVirtualKeyCode": vk, "key": key, "code": code})

    def centre_of(self, selector):
        return self.js("(function () { var r = document.querySelector(%s).getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))

    def click(self, selector):
        x, y = self.centre_of(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.send("Input.dispatchMouseEvent",
                              {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def tap(self, selector):
        x, y = self.centre_of(selector)
        self.browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.browser.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.browser.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def expect_shows(page, what):
    """The page shows what render-state draws for the events handled."""
    events, scale, (width, height, shown) = page.screenshot()
    ew, eh, expected = render_state(events, scale)
    check((width, height) == (ew, eh), "%s: the page shows %dx%d, the renderer draws %dx%d"
          % (what, width, height, ew, eh))
    if shown != expected:
        keep = tempfile.mkdtemp(prefix="torvane-web-")
        write_ppm(os.path.join(keep, "page.ppm"), width, height, shown)
        write_ppm(os.path.join(keep, "expected.ppm"), ew, eh, expected)
        with open(os.path.join(keep, "events.script"), "w") as f:
            f.write("".join(line + "\n" for line in events))
        wrong = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != expected[i:i + 3])
        first = next(i for i in range(0, len(shown), 3) if shown[i:i + 3] != expected[i:i + 3]) // 3
        raise Failure("%s: %d pixels differ from the renderer's after %d events, the first at (%d, %d); "
                      "pictures in %s" % (what, wrong, len(events), first % width, first // width, keep))
    return events


# --- Cases --------------------------------------------------------------------

def case_first_frame():
    # Opened hidden, the game stays on its first frame until it is shown.
    page = Page(start_hidden=True)
    try:
        check(page.js("document.title") == "Torvane", "the page's title is %r" % page.js("document.title"))
        icon = page.js("document.querySelector('link[rel=icon]').href")
        check(icon.startswith("data:image/png;base64,"), "the page's icon is %r" % icon[:60])
        # What search results and link previews show, a shared #replay= link's too.
        head = page.js("""(function () {
            var found = {};
            document.querySelectorAll('meta[name], meta[property]').forEach(function (m) {
              found[m.getAttribute('name') || m.getAttribute('property')] = m.content; });
            return found; })()""")
        for name in ("description", "theme-color", "og:title", "og:description"):
            check(head.get(name), "the page has no %s: %r" % (name, head))
        check(head["og:title"] == "Torvane" and "reflex game" in head["description"], "the page's head says %r" % head)
        # The single file names nothing beside it: no manifest, no service worker.
        check(page.js("!document.querySelector('link[rel=manifest]') && !navigator.serviceWorker.controller"),
              "the single file names a manifest or has a service worker")
        # The licence travels with the page, word for word.
        with open(os.path.join(os.environ["TORVANE_WEB_PAGE"], "index.html"), encoding="utf-8") as f:
            head = f.read(4096)
        licence = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE"),
                       encoding="utf-8").read().split()
        check(" ".join(licence) in " ".join(head.split()), "the page does not carry the licence text")
        check(page.events() == [], "events before the page was shown: %r" % page.events())
        expect_shows(page, "the first frame")
        time.sleep(0.3)
        check(page.events() == [], "ticks while the page was hidden: %r" % page.events())
        page.js("testSetHidden(false)")
        page.wait_ticks(3)
        expect_shows(page, "once shown")
        others = [u for u in page.network_urls() if not u.startswith((page.server.origin + "/", "data:"))]
        check(not others, "the page asked for %r" % others)
        check(page.server.requests == ["/index.html"], "the page asked the server for %r" % page.server.requests)
    finally:
        page.close()


def mid_game(**how):
    page = Page(**how)
    try:
        page.wait_ticks(20)
        events = expect_shows(page, "mid-game")
        check(ticks(events) >= 20, "only %d ticks" % ticks(events))
        return page.canvas_box()
    finally:
        page.close()


def case_mid_game():
    mid_game()


def case_from_disk():
    # Opened straight from the disk, the one file plays all the same.
    mid_game(from_disk=True)


def case_pixel_ratio():
    # 1.5 screen pixels to a CSS pixel: the game is shown at 3 screen pixels
    # to a game pixel (2 would leave room unused, 4 does not fit).
    _, _, w, h, ratio = mid_game(pixel_ratio=1.5)
    check((w * ratio, h * ratio) == (3 * WIDTH, 3 * HEIGHT),
          "shown at %gx%g screen pixels" % (w * ratio, h * ratio))


# A press of Z after any of ticks 31 to 36 of the first bull's approach
# lands; the test presses after tick 31, leaving the most room for a late press.
PRESS_AFTER = 31
LANDS = range(31, 37)


def punch(press):
    page = Page()
    try:
        page.wait_ticks(PRESS_AFTER)
        press(page)
        page.wait_for("torvaneEvents.indexOf('key 90 0') >= 0", "the key in the game's events")
        events = page.events()
        at = ticks(events[:events.index("key 90 0")])
        check(at in LANDS, "the press reached the game after tick %d, too late for the test to judge" % at)
        page.wait_ticks(at + 8)
        events = expect_shows(page, "the bull's flight")
        check(events.count("key 90 0") == 1, "one press made %d key events: %r"
              % (events.count("key 90 0"), [e for e in events if e != "tick"]))
        state = sim_trace(events)[-1]
        check(state["timers"] == [False, True, False], "the punch did not land: timers %r" % state["timers"])
    finally:
        page.close()


def case_punch_key():
    punch(lambda page: page.key(90, "z", "KeyZ", "z"))


def case_punch_tap():
    punch(lambda page: page.tap("#game"))


def case_punch_click():
    punch(lambda page: page.click("#game"))


def game_over(close, again):
    page = Page()
    try:
        page.wait_for("document.getElementById('message').open", "the message box", timeout=30)
        opened = page.js("""(function () {
            var d = document.getElementById('message');
            return {modal: d.matches(':modal'), title: document.getElementById('message-title').textContent,
                    prompt: document.getElementById('message-prompt').textContent,
                    ok: document.getElementById('message-ok').textContent,
                    events: torvaneEvents.slice(), timing: torvaneTiming};
        })()""")
        check(opened["modal"], "the message box is not modal")
        check(opened["title"] == "GAME OVER", "the box's title is %r" % opened["title"])
        check(opened["ok"] == "OK", "the box's button is %r" % opened["ok"])
        # The game ends on the tick the simulator ends it on, with its score.
        trace = sim_trace(opened["events"])
        message = trace[-1]["msgbox"]
        check(message and message["title"] == "GAME OVER" and trace[-1]["event"] == "tick" and trace[-1]["ended"],
              "the simulator does not end the game on the page's last tick: %r" % trace[-1])
        check(opened["prompt"] == message["prompt"] == "SCORE 0",
              "the box says %r, the simulator %r" % (opened["prompt"], message["prompt"]))
        # On time: the approach's ticks fall on the timer's period from the
        # start, the fall's on its own from the tick that ended the approach.
        # (On a busy machine a tick may come later than the next deadline:
        # the ticks it missed merge into it, and it is due at the last one.)
        timing = opened["timing"]
        ticked = [entry["timers"] for entry in trace[1:]]
        approach = ticked.index([False, False, True]) + 1

        def on_grid(due, start, period, what):
            periods = (due - start) / period
            check(abs(periods - round(periods)) * period < 0.01,
                  "%s was due %.3f ms after its timer started: not a whole number of %.3f ms periods"
                  % (what, due - start, period))

        for n, (due, _) in enumerate(timing["ticks"][:approach], 1):
            on_grid(due, timing["start"], TICK_MS, "tick %d" % n)
        fall_start = timing["ticks"][approach - 1][1]
        for n, (due, _) in enumerate(timing["ticks"][approach:], approach + 1):
            on_grid(due, fall_start, FALL_MS, "tick %d" % n)
        last_due, last_at = timing["ticks"][-1]
        check(last_due <= last_at <= timing["message"] < last_due + 300,
              "the box opened at %.1f ms for the tick due at %.1f ms" % (timing["message"], last_due))
        # While the box is up, no tick is handled.
        time.sleep(0.3)
        check(page.events() == opened["events"], "events while the box was up")
        check(page.js("document.getElementById('ended').hidden"), "the page said the game ended before the box closed")

        close(page)
        page.wait_for("!document.getElementById('message').open", "the box to close", timeout=5)
        # (The dialog's close event, on which the page says so, comes a moment
        # after the box has closed.)
        ended = page.wait_for("(function () { var e = document.getElementById('ended');"
                              " return !e.hidden && e.textContent; })()", "the page to say the game ended")
        check(ended and "The game has ended" in ended, "after the box the page shows %r" % ended)
        # And offers to play again, with the keyboard's focus on the way on:
        # Enter or Space there plays a new game from its start.
        focused = page.js("document.activeElement.id")
        check(focused == "again", "after the box the focus is on %r, not Play again" % focused)
        again(page)
        page.wait_for("document.getElementById('ended').hidden", "the new game")
        page.wait_ticks(2)
        expect_shows(page, "the new game")
    finally:
        page.close()


def enter(page):
    page.key(13, "Enter", "Enter", "\r")


def space(page):
    page.key(32, " ", "Space", " ")


def case_game_over_enter():
    game_over(enter, space)


def case_game_over_escape():
    game_over(lambda page: page.key(27, "Escape", "Escape"), enter)


def case_game_over_ok():
    game_over(lambda page: page.click("#message-ok"), lambda page: page.click("#again"))


def case_hidden():
    page = Page()
    try:
        page.wait_ticks(10)
        page.js("testSetHidden(true)")
        hidden = page.events()
        time.sleep(1.2)
        check(page.events() == hidden, "%d events while the page was hidden" % (len(page.events()) - len(hidden)))
        expect_shows(page, "the hidden page")
        page.js("testSetHidden(false)")
        page.wait_for("document.getElementById('message').open", "the message box", timeout=30)
        timing = page.js("torvaneTiming")
        events = page.events()
        (pause_kind, paused), (resume_kind, resumed) = timing["pauses"]
        check((pause_kind, resume_kind) == ("pause", "resume"), "pauses %r" % timing["pauses"])
        # The timer goes on where it was: the tick that was next when the page
        # was hidden comes as much later as the page was hidden.
        before = [t for t in timing["ticks"] if t[1] <= paused]
        after = [t for t in timing["ticks"] if t[1] >= resumed]
        check(len(before) == ticks(hidden), "%d ticks before the pause, %d events" % (len(before), ticks(hidden)))
        pending = before[-1][0] + TICK_MS
        while pending <= before[-1][1]:  # ticks missed by a late one merge into it
            pending += TICK_MS
        expected = pending + (resumed - paused)
        check(abs(after[0][0] - expected) < 0.01,
              "the first tick after the pause was due at %.3f ms, not %.3f ms" % (after[0][0], expected))
        # And the game is the one that was interrupted, played to its end.
        trace = sim_trace(events)
        check(trace[-1]["ended"] and (trace[-1]["msgbox"] or {}).get("prompt") == "SCORE 0" and
              page.js("document.getElementById('message-prompt').textContent") == "SCORE 0",
              "the game did not end as the simulator ends it: %r" % trace[-1])
    finally:
        page.close()


# --- Controllers, Pause, fullscreen -------------------------------------------

# navigator.getGamepads as the test sets it: pads it connects and whose
# buttons it holds down, each with the standard mapping unless told, and
# the number of times the page has asked for them.
GAMEPAD_SCRIPT = """(function () {
  var pads = [null, null, null, null];
  window.testPadPolls = 0;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true, value: function () {
    ++window.testPadPolls;
    return pads.slice();
  }});
  function announce(kind, pad) {
    var e = new Event(kind);
    Object.defineProperty(e, 'gamepad', {value: pad});
    window.dispatchEvent(e);
  }
  window.testPad = {
    connect: function (index, mapping) {
      var buttons = [];
      for (var b = 0; b < 17; ++b) buttons.push({pressed: false, touched: false, value: 0});
      pads[index] = {index: index, id: 'test pad ' + index, mapping: mapping, connected: true,
                     timestamp: performance.now(), axes: [0, 0, 0, 0], buttons: buttons};
      announce('gamepadconnected', pads[index]);
    },
    set: function (index, button, down) {
      pads[index].buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
      pads[index].timestamp = performance.now();
    },
    disconnect: function (index) {
      var pad = pads[index];
      pads[index] = null;
      pad.connected = false;
      announce('gamepaddisconnected', pad);
    }
  };
})();"""

SOUTH, EAST, START = 0, 1, 9


def pad_polls_counted(page, frames=5):
    """How many times the page asked for the pads over a few animation frames."""
    before = page.js("testPadPolls")
    page.js("new Promise(function (done) { var n = %d; (function next() { if (--n < 0) done(); "
            "else requestAnimationFrame(next); })(); })" % frames)
    time.sleep(0.2)
    return page.js("testPadPolls") - before


def key_events(events):
    return [e for e in events if e != "tick"]


def case_pad():
    page = Page(scripts=[GAMEPAD_SCRIPT])
    try:
        # No pad, no polling; a pad of no known layout is not polled either.
        check(pad_polls_counted(page) == 0, "the page polls for pads with none connected")
        page.js("testPad.connect(1, '')")
        check(pad_polls_counted(page) == 0, "the page polls a pad without the standard mapping")
        page.js("testPad.set(1, 0, true)")
        page.js("testPad.connect(0, 'standard')")
        check(pad_polls_counted(page) > 0, "the page does not poll the standard pad")
        page.wait_ticks(PRESS_AFTER)
        # The south button, held down over many frames: one press of Z.
        page.js("testPad.set(0, %d, true)" % SOUTH)
        page.wait_for("torvaneEvents.indexOf('key 90 0') >= 0", "the pad's press in the game's events")
        events = page.events()
        at = ticks(events[:events.index("key 90 0")])
        check(at in LANDS, "the press reached the game after tick %d, too late for the test to judge" % at)
        page.wait_ticks(at + 8)
        events = expect_shows(page, "the bull's flight after a pad's press")
        check(key_events(events) == ["key 90 0"], "a held button made the keys %r" % key_events(events))
        check(sim_trace(events)[-1]["timers"] == [False, True, False], "the pad's punch did not land")
        # Another face button going down is another press (the game ignores
        # it while the punch is out); letting go and pressing again is too.
        page.js("testPad.set(0, %d, true)" % EAST)
        page.wait_for("torvaneEvents.filter(function (e) { return e === 'key 90 0'; }).length == 2",
                      "the east button's press")
        page.js("testPad.set(0, %d, false); testPad.set(0, %d, false)" % (SOUTH, EAST))
        time.sleep(0.1)
        check(page.events().count("key 90 0") == 2, "letting go of the buttons pressed Z")

        # Start pauses: the line under the game and the title say so, no
        # tick comes, and a face button does nothing until Start again.
        page.js("testPad.set(0, %d, true)" % START)
        page.wait_for("document.title == 'Torvane (paused)'", "the paused title")
        page.js("testPad.set(0, %d, false)" % START)
        line = page.js("document.getElementById('paused').hidden || document.getElementById('paused').textContent")
        check(line is not True and "Start on the controller" in line, "while paused by the pad the page says %r" % line)
        paused = page.events()
        page.js("testPad.set(0, %d, true)" % SOUTH)
        time.sleep(0.5)
        page.js("testPad.set(0, %d, false)" % SOUTH)
        time.sleep(0.1)
        check(page.events() == paused, "the game went on while paused: %r" % page.events()[len(paused):])
        expect_shows(page, "the paused game")
        page.js("testPad.set(0, %d, true)" % START)
        page.wait_for("document.title == 'Torvane'", "the title after going on")
        check(page.js("document.getElementById('paused').hidden"), "the paused line stayed")
        page.wait_ticks(ticks(paused) + 3)
        check(key_events(page.events()) == key_events(paused), "Start was recorded as a key")

        # Gone: the page stops polling, and a pad that comes back starts
        # with nothing held.
        page.js("testPad.disconnect(0)")
        page.js("testPad.disconnect(1)")
        time.sleep(0.1)
        check(pad_polls_counted(page) == 0, "the page still polls once the pads have gone")
    finally:
        page.close()


def case_pause_key():
    page = Page()
    try:
        page.wait_ticks(10)
        page.key(19, "Pause", "Pause")
        page.wait_for("document.title == 'Torvane (paused)'", "the paused title")
        line = page.js("(function () { var p = document.getElementById('paused'), g = document.getElementById('game');"
                       " var a = p.getBoundingClientRect(), b = g.getBoundingClientRect();"
                       " return [p.hidden, p.textContent, a.top >= b.bottom]; })()")
        check(not line[0] and "Paused" in line[1] and "Pause key" in line[1], "while paused the page shows %r" % (line,))
        check(line[2], "the paused line lies over the game's picture")
        paused = page.events()
        # While paused only the Pause key reaches the game.
        page.key(90, "z", "KeyZ", "z")
        time.sleep(1.0)
        check(page.events() == paused, "the game went on while paused: %r" % page.events()[len(paused):])
        expect_shows(page, "the paused game")
        page.key(19, "Pause", "Pause")
        page.wait_for("document.title == 'Torvane'", "the title after going on")
        page.wait_ticks(ticks(paused) + 3)
        events = page.events()
        check(key_events(events) == [], "the Pause key or a Z pressed while paused reached the game: %r"
              % key_events(events))
        # The timer went on where it was: the next tick came as much later
        # as the game was paused (the screenshot's own hidden spell inside it
        # changes nothing).
        timing = page.js("torvaneTiming")
        (_, paused_at), (_, resumed_at) = timing["playerPauses"]
        before = [t for t in timing["ticks"] if t[1] <= paused_at]
        after = [t for t in timing["ticks"] if t[1] >= resumed_at]
        pending = before[-1][0] + TICK_MS
        while pending <= before[-1][1]:
            pending += TICK_MS
        expected = pending + (resumed_at - paused_at)
        check(abs(after[0][0] - expected) < 0.5, "the first tick after the pause was due at %.3f ms, not %.3f ms"
              % (after[0][0], expected))
    finally:
        page.close()


def fullscreen_element(page):
    return page.js("(document.fullscreenElement || {}).id || null")


# A screen on which the game fits twice over in fullscreen, and a window on
# it in which it fits only once beside the page's bar.
SMALL_SCREEN = (960, 600)


def alt_enter(page):
    page.browser.send("Input.dispatchKeyEvent", {
        "type": "keyDown", "modifiers": 1, "windowsVirtualKeyCode": 13, "key": "Enter", "code": "Enter"})


def case_fullscreen(how):
    page = Page(window=SMALL_SCREEN, screen=SMALL_SCREEN)
    try:
        page.wait_ticks(5)
        check(page.canvas_box()[2] == WIDTH, "beside the bar the game is %g pixels wide" % page.canvas_box()[2])
        {"key": lambda: alt_enter(page), "button": lambda: page.click("#fullscreen")}[how]()
        page.wait_for("!!document.fullscreenElement", "fullscreen")
        check(fullscreen_element(page) == "screen", "fullscreen is %r, not the game's container"
              % fullscreen_element(page))
        page.wait_ticks(ticks(page.events()) + 2)
        # The whole screen is the game's: twice its size, centred, black
        # around it, and the picture the renderer's.
        page.wait_for("document.getElementById('game').getBoundingClientRect().width == %d" % (2 * WIDTH),
                      "the game at twice its size")
        events, scale, (width, height, shown) = page.screenshot()
        ew, eh, expected = render_state(events, scale)
        check((width, height, shown) == (ew, eh, expected), "in fullscreen the page does not show the game")
        around = page.js("getComputedStyle(document.getElementById('screen')).backgroundColor")
        check(around == "rgb(0, 0, 0)", "around the game in fullscreen is %s" % around)
        x, y, w, h, _ = page.canvas_box()
        room = page.js("[innerWidth, innerHeight]")
        check((x, y) == ((room[0] - w) // 2, (room[1] - h) // 2),
              "in a %dx%d screen the game is %gx%g at %g,%g" % (room[0], room[1], w, h, x, y))
        # Alt+Enter leaves, and was never the game's.
        alt_enter(page)
        page.wait_for("!document.fullscreenElement", "the end of fullscreen")
        page.wait_for("document.getElementById('game').getBoundingClientRect().width == %d" % WIDTH,
                      "the game back beside the bar")
        check(all(not e.startswith("key 13") for e in page.events()), "Alt+Enter reached the game")
        expect_shows(page, "after fullscreen")
    finally:
        page.close()


# --- Recordings -----------------------------------------------------------------

def landing_recording(extra_ticks=400):
    """A recording that lands the first bull's punch, as the desktop writes one."""
    return ["# torvane replay 1"] + ["tick"] * (PRESS_AFTER) + ["key 90 0"] + ["tick"] * extra_ticks


def base64url(data, padded=False):
    text = base64.urlsafe_b64encode(data).decode()
    return text if padded else text.rstrip("=")


def script_events(lines):
    return [line for line in lines if line and not line.startswith("#")]


def watch_to_end(page, recording, what):
    """The watched game plays the recording to its GAME OVER, as torvane-sim
    does, and the keyboard does not play; then its box is closed and the
    last picture is compared with the renderer's."""
    page.wait_ticks(3)
    check("Watching a recording" in page.js("document.getElementById('status').textContent"),
          "%s: the page does not say it is watching a recording" % what)
    page.key(90, "z", "KeyZ", "z")
    page.wait_for("document.getElementById('message').open", "%s: the message box" % what, timeout=30)
    events = page.events()
    wanted = script_events(recording)
    check(events == wanted[:len(events)], "%s: the page played other events than the recording's" % what)
    final = sim_trace(events)[-1]
    prompt = page.js("document.getElementById('message-prompt').textContent")
    check(final["ended"] and final["msgbox"]["prompt"] == prompt == "SCORE 1",
          "%s: the box says %r, torvane-sim %r" % (what, prompt, final["msgbox"]))
    page.click("#message-ok")
    page.wait_for("!document.getElementById('ended').hidden", "%s: the end of the game" % what)
    expect_shows(page, "%s: the last picture" % what)
    return events


def case_replay_link():
    recording = landing_recording()
    data = base64url("".join(line + "\n" for line in recording).encode())
    page = Page(fragment="#replay=" + data)
    try:
        watch_to_end(page, recording, "a #replay= link")
    finally:
        page.close()


# Addresses that hold no recording, and the line the page shows for each.
BAD_LINKS = [
    ("#replay=", "is empty"),
    ("#replay=not*base64", "not base64url"),
    ("#replay=QUJDRA===", "not base64url"),  # padding past a whole quantum
    ("#replay=Q", "not base64url"),          # one character over a whole number of bytes
    ("#replay=" + base64url(b"hello, world\n"), "line 1 is not a script line"),
    ("#replay=" + base64url(b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), "line 1 is not a script line"),
    ("#replay=" + base64url(b"# torvane replay 1\ntick\nkey ninety\n", padded=True), "line 3"),
]


def case_replay_bad():
    exceptions = []
    page = Page(fragment=BAD_LINKS[0][0], first_frame=False)
    try:
        for n, (fragment, says) in enumerate(BAD_LINKS):
            if n:  # the same page given another link: its hash changes
                page.js("location.hash = %s" % json.dumps(fragment[1:]))
            line = page.wait_for("(function () { var e = document.getElementById('ended');"
                                 " return !e.hidden && document.getElementById('ended-text').textContent; })()",
                                 "a line about %r" % fragment)
            check(says in line and "\n" not in line.strip(), "for %r the page says %r" % (fragment[:40], line))
            time.sleep(0.2)
            check(not page.js("window.torvaneEvents && torvaneEvents.length"), "%r started a game" % fragment[:40])
            check(page.js("getComputedStyle(document.getElementById('game')).visibility") == "hidden",
                  "%r left a game on the page" % fragment[:40])
            check(page.js("document.getElementById('save').hidden"), "%r offers to save a recording" % fragment[:40])
        while not page.browser.events.empty():
            event = page.browser.events.get()
            if event.get("method") == "Runtime.exceptionThrown":
                exceptions.append(event["params"]["exceptionDetails"].get("text"))
        check(not exceptions, "the page threw %r" % exceptions)
        # The line's button plays a game of one's own, and a good link then watches.
        check(page.js("document.getElementById('again').textContent") == "Play", "no button to play a game")
        page.click("#again")
        page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the game after a bad link")
        page.wait_ticks(2)
        check(not page.js("document.getElementById('status').textContent"), "the player's game is said to be watched")
        # A bad link given while a game runs ends it there.
        page.js("location.hash = 'replay=*'")
        page.wait_for("!document.getElementById('ended').hidden", "the line about a bad link during a game")
        stopped = page.events()
        time.sleep(0.3)
        check(page.events() == stopped, "the game went on behind a bad link's line")
        good = landing_recording(5)
        page.js("location.hash = %s" % json.dumps("replay=" + base64url("\n".join(good).encode(), padded=True)))
        page.wait_for("document.getElementById('status').textContent", "the good link's game")
        page.wait_ticks(3)
        check(page.events() == script_events(good)[:len(page.events())], "the good link after the bad ones")
    finally:
        page.close()


def wait_download(folder, name, timeout=20):
    path = os.path.join(folder, name)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and not any(f.endswith(".crdownload") for f in os.listdir(folder)):
            with open(path, "rb") as f:
                return f.read()
        time.sleep(0.05)
    raise Failure("no %s in the download folder: %r" % (name, os.listdir(folder)))


def play_to_end(page):
    """Plays the page's game with one punch that lands, to its GAME OVER, and closes the box."""
    page.wait_ticks(PRESS_AFTER)
    page.key(90, "z", "KeyZ", "z")
    page.wait_for("document.getElementById('message').open", "the message box", timeout=40)
    prompt = page.js("document.getElementById('message-prompt').textContent")
    page.key(13, "Enter", "Enter", "\r")
    page.wait_for("!document.getElementById('ended').hidden", "the end of the game")
    return page.events(), prompt


def save_recording(page, folder):
    page.browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder}, session=False)
    page.click("#save")
    return wait_download(folder, "torvane.replay").decode()


def case_save():
    page = Page()
    try:
        with tempfile.TemporaryDirectory() as folder:
            events, prompt = play_to_end(page)
            check(prompt == "SCORE 1", "the game ended with %r" % prompt)
            saved = save_recording(page, folder)
        check(saved == "# torvane replay 1\n" + "".join(e + "\n" for e in events),
              "the saved recording is not the game's, as the desktop writes it: %r" % saved[:80])
        final = sim_trace(script_events(saved.split("\n")))[-1]
        check(final["ended"] and final["msgbox"]["prompt"] == prompt, "torvane-sim ends the saved game with %r"
              % final["msgbox"])
    finally:
        page.close()


def case_copy_link():
    page = Page()
    try:
        origin = page.server.origin
        page.browser.send("Browser.grantPermissions", {"origin": origin,
                          "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]}, session=False)
        page.browser.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
        events, _ = play_to_end(page)
        page.click("#copy")
        page.wait_for("document.getElementById('status').textContent == 'Link copied.'", "the link to be copied")
        address = page.browser.evaluate("navigator.clipboard.readText()", await_promise=True)
        check(address.startswith(page.address + "#replay="), "the link copied is %r" % address[:80])
        data = address.split("#replay=", 1)[1]
        check(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4)).decode() ==
              "# torvane replay 1\n" + "".join(e + "\n" for e in events), "the link does not hold the game")
        # The link, opened, plays the same game.
        page.browser.navigate("about:blank")
        page.browser.navigate(address)
        page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the linked game")
        watched = watch_to_end(page, ["# torvane replay 1"] + events, "the copied link")
        check(watched == events, "the link's game handled other events than the game copied")
    finally:
        page.close()


def open_file_chooser(page):
    page.browser.send("Page.setInterceptFileChooserDialog", {"enabled": True})
    page.click("#watch")
    return page.browser.wait_event("Page.fileChooserOpened")["params"]["backendNodeId"]


def case_watch_file(how):
    recording = landing_recording()
    page = Page()
    try:
        page.wait_ticks(3)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "game.replay")
            with open(path, "w") as f:
                f.write("".join(line + "\n" for line in recording))
            bad = os.path.join(folder, "picture.png")
            with open(bad, "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)))
            if how == "drop":
                x, y = page.centre_of("#game")
                for kind, files in (("dragEnter", bad), ("dragOver", bad), ("drop", bad),
                                    ("dragEnter", path), ("dragOver", path), ("drop", path)):
                    page.browser.send("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": {
                        "items": [], "files": [files], "dragOperationsMask": 1}})
                    if kind == "drop" and files == bad:
                        line = page.wait_for("!document.getElementById('ended').hidden &&"
                                             " document.getElementById('ended-text').textContent",
                                             "the line about the dropped picture")
                        check("not a recording" in line, "for a dropped picture the page says %r" % line)
            else:
                empty = os.path.join(folder, "empty.replay")
                open(empty, "w").close()
                for chosen in (bad, empty):
                    page.browser.send("DOM.setFileInputFiles",
                                      {"files": [chosen], "backendNodeId": open_file_chooser(page)})
                    line = page.wait_for("!document.getElementById('ended').hidden &&"
                                         " document.getElementById('ended-text').textContent.indexOf(%s) >= 0 &&"
                                         " document.getElementById('ended-text').textContent"
                                         % json.dumps(os.path.basename(chosen) if chosen == empty else "line 1"),
                                         "the line about %s" % os.path.basename(chosen))
                    check("not a recording" in line, "for %s the page says %r" % (os.path.basename(chosen), line))
                page.browser.send("DOM.setFileInputFiles", {"files": [path], "backendNodeId": open_file_chooser(page)})
            page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null && "
                          "document.getElementById('ended').hidden", "the watched game")
        watch_to_end(page, recording, "a %s file" % ("dropped" if how == "drop" else "chosen"))
    finally:
        page.close()


# --- What the page keeps of its player, in localStorage ----------------------

def reload(page):
    page.browser.navigate(page.address)
    page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the first frame after a reload")


def to_game_over(page):
    page.wait_for("document.getElementById('message').open", "the message box", timeout=30)
    enter(page)
    return page.wait_for("(function () { var e = document.getElementById('ended');"
                         " return !e.hidden && e.textContent; })()", "the page to say the game ended")


def case_best_score():
    """A GAME OVER shows the best under the game and keeps the table; it survives a reload; a watched game does
    not enter it."""
    page = Page()
    try:
        page.wait_ticks(1)
        check(page.js("localStorage.getItem('torvane-scores')") is None, "a fresh browser already has scores")
        ended = to_game_over(page)
        check("Best: 0" in ended, "the page does not show the best: %r" % ended)
        table = page.js("localStorage.getItem('torvane-scores')")
        today = time.strftime("%Y-%m-%d")
        check(table and table.splitlines()[1:] == ["0 " + today], "the table kept is %r" % table)
        recording = page.js("torvaneEvents.slice()")

        reload(page)
        check(page.js("localStorage.getItem('torvane-scores')") == table, "the table did not survive the reload")
        to_game_over(page)
        check(page.js("localStorage.getItem('torvane-scores')").splitlines()[1:] == ["0 " + today] * 2,
              "the second game is not in the table")

        # Watched from a link: the table stays as it is.
        kept = page.js("localStorage.getItem('torvane-scores')")
        data = base64url(("# torvane replay 1\n" + "".join(line + "\n" for line in recording)).encode())
        # (Only the address's fragment changes: the page is reloaded with it.)
        page.js("location.hash = '#replay=%s'; location.reload()" % data)
        time.sleep(0.5)
        page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the watched game's first frame")
        page.wait_for("document.getElementById('message').open", "the watched game's box", timeout=30)
        enter(page)
        time.sleep(0.3)
        check(page.js("localStorage.getItem('torvane-scores')") == kept, "a watched game entered the table")

        # A table that is not one: kept aside, and a new one starts.
        page.js("localStorage.setItem('torvane-scores', 'not a table')")
        page.js("location.hash = ''; location.reload()")
        time.sleep(0.5)
        page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null && !location.hash",
                      "the first frame")
        to_game_over(page)
        check(page.js("localStorage.getItem('torvane-scores-corrupt')") == "not a table", "the old table was lost")
        check(page.js("localStorage.getItem('torvane-scores')").splitlines()[1:] == ["0 " + today], "no new table")
    finally:
        page.close()


def case_keys_control():
    """Keys: Z, change...: the next key becomes the punch key, kept over a reload; it lands the punch as the game's
    key 90 and Z throws none; the keys of Pause and Alt+Enter are refused with one line."""
    page = Page()
    try:
        label = lambda: page.js("document.getElementById('keys').textContent")  # noqa: E731
        check(label() == "Keys: Z, change\u2026", "the control says %r" % label())
        page.click("#keys")
        check(label().startswith("Press the key"), "the control says %r after a click" % label())
        page.key(19, "Pause", "Pause")
        check("Pause is kept for Pause" in page.js("document.getElementById('status').textContent"),
              "Pause was not refused: %r" % page.js("document.getElementById('status').textContent"))
        check(label() == "Keys: Z, change\u2026", "a refused key changed the control: %r" % label())
        page.click("#keys")
        page.key(32, " ", "Space", " ")
        check(label() == "Keys: Space, change\u2026", "the control says %r" % label())
        settings = page.js("localStorage.getItem('torvane-settings')")
        check(settings and "punch = Space" in settings.splitlines(), "kept: %r" % settings)

        reload(page)
        check(label() == "Keys: Space, change\u2026", "the reload forgot the key: %r" % label())
        page.wait_ticks(3)
        page.key(90, "z", "KeyZ", "z")
        time.sleep(0.2)
        check("key 90 0" not in page.events(), "Z still threw the punch")
        page.wait_ticks(PRESS_AFTER)
        page.key(32, " ", "Space", " ")
        page.wait_for("torvaneEvents.indexOf('key 90 0') >= 0", "Space in the game's events as its key 90")
        events = page.events()
        at = ticks(events[:events.index("key 90 0")])
        check(at in LANDS, "the press reached the game after tick %d, too late for the test to judge" % at)
        page.wait_ticks(at + 8)
        events = expect_shows(page, "the bull's flight")
        check(sim_trace(events)[-1]["timers"] == [False, True, False], "the punch did not land in torvane-sim")
    finally:
        page.close()


CASES = {
    "best-score": case_best_score,
    "keys-control": case_keys_control,
    "first-frame": case_first_frame,
    "mid-game": case_mid_game,
    "from-disk": case_from_disk,
    "pixel-ratio": case_pixel_ratio,
    "punch-key": case_punch_key,
    "punch-tap": case_punch_tap,
    "punch-click": case_punch_click,
    "game-over-enter": case_game_over_enter,
    "game-over-escape": case_game_over_escape,
    "game-over-ok": case_game_over_ok,
    "hidden": case_hidden,
    "pad": case_pad,
    "pause-key": case_pause_key,
    "fullscreen-key": lambda: case_fullscreen("key"),
    "fullscreen-button": lambda: case_fullscreen("button"),
    "replay-link": case_replay_link,
    "replay-bad": case_replay_bad,
    "save": case_save,
    "copy-link": case_copy_link,
    "watch-drop": lambda: case_watch_file("drop"),
    "watch-button": lambda: case_watch_file("button"),
}


if __name__ == "__main__":
    main(CASES)
