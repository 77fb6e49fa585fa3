#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""include_paths.py on a small made-up tree: it names every include that
climbs with "..", in either quotes and however the directive is spaced, and
nothing else: not a plain folder/file include, a system header, a commented-
out line, a file name with dots in it, or a file in a build folder.

    include_paths_test.py PATH/TO/include_paths.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None

# (path, content, the line numbers the tool must name)
CASES = [
    ("game/form1.cpp", '#include "game/form1.h"\n#include "../host/timer_schedule.h"\n', [2]),
    ("ui/a.h", "#pragma once\n#  include <../runtime/value.h>\n", [2]),
    ("ui/b.cpp", '#include"ui/../host/session.h"\n', [1]),
    ("ui/c.cpp", '#include "..\\host\\session.h"\n', [1]),
    ("host/d.cpp.in", '#include "../ui/form.h"\nint n = @N@;\n', [1]),
    ("host/fine.cpp", '#include "host/session.h"\n#include <vector>\n// #include "../ui/form.h"\n'
                      '#include "ui/form..h"\n#include "ui/.hidden.h"\n', []),
    ("notes.txt", '#include "../not/cpp.h"\n', []),
    ("build/gen.cpp", '#include "../host/session.h"\n', []),  # a build tree at the root
]


class IncludePaths(unittest.TestCase):
    def run_tool(self, root):
        return subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)

    def make_tree(self, root, cases):
        for path, content, _ in cases:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", newline="") as f:
                f.write(content)

    def test_names_each_climbing_include_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as root:
            self.make_tree(root, CASES)
            r = self.run_tool(root)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            named = sorted(line.strip().split(": ", 1)[0] for line in r.stdout.splitlines()[1:])
            wanted = sorted(f"{path}:{n}" for path, _, lines in CASES for n in lines)
            self.assertEqual(named, wanted)

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            self.make_tree(root, [c for c in CASES if not c[2]])
            r = self.run_tool(root)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertEqual(r.stdout, "")


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
