#!/usr/bin/env python3
"""Checks that the viewer program carries its icon image the way the book compiler replaces it:
the image bytes of the icon file exactly once, their marker 40 00 00 00 01 00 08 exactly once, and
not within the first 4089 bytes (where the compiler's search does not look).
Usage: check_stub_icon.py PROGRAM ICON_FILE"""
import sys

MARKER = bytes.fromhex("40000000010008")
MARKER_INSIDE_IMAGE = 8
SEARCH_BLIND_PREFIX = 4089


def main():
    program = open(sys.argv[1], "rb").read()
    image = open(sys.argv[2], "rb").read()[22:]
    problems = []
    if len(image) != 2216:
        problems.append("icon image is %d bytes, not 2216" % len(image))
    markers = []
    at = program.find(MARKER)
    while at >= 0:
        markers.append(at)
        at = program.find(MARKER, at + 1)
    if len(markers) != 1:
        problems.append("marker found %d times at %s" % (len(markers), markers[:5]))
    elif markers[0] < SEARCH_BLIND_PREFIX:
        problems.append("marker at %d lies in the part the search skips" % markers[0])
    elif program[markers[0] - MARKER_INSIDE_IMAGE:markers[0] - MARKER_INSIDE_IMAGE + len(image)] != image:
        problems.append("bytes at the marker are not the icon image")
    if program.count(image) != 1:
        problems.append("icon image found %d times" % program.count(image))
    for p in problems:
        print("stub icon: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
