# SPDX-License-Identifier: MIT
"""A headless Wayland compositor of one's own (sway), for the tests and the
benchmark that run real programs on Wayland without X.

    from sway import Sway
    sway = Sway(scale=2, floating=True)
    subprocess.run(["wtype", "-k", "z"], env=sway.env)
    sway.close()

sway runs with its headless backend and its software renderer, as the
unprivileged user nobody (it will not run as root) with a runtime directory
of its own, so that compositors run side by side. Nothing on the machine is
changed: the user is the one every Debian system has. A first wtype holds
the seat's keyboard (and so a keymap) for the compositor's whole life: a
client cannot start on a seat whose keyboard has none.
"""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

USER = "nobody"
OUTPUT = (1280, 720)
TOOLS = ("sway", "swaymsg", "grim", "wtype", "runuser")


class SwayError(RuntimeError):
    pass


def unavailable():
    """Why no compositor can be started here, or None."""
    missing = [p for p in TOOLS if not shutil.which(p)]
    if missing:
        return f"not installed: {' '.join(missing)} (bash tools/deps.sh displays)"
    if os.geteuid() != 0:
        return f"sway is started as {USER}, which takes root"
    if subprocess.run(["id", "-u", USER], capture_output=True).returncode != 0:
        return f"no user {USER} here"
    return None


class Sway:
    def __init__(self, scale=1, floating=False, timeout=15):
        why = unavailable()
        if why:
            raise SwayError(why)
        self.dir = tempfile.mkdtemp(prefix="torvane-sway.")
        os.chmod(self.dir, 0o755)
        run = os.path.join(self.dir, "run")
        os.mkdir(run, 0o700)
        shutil.chown(run, USER)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write(f"xwayland disable\n"
                    f"output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]} scale {scale}\n"
                    "default_border none\ndefault_floating_border none\n")
            if floating:
                f.write('for_window [app_id=".*"] floating enable\n')
        os.chmod(config, 0o644)
        self.log = open(os.path.join(self.dir, "sway.log"), "wb")
        self.proc = subprocess.Popen(
            ["runuser", "-u", USER, "--", "env", "-i", "PATH=/usr/bin:/bin", f"HOME={self.dir}",
             f"XDG_RUNTIME_DIR={run}", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
             "sway", "-c", config],
            stdout=self.log, stderr=subprocess.STDOUT, cwd=self.dir)
        self.keyboard = None
        deadline = time.monotonic() + timeout
        socket = ipc = None
        while not (socket and ipc):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise SwayError("sway did not start: " + open(self.log.name, errors="replace").read()[-2000:])
            names = os.listdir(run)
            socket = next((n for n in names if n.startswith("wayland-") and not n.endswith(".lock")), None)
            ipc = next((n for n in names if n.startswith("sway-ipc.")), None)
            time.sleep(0.02)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        self.env = dict(env, XDG_RUNTIME_DIR=run, WAYLAND_DISPLAY=socket, SWAYSOCK=os.path.join(run, ipc))
        self.keyboard = subprocess.Popen(["wtype", "-k", "Shift_L", "-s", "600000"], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not any(i.get("type") == "keyboard" for i in self.msg("-t", "get_inputs")):
            if time.monotonic() > deadline or self.keyboard.poll() is not None:
                self.close()
                raise SwayError("wtype's keyboard did not come")
            time.sleep(0.02)

    def run(self, *args, **kw):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=20, **kw)

    def msg(self, *args):
        r = self.run("swaymsg", "-r", *args)
        if r.returncode != 0:
            raise SwayError(f"swaymsg {args} failed: {r.stdout.decode()} {r.stderr.decode()}")
        return json.loads(r.stdout)

    def windows(self):
        """Every visible window: [(node, (x, y, w, h) in the output's units)]."""
        out, stack = [], [self.msg("-t", "get_tree")]
        while stack:
            n = stack.pop()
            if n.get("visible") and n.get("pid"):
                r, w = n["rect"], n["window_rect"]
                if w["width"] and w["height"]:
                    out.append((n, (r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])))
            stack += n.get("nodes", []) + n.get("floating_nodes", [])
        return out

    def kill(self):
        """Ends the compositor at once, as a crash would."""
        for pid in subprocess.run(["pgrep", "-P", str(self.proc.pid)], capture_output=True, text=True).stdout.split():
            os.kill(int(pid), signal.SIGKILL)
        self.proc.wait(5)

    def close(self):
        for p in (self.keyboard, self.proc):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
