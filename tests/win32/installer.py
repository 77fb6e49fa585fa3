#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows packages, used as a Windows player would.

    installer.py installer  the installer under Wine: installed silently, the
                            game started from its Start-menu shortcut, and
                            uninstalled silently, leaving nothing behind
    installer.py running    uninstalled while the game runs: refused, nothing
                            removed; then closed, uninstalled whole
    installer.py licence    the installer started as a player starts it: its
                            second page shows the MIT licence
    installer.py zip        the portable zip: the game, its read-me and its
                            licence in one folder

SETUP_EXE, ZIP_FILE, LICENSE_FILE, PROBE_EXE and TORVANE_WINE_TEMPLATE come
from the environment.
"""

import os
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import check, probe, texts, tool, wait_window, windows  # noqa: E402
import testkit  # noqa: E402
from wine import Failure, Wine  # noqa: E402

INSTALL_DIR = "C:\\Program Files\\Torvane"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Torvane\\Torvane.lnk"
UNINSTALL_KEY = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Torvane]"


def licence_text():
    """The project's licence as a Windows text file carries it: CRLF line ends."""
    with open(tool("LICENSE_FILE"), "rb") as f:
        text = f.read()
    check(b"MIT License" in text and b"\r" not in text, "LICENSE is not the MIT licence with LF line ends")
    return text.replace(b"\n", b"\r\n")


def files(wine):
    """Every file and folder on the C: drive, but the temporary folders: the
    uninstaller runs from a copy of itself there, which Windows removes at
    the next start."""
    out = set()
    root = os.path.join(wine.prefix, "drive_c")
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        if os.path.basename(rel).lower() == "temp":
            dirs[:] = []
            continue
        out.update(os.path.join(rel, n) for n in dirs + names)
    return out


def registry(wine):
    text = ""
    for name in ("system.reg", "user.reg"):
        with open(os.path.join(wine.prefix, name), encoding="utf-8", errors="replace") as f:
            text += f.read()
    return text


def registry_keys(text):
    return {line.split("]")[0] + "]" for line in text.splitlines() if line.startswith("[")}


class Process:
    """A program under Wine, as game.Game wants it for wait_window."""

    def __init__(self, proc):
        self.proc = proc

    def poll(self):
        return self.proc.poll()

    def stderr(self):
        return ""


def main():
    wine = Wine()
    try:
        files_before, keys_before = files(wine), registry_keys(registry(wine))
        r = wine.run(tool("SETUP_EXE"), "/S", capture_output=True, timeout=120)
        check(r.returncode == 0, f"the installer exited {r.returncode}")
        wine.wait_server()
        for path in (INSTALL_DIR + "\\torvane.exe", INSTALL_DIR + "\\README.txt", INSTALL_DIR + "\\LICENSE.txt",
                     INSTALL_DIR + "\\Uninstall.exe", SHORTCUT):
            check(os.path.isfile(wine.unix_path(path)), f"the installer left no {path}")
        with open(wine.unix_path(INSTALL_DIR + "\\LICENSE.txt"), "rb") as f:
            check(f.read() == licence_text(), "the installed LICENSE.txt is not the licence with CRLF line ends")
        reg = registry(wine)
        check(UNINSTALL_KEY in reg, "no entry among the installed programs")
        entry = reg[reg.index(UNINSTALL_KEY):].split("\n\n")[0]
        check('"DisplayName"="Torvane"' in entry and '"UninstallString"=' in entry,
              f"the uninstall entry lacks a name or the uninstaller: {entry}")

        # The shortcut, resolved by the shell's own link object, starts the
        # installed program in its folder; it plays and closes with 0.
        r = wine.run(tool("PROBE_EXE"), "--shortcut", SHORTCUT, capture_output=True, timeout=30)
        link = dict(l.strip().partition(" ")[::2] for l in r.stdout.decode().splitlines())
        check(link.get("target", "").lower() == (INSTALL_DIR + "\\torvane.exe").lower(),
              f"the shortcut starts {link.get('target')!r}")
        check(link.get("directory", "").lower() == INSTALL_DIR.lower(), f"the shortcut starts in {link.get('directory')!r}")
        game = Process(subprocess.Popen(["wine", "start", "/wait", "/d", link["directory"], link["target"]],
                                        env=wine.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        wait_window(wine, "Torvane", 20, game)
        running = probe(wine, "Torvane").get("exe", "")
        check(running.lower() == (INSTALL_DIR + "\\torvane.exe").lower(), f"the window belongs to {running!r}")
        time.sleep(0.5)
        wine.x_run("xdotool", "key", "alt+F4")
        check(game.proc.wait(10) == 0, f"the game from the shortcut exited {game.proc.returncode}")
        wine.wait_server()

        r = wine.run(wine.unix_path(INSTALL_DIR + "\\Uninstall.exe"), "/S", capture_output=True, timeout=120)
        check(r.returncode == 0, f"the uninstaller exited {r.returncode}")
        wine.wait_server()  # the uninstaller goes on from its copy: wait until it is done
        check(not os.path.exists(wine.unix_path(INSTALL_DIR + "\\LICENSE.txt")), "the uninstaller left LICENSE.txt")
        left = sorted(files(wine) - files_before)
        check(not left, f"the uninstaller left {left}")
        reg = registry(wine)
        left_keys = sorted(k for k in registry_keys(reg) - keys_before if "torvane" in k.lower())
        check(not left_keys and "torvane" not in reg.lower(), f"the uninstaller left registry keys {left_keys}")
    finally:
        wine.close()


def game_running():
    """Uninstalled while the game runs: the uninstaller refuses with status 2 and removes nothing, neither
    the files nor the shortcut nor the entry among the installed programs; once the game is closed it
    removes everything."""
    # A folder with no space in its name: _?= takes the rest of the command line unquoted.
    folder = "C:\\Torvane"
    wine = Wine()
    try:
        files_before = files(wine)
        r = wine.run(tool("SETUP_EXE"), "/S", "/D=" + folder, capture_output=True, timeout=120)
        check(r.returncode == 0, f"the installer exited {r.returncode}")
        wine.wait_server()
        game = Process(subprocess.Popen(["wine", "start", "/wait", "/d", folder, folder + "\\torvane.exe"],
                                        env=wine.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        wait_window(wine, "Torvane", 20, game)
        installed = files(wine)
        check(os.path.isfile(wine.unix_path(SHORTCUT)), "the installer made no shortcut")
        # Run in place (_?=), as NSIS says a caller that wants the uninstaller's status must.
        r = wine.run(wine.unix_path(folder + "\\Uninstall.exe"), "/S", "_?=" + folder, capture_output=True,
                     timeout=120)  # in place: done when it returns
        check(r.returncode == 2, f"the uninstaller exited {r.returncode} while the game ran, not 2")
        gone = sorted(installed - files(wine))
        check(not gone, f"the uninstaller removed {gone} while the game ran")
        check(game.poll() is None, "the game ended")
        wine.x_run("xdotool", "search", "--name", "^Torvane$", "windowfocus", "--sync")
        wine.x_run("xdotool", "key", "alt+F4")
        check(game.proc.wait(10) == 0, f"the game exited {game.proc.returncode}")
        wine.wait_server()
        check(UNINSTALL_KEY in registry(wine), "the uninstaller removed the uninstall entry while the game ran")
        r = wine.run(wine.unix_path(folder + "\\Uninstall.exe"), "/S", capture_output=True, timeout=120)
        check(r.returncode == 0, f"the uninstaller exited {r.returncode} once the game was closed")
        wine.wait_server()
        left = sorted(files(wine) - files_before)
        check(not left, f"the uninstaller left {left} once the game was closed")
        check(UNINSTALL_KEY not in registry(wine), "the uninstaller left the uninstall entry")
    finally:
        wine.close()


SETUP_TITLE = "Torvane Setup"


def licence_page():
    """Started without /S, the installer greets, and Next shows the licence."""
    wine = Wine()
    try:
        setup = Process(wine.start(tool("SETUP_EXE"), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL))
        wait_window(wine, SETUP_TITLE, 30, setup)
        # The words of the licence, however the page breaks its lines.
        words = lambda text: " ".join(text.replace("\\n", " ").split())
        want = words(licence_text().decode())
        seen = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            # Each page puts its own ending on the window's title.
            title = next((t for t in windows(wine) if t.startswith(SETUP_TITLE)), SETUP_TITLE)
            seen = texts(wine, title)
            if any(want in words(t) for t in seen):
                break
            if any(t.replace("&", "") == "Next >" for t in seen):
                wine.x_run("xdotool", "key", "Return")  # the welcome page's Next
            time.sleep(0.5)
        else:
            raise Failure(f"the installer never showed the licence; its pages showed {seen}")
        check(any("I Agree" in t.replace("&", "") for t in seen), f"the licence page has no I Agree button: {seen}")
        check(setup.poll() is None, "the installer ended on its own")
    finally:
        wine.close()


def zip_package():
    """The zip holds one folder with the game, its read-me and its licence (CRLF)."""
    path = tool("ZIP_FILE")
    folder = os.path.basename(path)[:-len(".zip")] + "/"
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        for name in ("torvane.exe", "README.txt", "LICENSE.txt"):
            check(folder + name in names, f"the zip has no {folder + name}: {sorted(names)}")
        check(z.read(folder + "LICENSE.txt") == licence_text(),
              "the zip's LICENSE.txt is not the licence with CRLF line ends")


if __name__ == "__main__":
    testkit.main({"installer": main, "running": game_running, "licence": licence_page, "zip": zip_package})
