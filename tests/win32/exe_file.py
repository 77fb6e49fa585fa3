#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows program file itself, read as Windows reads it (no Wine needed).

    exe_file.py CASE EXE     (see CASES at the end)

version: the version resource, in Japanese (language 0411, code page 04B0),
         every string as the record has it;
icon:    the icon resource holds the bull at 32x32, pixel for pixel, and larger sizes;
imports: only DLLs that come with Windows;
gui:     a program of the Windows subsystem, for 64-bit x86.
TORVANE_HOMEPAGE and TORVANE_ICON come from the environment.
"""

import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import Failure, check  # noqa: E402

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
JAPANESE = 0x0411
UNICODE_CODE_PAGE = 0x04B0
INSTRUCTION = "向かってくる牛を倒してください。  「ｚ」で正拳突き"
# DLLs every 64-bit Windows has; the C and C++ runtimes are linked in.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "imm32.dll", "msvcrt.dll", "advapi32.dll",
                "shell32.dll", "ntdll.dll"}


class Pe:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        check(self.data[:2] == b"MZ", "not an MZ program file")
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        check(self.data[pe:pe + 4] == b"PE\0\0", "no PE header")
        self.machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", self.data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", self.data, opt)[0]
        check(self.magic == 0x20B, "not a 64-bit (PE32+) program")
        self.subsystem = struct.unpack_from("<H", self.data, opt + 68)[0]
        count = struct.unpack_from("<I", self.data, opt + 108)[0]
        self.directories = [struct.unpack_from("<II", self.data, opt + 112 + 8 * i) for i in range(count)]
        self.sections = []
        at = opt + opt_size
        for i in range(sections):
            _, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", self.data, at + 40 * i)
            self.sections.append((vaddr, max(vsize, rsize), raddr))

    def offset(self, rva):
        for vaddr, size, raddr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raddr
        raise Failure(f"address {rva:#x} is in no section")

    def cstring(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        rva, _ = self.directories[1]
        at, names = self.offset(rva), []
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if not any(entry):
                return names
            names.append(self.cstring(entry[3]))
            at += 20

    def resources(self):
        """{(type, id, language): bytes}"""
        rva, _ = self.directories[2]
        check(rva, "the program has no resources")
        base = self.offset(rva)
        out = {}

        def directory(at, path):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                key = path + (name if not name & 0x80000000 else ("named", name & 0x7FFFFFFF),)
                if target & 0x80000000:
                    directory(base + (target & 0x7FFFFFFF), key)
                else:
                    data_rva, size = struct.unpack_from("<II", self.data, base + target)
                    at_data = self.offset(data_rva)
                    out[key] = self.data[at_data:at_data + size]

        directory(base, ())
        return out


def version_blocks(data, at=0, end=None):
    """The children of a version resource block: [(key, value bytes, value type, children)]."""
    end = len(data) if end is None else end
    out = []
    while at + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if value_type == 1 else value_length
        value = data[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        out.append((key, value, value_type, version_blocks(data, children_at, at + length)))
        at = (at + length + 3) & ~3
    return out


def case_version(pe):
    versions = {k: v for k, v in pe.resources().items() if k[0] == RT_VERSION}
    check(len(versions) == 1, f"{len(versions)} version resources, not one")
    (kind, rid, language), data = next(iter(versions.items()))
    check(language == JAPANESE, f"the version resource's language is {language:#06x}, not Japanese")
    [(key, fixed, _, children)] = version_blocks(data)
    check(key == "VS_VERSION_INFO", f"the version resource is {key!r}")
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_, type_, subtype, date_ms,
     date_ls) = struct.unpack("<13I", fixed)
    check(signature == 0xFEEF04BD, "no fixed version information")
    check((file_ms, file_ls, product_ms, product_ls) == (0x10000, 0, 0x10000, 0), "the version numbers are not 1.0.0.0")
    check((flags, os_, type_, subtype, date_ms, date_ls) == (0, 4, 1, 0, 0, 0),
          f"flags {flags:#x}, os {os_:#x}, type {type_:#x}, subtype {subtype:#x}, date {date_ms:#x}{date_ls:08x}")
    blocks = {k: c for k, _, _, c in children}
    [(table, _, _, strings)] = blocks["StringFileInfo"]
    check(table == "041104B0", f"the string table is {table!r}, not 041104B0")
    got = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _, _ in strings}
    homepage = os.environ["TORVANE_HOMEPAGE"]
    want = {"FileVersion": "1.00", "ProductVersion": "1.00", "ProductName": "TORVANE", "InternalName": "TORVANE",
            "OriginalFilename": "TORVANE.exe", "Comments": homepage + " " * 14 + INSTRUCTION}
    check(got == want, f"the strings are {got}, not {want}")
    [(var, translation, _, _)] = blocks["VarFileInfo"]
    check(var == "Translation" and struct.unpack("<HH", translation) == (JAPANESE, UNICODE_CODE_PAGE),
          f"translation {var} {translation.hex()}")


def case_icon(pe):
    resources = pe.resources()
    groups = [v for k, v in resources.items() if k[0] == RT_GROUP_ICON]
    check(len(groups) == 1, f"{len(groups)} icon groups, not one")
    group = groups[0]
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    images = {k[1]: v for k, v in resources.items() if k[0] == RT_ICON}
    sizes = {}
    for i in range(count):
        w, h, _, _, _, bits, size, rid = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes[w or 256] = images[rid]
    check(32 in sizes and len(sizes) > 1 and min(sizes) == 32, f"icon sizes {sorted(sizes)}: not 32 and larger")
    # The 32x32 image: a 32-bit bitmap, rows bottom-up, then the mask.
    dib = sizes[32]
    size, w, h2, _, bits = struct.unpack_from("<IiiHH", dib, 0)
    check((w, h2, bits) == (32, 64, 32), f"the 32x32 image is {w}x{h2 // 2} at {bits} bits")
    want = subprocess.run(["convert", os.environ["TORVANE_ICON"], "-depth", "8", "rgba:-"],
                          capture_output=True, check=True).stdout
    for y in range(32):
        for x in range(32):
            b, g, r, a = dib[size + ((31 - y) * 32 + x) * 4:][:4]
            check((r, g, b, a) == tuple(want[(y * 32 + x) * 4:][:4]), f"icon pixel {x},{y} is not the bull's")
    for side, image in sizes.items():
        if side == 256:
            check(image[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", image[16:24]) == (256, 256),
                  "the 256 image is no 256x256 PNG")
        else:
            check(struct.unpack_from("<ii", image, 4) == (side, 2 * side), f"the {side} image has the wrong size")


def case_imports(pe):
    names = [n.lower() for n in pe.imports()]
    check(names, "no imports read")
    foreign = sorted(set(names) - WINDOWS_DLLS)
    check(not foreign, f"the program needs DLLs that do not come with Windows: {foreign}")


def case_gui(pe):
    check(pe.machine == 0x8664, f"machine {pe.machine:#x}, not x86-64")
    check(pe.subsystem == 2, f"subsystem {pe.subsystem}, not the Windows GUI (2)")


CASES = {"version": case_version, "icon": case_icon, "imports": case_imports, "gui": case_gui}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        sys.exit(f"usage: exe_file.py {{{'|'.join(CASES)}}} EXE")
    try:
        CASES[sys.argv[1]](Pe(sys.argv[2]))
    except (Failure, KeyError, struct.error, ValueError) as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
    print("ok")
