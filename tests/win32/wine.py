#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Windows programs under Wine, each run in a Wine of its own.

A Wine prefix takes some seconds to make, so one is made once per test run
(`wine.py warm`, the tests' set-up) and each case copies it: the copy links
the prefix's files (Wine only adds new files there) and copies the registry,
which Wine rewrites. Each case also gets its own X server (Xvfb on a display
number the server picks) and its own home folder, so nothing reaches the
desktop of whoever runs the tests.

    wine.py warm                 make the template prefix (TORVANE_WINE_TEMPLATE)
    wine.py run PROGRAM [ARG]... run a Windows program in a Wine of its own and
                                 exit with its status (CTest's cross-compiling
                                 emulator)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import Failure  # noqa: E402
from xserver import Xvfb, XvfbError  # noqa: E402

# No Mono or Gecko prompt, no idle USB or game-pad host, no desktop menu
# entries for the installer's shortcuts.
DLL_OVERRIDES = "mscoree,mshtml=;winebus.sys,wineusb.sys=d;winemenubuilder.exe=d"

# Without a window manager, Wine waits for one for each managed window and
# can lose key presses meanwhile: Wine manages its windows itself.
# A crashing program must fail its test, not wait behind a crash dialog.
SETTINGS = [
    (r"HKCU\Software\Wine\X11 Driver", "Managed", "N"),
    (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "0"),
]


def template_dir():
    path = os.environ.get("TORVANE_WINE_TEMPLATE")
    if not path:
        raise Failure("TORVANE_WINE_TEMPLATE is not set")
    return path


def base_env(prefix, home):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES, WINEARCH="win64",
               HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
    return env


def warm():
    """Makes the template prefix afresh and waits until Wine has finished with it."""
    target = template_dir()
    if os.path.exists(target):
        shutil.rmtree(target)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    home = tempfile.mkdtemp(prefix="torvane-wine-home-")
    try:
        env = base_env(target, home)
        subprocess.run(["wine", "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=180)
        for key, name, value in SETTINGS:
            subprocess.run(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True, timeout=60)
        # The registry is written out when the server ends.
        subprocess.run(["wineserver", "-w"], env=env, timeout=120, check=True)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if not os.path.exists(os.path.join(target, "system.reg")):
        raise Failure(f"wineboot made no prefix at {target}")


def XServer(size="1024x768"):
    """An Xvfb of its own (tests/support/xserver.py), 24-bit so that colours
    come back exactly; its screen is `size` pixels ("WxH"), the monitor Wine
    shows its programs on."""
    try:
        return Xvfb(screen=size + "x24")
    except XvfbError as e:
        raise Failure(str(e))


class Wine:
    """A Wine of its own: a copy of the template prefix, a home, an X server
    with a screen of `screen` pixels."""

    def __init__(self, screen="1024x768"):
        template = template_dir()
        if not os.path.exists(os.path.join(template, "system.reg")):
            raise Failure(f"no Wine prefix at {template}: run the set-up (wine.py warm) first")
        self.dir = tempfile.mkdtemp(prefix="torvane-wine-")
        self.prefix = os.path.join(self.dir, "prefix")
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.home)
        subprocess.run(["cp", "-al", template, self.prefix], check=True)
        for name in os.listdir(self.prefix):
            if name.endswith(".reg"):
                path = os.path.join(self.prefix, name)
                data = open(path, "rb").read()
                os.unlink(path)
                open(path, "wb").write(data)
        self.x = XServer(screen)
        self.env = base_env(self.prefix, self.home)
        self.env["DISPLAY"] = self.x.display

    def unix_path(self, windows_path):
        """Where a path on the prefix's C: drive is."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def start(self, program, *args, **kw):
        return subprocess.Popen(["wine", program, *args], env=kw.pop("env", self.env), **kw)

    def start_for_box(self, program, *args, title="Torvane", env=None, timeout=20):
        """Starts `program` as Explorer does (no console) and returns it once a window titled `title` is up."""
        proc = subprocess.Popen(["wine", "start", "/wait", "/unix", program, *args], env=env or self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while title not in self.x.windows():
            if proc.poll() is not None:
                raise Failure(f"the program ended ({proc.returncode}) with no box shown")
            if time.monotonic() >= deadline:
                proc.kill()
                raise Failure(f"no box titled {title} within {timeout} s")
            time.sleep(0.05)
        return proc

    def run(self, program, *args, timeout=60, **kw):
        return subprocess.run(["wine", program, *args], env=self.env, timeout=timeout, **kw)

    def x_run(self, *args, **kw):
        """An X client (xwininfo, xdotool, import) on this Wine's display."""
        return subprocess.run(args, env=self.env, capture_output=True, timeout=20, **kw)

    def wait_server(self, timeout=60):
        """Waits until every program of this Wine has ended and the server has written its state."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout, check=True)

    def close(self):
        try:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)
        finally:
            self.x.close()
            shutil.rmtree(self.dir, ignore_errors=True)


def main(argv):
    if len(argv) >= 2 and argv[1] == "warm":
        warm()
        return 0
    if len(argv) >= 3 and argv[1] == "run":
        wine = Wine()
        try:
            return wine.run(argv[2], *argv[3:], timeout=600, stdin=subprocess.DEVNULL).returncode
        finally:
            wine.close()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Failure as e:
        print(f"wine.py: {e}", file=sys.stderr)
        sys.exit(1)
