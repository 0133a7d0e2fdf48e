#!/usr/bin/env python3
"""Checks which folder may include which, so that the layers stay apart.

core/ includes nothing of gtk/, apps/ or the tests, and no header of GTK, GDK, GLib, GIO,
WebKit or speech-dispatcher; gtk/ includes nothing of apps/ or the tests; a program under apps/
includes no other program's headers. The build runs this before quillet_core compiles (see
CONTRIBUTING.md); each offending line is printed as FILE:LINE and the exit status is 1.
Usage: check_layers.py SOURCE_ROOT
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Headers of the toolkit and the libraries only the GTK layer may use.
TOOLKIT = re.compile(r'^(gtk|gdk|gdk-pixbuf|gio|gobject|glib|webkit2|webkit|jsc|JavaScriptCore|libsoup|pango|atk)/'
                     r'|^(glib|gtk|gdk|cairo|libspeechd|speech-dispatcher)[\w-]*\.h$')
NOT_FOR_PRODUCT = {'tests', 'bench', 'fuzz'}
SOURCE_SUFFIXES = {'.h', '.c', '.cpp', '.inc', '.in'}


def offence(layer, program, kind, path):
    """Why the include of `path` is not allowed in `layer` (and `program` under apps/), or None."""
    first, _, rest = path.partition('/')
    if kind == '<':
        if layer == 'core' and TOOLKIT.search(path):
            return 'core/ stays free of GTK, WebKit and GLib'
        return None
    if first in NOT_FOR_PRODUCT:
        return f'{layer}/ must not include the {first}/ folder'
    if layer == 'core' and first in ('gtk', 'apps'):
        return f'core/ must not include {first}/'
    if layer == 'gtk' and first == 'apps':
        return 'gtk/ must not include a program\'s headers'
    if layer == 'apps' and first == 'apps' and rest.partition('/')[0] != program:
        return 'a program includes no other program\'s headers; share code through gtk/ or core/'
    return None


def main():
    root = pathlib.Path(sys.argv[1])
    failures = []
    for layer in ('core', 'gtk', 'apps'):
        for source in sorted((root / layer).rglob('*')):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            relative = source.relative_to(root)
            program = relative.parts[1] if layer == 'apps' else None
            for number, line in enumerate(source.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                reason = offence(layer, program, match.group(1), match.group(2))
                if reason:
                    failures.append(f'{relative}:{number}: {line.strip()}: {reason}')
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
