#!/usr/bin/env bash
# quilletc verify of a 1 GiB container against `cat BOOK > /dev/null`, both warm, in the same run.
# Usage: bench/verify.sh [BUILD]   (QUILLET_BENCH_QUICK=1: a 16 MiB container, one run)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
quilletc=$build/app/quilletc
mib=1024; runs=5
if [ "${QUILLET_BENCH_QUICK:-0}" = 1 ]; then mib=16; runs=1; fi
book=$build/bench-verify-${mib}m.book
if ! "$quilletc" verify "$book" > /dev/null 2>&1; then
  "$build/bench/archive_bench" container "$book" "$mib"
fi
"$quilletc" verify "$book" > /dev/null || { echo "bench: the container does not verify" >&2; exit 1; }
cat "$book" > /dev/null
best_cat=999999; best_verify=999999
for run in $(seq "$runs"); do
  t=$( { /usr/bin/time -f '%e' sh -c "cat '$book' > /dev/null" ; } 2>&1 | tail -1)
  best_cat=$(awk -v a="$best_cat" -v b="$t" 'BEGIN {print (b < a) ? b : a}')
  t=$( { /usr/bin/time -f '%e' "$quilletc" verify "$book" > /dev/null ; } 2>&1 | tail -1)
  best_verify=$(awk -v a="$best_verify" -v b="$t" 'BEGIN {print (b < a) ? b : a}')
done
awk -v v="$best_verify" -v c="$best_cat" -v m="$mib" 'BEGIN {
  printf "verify of %d MiB: %.3f s, cat: %.3f s, ratio %.2f (target <= 1.5)\n", m, v, c, (c > 0 ? v / c : 0)
}'
