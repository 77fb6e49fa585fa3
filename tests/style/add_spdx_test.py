#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/add_spdx.py on a small made-up tree: each kind of file gets the
line in its own comment form and in the right place, the files it must not
touch stay byte for byte, a second run changes nothing, and --check lists
exactly the files that lack the line.

    add_spdx_test.py PATH/TO/add_spdx.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None

# (path, content before, content after; None: left as it is)
CASES = [
    ("a/x.cpp", "#include <x>\n", "// SPDX-License-Identifier: MIT\n#include <x>\n"),
    ("a/x.h", "#pragma once\n", "// SPDX-License-Identifier: MIT\n#pragma once\n"),
    ("a/CMakeLists.txt", "add_library(x)\n", "# SPDX-License-Identifier: MIT\nadd_library(x)\n"),
    ("a/y.cmake", "set(A 1)", "# SPDX-License-Identifier: MIT\nset(A 1)"),
    ("run", "#!/usr/bin/env bash\nset -e\n", "#!/usr/bin/env bash\n# SPDX-License-Identifier: MIT\nset -e\n"),
    ("s.py", "#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n\"\"\"Doc.\"\"\"\n",
     "#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n# SPDX-License-Identifier: MIT\n\"\"\"Doc.\"\"\"\n"),
    ("only_shebang.sh", "#!/bin/sh", "#!/bin/sh\n# SPDX-License-Identifier: MIT\n"),
    ("note.cpp.in", "int n = @N@;\n", "// SPDX-License-Identifier: MIT\nint n = @N@;\n"),
    ("app.desktop.in", "[Desktop Entry]\n", "# SPDX-License-Identifier: MIT\n[Desktop Entry]\n"),
    ("app.metainfo.xml.in", '<?xml version="1.0"?>\n<component/>\n',
     '<?xml version="1.0"?>\n<!-- SPDX-License-Identifier: CC0-1.0 -->\n<component/>\n'),
    ("page.html", "<!DOCTYPE html>\r\n<html></html>\r\n",
     "<!DOCTYPE html>\r\n<!-- SPDX-License-Identifier: MIT -->\r\n<html></html>\r\n"),
    ("style.css", "body {}\n", "/* SPDX-License-Identifier: MIT */\nbody {}\n"),
    # Already named: left alone, whatever the licence.
    ("done.cpp", "// SPDX-License-Identifier: MIT\nint x;\n", None),
    ("other.py", "#!/usr/bin/env python3\n# SPDX-License-Identifier: BSD-2-Clause\n", None),
    # No comment form, or compared byte for byte.
    ("p.png", "\x89PNG\r\n", None),
    ("g/run.trace", "{\"tick\":0}\n", None),
    ("g/run.script", "tick\n", None),
    ("d.json", "{}\n", None),
    ("README.md", "# Title\n", None),
    ("deps/core.txt", "cmake\n", None),
    ("LICENSE", "MIT License\n", None),
    ("data.bin", "\x00\x01", None),
    ("build/gen.cpp", "int generated;\n", None),  # a build tree at the root
]


def tool(root, *args):
    return subprocess.run([sys.executable, TOOL, "--root", root, *args], capture_output=True, text=True)


class AddSpdx(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        for path, before, _ in CASES:
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(before.encode("latin-1"))

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, path):
        with open(os.path.join(self.root, path), "rb") as f:
            return f.read().decode("latin-1")

    def test_check_lists_exactly_the_files_without_the_line(self):
        r = tool(self.root, "--check")
        self.assertEqual(r.returncode, 1, r.stderr)
        listed = sorted(line.split(":")[0] for line in r.stdout.splitlines())
        self.assertEqual(listed, sorted(p for p, _, after in CASES if after is not None))
        # --check writes nothing.
        for path, before, _ in CASES:
            self.assertEqual(self.read(path), before, path)

    def test_stamps_each_file_in_its_form_and_leaves_the_rest(self):
        r = tool(self.root)
        self.assertEqual(r.returncode, 0, r.stderr)
        for path, before, after in CASES:
            with self.subTest(path=path):
                self.assertEqual(self.read(path), before if after is None else after)

    def test_second_run_changes_nothing_and_check_passes(self):
        tool(self.root)
        stamped = {p: self.read(p) for p, _, _ in CASES}
        r = tool(self.root)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, "")
        self.assertEqual({p: self.read(p) for p, _, _ in CASES}, stamped)
        r = tool(self.root, "--check")
        self.assertEqual((r.returncode, r.stdout), (0, ""), r.stderr)

    def test_in_a_git_checkout_only_tracked_files_count(self):
        git = ["git", "-C", self.root, "-c", "user.name=t", "-c", "user.email=t@t"]
        subprocess.run(git[:3] + ["init", "-q"], check=True)
        subprocess.run(git + ["add", "a/x.cpp", "run"], check=True)
        r = tool(self.root, "--check")
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(sorted(line.split(":")[0] for line in r.stdout.splitlines()), ["a/x.cpp", "run"])


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
