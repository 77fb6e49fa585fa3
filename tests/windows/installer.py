#!/usr/bin/env python3
"""The installer under Wine, used as a Windows player would: installed
silently, the game started from its Start-menu shortcut, and uninstalled
silently, leaving nothing behind.

    installer.py     (SETUP_EXE, PROBE_EXE, TORVANE_WINE_TEMPLATE from the environment)
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import check, probe, tool, wait_window  # noqa: E402
from wine import Failure, Wine  # noqa: E402

INSTALL_DIR = "C:\\Program Files\\Torvane"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Torvane\\Torvane.lnk"
UNINSTALL_KEY = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Torvane]"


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
        for path in (INSTALL_DIR + "\\torvane.exe", INSTALL_DIR + "\\README.txt", INSTALL_DIR + "\\Uninstall.exe",
                     SHORTCUT):
            check(os.path.isfile(wine.unix_path(path)), f"the installer left no {path}")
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
        left = sorted(files(wine) - files_before)
        check(not left, f"the uninstaller left {left}")
        reg = registry(wine)
        left_keys = sorted(k for k in registry_keys(reg) - keys_before if "torvane" in k.lower())
        check(not left_keys and "torvane" not in reg.lower(), f"the uninstaller left registry keys {left_keys}")
    finally:
        wine.close()


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
    print("ok")
