#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The release: tools/release.sh run twice on the commit checked out, both
times signing the Windows files with a throwaway self-signed certificate.

Each run must write the five files and SHA256SUMS (which sha256sum -c
accepts), a source archive with no .git and no build folder whose own build
passed the unit tests, a Debian package lintian finds nothing wrong with,
and Windows files whose signatures osslsigncode verifies against the
certificate (and not against another). The two runs are then compared file
by file: each must be the same bytes.

    python3 tests/install/release_test.py [--keep DIR]

It takes a few minutes (two full releases); tools/check.sh runs it once.
"""

import argparse
import hashlib
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print(f"FAIL: {message}")
    return ok


def version():
    text = open(os.path.join(ROOT, "cmake/version_record.cmake"), encoding="utf-8").read()
    return re.search(r'^torvane_version_entry\(ProductVersion\s+"([^"]+)"\)', text, re.M).group(1)


def artefacts(v):
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True, text=True).stdout.strip()
    return {
        "Debian package": f"torvane_{v}_{arch}.deb",
        "portable zip": f"torvane-{v}-win64.zip",
        "installer": f"torvane-{v}-win64-setup.exe",
        "web page": f"torvane-{v}-web.html",
        "source archive": f"torvane-{v}.tar.gz",
    }


def make_certificate(folder, name):
    cert, key = os.path.join(folder, f"{name}.pem"), os.path.join(folder, f"{name}-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", f"/CN={name}", "-addext", "extendedKeyUsage=codeSigning",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def verifies(exe, ca):
    r = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", exe], capture_output=True, text=True)
    return r.returncode == 0


def release(out, cert, key, log):
    env = dict(os.environ, TORVANE_SIGN_CERT=cert, TORVANE_SIGN_KEY=key)
    with open(log, "w") as f:
        r = subprocess.run(["bash", os.path.join(ROOT, "tools/release.sh"), "--out", out],
                           cwd=ROOT, env=env, stdout=f, stderr=subprocess.STDOUT)
    text = open(log, errors="replace").read()
    if not check(r.returncode == 0, f"tools/release.sh --out {out} failed ({r.returncode}); the end of {log}:"):
        print(text[-4000:])
        return None
    return text


def check_run(out, log_text, names, v, cert, other_cert, work):
    present = sorted(os.listdir(out))
    check(present == sorted(list(names.values()) + ["SHA256SUMS"]), f"{out} holds {present}")
    # The checksums cover the five files, and hold.
    sums = {}
    for line in open(os.path.join(out, "SHA256SUMS")):
        digest, name = line.rstrip("\n").split("  ", 1)
        sums[name] = digest
    check(sorted(sums) == sorted(names.values()), f"SHA256SUMS lists {sorted(sums)}")
    r = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=out, capture_output=True, text=True)
    check(r.returncode == 0, f"sha256sum -c fails in {out}: {r.stdout}{r.stderr}")
    for name, digest in sums.items():
        with open(os.path.join(out, name), "rb") as f:
            check(hashlib.sha256(f.read()).hexdigest() == digest, f"{name}: SHA256SUMS has another sum")

    # The source: the committed files under one folder, no .git, no build
    # folder; the release built it, unpacked without git, and its unit tests
    # passed.
    with tarfile.open(os.path.join(out, names["source archive"])) as tar:
        members = tar.getnames()
    top = f"torvane-{v}"
    check(all(m == top or m.startswith(top + "/") for m in members), "the source archive is not all under " + top)
    check(f"{top}/CMakeLists.txt" in members and f"{top}/CHANGELOG.md" in members, "the source archive lacks files")
    stray = [m for m in members
             if re.search(r"(^|/)\.git(/|$)", m) or re.match(r"(build[^/]*|dist)(/|$)", m[len(top) + 1:])]
    check(not stray, f"the source archive holds {stray[:5]}")
    passed = re.search(r"100% tests passed, 0 tests failed out of (\d+)", log_text)
    check(passed and int(passed.group(1)) > 0, "the release did not show the unit tests passing in its own build")

    r = subprocess.run(["lintian", "--fail-on", "error,warning", os.path.join(out, names["Debian package"])],
                       capture_output=True, text=True)
    check(r.returncode == 0, f"lintian on the released package: {r.stdout}{r.stderr}")

    # Signed, by this certificate: the installer, and the program in the zip.
    installer = os.path.join(out, names["installer"])
    with zipfile.ZipFile(os.path.join(out, names["portable zip"])) as z:
        program = os.path.join(work, "torvane.exe")
        with open(program, "wb") as f:
            f.write(z.read(f"torvane-{v}-win64/torvane.exe"))
    for what, exe in (("the installer", installer), ("torvane.exe in the zip", program)):
        check(verifies(exe, cert), f"{what} does not verify against the signing certificate")
        check(not verifies(exe, other_cert), f"{what} verifies against a certificate that did not sign it")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--keep", help="write the two releases here and keep them")
    args = parser.parse_args()
    v = version()
    names = artefacts(v)
    with tempfile.TemporaryDirectory(prefix="torvane-release-test.") as tmp:
        base = os.path.abspath(args.keep) if args.keep else tmp
        os.makedirs(base, exist_ok=True)
        cert, key = make_certificate(tmp, "Torvane test signer")
        other_cert, _ = make_certificate(tmp, "Someone else")
        outs = []
        for run in ("first", "second"):
            out = os.path.join(base, run)
            print(f"release_test: the {run} release, into {out}", flush=True)
            text = release(out, cert, key, os.path.join(base, f"{run}.log"))
            if text is None:
                break
            check_run(out, text, names, v, cert, other_cert, tmp)
            outs.append(out)
        if len(outs) == 2:
            print("release_test: the two releases of one commit, file by file:")
            for what, name in names.items():
                same = open(os.path.join(outs[0], name), "rb").read() == open(os.path.join(outs[1], name), "rb").read()
                print(f"  {name:32} {'same bytes' if same else 'DIFFERENT'} ({what})")
                check(same, f"the {what} {name} is not the same bytes in both runs")
    if failures:
        print(f"release_test: {len(failures)} failed")
        return 1
    print("release_test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
