#!/usr/bin/env bash
# quilletc pack of the python3-doc corpus against `zip -9 -r -q` of the same tree, in the same run:
# wall time ratio, output size against zip's (both as a share of the input), peak memory. Usage: bench/pack.sh [BUILD]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
quilletc=$build/app/quilletc
corpus=$("$src/scripts/bench-corpus.sh" "$build/bench-corpus")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stub=$build/app/ebook
[ -f "$stub" ] || stub=$quilletc
input=$(find "$corpus/" -type f ! -name '.*' -printf '%s\n' | awk '{s+=$1} END {print s}')

# Best of three runs each, alternating, after one warm-up read of the tree.
cat $(find "$corpus/" -type f) > /dev/null
best_zip=999999; best_pack=999999; pack_rss=0
for run in 1 2 3; do
  rm -f "$work/corpus.zip"
  t=$( { /usr/bin/time -f '%e' sh -c "cd '$corpus' && zip -9 -r -q '$work/corpus.zip' ." ; } 2>&1 | tail -1)
  best_zip=$(awk -v a="$best_zip" -v b="$t" 'BEGIN {print (b < a) ? b : a}')
  out=$( { /usr/bin/time -f '%e %M' "$quilletc" pack "$corpus" "$work/book" --stub "$stub" > /dev/null ; } 2>&1 | tail -1)
  t=${out% *}; rss=${out#* }
  best_pack=$(awk -v a="$best_pack" -v b="$t" 'BEGIN {print (b < a) ? b : a}')
  [ "$rss" -gt "$pack_rss" ] && pack_rss=$rss
done
stub_size=$(stat -c %s "$stub")
book_size=$(stat -c %s "$work/book")
zip_size=$(stat -c %s "$work/corpus.zip")
archive_size=$((book_size - stub_size - 32))
awk -v z="$best_zip" -v p="$best_pack" -v inp="$input" -v a="$archive_size" -v zs="$zip_size" -v rss="$pack_rss" 'BEGIN {
  printf "pack: %.2f s, zip -9: %.2f s, ratio %.2f (target <= 0.70)\n", p, z, p / z
  printf "pack size: %d of %d bytes = %.2f %%; zip -9: %d bytes = %.2f %%; ratio %.3f (target <= 1)\n", a, inp, 100 * a / inp, zs, 100 * zs / inp, a / zs
  printf "pack peak RSS: %.1f MB (target < 150 MB)\n", rss / 1024
}'
