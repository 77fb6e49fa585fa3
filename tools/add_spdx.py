#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Puts one SPDX-License-Identifier line at the top of every source file,
script and CMake file of Torvane's, in the comment form of the file's
language:

    tools/add_spdx.py            stamps the files that lack the line
    tools/add_spdx.py --check    lists them and exits 1 if there are any

The files are the ones git tracks (every file under the root, less build
trees, when the root is not a git checkout). A file that already names a
licence in its first lines is left as it is, so running it twice changes
nothing. Shebang lines and XML or HTML declarations stay first; the line
goes right after them.

Files with no comment syntax, or whose bytes are compared exactly, are not
touched: pictures, golden traces and scripts, JSON, package lists, the
documentation. The AppStream metainfo is metadata under CC0-1.0 (its
metadata_license says so), so its line names CC0-1.0 instead of MIT.
"""

import argparse
import os
import subprocess
import sys

LICENCE = "MIT"
TAG = "SPDX-License-Identifier:"
LOOK = 5  # how many lines from the top an existing tag is looked for in

# Comment forms: (start, end) around the tag.
SLASHES = ("// ", "")
HASH = ("# ", "")
XML = ("<!-- ", " -->")
CSS = ("/* ", " */")
REM = ("REM ", "")
SEMICOLON = ("; ", "")

BY_SUFFIX = {
    ".cpp": SLASHES, ".cc": SLASHES, ".cxx": SLASHES, ".h": SLASHES, ".hpp": SLASHES, ".c": SLASHES,
    ".js": SLASHES, ".mjs": SLASHES, ".ts": SLASHES, ".rc": SLASHES,
    ".py": HASH, ".sh": HASH, ".bash": HASH, ".cmake": HASH, ".desktop": HASH, ".ps1": HASH,
    ".nsi": HASH, ".nsh": HASH, ".yml": HASH, ".yaml": HASH, ".toml": HASH,
    ".xml": XML, ".html": XML, ".htm": XML, ".manifest": XML, ".svg": XML,
    ".css": CSS,
    ".bat": REM, ".cmd": REM,
    ".iss": SEMICOLON,
}
BY_NAME = {"CMakeLists.txt": HASH}

# Left alone whatever their suffix: exact-byte fixtures and data.
SKIP_SUFFIXES = (".png", ".trace", ".script", ".json", ".md", ".txt", ".gz", ".pcf", ".ico", ".zip")
SKIP_NAMES = {"LICENSE"}


def licence_for(path):
    return "CC0-1.0" if ".metainfo.xml" in os.path.basename(path) else LICENCE


def comment_form(path, first_line):
    """The comment form for the file, or None for a file that is not stamped."""
    name = os.path.basename(path)
    if name in SKIP_NAMES:
        return None
    if name in BY_NAME:
        return BY_NAME[name]
    # A template takes the syntax of what it is configured into: x.cpp.in is C++.
    stem = name[:-3] if name.endswith(".in") else name
    suffix = os.path.splitext(stem)[1].lower()
    if suffix in SKIP_SUFFIXES:
        return None
    if suffix in BY_SUFFIX:
        return BY_SUFFIX[suffix]
    # A script with no suffix: its shebang says what it is.
    if first_line.startswith(b"#!") and any(s in first_line for s in (b"sh", b"python", b"cmake")):
        return HASH
    return None


def tracked_files(root):
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"], capture_output=True, check=True)
        if os.path.realpath(top.stdout.decode().strip()) == os.path.realpath(root):
            out = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True).stdout
            return sorted(p for p in out.decode().split("\0") if p and os.path.isfile(os.path.join(root, p)))
    except (OSError, subprocess.CalledProcessError):
        pass
    # Not a git checkout (an unpacked source archive): every file, less the build trees.
    found = []
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        dirs[:] = [d for d in dirs if not d.startswith(".git") and not (rel == "." and d.startswith("build"))]
        found += [os.path.normpath(os.path.join(rel, f)) for f in files]
    return sorted(found)


def has_tag(data):
    return any(TAG.encode() in line for line in data.splitlines()[:LOOK])


def insertion_point(data, form):
    """Byte offset the tag's line goes at: after a shebang, or an XML/HTML declaration."""
    if data.startswith(b"#!"):
        at = data.find(b"\n") + 1 or len(data)
        # A Python encoding line must stay in the first two lines.
        if data[at:at + 1] == b"#" and b"coding" in data[at:data.find(b"\n", at)]:
            at = data.find(b"\n", at) + 1 or len(data)
        return at
    if form == XML:
        head = data.lstrip()
        lead = len(data) - len(head)
        for opening, closing in ((b"<?xml", b"?>"), (b"<!DOCTYPE", b">"), (b"<!doctype", b">")):
            if head.startswith(opening):
                end = data.find(closing, lead) + len(closing)
                newline = data.find(b"\n", end)
                return len(data) if newline < 0 else newline + 1
    return 0


def stamped(data, form, licence):
    newline = b"\r\n" if b"\r\n" in data[:200] else b"\n"
    line = (form[0] + TAG + " " + licence + form[1]).encode() + newline
    at = insertion_point(data, form)
    if at == len(data) and data and not data.endswith(b"\n"):
        line = newline + line
    return data[:at] + line + data[at:]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only list the files that lack the line; exit 1 if any do")
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                    help="the source tree (default: the one this script is in)")
    ap.add_argument("files", nargs="*", help="these files only (relative to the root)")
    args = ap.parse_args()

    missing = []
    for rel in args.files or tracked_files(args.root):
        path = os.path.join(args.root, rel)
        with open(path, "rb") as f:
            data = f.read()
        form = comment_form(rel.replace(os.sep, "/"), data.split(b"\n", 1)[0])
        if form is None or has_tag(data):
            continue
        missing.append(rel)
        if not args.check:
            with open(path, "wb") as f:
                f.write(stamped(data, form, licence_for(rel)))

    if args.check:
        for rel in missing:
            print(f"{rel}: no {TAG} line")
        if missing:
            print(f"{len(missing)} files lack the licence line: run tools/add_spdx.py", file=sys.stderr)
            return 1
        return 0
    for rel in missing:
        print(f"stamped {rel}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
