#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows program for a user whose Windows speaks Japanese, under Wine.

Wine takes the user's UI language from the locale it is started in
(LC_ALL=ja_JP.UTF-8, the locale compiled by the set-up into LOCALES_DIR and
found through LOCPATH); its console then has code page 932, as a Japanese
Windows' has.

    language.py console-932   in a console of code page 932 (Wine's console
                              on a terminal): --help and an error line read
                              right, in Japanese
    language.py console-utf8  the same in a console switched to UTF-8
                              (chcp 65001)
    language.py pipe          standard output and error to pipes: the UTF-8
                              bytes of the Japanese
    language.py english       an English user (LC_ALL=C.UTF-8): exactly the
                              English program's bytes
    language.py box           started with no console (as Explorer starts
                              it): a bad --replay's line in Japanese in the
                              box titled Torvane, the file's name as it is
    language.py setting       a `language` setting over the user's
                              language: en for a Japanese user, ja for an
                              English one (a console shows both), from
                              the settings' reading on (--scores, an error)
    language.py installer     the installer's pages in Japanese (NSIS's
                              Japanese language file)

TORVANE_EXE, PROBE_EXE, SETUP_EXE, LOCALES_DIR and TORVANE_WINE_TEMPLATE
come from the environment.
"""

import os
import pty
import re
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import check, texts, tool  # noqa: E402
from wine import Failure, Wine  # noqa: E402
import testkit  # noqa: E402

HELP_LINE = "このヘルプを表示して終了します"
HELP_ENGLISH = "Show this help and exit"
# --replay of a file that is not there, and its line.
MISSING = "記録なし.txt"
ERROR_LINE = f"torvane: --replay {MISSING}: 読み込めません: そのようなファイルやディレクトリはありません"
ERROR_ENGLISH = f"torvane: --replay {MISSING}: cannot read it: No such file or directory"


def japanese(wine):
    """The Wine's environment for a Japanese user."""
    env = dict(wine.env)
    for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"):
        env.pop(name, None)
    env["LOCPATH"] = tool("LOCALES_DIR")
    env["LC_ALL"] = "ja_JP.UTF-8"
    return env


def on_terminal(env, argv, timeout=60):
    """What `wine argv` writes on a terminal (a pseudo-terminal read here),
    the terminal's own escape sequences left out."""
    leader, follower = pty.openpty()
    proc = subprocess.Popen(["wine", *argv], env=env, stdin=follower, stdout=follower, stderr=follower)
    os.close(follower)
    out = b""
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([leader], [], [], 0.5)
            if ready:
                try:
                    data = os.read(leader, 4096)
                except OSError:  # the program and its console have gone
                    break
                if not data:
                    break
                out += data
            elif proc.poll() is not None:
                break
        else:
            raise Failure(f"wine {argv} did not end within {timeout} s: {out!r}")
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait(10)
        os.close(leader)
    text = out.decode("utf-8", errors="replace")
    return proc.returncode, re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\r", "", text)


def in_console(chcp=None):
    wine = Wine()
    try:
        env = japanese(wine)
        page = on_terminal(env, ["cmd", "/c", "chcp"])[1]
        check("932" in page, f"Wine's console for a Japanese user is not code page 932: {page!r}")
        if chcp:
            page = on_terminal(env, ["cmd", "/c", "chcp", str(chcp), ">nul", "&", "chcp"])[1]
            check(str(chcp) in page, f"chcp {chcp} did not switch the console: {page!r}")
        exe = tool("TORVANE_EXE")
        for args, want in ((["--help"], HELP_LINE), (["--replay", MISSING], ERROR_LINE)):
            if chcp:
                # The program as the console's own command line starts it,
                # on Z:, Wine's drive for / (its path has no spaces to quote).
                _, text = on_terminal(env, ["cmd", "/c", "chcp", str(chcp), ">nul", "&",
                                            "Z:" + exe.replace("/", "\\"), *args])
            else:
                _, text = on_terminal(env, [exe, *args])
            check(want in text, f"{args} in the console{' after chcp ' + str(chcp) if chcp else ''}: no {want!r} in "
                                f"{text!r}")
            check("\ufffd" not in text, f"{args}: characters the console could not show: {text!r}")
    finally:
        wine.close()


def case_console_932():
    in_console()


def case_console_utf8():
    in_console(65001)


def case_pipe():
    wine = Wine()
    try:
        env = japanese(wine)
        r = subprocess.run(["wine", tool("TORVANE_EXE"), "--help"], env=env, capture_output=True, timeout=60)
        check(r.returncode == 0, f"--help exits with {r.returncode}")
        check(HELP_LINE.encode() in r.stdout, f"--help to a pipe: {r.stdout!r}")
        r = subprocess.run(["wine", tool("TORVANE_EXE"), "--replay", MISSING], env=env, capture_output=True,
                           timeout=60)
        check(r.returncode == 2, f"a missing replay exits with {r.returncode}")
        check(ERROR_LINE.encode() in r.stderr, f"the error to a pipe: {r.stderr!r}")
    finally:
        wine.close()


def case_english():
    wine = Wine()
    try:
        env = japanese(wine)
        env["LC_ALL"] = "C.UTF-8"
        r = subprocess.run(["wine", tool("TORVANE_EXE"), "--help"], env=env, capture_output=True, timeout=60)
        check(HELP_ENGLISH.encode() in r.stdout and HELP_LINE.encode() not in r.stdout, f"--help: {r.stdout!r}")
        r = subprocess.run(["wine", tool("TORVANE_EXE"), "--replay", MISSING], env=env, capture_output=True,
                           timeout=60)
        check(r.stderr.decode(errors="replace").splitlines() == [ERROR_ENGLISH], f"the error: {r.stderr!r}")
    finally:
        wine.close()


def case_setting():
    wine = Wine()
    try:
        folder = os.path.join(wine.prefix, "torvane-settings")
        os.makedirs(folder, exist_ok=True)
        settings = os.path.join(folder, "settings")
        on_z = "Z:" + settings.replace("/", "\\")
        for user, line, help_line, scores_line, error_line in (
            ("a Japanese user", "language = en", HELP_LINE, "No best scores yet.", ERROR_ENGLISH),
            ("an English user", "language = ja", HELP_ENGLISH, "最高得点はまだありません。", ERROR_LINE),
        ):
            env = japanese(wine)
            if user == "an English user":
                env["LC_ALL"] = "C.UTF-8"
            with open(settings, "w", encoding="utf-8") as f:
                f.write(line + "\r\n")
            # The command line is read before the settings: --help in the user's language.
            r = subprocess.run(["wine", tool("TORVANE_EXE"), "--settings", on_z, "--help"], env=env,
                               capture_output=True, timeout=60)
            check(help_line.encode() in r.stdout, f"{user}, {line}: --help says {r.stdout!r}")
            r = subprocess.run(["wine", tool("TORVANE_EXE"), "--settings", on_z, "--scores"], env=env,
                               capture_output=True, timeout=60)
            out = r.stdout.decode(errors="replace").splitlines()
            check(r.returncode == 0 and out[-1:] == [scores_line], f"{user}, {line}: --scores says {out}")
            r = subprocess.run(["wine", tool("TORVANE_EXE"), "--settings", on_z, "--replay", MISSING], env=env,
                               capture_output=True, timeout=60)
            lines = r.stderr.decode(errors="replace").splitlines()
            check(r.returncode == 2 and lines == [error_line], f"{user}, {line}: the error is {lines}")
    finally:
        wine.close()


def case_box():
    wine = Wine()
    try:
        env = japanese(wine)
        proc = wine.start_for_box(tool("TORVANE_EXE"), "--replay", MISSING, env=env)
        try:
            shown = texts(wine, "Torvane")
            check(ERROR_LINE in shown, f"the box says {shown}, not {ERROR_LINE!r}")
            wine.x_run("xdotool", "key", "Return")
            check(proc.wait(10) == 2, f"exit status {proc.returncode}, not 2")
        finally:
            if proc.poll() is None:
                proc.kill()
    finally:
        wine.close()


def case_installer():
    wine = Wine()
    try:
        env = japanese(wine)
        setup = subprocess.Popen(["wine", tool("SETUP_EXE")], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # NSIS's Japanese: "Torvane セットアップ", its buttons "次へ(N) >" and "キャンセル".
            title = "Torvane セットアップ"
            deadline = time.monotonic() + 40
            while title not in wine.x.windows():
                check(setup.poll() is None, f"the installer ended ({setup.poll()}) with no window")
                check(time.monotonic() < deadline, f"no window titled {title!r}: {list(wine.x.windows())}")
                time.sleep(0.1)
            shown = [t.replace("&", "") for t in texts(wine, title)]
            check(any(t.startswith("次へ") for t in shown) and "キャンセル" in shown,
                  f"the installer's first page is not in Japanese: {shown}")
        finally:
            if setup.poll() is None:
                setup.kill()
    finally:
        wine.close()


CASES = {
    "console-932": case_console_932,
    "setting": case_setting,
    "console-utf8": case_console_utf8,
    "pipe": case_pipe,
    "english": case_english,
    "box": case_box,
    "installer": case_installer,
}

if __name__ == "__main__":
    testkit.main(CASES)
