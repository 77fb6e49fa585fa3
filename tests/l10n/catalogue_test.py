#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The catalogue of the texts around the game (po/ja.po) against the
sources. xgettext finds every text the sources hand to Tr or mark with N_
(the C++), to tr and torvaneTr (the page's JavaScript), and the words of the
page's HTML (its text, accessible names and tooltips, but what is marked
translate="no", the game's own); po2cpp --check then fails on a
text the catalogue does not translate, a translation marked fuzzy, or one
whose placeholders ({file}, {why}) are not its English text's; and gettext's
own msgfmt --check reads the file as a translator's tools will.

    catalogue_test.py --source DIR --po2cpp PROGRAM CASE

CASE is one of:
  sources  po/ja.po against the texts of the sources
  checker  po2cpp --check on made-up catalogues, each with one fault put
           in, which it must find; and the table it writes leaves a faulty
           translation out, so that the program shows the English
"""

import argparse
import glob
import html.parser
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import Failure, check, run  # noqa: E402

HEADER = '''msgid ""
msgstr ""
"Language: ja\\n"
"Content-Type: text/plain; charset=UTF-8\\n"

'''


class PageTexts(html.parser.HTMLParser):
    """The page's own words in its HTML: the text of its body and the
    accessible names and tooltips (aria-label, title), but in an element
    marked translate="no" (the game's own) and in a script, a style or a
    noscript (which speaks both languages itself); and its scripts' code."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts, self.scripts, self.stack = [], [], []
        self.in_body = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "body":
            self.in_body = True
        void = tag in ("meta", "link", "input", "br", "img")
        skipped = (bool(self.stack) and self.stack[-1][1]) or attrs.get("translate") == "no" \
            or tag in ("script", "style", "noscript")
        if self.in_body and not skipped:
            for name in ("aria-label", "title"):
                if attrs.get(name):
                    self.texts.append(attrs[name])
        if not void:
            self.stack.append((tag, skipped))

    def handle_endtag(self, tag):
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        if self.stack and self.stack[-1][0] == "script":
            self.scripts.append(data)
        elif self.in_body and not (self.stack and self.stack[-1][1]) and data.strip():
            self.texts.append(" ".join(data.split()))


def po_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def source_texts(source, out):
    """xgettext's template of the texts the sources use, written to `out`:
    Tr and N_ in the C++, tr and torvaneTr in the page's JavaScript and in
    the scripts of its HTML, and the HTML's own words."""
    cpp = sorted(f for pattern in ("host/*.cpp", "host/*.h", "platform/**/*.cpp", "platform/**/*.h")
                 for f in glob.glob(os.path.join(source, pattern), recursive=True))
    js = sorted(glob.glob(os.path.join(source, "platform", "**", "*.js"), recursive=True))
    shells = sorted(glob.glob(os.path.join(source, "platform", "**", "*.html"), recursive=True))
    check(cpp, f"no sources under {source}")
    html_texts = []
    folder = os.path.dirname(out)
    for n, shell in enumerate(shells):
        parser = PageTexts()
        with open(shell, encoding="utf-8") as f:
            parser.feed(f.read())
        html_texts.extend(parser.texts)
        # The build's marks ({{{ TEXTS }}}) stand for JavaScript values.
        script = os.path.join(folder, f"shell{n}.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write(re.sub(r"\{\{\{ [A-Z]+ \}\}\}", "{}", "\n".join(parser.scripts)))
        js.append(script)
    common = ["xgettext", "--from-code=UTF-8", "--omit-header", "--no-wrap", "-o", out]
    try:
        subprocess.run(common + ["--language=C++", "-k", "-kTr", "-kN_", *cpp], check=True)
        if js:
            subprocess.run(common + ["--join-existing", "--language=JavaScript", "-k", "-ktr", "-ktorvaneTr", *js],
                           check=True)
    except FileNotFoundError:
        raise Failure("xgettext is missing: install gettext (tools/deps.sh test)")
    except subprocess.CalledProcessError as e:
        raise Failure(f"xgettext failed: {e}")
    with open(out, "a", encoding="utf-8") as f:  # xgettext writes nothing when it finds no text
        for text in dict.fromkeys(html_texts):
            f.write(f"\n#: the page's HTML\nmsgid {po_string(text)}\nmsgstr \"\"\n")


def po2cpp_check(po2cpp, po, pot=None):
    result = subprocess.run([po2cpp, "--check", po] + ([pot] if pot else []), capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def case_sources(args):
    po = os.path.join(args.source, "po", "ja.po")
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "texts.pot")
        source_texts(args.source, pot)
        with open(pot, encoding="utf-8") as f:
            check(f.read().count("msgid ") >= 10, f"xgettext found almost no texts in the sources: {pot}")
        status, output = po2cpp_check(args.po2cpp, po, pot)
        print(output, end="")
        check(status == 0, f"{po} does not translate every text the sources use (above)")
    msgfmt = subprocess.run(["msgfmt", "--check", "-o", os.devnull, po], capture_output=True, text=True)
    check(msgfmt.returncode == 0, f"msgfmt --check refuses {po}:\n{msgfmt.stderr}")


# A catalogue with no fault, and faults to put into it one at a time: each
# is (what, the text to replace, its replacement, what the report must say).
GOOD = HEADER + '''msgid "cannot read it: {why}"
msgstr "読み込めません: {why}"

msgid "--replay {replay} and --record {record} are the same file"
msgstr "--replay {replay} と --record {record} は同じファイルです"

msgid "Show this help and exit"
msgstr ""
"このヘルプを表示して"
"終了します"
'''
SOURCES = '''msgid "cannot read it: {why}"
msgstr ""

msgid "--replay {replay} and --record {record} are the same file"
msgstr ""

msgid "Show this help and exit"
msgstr ""
'''
FAULTS = [
    ("no translation", 'msgstr "読み込めません: {why}"', 'msgstr ""', "has no translation"),
    ("a lost placeholder", '読み込めません: {why}', '読み込めません', "has the placeholders none where the English has {why}"),
    ("a renamed placeholder", '読み込めません: {why}', '読み込めません: {reason}', "{reason} where the English has {why}"),
    ("a placeholder too many", '読み込めません: {why}', '{why} {why}', "{why}, {why} where the English has {why}"),
    ("one of two placeholders lost", "と --record {record}", "と --record", "has the placeholders {replay} where"),
    ("fuzzy", 'msgid "cannot read it', '#, fuzzy\nmsgid "cannot read it', "is marked fuzzy"),
    ("in twice", "", None, "is in the catalogue twice"),
]


def case_checker(args):
    with tempfile.TemporaryDirectory() as tmp:
        po, pot, cpp = (os.path.join(tmp, name) for name in ("ja.po", "texts.pot", "table.cpp"))

        def write(path, text):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

        write(pot, SOURCES)
        write(po, GOOD)
        status, output = po2cpp_check(args.po2cpp, po, pot)
        check(status == 0, f"po2cpp --check refuses a good catalogue:\n{output}")
        for what, old, new, said in FAULTS:
            if new is None:
                text = GOOD + '\nmsgid "cannot read it: {why}"\nmsgstr "読めません: {why}"\n'
            else:
                check(old in GOOD, f"the fault {what!r} does not fit the catalogue")
                text = GOOD.replace(old, new, 1)
            write(po, text)
            status, output = po2cpp_check(args.po2cpp, po, pot)
            check(status != 0, f"po2cpp --check passes a catalogue with {what}:\n{text}")
            check(said in output, f"po2cpp --check does not say {said!r} of {what}:\n{output}")

        # A text the sources use that the catalogue lacks; and one the
        # catalogue has that the sources no longer use is only a note.
        write(po, GOOD)
        write(pot, SOURCES + '\nmsgid "a new line"\nmsgstr ""\n')
        status, output = po2cpp_check(args.po2cpp, po, pot)
        check(status != 0 and '"a new line" is not in the catalogue' in output,
              f"po2cpp --check does not find a text the catalogue lacks:\n{output}")
        write(pot, SOURCES.split("\n\n", 1)[1])
        status, output = po2cpp_check(args.po2cpp, po, pot)
        check(status == 0 and "is no longer used" in output,
              f"a text the sources no longer use should be a note, not a fault:\n{output}")

        # The table the build writes keeps the good translations and leaves
        # out the faulty one, saying so.
        write(po, GOOD.replace("読み込めません: {why}", "読み込めません", 1))
        result = subprocess.run([args.po2cpp, po, cpp, "kJapanese"], capture_output=True, text=True)
        check(result.returncode == 0, f"po2cpp does not write the table:\n{result.stderr}")
        with open(cpp, encoding="utf-8") as f:
            table = f.read()
        check('"--replay {replay} and --record {record} are the same file"' in table,
              "the table lacks a good translation")
        check('"Show this help and exit"' in table, "the table lacks a translation written over two lines")
        check('"cannot read it: {why}"' not in table, "the table keeps a translation that lost its placeholder")
        check("cannot read it: {why}" in result.stderr and "English" in result.stderr,
              f"po2cpp does not say it left a translation out:\n{result.stderr}")
        size = subprocess.run(["grep", "-c", "kJapaneseSize = 2;", cpp], capture_output=True, text=True)
        check(size.stdout.strip() == "1", "the table's size is not its two good entries")

        # --used-in: only the texts the given sources hold, as written or as
        # a string literal escapes them, in the C++ table and the page's
        # JavaScript alike (the page's C++ and its scripts each carry theirs).
        write(po, GOOD + '\nmsgid "it\'s \\"{name}\\""\nmsgstr "「{name}」です"\n')
        sources = os.path.join(tmp, "used.js")
        write(sources, "say(tr('it\\'s \"{name}\"'));\nerr(Tr(\"cannot read it: {why}\"));\n")
        for mode in (["kJapanese"], ["--js"]):
            out = os.path.join(tmp, "used.out")
            command = ([args.po2cpp, "--js", po, out] if mode == ["--js"] else [args.po2cpp, po, out, "kJapanese"])
            result = subprocess.run(command + ["--used-in", sources], capture_output=True, text=True)
            check(result.returncode == 0, f"po2cpp {mode} --used-in does not write the table:\n{result.stderr}")
            with open(out, encoding="utf-8") as f:
                table = f.read()
            check("cannot read it: {why}" in table and 'it\'s \\"{name}\\"' in table,
                  f"po2cpp {mode} --used-in lacks a text the sources use:\n{table}")
            check("Show this help and exit" not in table and "--replay" not in table,
                  f"po2cpp {mode} --used-in keeps texts the sources do not use:\n{table}")
        result = subprocess.run([args.po2cpp, "--js", po, cpp, "--used-in"], capture_output=True, text=True)
        check(result.returncode == 2, "po2cpp --used-in with no file is not a usage error")


CASES = {"sources": case_sources, "checker": case_checker}

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--po2cpp", required=True)
    parser.add_argument("case", choices=CASES)
    args = parser.parse_args()
    run(lambda: CASES[args.case](args), f"catalogue_test.{args.case}")
