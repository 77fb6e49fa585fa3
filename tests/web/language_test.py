#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page in Japanese, in headless Chromium, one case a run:

  language_test.py japanese | accept-language | english | setting | no-webassembly | bad-link

japanese         a browser whose language is Japanese (--lang=ja): the page
                 says lang="ja", its buttons, lines, accessible names and
                 live-region texts are the catalogue's Japanese, the paused
                 title's "(paused)" too, the game's own texts are the game's,
                 the GAME OVER box is exactly the English page's, pixel for
                 pixel, and axe-core finds nothing, playing, paused, at the
                 box and once the game has ended
accept-language  the language the browser is told by the DevTools protocol's
                 Accept-Language override (navigator.languages ['ja-JP']) is
                 chosen as --lang's is
english          a browser that prefers a language the game does not have,
                 then English: English, exactly the page's own words
setting          a `language` line in the settings the page keeps
                 (localStorage's torvane-settings) wins over the browser's
                 languages: en in a Japanese browser, ja in an English one
                 (the Keys control, its refusal and "Best: N" in Japanese
                 too); a bad value is the browser's language again
no-webassembly   the line in place of the game, in Japanese
bad-link         a link that holds no recording, and a recording the game's
                 reader refuses: the lines in Japanese, the button's too

Environment: as page_test.py, and AXE_CORE as player_test.py.
"""

import base64
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from page_test import Page, base64url, read_png, reload, to_game_over  # noqa: E402
from player_test import axe_check  # noqa: E402
from testkit import check, main  # noqa: E402

JAPANESE = ["--lang=ja", "--accept-lang=ja"]

# The page's own words and what a Japanese reader gets instead.
BUTTONS = {
    "again": ("Play again", "もう一度遊ぶ"),
    "save": ("Save recording", "記録を保存"),
    "copy": ("Copy link", "リンクをコピー"),
    "pause": ("Pause", "一時停止"),
    "fullscreen": ("Fullscreen", "全画面"),
    "watch": ("Watch a recording", "記録を見る"),
}
NAMES = {
    "#game": ("Torvane: press Z, tap, or press A on a controller, to punch",
              "Torvane: Z キーを押すか、タップするか、コントローラーの A を押して突きを出します"),
    "#link": ("The link to this game", "このゲームへのリンク"),
}

TEXTS = """(function () {
  var out = {lang: document.documentElement.lang, title: document.title,
             h1: document.querySelector('h1').textContent, ended: document.getElementById('ended-text').textContent};
  %s.forEach(function (id) { out[id] = document.getElementById(id).textContent; });
  %s.forEach(function (sel) { out[sel] = document.querySelector(sel).getAttribute('aria-label'); });
  return out;
})()""" % (list(BUTTONS), list(NAMES))


def texts(page):
    return page.js(TEXTS)


def expect_words(page, language):
    """The page's buttons and names in `language`, the game's own untouched."""
    which = 1 if language == "ja" else 0
    seen = texts(page)
    check(seen["lang"] == language, "the page says lang=%r" % seen["lang"])
    for id, words in BUTTONS.items():
        check(seen[id] == words[which], "the %s button says %r, not %r" % (id, seen[id], words[which]))
    for selector, words in NAMES.items():
        check(seen[selector] == words[which], "%s is named %r, not %r" % (selector, seen[selector], words[which]))
    check(seen["ended"] == ("The game has ended.", "ゲームが終わりました。")[which], "the ended line: %r" % seen["ended"])
    # The game's own: its caption in the title and the page's heading.
    check(seen["title"] == "Torvane" and seen["h1"] == "Torvane", "the game's name: %r" % seen)


def box_picture(page):
    """The GAME OVER box as the screen shows it, and its words."""
    words = page.js("[document.getElementById('message-title').textContent,"
                    " document.getElementById('message-prompt').textContent,"
                    " document.getElementById('message-ok').textContent,"
                    " getComputedStyle(document.getElementById('message')).fontFamily]")
    x, y, w, h, ratio = page.js("(function () { var r = document.getElementById('message').getBoundingClientRect();"
                                " return [r.left, r.top, r.width, r.height, window.devicePixelRatio]; })()")
    shot = page.browser.send("Page.captureScreenshot", {"format": "png"})
    full_width, _, full = read_png(base64.b64decode(shot["data"]))
    left, top, width, height = (round(v * ratio) for v in (x, y, w, h))
    rgb = b"".join(full[((top + row) * full_width + left) * 3:((top + row) * full_width + left + width) * 3]
                   for row in range(height))
    return words, (width, height, rgb)


def play_to_box(page, axe=None, what=""):
    """No punch: the bull tosses the karateka, and the box shows."""
    page.wait_for("document.getElementById('message').open", "the GAME OVER box", timeout=40)
    if axe:
        axe_check(page, "%s, the game over box" % what)
    return box_picture(page)


def case_japanese(flags=JAPANESE, axe=True):
    axe_script = []
    if axe:
        with open(os.environ["AXE_CORE"], encoding="utf-8") as f:
            axe_script = [f.read()]
    page = Page(flags=flags, scripts=axe_script)
    try:
        languages = page.js("navigator.languages")
        check(languages and languages[0].startswith("ja"), "the browser was not given Japanese: %r" % languages)
        expect_words(page, "ja")
        page.wait_ticks(3)
        if axe:
            axe_check(page, "Japanese, playing")
        page.key(19, "Pause", "Pause")
        page.wait_for("document.title == 'Torvane (一時停止中)'", "the paused title in Japanese")
        line = page.js("document.getElementById('paused').textContent")
        check(line == "一時停止中。続けるには Pause キーを押してください。", "the pause line: %r" % line)
        check(page.js("document.getElementById('announce').textContent") == "一時停止中。",
              "a screen reader hears %r at the pause" % page.js("document.getElementById('announce').textContent"))
        check(page.js("document.getElementById('pause').textContent") == "続ける", "the Pause button while paused")
        if axe:
            axe_check(page, "Japanese, paused")
        page.key(19, "Pause", "Pause")
        page.wait_for("document.getElementById('announce').textContent == 'プレイ中。'", "the going on, said")
        words, picture = play_to_box(page, axe, "Japanese")
        check(words[:3] == ["GAME OVER", "SCORE 0", "OK"], "the GAME OVER box says %r" % words)
        page.key(13, "Enter", "Enter", "\r")
        page.wait_for("!document.getElementById('ended').hidden", "the end of the game")
        said = page.js("document.getElementById('announce').textContent")
        check(said == "ゲームが終わりました。得点 0。", "a screen reader hears %r at the end" % said)
        if axe:
            axe_check(page, "Japanese, ended")
    finally:
        page.close()
    # The same box on an English page: the game's own, to the pixel. The
    # same keys first (a key pressed shows the focus ring on OK).
    english = Page()
    try:
        english.wait_ticks(3)
        english.key(19, "Pause", "Pause")
        english.wait_for("document.title == 'Torvane (paused)'", "the paused title")
        english.key(19, "Pause", "Pause")
        english_words, english_picture = play_to_box(english)
    finally:
        english.close()
    check(words == english_words, "the box is %r in Japanese, %r in English" % (words, english_words))
    check(picture == english_picture, "the GAME OVER box looks different in Japanese (%dx%d) and English (%dx%d)"
          % (picture[0], picture[1], english_picture[0], english_picture[1]))


def case_accept_language():
    page = Page(first_frame=False)
    try:
        page.browser.send("Emulation.setUserAgentOverride", {
            "userAgent": page.js("navigator.userAgent"), "acceptLanguage": "ja-JP"})
        page.browser.navigate(page.address)
        page.wait_for("window.torvaneTiming && torvaneTiming.firstFrame !== null", "the first frame")
        languages = page.js("navigator.languages")
        check(languages == ["ja-JP"], "navigator.languages is %r" % languages)
        expect_words(page, "ja")
    finally:
        page.close()


def case_english():
    # French first, which the game has not: the next, English.
    page = Page(flags=["--lang=fr", "--accept-lang=fr-FR,en-GB,ja"])
    try:
        languages = page.js("navigator.languages")
        check(languages == ["fr-FR", "en-GB", "ja"], "navigator.languages is %r" % languages)
        expect_words(page, "en")
        page.key(19, "Pause", "Pause")
        page.wait_for("document.title == 'Torvane (paused)'", "the paused title")
        check(page.js("document.getElementById('paused').textContent") == "Paused. Press the Pause key to go on.",
              "the pause line in English")
    finally:
        page.close()


def case_setting():
    page = Page(flags=JAPANESE)
    try:
        expect_words(page, "ja")
        page.js("localStorage.setItem('torvane-settings', '# mine\\nlanguage = en\\n')")
        reload(page)
        expect_words(page, "en")
        keys = page.js("document.getElementById('keys').textContent")
        check(keys == "Keys: Z, change\u2026", "the Keys control says %r" % keys)
        page.js("localStorage.setItem('torvane-settings', 'language = fr\\n')")
        reload(page)
        expect_words(page, "ja")
    finally:
        page.close()
    page = Page(flags=["--lang=en-US", "--accept-lang=en-US"], scripts=[
        "localStorage.setItem('torvane-settings', 'punch = Z\\nlanguage = ja\\n')"])
    try:
        expect_words(page, "ja")
        label = lambda: page.js("document.getElementById('keys').textContent")  # noqa: E731
        check(label() == "キー: Z、変更\u2026", "the Keys control says %r" % label())
        check(page.js("document.getElementById('keys').title") == "突きを出すキー",
              "the Keys control's tooltip: %r" % page.js("document.getElementById('keys').title"))
        page.click("#keys")
        check(label() == "突きに使うキーを押してください\u2026", "the control says %r after a click" % label())
        page.key(19, "Pause", "Pause")
        status = page.js("document.getElementById('status').textContent")
        check(status == "Pause は Pause に使われるキーです。別のキーを選んでください。", "the refusal says %r" % status)
        ended = to_game_over(page)
        check("最高得点: 0" in ended, "the page does not show the best in Japanese: %r" % ended)
    finally:
        page.close()


def case_no_webassembly():
    page = Page(flags=JAPANESE, scripts=["delete window.WebAssembly;"], first_frame=False)
    try:
        line = page.wait_for("!document.getElementById('cannot').hidden &&"
                             " document.getElementById('cannot').textContent", "the line")
        check(line == "Torvane はこのブラウザーでは始められません: "
              "WebAssembly が必要ですが、このブラウザーでは無効になっているか、ありません。", "the page says %r" % line)
    finally:
        page.close()


def case_bad_link():
    for fragment, want in (
        ("#replay=%%%", "そのリンクには記録がありません: #replay= が base64url ではありません。"),
        # A line the game's own reader refuses: its reason follows.
        ("#replay=" + base64url(b"# torvane replay 1\nnonsense\n"), "ゲームの記録ではありません: "),
    ):
        page = Page(flags=JAPANESE, fragment=fragment, first_frame=False)
        try:
            line = page.wait_for("!document.getElementById('ended').hidden &&"
                                 " document.getElementById('ended-text').textContent", "the line for %s" % fragment)
            check(line.startswith(want), "%s: the page says %r" % (fragment, line))
            button = page.js("document.getElementById('again').textContent")
            check(button == "遊ぶ", "%s: the button says %r" % (fragment, button))
        finally:
            page.close()


CASES = {
    "japanese": case_japanese,
    "accept-language": case_accept_language,
    "english": case_english,
    "setting": case_setting,
    "no-webassembly": case_no_webassembly,
    "bad-link": case_bad_link,
}

if __name__ == "__main__":
    main(CASES)
