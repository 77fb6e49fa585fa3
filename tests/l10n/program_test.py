#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The desktop game in the player's language, one case a run:

  program_test.py lines    the game's lines (its --help, a bad option, a
                           replay it cannot read, no display) under a table
                           of locales: Japanese under ja_JP.UTF-8, LC_ALL,
                           LC_MESSAGES and LANGUAGE over an English UTF-8
                           locale; English under LANG=C, LANGUAGE in the C
                           locale, a EUC-JP or Shift_JIS terminal and no
                           locale at all, every byte the English program's;
                           file names as they are in both
  program_test.py setting  a `language` setting over the locale: en under
                           ja_JP.UTF-8 and ja under en_US.UTF-8 give their
                           language from the settings' reading on; ja under
                           LANG=C or a EUC-JP terminal is English, every byte
                           the English program's; a bad value is one line, in
                           the locale's language, and the locale's language
  program_test.py window   the window under LANG=ja_JP.UTF-8 in Xvfb: its
                           title the game's own caption, "Torvane (一時停止中)"
                           while paused, and the GAME OVER box exactly the
                           game's (its title, and its pixels render-box's)

TORVANE, and for the window RENDER_BOX, come from the environment.
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from endings import grab  # noqa: E402
from testkit import SETTINGS, Game, XServer, check, differences, main, rendered_box, tool, wait_for  # noqa: E402

JA, EN = "ja", "en"

# (what, the locale's variables, the language its lines must be in)
LOCALES = [
    ("LANG=ja_JP.UTF-8", {"LANG": "ja_JP.UTF-8"}, JA),
    ("LC_ALL=ja_JP.UTF-8 over LANG=C", {"LC_ALL": "ja_JP.UTF-8", "LANG": "C"}, JA),
    ("LC_MESSAGES=ja_JP.UTF-8", {"LC_MESSAGES": "ja_JP.UTF-8", "LANG": "en_US.UTF-8"}, JA),
    ("LANGUAGE=ja over en_US.UTF-8", {"LANGUAGE": "ja", "LANG": "en_US.UTF-8"}, JA),
    ("LANGUAGE=ja in the C locale", {"LANGUAGE": "ja"}, EN),
    ("LANG=C", {"LANG": "C"}, EN),
    ("LANG=ja_JP.eucJP", {"LANG": "ja_JP.eucJP"}, EN),
    ("LANG=ja_JP.SJIS", {"LANG": "ja_JP.SJIS"}, EN),
    ("LANGUAGE=en over ja_JP.UTF-8", {"LANGUAGE": "en", "LANG": "ja_JP.UTF-8"}, EN),
    ("no locale at all", {}, EN),
]

LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG")


def run(args, locale):
    env = {k: v for k, v in os.environ.items()
           if k not in LOCALE_VARIABLES + ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER")}
    env.update(locale)
    r = subprocess.run([tool("TORVANE"), *args], env=env, capture_output=True, timeout=60)
    return r.returncode, r.stdout, r.stderr


def case_lines():
    folder = tempfile.mkdtemp(prefix="torvane-l10n-")
    # A name in Japanese, with a space: it stays as it is in both.
    missing = os.path.join(folder, "記録 なし.txt")
    # (what, the arguments, the status, the stream, a line of English, its Japanese)
    lines = [
        ("no display", [], 1, "err",
         "torvane: cannot open the game window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
         "torvane: ゲームのウィンドウを開けません: ディスプレイがありません"
         " (DISPLAY も WAYLAND_DISPLAY も設定されていません)\n"),
        ("a replay that is missing", ["--replay", missing], 2, "err",
         f"torvane: --replay {missing}: cannot read it: No such file or directory\n",
         f"torvane: --replay {missing}: 読み込めません: そのようなファイルやディレクトリはありません\n"),
        ("--help", ["--help"], 0, "out", "  --help                      Show this help and exit\n",
         "  --help                      このヘルプを表示して終了します\n"),
        ("a --scale that is no scale", ["--scale", "9"], 2, "err",
         "torvane: --scale 9: not a whole number from 1 to 8\n",
         "torvane: --scale 9: 1 から 8 までの整数ではありません\n"),
    ]
    english = {}
    for what, args, status, stream, _, _ in lines:
        english[what] = run(args, {})
        check(english[what][0] == status, f"{what}: exit status {english[what][0]}, not {status}")
    for where, locale, language in LOCALES:
        for what, args, status, stream, in_english, in_japanese in lines:
            got_status, out, err = run(args, locale)
            text = (out if stream == "out" else err).decode("utf-8", errors="replace")
            check(got_status == status, f"{where}, {what}: exit status {got_status}, not {status}")
            want = in_japanese if language == JA else in_english
            check(want in text, f"{where}, {what}: no {want!r} in {text!r}")
            if language == EN:
                # Every byte the English program's, on both streams.
                check((out, err) == english[what][1:], f"{where}, {what}: not the English program's lines")
            else:
                check(in_english not in text, f"{where}, {what}: the English line too")


NO_DISPLAY = ("torvane: cannot open the game window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
              "torvane: ゲームのウィンドウを開けません: ディスプレイがありません"
              " (DISPLAY も WAYLAND_DISPLAY も設定されていません)\n")


def case_setting():
    folder = tempfile.mkdtemp(prefix="torvane-l10n-")
    settings = os.path.join(folder, "settings")
    _, _, english = run(["--settings", os.path.join(folder, "none")], {})
    check(english == NO_DISPLAY[0].encode(), f"the English program says {english!r}")
    # (what, the setting's line, the locale, the lines on standard error)
    bad_en = f"torvane: {settings}:1: language = fr: not ja or en; the default is used\n"
    bad_ja = f"torvane: {settings}:1: language = fr: ja でも en でもありません。既定値を使います\n"
    cases = [
        ("en under ja_JP.UTF-8", "language = en", {"LANG": "ja_JP.UTF-8"}, NO_DISPLAY[0]),
        ("en under LANGUAGE=ja", "language = en", {"LANGUAGE": "ja", "LANG": "ja_JP.UTF-8"}, NO_DISPLAY[0]),
        ("ja under en_US.UTF-8", "language = ja", {"LANG": "en_US.UTF-8"}, NO_DISPLAY[1]),
        ("ja under C.UTF-8", "language = ja", {"LANG": "C.UTF-8"}, NO_DISPLAY[1]),
        ("ja under LANG=C: the terminal cannot show it", "language = ja", {"LANG": "C"}, NO_DISPLAY[0]),
        ("ja on a EUC-JP terminal", "language = ja", {"LANG": "ja_JP.eucJP"}, NO_DISPLAY[0]),
        ("ja with no locale at all", "language = ja", {}, NO_DISPLAY[0]),
        ("a bad value under en_US.UTF-8", "language = fr", {"LANG": "en_US.UTF-8"}, bad_en + NO_DISPLAY[0]),
        ("a bad value under ja_JP.UTF-8", "language = fr", {"LANG": "ja_JP.UTF-8"}, bad_ja + NO_DISPLAY[1]),
    ]
    for what, line, locale, want in cases:
        with open(settings, "w", encoding="utf-8") as f:
            f.write(line + "\n")
        status, out, err = run(["--settings", settings], locale)
        check(status == 1, f"{what}: exit status {status}, not 1")
        check(err == want.encode(), f"{what}: the game says {err.decode('utf-8', errors='replace')!r}, not {want!r}")
        with open(settings, encoding="utf-8") as f:
            check(f.read() == line + "\n", f"{what}: the settings file changed")
    # --scores, and a replay's line, come after the settings too.
    with open(settings, "w", encoding="utf-8") as f:
        f.write("language = ja\n")
    status, out, _ = run(["--settings", settings, "--scores"], {"LANG": "en_US.UTF-8"})
    check(status == 0 and out.decode().endswith("):\n最高得点はまだありません。\n"), f"--scores says {out!r}")
    status, _, err = run(["--settings", settings, "--replay", os.path.join(folder, "none")], {"LANG": "en_US.UTF-8"})
    check(status == 2 and "読み込めません" in err.decode(), f"a missing replay: {err.decode()!r}")
    # The settings in their usual place count too; --no-settings reads none.
    os.makedirs(os.path.dirname(SETTINGS), exist_ok=True)
    with open(SETTINGS, "w", encoding="utf-8") as f:
        f.write("language = en\n")
    try:
        for args, want in (([], NO_DISPLAY[0]), (["--no-settings"], NO_DISPLAY[1])):
            _, _, err = run(args, {"LANG": "ja_JP.UTF-8"})
            check(err == want.encode(), f"{args}: the game says {err.decode('utf-8', errors='replace')!r}")
    finally:
        os.remove(SETTINGS)


class Display:
    """An X server's environment, with a locale."""

    def __init__(self, x, locale):
        self.env = {k: v for k, v in x.env.items() if k not in LOCALE_VARIABLES}
        self.env.update(locale)


def window_name(x, wid):
    r = x.run("xdotool", "getwindowname", wid)
    return r.stdout.decode("utf-8", errors="replace").strip()


def case_window():
    x = XServer()
    game = None
    try:
        game = Game(Display(x, {"LANG": "ja_JP.UTF-8"}), record=True)
        wid = x.wait_window("Torvane", 10, game)
        game.wait_ticks(1, 3, 5)
        x.focus(wid)
        x.keys("Pause")
        wait_for(lambda: window_name(x, wid) == "Torvane (一時停止中)", 5,
                 f"the paused title is {window_name(x, wid)!r}")
        x.keys("Pause")
        wait_for(lambda: window_name(x, wid) == "Torvane", 5, f"the title is {window_name(x, wid)!r} once going on")
        box = x.wait_window("GAME OVER", 30, game)
        wrong = differences(grab(x, box), rendered_box("SCORE 0"))
        check(not wrong, f"{len(wrong)} pixels of the GAME OVER box differ from render-box's, first at {wrong[:5]}")
        x.focus(box)
        x.keys("Return")
        check(game.wait(5) == 0, f"exit status {game.proc.returncode} after the box")
        check(game.stderr() == "", f"the game printed {game.stderr()!r}")
    finally:
        if game:
            game.close()
        x.close()


CASES = {"lines": case_lines, "setting": case_setting, "window": case_window}

if __name__ == "__main__":
    main(CASES)
