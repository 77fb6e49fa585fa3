#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Refuses an #include whose path climbs with "..".

A header is included as "folder/file.h" and found through the include
directory its layer's target gives (cmake/layers.cmake), which holds that
one folder alone: that is how an include that runs up the layers fails to
build. A path that climbs ("../host/timer_schedule.h") finds the header
beside the file instead, in any layer, and slips past the rule.

    include_paths.py ROOT   lists each climbing include (file:line: text), exit 1 if there is one

The C++ files are those git tracks under ROOT, or, outside a git work tree
(an unpacked source archive), every one but those in build folders.
"""

import os
import re
import subprocess
import sys

EXTENSIONS = (".cpp", ".h", ".cc", ".hpp", ".c", ".cpp.in", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]*)[">]')


def sources(root):
    r = subprocess.run(["git", "-C", root, "ls-files", "--full-name", "--", "."], capture_output=True, text=True)
    top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"], capture_output=True, text=True)
    if r.returncode == 0 and top.returncode == 0 and os.path.samefile(top.stdout.strip(), root):
        names = r.stdout.splitlines()
    else:
        names = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d != ".git" and not (folder == root and d.startswith("build"))]
            names += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(n for n in names if n.endswith(EXTENSIONS))


def climbing_includes(root):
    found = []
    for name in sources(root):
        with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m and ".." in re.split(r"[/\\]", m.group(1)):
                    found.append(f"{name}:{number}: {line.strip()}")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} ROOT")
    found = climbing_includes(os.path.abspath(sys.argv[1]))
    if found:
        print("Includes that climb with '..' (include a header as \"folder/file.h\" and link its layer's target):")
        print("\n".join("  " + f for f in found))
        sys.exit(1)


if __name__ == "__main__":
    main()
