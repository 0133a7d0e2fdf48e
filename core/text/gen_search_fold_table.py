#!/usr/bin/env python3
"""Writes the search folding tables from the Unicode data's UnicodeData.txt and Scripts.txt.

Usage: gen_search_fold_table.py UnicodeData.txt Scripts.txt OUTPUT.inc

Diacritics:
A letter of the Latin, Greek or Cyrillic script folds to its base letter:
- when its full canonical decomposition is a letter followed only by combining marks ("é" is
  "e" + U+0301, "ǻ" is "a" + U+030A + U+0301), it folds to that letter;
- when it has no decomposition but its name is the name of another letter of the same script
  followed by " WITH ..." ("LATIN SMALL LETTER O WITH STROKE"), it folds to that letter (so "ø",
  "ł", "đ" and "ħ" fold like the decomposable ones);
and the base letter is folded again until nothing changes. Combining marks that these
decompositions strip fold to nothing, so decomposed text ("e" + U+0301) folds like composed text.
Other scripts keep their marks: a Japanese voiced mark or an Indic nukta makes another letter.

The table is two-stage like the case folding table: a block index by code point >> 8 and blocks
of 256 signed deltas; a dropped mark has the delta that leads to 0.

Scripts: the ranges of the Han, Hiragana and Katakana scripts, which are written without spaces
between words.
"""
import re
import sys

BLOCK_BITS = 8
BLOCK_SIZE = 1 << BLOCK_BITS
SCRIPTS = ("LATIN ", "GREEK ", "CYRILLIC ")


def read_data(path):
    chars = {}
    with open(path, encoding="utf-8") as data:
        for line in data:
            fields = line.rstrip("\n").split(";")
            if len(fields) < 15:
                continue
            code = int(fields[0], 16)
            chars[code] = (fields[1], fields[2], int(fields[3]), fields[5])
    if not chars:
        raise SystemExit(f"{path}: no character data")
    return chars


def canonical(chars, code):
    """The full canonical decomposition of code, as a list of code points."""
    entry = chars.get(code)
    if entry is None or not entry[3] or entry[3].startswith("<"):
        return [code]
    out = []
    for part in entry[3].split():
        out.extend(canonical(chars, int(part, 16)))
    return out


def is_letter(chars, code):
    return code in chars and chars[code][1].startswith("L")


def is_mark(chars, code):
    return code in chars and chars[code][1] == "Mn" and chars[code][2] != 0


def read_ranges(path, scripts):
    ranges = []
    with open(path, encoding="utf-8") as data:
        for line in data:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            codes, script = [f.strip() for f in line.split(";")]
            if script not in scripts:
                continue
            low, _, high = codes.partition("..")
            ranges.append((int(low, 16), int(high or low, 16)))
    if not ranges:
        raise SystemExit(f"{path}: none of the scripts {scripts}")
    ranges.sort()
    merged = [list(ranges[0])]
    for low, high in ranges[1:]:
        if low <= merged[-1][1] + 1:
            merged[-1][1] = max(merged[-1][1], high)
        else:
            merged.append([low, high])
    return merged


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    chars = read_data(sys.argv[1])
    by_name = {entry[0]: code for code, entry in chars.items()}
    with_name = re.compile(r"^((?:%s)(?:SMALL|CAPITAL) LETTER \S+) WITH " % "|".join(SCRIPTS))

    base = {}
    dropped = set()
    for code, (name, category, _, _) in chars.items():
        if not category.startswith("L") or not name.startswith(SCRIPTS):
            continue
        parts = canonical(chars, code)
        if len(parts) > 1 and is_letter(chars, parts[0]) and all(is_mark(chars, p) for p in parts[1:]):
            if chars[parts[0]][0].startswith(SCRIPTS):
                base[code] = parts[0]
                dropped.update(parts[1:])
            continue
        match = with_name.match(name)
        if match and match.group(1) in by_name:
            base[code] = by_name[match.group(1)]

    def resolve(code):
        seen = set()
        while code in base and code not in seen:
            seen.add(code)
            code = base[code]
        return code

    mapping = {code: resolve(code) for code in base}
    mapping.update({mark: 0 for mark in dropped})
    mapping = {c: m for c, m in mapping.items() if c != m}
    if not mapping:
        raise SystemExit(f"{sys.argv[1]}: no letter with a diacritic found")

    block_count = (max(mapping) >> BLOCK_BITS) + 1
    blocks = [tuple([0] * BLOCK_SIZE)]
    block_of = {blocks[0]: 0}
    index = []
    for b in range(block_count):
        first = b << BLOCK_BITS
        deltas = tuple(mapping.get(first + i, first + i) - (first + i) for i in range(BLOCK_SIZE))
        if deltas not in block_of:
            block_of[deltas] = len(blocks)
            blocks.append(deltas)
        index.append(block_of[deltas])
    if len(blocks) > 256:
        raise SystemExit("too many distinct blocks for an 8-bit index")

    han_kana = read_ranges(sys.argv[2], ("Han", "Hiragana", "Katakana"))
    out = ["// Generated by gen_search_fold_table.py from UnicodeData.txt and Scripts.txt; do not edit.",
           f"inline constexpr int kDiacriticFoldBlockBits = {BLOCK_BITS};",
           f"inline constexpr char32_t kDiacriticFoldBlockLimit = 0x{block_count << BLOCK_BITS:X};",
           f"inline constexpr unsigned char kDiacriticFoldBlockIndex[{block_count}] = {{"]
    for start in range(0, len(index), 24):
        out.append("    " + ", ".join(str(i) for i in index[start:start + 24]) + ",")
    out.append("};")
    out.append(f"inline constexpr int32_t kDiacriticFoldDeltas[{len(blocks)}][{BLOCK_SIZE}] = {{")
    for deltas in blocks:
        out.append("    {")
        for start in range(0, BLOCK_SIZE, 16):
            out.append("        " + ", ".join(str(d) for d in deltas[start:start + 16]) + ",")
        out.append("    },")
    out.append("};")
    out.append(f"inline constexpr char32_t kHanKanaRanges[{len(han_kana)}][2] = {{")
    for low, high in han_kana:
        out.append(f"    {{0x{low:X}, 0x{high:X}}},")
    out.append("};")
    with open(sys.argv[3], "w", encoding="utf-8") as header:
        header.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
