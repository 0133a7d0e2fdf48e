#!/usr/bin/env python3
"""Checks what the viewer stub, as books carry it, needs from a reader's system: the launcher only
the C library, and the window part it carries only the libraries of a GTK desktop that has
WebKitGTK 4.1, with no C library symbol newer than GLIBC_2.35 and no C++ runtime symbol newer
than GLIBCXX_3.4.30 (CXXABI_1.3.13). Both lists come from the files' ELF dynamic sections, read
with readelf; the window part is found as the ELF file inside the launcher's.
Usage: check_stub_libraries.py STUB"""
import os
import re
import subprocess
import sys
import tempfile

LAUNCHER_ALLOWED = {"libc.so.6"}
WINDOW_ALLOWED = LAUNCHER_ALLOWED | {
    # the C library's other parts and the C++ runtime
    "libm.so.6", "libgcc_s.so.1", "libstdc++.so.6",
    # GLib, GIO, GTK 3 and the libraries GTK applications use directly
    "libglib-2.0.so.0", "libgobject-2.0.so.0", "libgio-2.0.so.0", "libgtk-3.so.0", "libgdk-3.so.0",
    "libpango-1.0.so.0", "libpangocairo-1.0.so.0", "libcairo.so.2", "libcairo-gobject.so.2",
    "libgdk_pixbuf-2.0.so.0",
    "libsqlite3.so.0",
    "libwebkit2gtk-4.1.so.0", "libjavascriptcoregtk-4.1.so.0",
}
NEWEST = {"GLIBC": (2, 35), "GLIBCXX": (3, 4, 30), "CXXABI": (1, 3, 13)}
ELF_MAGIC = b"\x7fELF"


def readelf(*args):
    return subprocess.run(["readelf", "--wide"] + list(args), check=True, capture_output=True, text=True).stdout


def needed(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("--dynamic", path))


def versions_needed(path):
    """Symbol versions the file needs, e.g. {"GLIBC": [(2, 34), ...]}."""
    found = {}
    for name in re.findall(r"Name: ([A-Z]+_[0-9.]+)\s+Flags", readelf("--version-info", path)):
        family, number = name.split("_", 1)
        found.setdefault(family, []).append(tuple(int(p) for p in number.split(".")))
    return found


def embedded_elf(stub):
    """The first complete ELF file inside the stub after its own header, by its section table."""
    data = open(stub, "rb").read()
    at = data.find(ELF_MAGIC, 64)
    while at >= 0:
        header = data[at:at + 64]
        if len(header) == 64 and header[4] == 2 and header[5] == 1:  # 64-bit, little-endian
            shoff = int.from_bytes(header[0x28:0x30], "little")
            shentsize = int.from_bytes(header[0x3A:0x3C], "little")
            shnum = int.from_bytes(header[0x3C:0x3E], "little")
            end = at + shoff + shentsize * shnum
            if shnum and end <= len(data):
                return data[at:end]
        at = data.find(ELF_MAGIC, at + 1)
    return None


def check(label, path, allowed, problems):
    libraries = needed(path)
    print("%s needs: %s" % (label, ", ".join(libraries)))
    for library in libraries:
        if library not in allowed:
            problems.append("%s needs %s, which a reader's desktop may lack" % (label, library))
    for family, numbers in sorted(versions_needed(path).items()):
        newest = max(numbers)
        print("%s newest %s symbol version: %s" % (label, family, ".".join(map(str, newest))))
        if family in NEWEST and newest > NEWEST[family]:
            problems.append("%s needs %s_%s, newer than %s_%s" % (
                label, family, ".".join(map(str, newest)), family, ".".join(map(str, NEWEST[family]))))


def main():
    stub = sys.argv[1]
    problems = []
    check("launcher", stub, LAUNCHER_ALLOWED, problems)
    part = embedded_elf(stub)
    if part is None:
        problems.append("the stub carries no window part")
    else:
        with tempfile.NamedTemporaryFile(suffix=".so") as f:
            f.write(part)
            f.flush()
            check("window part", f.name, WINDOW_ALLOWED, problems)
    for p in problems:
        print("FAIL: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
