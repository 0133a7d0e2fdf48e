#!/usr/bin/env python3
"""Checks that the viewer program carries its icon slot the way the book compiler fills it: the
slot's marker exactly once, not within the first 4080 bytes (where the compiler's search does not
look), and the slot there is the default icon's slot the build made, whole.
Usage: check_stub_icon.py PROGRAM SLOT_FILE"""
import struct
import sys

MARKER = b"QuilletBookIcon\x01"
SEARCH_BLIND_PREFIX = 4096 - len(MARKER)
SLOT_SIZE = 32 + 256 * 256 * 4


def main():
    program = open(sys.argv[1], "rb").read()
    slot = open(sys.argv[2], "rb").read()
    problems = []
    if len(slot) != SLOT_SIZE or not slot.startswith(MARKER):
        problems.append("the default slot file is %d bytes, not a slot of %d" % (len(slot), SLOT_SIZE))
    else:
        width, height = struct.unpack_from("<II", slot, 16)
        if (width, height) != (256, 256):
            problems.append("the default icon is %d x %d, not 256 x 256" % (width, height))
    markers = []
    at = program.find(MARKER)
    while at >= 0:
        markers.append(at)
        at = program.find(MARKER, at + 1)
    if len(markers) != 1:
        problems.append("marker found %d times at %s" % (len(markers), markers[:5]))
    elif markers[0] < SEARCH_BLIND_PREFIX:
        problems.append("marker at %d lies in the part the search skips" % markers[0])
    elif program[markers[0]:markers[0] + len(slot)] != slot:
        problems.append("bytes at the marker are not the default icon's slot")
    for p in problems:
        print("stub icon: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
