# SPDX-License-Identifier: MIT
"""An X server of one's own, for the tests and the benchmark that run real
programs in a real display.

    from xserver import Xvfb
    with Xvfb() as x:
        subprocess.run(["xdotool", "key", "z"], env=x.env)

Xvfb picks a free display number itself (-displayfd) and writes it down a
pipe once it accepts clients, so any number of servers can run side by side
and nothing waits on a guess. The screen is 24-bit so that colours read back
exactly. -noreset keeps the server up between clients, as a desktop is: it
would otherwise start over each time its last client leaves.
"""

import os
import re
import select
import subprocess
import tempfile
import time


class XvfbError(RuntimeError):
    pass


class Xvfb:
    def __init__(self, screen="1024x768x24", timeout=15, args=()):
        read_end, write_end = os.pipe()
        self.log = tempfile.TemporaryFile()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                 *args],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        except OSError as e:
            os.close(read_end)
            os.close(write_end)
            raise XvfbError(f"cannot start Xvfb: {e}") from e
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    self.close()
                    raise XvfbError("Xvfb did not start" + self._log_tail())
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        # The environment for programs in this display, and no other: on a
        # Wayland desktop the game would take the compositor first.
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        self.env = dict(env, DISPLAY=self.display)

    def _log_tail(self):
        self.log.seek(0)
        text = self.log.read().decode(errors="replace").strip()
        return f": {text[-500:]}" if text else ""

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def run(self, *args, timeout=20, **kw):
        """Runs a program in this display and collects its output."""
        return subprocess.run(args, env=self.env, capture_output=True, timeout=timeout, **kw)

    def windows(self, anywhere=False):
        """The top-level windows as {name: id}, the first of each name; with
        `anywhere`, named windows anywhere in the tree (a window manager puts
        each top-level window in a frame of its own)."""
        out = self.run("xwininfo", "-root", "-tree" if anywhere else "-children").stdout.decode(errors="replace")
        found = {}
        for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*)":', out, re.M):
            found.setdefault(m.group(2), m.group(1))
        return found
