#!/usr/bin/env bash
# quilletc verify of a 1 GiB container against `cat BOOK > /dev/null`, both warm, in the same run.
# Usage: bench/verify.sh [BUILD]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
quilletc=$build/app/quilletc
book=$build/bench-verify-1g.book
if ! "$quilletc" verify "$book" > /dev/null 2>&1; then
  "$build/bench/archive_bench" container "$book" 1024
fi
cat "$book" > /dev/null
best_cat=999999; best_verify=999999
for run in 1 2 3 4 5; do
  t=$( { /usr/bin/time -f '%e' sh -c "cat '$book' > /dev/null" ; } 2>&1 | tail -1)
  best_cat=$(awk -v a="$best_cat" -v b="$t" 'BEGIN {print (b < a) ? b : a}')
  t=$( { /usr/bin/time -f '%e' "$quilletc" verify "$book" > /dev/null ; } 2>&1 | tail -1)
  best_verify=$(awk -v a="$best_verify" -v b="$t" 'BEGIN {print (b < a) ? b : a}')
done
awk -v v="$best_verify" -v c="$best_cat" 'BEGIN {
  printf "verify of 1 GiB: %.3f s, cat: %.3f s, ratio %.2f (target <= 1.5)\n", v, c, (c > 0 ? v / c : 0)
}'
