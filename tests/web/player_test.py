#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page as players meet it, in headless Chromium, one case a run:

  player_test.py screens | browser-keys | pad-box | screen-reader | pause-button | axe |
                 no-webassembly | no-javascript | tracking-link | long-link | no-fullscreen |
                 copy-link-disk | site-offline

Screens from a narrow desktop window to phones in both orientations at pixel
ratios 1 to 3, the browser's own keys, a pad alone at the end of a game, what
a screen reader hears, the touch screen's Pause button, axe-core's checks in
every state, a browser without WebAssembly or JavaScript, links as chat
programs pass them on, a long link, and the site, installable and offline.
What the page shows of the game is compared with render-state's picture of
the same events (page_test.py), pixel for pixel.

Environment: as page_test.py, and AXE_CORE (axe.min.js, installed by npm ci
from tests/web/package-lock.json) for the axe case.
"""

import base64
import json
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from page_test import (GAMEPAD_SCRIPT, HEIGHT, PRESS_AFTER, SOUTH, START, WIDTH, Page, base64url,  # noqa: E402
                       emulate_screen, expect_shows, ratio_flags, key_events, landing_recording, play_to_end, read_png,
                       render_state, script_events, ticks)
from testkit import Failure, check, main  # noqa: E402

# The sum of the page's layout shifts so far that no input caused, as the
# browser counts them for Cumulative Layout Shift, and what moved.
LAYOUT_SHIFT = """new Promise(function (done) {
  var sum = 0, moved = [];
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      if (e.hadRecentInput) return;
      sum += e.value;
      e.sources.forEach(function (s) { moved.push(s.node ? s.node.id || s.node.nodeName : '?'); });
    });
  }).observe({type: 'layout-shift', buffered: true});
  setTimeout(function () { done([sum, moved]); }, 100);
})"""

# Every control the player can see, with its box in CSS pixels.
VISIBLE_CONTROLS = """Array.prototype.filter.call(document.querySelectorAll('button, input'), function (e) {
  return e.offsetParent !== null && getComputedStyle(e).visibility !== 'hidden';
}).map(function (e) { var r = e.getBoundingClientRect(); return [e.id, r.width, r.height]; })"""


def canvas_pixels(page):
    """The canvas's own pixels (what the game put there), as RGB bytes."""
    data = page.js("""(function () {
        var c = document.getElementById('game'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        var rgb = '';
        for (var i = 0; i < d.length; i += 4) rgb += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
        return btoa(rgb); })()""")
    return base64.b64decode(data)


def wait_playing(page, n=3):
    page.wait_ticks(n)
    return page.events()


# --- Screens ---------------------------------------------------------------------

# Desktop windows (CSS pixels and pixel ratio) and phones (touch screens,
# portrait and landscape), from 320x568 to 915x412.
SCREENS = [
    ("desktop", 1000, 700, 1), ("desktop", 1000, 700, 1.25), ("desktop", 1000, 700, 2), ("desktop", 1000, 700, 3),
    ("desktop", 400, 600, 1), ("desktop", 470, 320, 1), ("desktop", 1280, 250, 1),
    ("phone", 320, 568, 2), ("phone", 568, 320, 2), ("phone", 360, 640, 3), ("phone", 640, 360, 3),
    ("phone", 375, 667, 2), ("phone", 667, 375, 2), ("phone", 412, 915, 2.625), ("phone", 915, 412, 2.625),
    ("phone", 360, 740, 1), ("phone", 740, 360, 1.5),
]


def case_screens():
    for ratio in sorted({screen[3] for screen in SCREENS}):
        page = Page(first_frame=False, flags=ratio_flags(ratio))
        try:
            for kind, width, height, _ in [s for s in SCREENS if s[3] == ratio]:
                one_screen(page, kind, width, height, ratio)
        finally:
            page.close()


def one_screen(page, kind, width, height, ratio):
    browser = page.browser
    what = "%s %dx%d at %g" % (kind, width, height, ratio)
    emulate_screen(browser, width, height, kind == "phone")
    browser.navigate(page.server.origin + "/index.html")
    page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "%s: the first frame" % what)
    page.wait_ticks(3)
    x, y, w, h, shown_ratio = page.canvas_box()
    check(shown_ratio == ratio, "%s: the page sees a pixel ratio of %g" % (what, shown_ratio))
    stage = page.js("(function () { var r = document.getElementById('stage').getBoundingClientRect();"
                    " return [r.left, r.top, r.width, r.height]; })()")
    # The whole game, inside the stage and the screen.
    check(x >= stage[0] and y >= stage[1] and x + w <= stage[0] + stage[2] + 1e-6 and
          y + h <= stage[1] + stage[3] + 1e-6 and x + w <= width and y + h <= height,
          "%s: the game (%gx%g at %g,%g) does not lie whole in the stage %r" % (what, w, h, x, y, stage))
    whole = min(int(stage[2] * ratio // WIDTH), int(stage[3] * ratio // HEIGHT))
    smooth = page.js("document.getElementById('game').classList.contains('smooth') &&"
                     " getComputedStyle(document.getElementById('game')).imageRendering")
    if whole >= 1:
        # The largest whole number of screen pixels a game pixel, the
        # picture the renderer's.
        check(not smooth, "%s: scaled smoothly where %d screen pixels a pixel fit" % (what, whole))
        check((round(w * ratio), round(h * ratio)) == (whole * WIDTH, whole * HEIGHT),
              "%s: shown at %gx%g screen pixels, not %d times the game" % (what, w * ratio, h * ratio, whole))
        expect_shows(page, what)
    else:
        # Smaller than the game: all of it, smoothly, as large as the
        # stage lets it be, and the canvas still the game's own pixels.
        check(smooth == "auto", "%s: the game is too large to fit but is drawn %r" % (what, smooth))
        check(abs(w / h - WIDTH / HEIGHT) < 0.02, "%s: the game is %gx%g, out of its proportions" % (what, w, h))
        check(w * ratio >= stage[2] * ratio - 2 or h * ratio >= stage[3] * ratio - 2,
              "%s: the game (%gx%g) is smaller than the stage (%r) lets it be" % (what, w, h, stage))
        page.js("testSetHidden(true)")
        events = page.events()
        pixels = canvas_pixels(page)
        page.js("testSetHidden(false)")
        check(pixels == render_state(events, 1)[2], "%s: the canvas is not the renderer's picture" % what)
    if kind == "phone":
        controls = page.js(VISIBLE_CONTROLS)
        check("pause" in [c[0] for c in controls], "%s: no Pause button on a touch screen: %r" % (what, controls))
        small = [c for c in controls if c[1] < 44 or c[2] < 44]
        check(not small, "%s: controls smaller than 44x44 on a touch screen: %r" % (what, small))
    else:
        check(not page.js("document.getElementById('pause').offsetParent"),
              "%s: a Pause button without a touch screen" % what)
    shift, moved = browser.evaluate(LAYOUT_SHIFT, await_promise=True)
    check(shift < 0.01, "%s: the layout shifted by %.3f as the page started (%r)" % (what, shift, moved))


# --- Keys ----------------------------------------------------------------------

# Every keydown as the page's own listeners left it: whether its default
# action (the browser's) was cancelled. Listened to last, on the way back up.
KEY_LOG_SCRIPT = """window.testKeys = [];
window.addEventListener('keydown', function (e) { testKeys.push([e.code, e.defaultPrevented]); });"""

# The browser's keys: (virtual key, key, code, modifiers) of each.
CTRL, SHIFT = 2, 8
# Tab last: the keys after it would reach the button it moves the focus to.
BROWSER_KEYS = [
    (122, "F11", "F11", 0), (123, "F12", "F12", 0), (187, "=", "Equal", CTRL), (189, "-", "Minus", CTRL),
    (48, "0", "Digit0", CTRL), (76, "l", "KeyL", CTRL), (32, " ", "Space", 0), (40, "ArrowDown", "ArrowDown", 0),
    (16, "Shift", "ShiftLeft", 0), (13, "Enter", "Enter", 0), (27, "Escape", "Escape", 0),
    (90, "z", "KeyZ", 4),  # Cmd+Z, with the OS key
    (9, "Tab", "Tab", 0), (9, "Tab", "Tab", SHIFT),
]


def send_key(page, vk, key, code, modifiers=0):
    for kind in ("rawKeyDown", "keyUp"):
        page.browser.send("Input.dispatchKeyEvent", {"type": kind, "windowsVirtualKeyCode": vk, "key": key,
                                                     "code": code, "modifiers": modifiers})


def browser_keys_reach_the_browser(page, what):
    page.js("testKeys.length = 0")
    before = page.events()
    for vk, key, code, modifiers in BROWSER_KEYS:
        send_key(page, vk, key, code, modifiers)
    page.js("document.activeElement.blur()")
    logged = page.js("testKeys")
    cancelled = [code for code, prevented in logged if prevented]
    check(len(logged) == len(BROWSER_KEYS), "%s: %d of %d keys reached the page" % (what, len(logged), len(BROWSER_KEYS)))
    check(not cancelled, "%s: the page kept these keys from the browser: %r" % (what, cancelled))
    got = [e for e in key_events(page.events()) if e not in key_events(before)]
    check(not got, "%s: the browser's keys went into the recording: %r" % (what, got))


def case_browser_keys():
    page = Page(scripts=[KEY_LOG_SCRIPT])
    try:
        wait_playing(page)
        # Tab moves the focus on, as anywhere: no keyboard trap.
        send_key(page, 9, "Tab", "Tab")
        focused = page.js("document.activeElement.id")
        check(focused in ("pause", "fullscreen", "watch"), "Tab during the game left the focus on %r" % focused)
        page.js("document.activeElement.blur()")
        browser_keys_reach_the_browser(page, "while playing")
        # The game's own keys are the game's: Z plays and is recorded.
        page.js("testKeys.length = 0")
        page.key(90, "z", "KeyZ", "z")
        page.wait_for("torvaneEvents.indexOf('key 90 0') >= 0", "Z in the game's events")
        check(page.js("testKeys")[0] == ["KeyZ", True], "Z was not the game's: %r" % page.js("testKeys"))
        expect_shows(page, "after the browser's keys")
        # Paused, and while a recording plays, the same.
        page.key(19, "Pause", "Pause")
        page.wait_for("document.title == 'Torvane (paused)'", "the pause")
        browser_keys_reach_the_browser(page, "while paused")
        page.key(19, "Pause", "Pause")
        page.js("location.hash = %s" % json.dumps("replay=" + base64url(
            "".join(line + "\n" for line in landing_recording(50)).encode())))
        page.wait_for("document.getElementById('status').textContent", "the recording")
        wait_playing(page)
        browser_keys_reach_the_browser(page, "while a recording plays")
    finally:
        page.close()


# --- A pad alone ----------------------------------------------------------------

def case_pad_box():
    page = Page(scripts=[GAMEPAD_SCRIPT])
    try:
        page.js("testPad.connect(0, 'standard')")
        page.wait_for("document.getElementById('message').open", "the message box", timeout=40)
        ended = page.events()
        # Start does not answer the box; A does, as OK.
        for button in (START, SOUTH):
            page.js("testPad.set(0, %d, true)" % button)
            time.sleep(0.15)
            page.js("testPad.set(0, %d, false)" % button)
            time.sleep(0.1)
            if button == START:
                check(page.js("document.getElementById('message').open"), "Start closed the box")
        page.wait_for("!document.getElementById('message').open", "the pad to close the box", timeout=5)
        page.wait_for("!document.getElementById('ended').hidden", "the line that the game ended")
        check(page.events() == ended, "closing the box played on: %r" % page.events()[len(ended):])
        # And A again plays the next game, whose first press is not that one.
        page.js("testPad.set(0, %d, true)" % SOUTH)
        page.wait_for("document.getElementById('ended').hidden", "the pad to start the next game")
        page.wait_ticks(3)
        check(key_events(page.events()) == [], "the press that started the game punched: %r" % page.events())
        page.js("testPad.set(0, %d, false)" % SOUTH)
        expect_shows(page, "the next game")
    finally:
        page.close()


# --- What a screen reader hears -----------------------------------------------------

def ax_node(page, selector):
    """The accessibility tree's node for the element: its role, name,
    description and properties."""
    doc = page.browser.send("DOM.getDocument", {"depth": 0})
    node = page.browser.send("DOM.querySelector", {"nodeId": doc["root"]["nodeId"], "selector": selector})
    nodes = page.browser.send("Accessibility.getPartialAXTree", {"nodeId": node["nodeId"],
                                                                  "fetchRelatives": False})["nodes"]
    found = nodes[0]
    props = {p["name"]: p["value"].get("value") for p in found.get("properties", [])}
    return {"role": found.get("role", {}).get("value"), "name": found.get("name", {}).get("value"),
            "description": found.get("description", {}).get("value"), **props}


# Every text the score's words and the announcements took, as they changed.
WORDS_SCRIPT = """window.testWords = {score: [], announce: []};
document.addEventListener('DOMContentLoaded', function () {
  ['score', 'announce'].forEach(function (id) {
    var e = document.getElementById(id);
    new MutationObserver(function () { testWords[id].push(e.textContent); })
        .observe(e, {childList: true, characterData: true, subtree: true});
  });
});"""


def case_screen_reader():
    page = Page(scripts=[WORDS_SCRIPT])
    try:
        for selector in ("#score", "#announce"):
            node = ax_node(page, selector)
            check(node.get("live") == "polite", "%s is not a polite live region: %r" % (selector, node))
        # The game prints its score on each tick of the approach.
        page.wait_ticks(2)
        check(page.js("document.getElementById('score').textContent") == "Score 0", "the score's words are %r"
              % page.js("document.getElementById('score').textContent"))
        check(ax_node(page, "#game")["name"], "the game has no name")
        check(ax_node(page, "main")["role"] == "main" and ax_node(page, "h1")["name"] == "Torvane",
              "no main landmark or heading")
        # A punch that lands: the score's words change once, not every tick.
        page.wait_ticks(PRESS_AFTER)
        page.key(90, "z", "KeyZ", "z")
        page.wait_for("document.getElementById('score').textContent == 'Score 1'", "the score's words after a punch")
        page.wait_ticks(ticks(page.events()) + 10)
        check(page.js("testWords.score") == ["Score 0", "Score 1"], "the score's words changed so: %r" % page.js("testWords.score"))
        # The pause and the going on are said.
        page.key(19, "Pause", "Pause")
        page.wait_for("testWords.announce.length == 1", "the pause said")
        page.key(19, "Pause", "Pause")
        page.wait_for("testWords.announce.length == 2", "the going on said")
        check(page.js("testWords.announce") == ["Paused.", "Playing."], "the page said %r" % page.js("testWords.announce"))
        # The box has its title for a name and the score for a description,
        # and the end of the game is said.
        page.wait_for("document.getElementById('message').open", "the message box", timeout=40)
        box = ax_node(page, "#message")
        check(box["role"] == "dialog" and box["name"] == "GAME OVER" and box["description"] == "SCORE 1",
              "the box is %r to a screen reader" % box)
        said = page.js("testWords.announce")
        check(said[-1].startswith("The game has ended. Score 1"), "at the end the page said %r" % said)
    finally:
        page.close()


def case_pause_button():
    page = Page(phone=(360, 640, 3))
    try:
        page.wait_ticks(10)
        page.tap("#pause")
        page.wait_for("document.title == 'Torvane (paused)'", "the Pause button to pause")
        line = page.js("document.getElementById('paused').textContent")
        check("Tap" in line and "key" not in line, "on a touch screen the pause line says %r" % line)
        check(page.js("document.getElementById('pause').textContent") == "Go on", "the button does not say Go on")
        paused = page.events()
        time.sleep(0.5)
        check(page.events() == paused, "the game went on while paused")
        expect_shows(page, "paused from the button")
        page.tap("#pause")
        page.wait_for("document.title == 'Torvane'", "the Pause button to go on")
        page.wait_ticks(ticks(paused) + 3)
        check(key_events(page.events()) == [], "the Pause button went into the recording: %r"
              % key_events(page.events()))
    finally:
        page.close()


# --- axe-core ----------------------------------------------------------------------

AXE_RUN = """(function () {
  // Every rule axe-core has, best practices and experimental ones too.
  var rules = {};
  axe.getRules().forEach(function (r) { rules[r.ruleId] = {enabled: true}; });
  return axe.run(document, {rules: rules, resultTypes: ['violations']}).then(function (results) {
    return results.violations.map(function (v) {
      return v.id + ' (' + v.impact + '): ' + v.nodes.map(function (n) { return n.target.join(' '); }).join(', ');
    });
  });
})()"""


def axe_check(page, what):
    found = page.browser.evaluate(AXE_RUN, await_promise=True)
    check(not found, "axe-core, %s: %s" % (what, "; ".join(found)))


def case_axe():
    with open(os.environ["AXE_CORE"], encoding="utf-8") as f:
        axe = f.read()
    for screen, how in (("desktop", {}), ("phone", {"phone": (360, 640, 3)})):
        page = Page(scripts=[axe], **how)
        try:
            page.wait_ticks(3)
            axe_check(page, "%s, playing" % screen)
            page.key(19, "Pause", "Pause")
            page.wait_for("document.title == 'Torvane (paused)'", "the pause")
            axe_check(page, "%s, paused" % screen)
            page.key(19, "Pause", "Pause")
            page.wait_for("document.getElementById('message').open", "the message box", timeout=40)
            axe_check(page, "%s, the game over box" % screen)
            page.key(13, "Enter", "Enter", "\r")
            page.wait_for("!document.getElementById('ended').hidden", "the end of the game")
            axe_check(page, "%s, ended" % screen)
        finally:
            page.close()


# --- Browsers that cannot play ----------------------------------------------------------

# A browser without WebAssembly (turned off, as Firefox's
# javascript.options.wasm=false or Safari's Lockdown Mode do), and one that
# refuses to compile it.
NO_WEBASSEMBLY = [
    ("missing", "delete window.WebAssembly;", "needs WebAssembly"),
    ("refused", "WebAssembly.Module = function () { throw new WebAssembly.CompileError('not allowed here'); };",
     "cannot compile"),
]


def case_no_webassembly():
    for name, script, says in NO_WEBASSEMBLY:
        page = Page(scripts=[script], first_frame=False)
        try:
            line = page.wait_for("!document.getElementById('cannot').hidden &&"
                                 " document.getElementById('cannot').textContent", "%s: the line" % name)
            check("cannot start in this browser" in line and says in line, "%s: the page says %r" % (name, line))
            # Where the game would be, on screen, and no button that cannot work.
            box, stage = page.js("[document.getElementById('cannot').getBoundingClientRect().toJSON(),"
                                 " document.getElementById('stage').getBoundingClientRect().toJSON()]")
            check(stage["top"] <= box["top"] and box["bottom"] <= min(stage["bottom"], 700) and box["height"] > 0,
                  "%s: the line lies at %r, the stage at %r" % (name, box, stage))
            controls = page.js(VISIBLE_CONTROLS)
            check(not controls, "%s: buttons that cannot work: %r" % (name, controls))
            thrown = [e for e in iter_events(page) if e.get("method") == "Runtime.exceptionThrown"]
            check(not thrown, "%s: the page threw %r" % (name, thrown[:1]))
        finally:
            page.close()


def iter_events(page):
    while not page.browser.events.empty():
        yield page.browser.events.get()


def case_no_javascript():
    page = Page(first_frame=False)
    browser = page.browser
    try:
        browser.send("Emulation.setScriptExecutionDisabled", {"value": True})
        browser.navigate(page.address)
        root = browser.send("DOM.getDocument", {"depth": -1})["root"]["nodeId"]

        def box(selector):
            node = browser.send("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
            check(node, "no %s in the page" % selector)
            try:
                quad = browser.send("DOM.getBoxModel", {"nodeId": node})["model"]["border"]
            except Exception:  # the browser lays out no box for it: not shown
                return None
            return quad[0], quad[1], quad[4], quad[5]

        line, stage = box("p.cannot"), box("#stage")
        check(line and stage, "without JavaScript no line says why the game cannot start")
        check(stage[1] <= line[1] and line[3] <= min(stage[3], 700),
              "without JavaScript the line lies at %r, not where the game would be (%r)" % (line, stage))
        shown = [s for s in ("#game", "#again", "#save", "#copy", "#pause", "#fullscreen", "#watch") if box(s)]
        check(not shown, "without JavaScript the page shows %r, which cannot work" % shown)
    finally:
        page.close()


# --- Links ------------------------------------------------------------------------------

# What chat programs, sites and careless pasting make of a link.
LINK_TAILS = [
    ("a tracking tail", "{}&utm_source=chat"),
    ("two tails", "{}&utm_source=chat&utm_medium=share"),
    ("a line's end", "{}%0A"),
    ("spaces around it", "%20{}%20%0D%0A"),
]


def case_tracking_link():
    recording = landing_recording(30)
    data = base64url("".join(line + "\n" for line in recording).encode())
    first = LINK_TAILS[0][1].format(data)
    page = Page(fragment="#replay=" + first, first_frame=False)
    try:
        for n, (what, tail) in enumerate(LINK_TAILS):
            if n:  # a link refused would leave no event list at all
                page.js("window.torvaneEvents = null; location.hash = %s" % json.dumps("replay=" + tail.format(data)))
            page.wait_for("window.torvaneEvents && document.getElementById('ended').hidden &&"
                          " document.getElementById('status').textContent.indexOf('Watching') >= 0",
                          "%s: the recording's game" % what)
            page.wait_ticks(PRESS_AFTER + 3)
            events = page.events()
            check(events == script_events(recording)[:len(events)], "%s: the page played other events" % what)
            expect_shows(page, what)
    finally:
        page.close()


def case_long_link():
    # Hours of a game: a link of about 900 KB. The game's first frame comes
    # before the recording is decoded, and then the recording plays.
    recording = landing_recording(180000)
    data = base64url("".join(line + "\n" for line in recording).encode())
    check(len(data) > 900000, "the link is only %d bytes" % len(data))
    page = Page(fragment="#replay=" + data, first_frame=False)
    try:
        page.wait_for("document.getElementById('status').textContent.indexOf('Watching') >= 0 &&"
                      " window.torvaneTiming && torvaneTiming.firstFrame !== null", "the recording's game")
        first, watched = page.js("[torvanePageFirstFrame, torvaneTiming.start]")
        check(first < watched, "the first frame came at %.1f ms, after the recording was decoded (%.1f ms)"
              % (first, watched))
        page.wait_ticks(PRESS_AFTER + 3)
        events = page.events()
        check(events == script_events(recording)[:len(events)], "the long link played other events")
        expect_shows(page, "the long link's game")
    finally:
        page.close()


# --- Fullscreen and links where the browser cannot ----------------------------------------

def case_no_fullscreen():
    # As on an iPhone's Safari: no Fullscreen API, no Fullscreen button.
    script = ("delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen;"
              " delete Document.prototype.exitFullscreen;")
    page = Page(scripts=[script])
    try:
        wait_playing(page)
        controls = [c[0] for c in page.js(VISIBLE_CONTROLS)]
        check("fullscreen" not in controls and "watch" in controls, "without fullscreen the page shows %r" % controls)
    finally:
        page.close()


def case_copy_link_disk():
    page = Page(from_disk=True)
    try:
        play_to_end(page)
        page.click("#copy")
        line = page.wait_for("document.getElementById('status').textContent", "the line about the link")
        check("only on this computer" in line, "from the disk the copied link is said to be %r" % line)
        check("#replay=" in page.js("document.getElementById('link').value"), "no link was made")
    finally:
        page.close()


# --- The site ------------------------------------------------------------------------------

def icon_pixels():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "icon.png"), "rb") as f:
        return read_png(f.read())


def case_site_offline():
    site = os.path.join(os.environ["TORVANE_WEB_PAGE"], "site")
    page = Page(folder=site)
    browser = page.browser
    try:
        # The manifest, as the browser reads it, and nothing that keeps the
        # page from being installed.
        manifest = browser.send("Page.getAppManifest")
        check(not manifest.get("errors"), "the manifest has errors: %r" % manifest.get("errors"))
        parsed = json.loads(manifest["data"])
        for key, wanted in (("name", "Torvane"), ("short_name", "Torvane"), ("start_url", "./")):
            check(parsed.get(key) == wanted, "the manifest's %s is %r" % (key, parsed.get(key)))
        check(parsed.get("display") in ("standalone", "fullscreen") and parsed.get("theme_color") and
              parsed.get("background_color"), "the manifest says %r" % parsed)
        # The icons: the game's, 6 and 16 times as large, pixel for pixel.
        side, _, small = icon_pixels()
        for icon in parsed["icons"]:
            size = int(icon["sizes"].split("x")[0])
            with open(os.path.join(site, icon["src"]), "rb") as f:
                width, height, rgb = read_png(f.read())
            factor = size // side
            check((width, height) == (size, size) and size == factor * side, "%s is %dx%d" % (icon["src"], width, height))
            expected = b"".join(small[((y // factor) * side + x // factor) * 3:((y // factor) * side + x // factor) * 3 + 3]
                                for y in range(size) for x in range(size))
            check(rgb == expected, "%s is not the game's icon scaled %d times" % (icon["src"], factor))
        check({int(i["sizes"].split("x")[0]) for i in parsed["icons"]} >= {192, 512}, "icons %r" % parsed["icons"])
        # The service worker takes the page; once it has, the page plays
        # with the server gone.
        browser.evaluate("navigator.serviceWorker.ready.then(function () { return true; })", await_promise=True)
        page.wait_for("!!navigator.serviceWorker.controller", "the service worker to take the page")
        errors = browser.send("Page.getInstallabilityErrors")["installabilityErrors"]
        check(not errors, "the site cannot be installed: %r" % errors)
        address = page.server.origin + "/index.html"
        page.server.close()
        for where in (address + "?utm_source=chat", page.server.origin + "/"):
            browser.navigate(where)
            page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the page offline at %s" % where)
            wait_playing(page)
            expect_shows(page, "offline at %s" % where)
        # The site's page is the single file's, naming its manifest.
        with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
            site_page = f.read()
        with open(os.path.join(os.environ["TORVANE_WEB_PAGE"], "index.html"), encoding="utf-8") as f:
            single = f.read()
        check(site_page.replace('<link rel="manifest" href="manifest.webmanifest">\n'
                                '<link rel="apple-touch-icon" href="icon-192.png">', "") == single,
              "the site's page differs from the single file by more than its manifest")
    finally:
        browser.close()


CASES = {
    "screens": case_screens,
    "browser-keys": case_browser_keys,
    "pad-box": case_pad_box,
    "screen-reader": case_screen_reader,
    "pause-button": case_pause_button,
    "axe": case_axe,
    "no-webassembly": case_no_webassembly,
    "no-javascript": case_no_javascript,
    "tracking-link": case_tracking_link,
    "long-link": case_long_link,
    "no-fullscreen": case_no_fullscreen,
    "copy-link-disk": case_copy_link_disk,
    "site-offline": case_site_offline,
}


if __name__ == "__main__":
    main(CASES)
