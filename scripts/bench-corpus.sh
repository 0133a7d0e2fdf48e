#!/usr/bin/env bash
# Prepares the benchmark corpus: the python3.11 HTML documentation (package python3.11-doc) with
# links resolved and .gz files unpacked. Idempotent. Usage: scripts/bench-corpus.sh [DEST]
# (default: build-bench/bench-corpus beside this script's repository). Prints the corpus path.
# With QUILLET_BENCH_QUICK=1 it prints the small sample book's folder instead.
set -euo pipefail
src_root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${QUILLET_BENCH_QUICK:-0}" = 1 ]; then echo "$src_root/sample/book"; exit 0; fi
dest=${1:-$src_root/build-bench/bench-corpus}
if [ -f "$dest/.complete" ]; then echo "$dest"; exit 0; fi
html=$(dpkg -L python3.11-doc 2>/dev/null | grep -m1 '/html$' || true)
[ -n "$html" ] || html=/usr/share/doc/python3.11/html
html=$(readlink -f "$html")
[ -d "$html" ] || { echo "bench-corpus: python3.11-doc is not installed (no $html)" >&2; exit 1; }
rm -rf "$dest.tmp"
mkdir -p "$(dirname "$dest")"
cp -rL "$html" "$dest.tmp"
find "$dest.tmp" -name '*.gz' -type f | while read -r gz; do gunzip -f "$gz"; done
rm -rf "$dest"
mv "$dest.tmp" "$dest"
touch "$dest/.complete"
echo "$dest"
