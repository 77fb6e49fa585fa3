#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The docs against the program. The command line's own table (the options
host/command_line.cpp gives CLI11) is what `torvane --help` prints; the
manual page must describe exactly those options, with the same values, and
every exit status the programs really end with; the README's list of keys
must be the keys the manual page names and hold every key --help names.

    docs_test.py --source DIR --torvane PROGRAM --sim PROGRAM CASE

CASE is one of:
  options      the table, --help, the manual page's SYNOPSIS and OPTIONS
  exit         the exit statuses of torvane and torvane-sim, run in a table
               of cases, against the manual page's EXIT STATUS and NOTES
  keys         the README's key list, the manual page's keys, --help's keys
  sim_options  torvane-sim --help against the manual page's NOTES
  japanese     the Japanese manual page against the English one: the same
               options, exit statuses, environment variables and
               torvane-sim statuses, section for section; README.ja.md's
               key list against the README's
  checker      the checks above on doctored copies of the docs: each fault
               put in must be found
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

# --- The manual page's source, read as text -------------------------------

ESCAPES = [
    ("\\-", "-"), ("\\(lq", "\u201c"), ("\\(rq", "\u201d"), ("\\(aq", "'"), ("\\(mu", "x"),
    ("\\(rs", "\\"), ("\\(bu", "*"), ("\\en", "\\n"), ("\\fI", ""), ("\\fB", ""), ("\\fR", ""), ("\\fP", ""),
]


def unescape(text):
    for escape, plain in ESCAPES:
        text = text.replace(escape, plain)
    return text


def macro_args(line):
    """A request line's name and its arguments, roff's quotes taken off."""
    name, _, rest = line[1:].partition(" ")
    try:
        args = shlex.split(unescape(rest), posix=True)
    except ValueError:
        args = unescape(rest).split()
    return name, args


def plain(lines):
    """The words of some lines of the page, the requests' names left out."""
    words = []
    for line in lines:
        if line.startswith(".\\\""):
            continue
        if line.startswith("."):
            _, args = macro_args(line)
            words.append("".join(args) if line[1:3] in ("BR", "RB", "BI", "IB", "IR", "RI") else " ".join(args))
        else:
            words.append(unescape(line))
    return " ".join(" ".join(words).split())


def sections(page):
    """The page's sections by their .SH titles, each as its list of lines."""
    found, title = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            title = line[4:].strip().strip('"')
            found[title] = []
        elif title is not None:
            found[title].append(line)
    return found


def tagged_entries(lines):
    """The .TP entries of a section: (the tag's words, the body's text)."""
    entries = []
    i = 0
    while i < len(lines):
        if lines[i] == ".TP" and i + 1 < len(lines):
            tag = plain([lines[i + 1]])
            body = []
            i += 2
            while i < len(lines) and lines[i] not in (".TP", ".PP", ".TQ"):
                body.append(lines[i])
                i += 1
            if i < len(lines) and lines[i] == ".TQ":  # another tag for the same body
                i += 1
            entries.append((tag, plain(body)))
        else:
            i += 1
    return entries


def bold_words(lines):
    """What a section sets in bold: .B's argument, and the bold halves of
    .BR, .RB, .BI and .IB."""
    bold = []
    for line in lines:
        if not line.startswith("."):
            continue
        name, args = macro_args(line)
        if name == "B":
            bold.append(" ".join(args))
        elif name in ("BR", "BI"):
            bold.extend(args[0::2])
        elif name in ("RB", "IB"):
            bold.extend(args[1::2])
    return bold


def man_options(page):
    """OPTIONS: {option: its value's name or None}, in the page's order."""
    options = {}
    for tag, _ in tagged_entries(sections(page).get("OPTIONS", [])):
        words = tag.split()
        if words and words[0].startswith("--"):
            options[words[0]] = words[1] if len(words) > 1 else None
    return options


def man_synopsis_options(page):
    return set(re.findall(r"--[a-z][a-z-]*", plain(sections(page).get("SYNOPSIS", []))))


def man_statuses(lines):
    """The exit statuses a section lists: {"0": text, ..., "128+n": text}."""
    statuses = {}
    for tag, body in tagged_entries(lines):
        if re.fullmatch(r"\d+|128\+ ?n", tag):
            statuses[tag.replace(" ", "")] = body
    return statuses


# --- The command line's own table and --help ------------------------------


def table_options(command_line_cpp):
    """The options host/command_line.cpp gives CLI11: {option: value name}."""
    options = {}
    for match in re.finditer(r"(set_help_flag|set_version_flag|add_option|add_flag)\(\s*\"(--[a-z-]+)\"",
                             command_line_cpp):
        # To the statement's end: a ";" that ends a line (a help text may hold one).
        end = re.compile(r";\s*$", re.M).search(command_line_cpp, match.end())
        statement = command_line_cpp[match.end():end.start() if end else len(command_line_cpp)]
        value = re.search(r"type_name\(\"([^\"]+)\"\)", statement)
        options[match.group(2)] = value.group(1) if value else None
    return options


def help_options(help_text):
    """The options a --help lists, one a line: {option: value name}."""
    options = {}
    for line in help_text.splitlines():
        match = re.match(r"\s+(--[a-z][a-z-]*)(?: ([A-Z]+))?(?:\s{2,}|$)", line)
        if match:
            options[match.group(1)] = match.group(2)
    return options


# --- Keys ----------------------------------------------------------------


def key_names(key_codes_h):
    """The keys' names, from runtime/key_codes.h: kCapsLock is "Caps Lock"."""
    names = set()
    for name in re.findall(r"inline constexpr Code k([A-Za-z]+)\b", key_codes_h):
        names.add(name)
        names.add(re.sub(r"(?<=[a-z])(?=[A-Z])", " ", name))
    names.discard("A")  # the first of the letters' range, not a key's name
    return names


def is_key(text, names):
    parts = text.split("+")
    return all(part in names for part in parts)


def keys_named_in(text, names):
    """The keys and chords (Alt+Enter) a text names, as whole words."""
    found = set()
    for word in re.findall(r"[A-Za-z]+(?:\+[A-Za-z]+)*", text):
        if is_key(word, names):
            found.add(word)
    return found


def readme_keys(readme):
    """The README's key list: the bold keys in the first column of the table
    under "How to play"."""
    part = readme.split("## How to play", 1)
    if len(part) < 2:
        return None
    keys = set()
    for line in part[1].split("\n## ", 1)[0].splitlines():
        if not line.startswith("|") or line.startswith("|---"):
            continue
        first = line.split("|")[1]
        keys.update(re.findall(r"\*\*([^*]+)\*\*", first))
    return keys


# --- The checks ------------------------------------------------------------


def check_options(table, help_text, page):
    problems = []
    helped = help_options(help_text)
    if helped != table:
        problems.append(f"--help lists {sorted(helped.items())}, the command line's table {sorted(table.items())}")
    described = man_options(page)
    for option, value in table.items():
        if option not in described:
            problems.append(f"the manual page's OPTIONS do not describe {option}")
        elif described[option] != value:
            problems.append(f"the manual page gives {option} the value {described[option]}, the program {value}")
    for option in described:
        if option not in table:
            problems.append(f"the manual page's OPTIONS describe {option}, which the program does not take")
    synopsis = man_synopsis_options(page)
    for option in table:
        if option not in synopsis:
            problems.append(f"the manual page's SYNOPSIS leaves out {option}")
    return problems


def check_exits(observed, documented, where):
    """observed: (what was run, its status, its standard error, words the
    documentation of that status must hold). documented: {status: text}."""
    problems = []
    for what, status, err, words in observed:
        entry = documented.get(str(status))
        if entry is None and status > 128:
            entry = documented.get("128+n")
        if entry is None:
            problems.append(f"{what} exits with {status}, which {where} does not list")
            continue
        text = entry.lower()
        for word in words:
            if word.lower() not in text:
                problems.append(f"{what} exits with {status}, but {where} says nothing of {word!r} there")
        # A start that fails says why on one line, and the page quotes its
        # beginning under the status it ends with.
        if status == 1 and err.startswith("torvane: "):
            lead = ":".join(err.splitlines()[0].split(":")[:2])
            if lead.lower() not in text:
                problems.append(f"{what} ends with 1 and \"{lead}: ...\", which {where} does not quote under 1")
    # And no status listed that nothing ends with (a signal's excepted: these
    # cases send none).
    ended = {str(status) for _, status, _, _ in observed}
    for status in documented:
        if status.isdigit() and status not in ended:
            problems.append(f"{where} lists the status {status}, which none of the cases ends with")
    return problems


def check_keys(readme, page, help_text, names):
    problems = []
    listed = readme_keys(readme)
    if not listed:
        return ["the README has no key list under \"How to play\""]
    for key in sorted(listed):
        if not is_key(key, names):
            problems.append(f"the README lists {key!r}, which is no key of runtime/key_codes.h")
    in_page = {word for word in bold_words(sections(page).get("DESCRIPTION", [])) if is_key(word, names)}
    for key in sorted(in_page - listed):
        problems.append(f"the manual page names the key {key}, the README's key list does not")
    for key in sorted(listed - in_page):
        problems.append(f"the README lists the key {key}, the manual page's DESCRIPTION does not name it")
    for key in sorted(keys_named_in(help_text, names) - listed):
        problems.append(f"--help names the key {key}, the README's key list does not")
    return problems


def check_sim_options(sim_help, page):
    notes = plain(sections(page).get("NOTES", []))
    problems = []
    options = help_options(sim_help)
    if not options:
        problems.append("torvane-sim --help lists no option")
    for option in options:
        if option not in notes:
            problems.append(f"torvane-sim --help lists {option}, the manual page's NOTES do not")
    usage = re.search(r"Usage: (torvane-sim[^\n]*)", sim_help)
    if usage and usage.group(1).strip() not in notes:
        problems.append(f"the manual page's NOTES do not give torvane-sim's usage, {usage.group(1).strip()!r}")
    return problems


# The Japanese manual page's sections, by the English page's names.
JAPANESE_SECTIONS = {"OPTIONS": "オプション", "EXIT STATUS": "終了ステータス", "ENVIRONMENT": "環境変数",
                     "SETTINGS": "設定", "FILES": "ファイル", "NOTES": "注意"}


def tags(lines):
    return [tag for tag, _ in tagged_entries(lines)]


def check_japanese(page, page_ja, readme, readme_ja):
    """The Japanese page says what the English one says: the same entries in
    the same sections, in the same order; and the Japanese README lists the
    same keys as the README."""
    problems = []
    english, japanese = sections(page), sections(page_ja)
    for name, name_ja in JAPANESE_SECTIONS.items():
        if name_ja not in japanese:
            problems.append(f"the Japanese manual page has no {name_ja} ({name})")
            continue
        want, got = tags(english.get(name, [])), tags(japanese[name_ja])
        for tag in want:
            if tag not in got:
                problems.append(f"the Japanese manual page's {name_ja} leaves out {tag!r}, which {name} gives")
        for tag in got:
            if tag not in want:
                problems.append(f"the Japanese manual page's {name_ja} gives {tag!r}, which {name} does not")
        if not problems and want != got:
            problems.append(f"the Japanese manual page's {name_ja} gives its entries in another order than {name}")
    synopsis_ja = set(re.findall(r"--[a-z][a-z-]*", plain(japanese.get("書式", []))))
    if man_synopsis_options(page) != synopsis_ja:
        problems.append("the Japanese manual page's SYNOPSIS names other options than the English one")
    keys, keys_ja = readme_keys(readme), readme_keys(readme_ja.replace("## 遊び方", "## How to play", 1))
    if keys != keys_ja:
        problems.append(f"README.ja.md lists the keys {sorted(keys_ja or [])}, the README {sorted(keys or [])}")
    return problems


# --- Running the programs ---------------------------------------------------


def run(program, args, env=None, stdin_text="", stdout=None):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    environment.update(env or {})
    result = subprocess.run([program] + args, input=stdin_text.encode(), env=environment, timeout=60,
                            stdout=stdout if stdout is not None else subprocess.PIPE, stderr=subprocess.PIPE)
    out = result.stdout.decode(errors="replace") if result.stdout is not None else ""
    return result.returncode, out, result.stderr.decode(errors="replace")


def observe_torvane(torvane, folder):
    """The desktop game in cases that end before a window opens: the status
    each really ends with, and what the page must say of it."""
    recording = os.path.join(folder, "game.txt")
    with open(recording, "w") as f:
        f.write("# torvane replay 1\ntick\n")
    cases = [
        ("--help", ["--help"], {}, ["--help"]),
        ("--version", ["--version"], {}, ["--version"]),
        ("an unknown option", ["--no-such-option"], {}, ["unknown option"]),
        ("--scale 9", ["--scale", "9"], {}, ["--scale", "1 to 8"]),
        ("--record without its file", ["--record"], {}, ["missing value"]),
        ("a missing --replay file", ["--replay", os.path.join(folder, "none.txt")], {}, ["replay", "missing"]),
        ("a --replay that is a folder", ["--replay", folder], {}, ["folder"]),
        ("a --record in no folder", ["--record", os.path.join(folder, "none", "x.txt")], {},
         ["recording file that cannot be written"]),
        ("--replay and --record of one file", ["--replay", recording, "--record", recording], {}, ["same file"]),
        ("no display", [], {}, ["no display"]),
        ("SDL_VIDEODRIVER=dummy", [], {"SDL_VIDEODRIVER": "dummy"}, ["dummy"]),
    ]
    observed = []
    for what, args, env, words in cases:
        status, _, err = run(torvane, args, env)
        observed.append((f"torvane ({what})", status, err, words))
    return observed


def observe_sim(sim, folder):
    observed = []
    cases = [
        ("--help", ["--help"], "", ["--help"]),
        ("a script run to its end", [], "tick\nkey 90\ntick\n", ["ran to its end"]),
        ("an unknown option", ["--no-such-option"], "", ["command line"]),
        ("a line that is no event", [], "tick\nnonsense\n", ["line it cannot read"]),
        ("a line too long", [], "x" * 5000 + "\n", ["4096 bytes"]),
        ("a missing file", [os.path.join(folder, "none.txt")], "", ["missing file"]),
        ("a folder", [folder], "", ["folder"]),
    ]
    for what, args, stdin_text, words in cases:
        status, _, err = run(sim, args, stdin_text=stdin_text)
        observed.append((f"torvane-sim ({what})", status, err, words))
    with open("/dev/full", "wb") as full:
        status, _, err = run(sim, [], stdin_text="tick\n" * 50, stdout=full)
    observed.append(("torvane-sim (output to a full disk)", status, err, ["output could not be written"]))
    return observed


# --- The cases -----------------------------------------------------------


class Sources:
    def __init__(self, root):
        def read(path):
            with open(os.path.join(root, path), encoding="utf-8") as f:
                return f.read()

        self.page = read("packaging/torvane.6.in")
        self.page_ja = read("packaging/torvane.ja.6.in")
        self.readme = read("README.md")
        self.readme_ja = read("README.ja.md")
        self.table = table_options(read("host/command_line.cpp"))
        self.names = key_names(read("runtime/key_codes.h"))


def exit_problems(page, torvane_observed, sim_observed):
    parts = sections(page)
    return (check_exits(torvane_observed, man_statuses(parts.get("EXIT STATUS", [])), "the manual page's EXIT STATUS")
            + check_exits(sim_observed, man_statuses(parts.get("NOTES", [])), "the manual page's NOTES"))


def self_check(src, help_text, sim_help, torvane_observed, sim_observed):
    """Each fault put into a copy of the docs (or of what the programs say)
    must be found; the docs as they are must pass."""
    page, readme = src.page, src.readme

    def without_entry(text, section, tag_line):
        """The page without the .TP entry whose tag is `tag_line`."""
        lines = text.splitlines()
        start = lines.index(".SH " + section)
        at = next(i for i in range(start, len(lines)) if lines[i] == ".TP" and lines[i + 1] == tag_line)
        end = next(i for i in range(at + 1, len(lines)) if lines[i] in (".TP", ".PP") or lines[i].startswith(".SH "))
        return "\n".join(lines[:at] + lines[end:]) + "\n"

    faults = [
        ("an option the page leaves out", lambda: check_options(
            src.table, help_text, without_entry(page, "OPTIONS", '.BI \\-\\-scale " N"'))),
        ("an option the page names with another value", lambda: check_options(
            src.table, help_text, page.replace('.BI \\-\\-record " FILE"', '.BI \\-\\-record " PATH"'))),
        ("an option --help lists and the table lacks", lambda: check_options(
            src.table, help_text + "  --speed N                   Faster bulls\n", page)),
        ("an option the page describes and the program does not take", lambda: check_options(
            src.table, help_text, page.replace(".SH EXIT STATUS", ".TP\n.B \\-\\-mute\nNo sound.\n.SH EXIT STATUS"))),
        ("an exit status documented nowhere", lambda: exit_problems(
            without_entry(page, "EXIT STATUS", ".B 1"), torvane_observed, sim_observed)),
        ("a failed start's line the page does not quote", lambda: exit_problems(
            page.replace("torvane: cannot open the game window: ", "no window: "), torvane_observed, sim_observed)),
        ("a torvane-sim status documented nowhere", lambda: exit_problems(
            without_entry(page, "NOTES", ".B 2"), torvane_observed, sim_observed)),
        ("a status the program ends with that no entry lists", lambda: check_exits(
            [("torvane (made up)", 3, "torvane: nothing\n", [])],
            man_statuses(sections(page)["EXIT STATUS"]), "EXIT STATUS")),
        ("a status the page lists that nothing ends with", lambda: exit_problems(
            page.replace(".SH ENVIRONMENT", ".TP\n.B 3\nThe bull won.\n.SH ENVIRONMENT"), torvane_observed,
            sim_observed)),
        ("a key the README's list leaves out", lambda: check_keys(
            readme.replace("| **Alt+Enter** |", "| fullscreen |"), page, help_text, src.names)),
        ("a key --help names and the README does not", lambda: check_keys(
            readme, page, help_text + "Tab shows the best score\n", src.names)),
        ("a README key that is no key", lambda: check_keys(
            readme.replace("**Pause**", "**Pause**, **Break**"), page, help_text, src.names)),
        ("a torvane-sim option the page does not name", lambda: check_sim_options(
            sim_help + "  --speed    Faster\n", page)),
        ("an option the Japanese page leaves out", lambda: check_japanese(
            page, without_entry(src.page_ja, "オプション", '.BI \\-\\-scale " N"'), readme, src.readme_ja)),
        ("an exit status the Japanese page leaves out", lambda: check_japanese(
            page, without_entry(src.page_ja, "終了ステータス", ".B 2"), readme, src.readme_ja)),
        ("an environment variable only the English page has", lambda: check_japanese(
            page.replace(".SH FILES", ".TP\n.B TORVANE_SPEED\nFaster bulls.\n.SH FILES"), src.page_ja, readme,
            src.readme_ja)),
        ("a key the Japanese README leaves out", lambda: check_japanese(
            page, src.page_ja, readme, src.readme_ja.replace("| **Alt+Enter** |", "| 全画面 |"))),
    ]
    problems = []
    for what, check in faults:
        if not check():
            problems.append(f"the checks did not find {what}")
    clean = (check_options(src.table, help_text, page) + exit_problems(page, torvane_observed, sim_observed)
             + check_keys(readme, page, help_text, src.names) + check_sim_options(sim_help, page)
             + check_japanese(page, src.page_ja, readme, src.readme_ja))
    problems.extend("on the docs as they are: " + p for p in clean)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--torvane", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("case", choices=["options", "exit", "keys", "sim_options", "japanese", "checker"])
    a = parser.parse_args()
    src = Sources(a.source)
    status, help_text, err = run(a.torvane, ["--help"])
    if status != 0:
        print(f"FAIL: torvane --help exits with {status}: {err}")
        return 1
    status, sim_help, err = run(a.sim, ["--help"])
    if status != 0:
        print(f"FAIL: torvane-sim --help exits with {status}: {err}")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        if a.case in ("exit", "checker"):
            torvane_observed, sim_observed = observe_torvane(a.torvane, folder), observe_sim(a.sim, folder)
        if a.case == "options":
            problems = check_options(src.table, help_text, src.page)
        elif a.case == "exit":
            problems = exit_problems(src.page, torvane_observed, sim_observed)
        elif a.case == "keys":
            problems = check_keys(src.readme, src.page, help_text, src.names)
        elif a.case == "sim_options":
            problems = check_sim_options(sim_help, src.page)
        elif a.case == "japanese":
            problems = check_japanese(src.page, src.page_ja, src.readme, src.readme_ja)
        else:
            problems = self_check(src, help_text, sim_help, torvane_observed, sim_observed)
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
