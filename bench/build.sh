#!/usr/bin/env bash
# Compares "quilletc build" of a project over the benchmark corpus with "quilletc pack" of the same
# tree: build adds the checks, the staging copy and the book configuration to what pack does.
# Each is run three times; the best times are compared. Fails when build takes more than 1.3 x pack.
# Usage: bench/build.sh [BUILD_DIR]   (QUILLET_BENCH_QUICK=1: the sample book, no limit judged)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
quilletc="$build_dir/app/quilletc"
corpus=$("$root/scripts/bench-corpus.sh")
work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-bench-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$quilletc" new "$work/bench.qlb" \
  --set "Common-EbookName=Python documentation" \
  --set "Compiler-EbookFilesDir=$corpus" \
  --set "Compiler-EbookDefFile=$corpus/index.html" \
  --set "Compiler-TempDir=$work/staging" \
  --set "Compiler-OutEXEFile=$work/built-book" >/dev/null

best() {  # best wall time in seconds of three runs of the command
  local best_ns="" start end ns
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "bench: failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    ns=$((end - start))
    if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
  done
  awk -v ns="$best_ns" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

pack_s=$(best "$quilletc" pack "$corpus" "$work/packed-book" --stub "$build_dir/compiler-archive/stub/stub.exe")
build_s=$(best "$quilletc" build "$work/bench.qlb")
ratio=$(awk -v b="$build_s" -v p="$pack_s" 'BEGIN { printf "%.2f", b / p }')
files=$(find "$corpus/" -type f | wc -l)
echo "corpus: $corpus ($files files, $(du -sm "$corpus" | cut -f1) MB)"
echo "quilletc pack : ${pack_s} s, $(stat -c %s "$work/packed-book") bytes"
echo "quilletc build: ${build_s} s, $(stat -c %s "$work/built-book") bytes"
echo "ratio build/pack: $ratio (limit 1.30)"
[ "${QUILLET_BENCH_QUICK:-0}" = 1 ] && exit 0
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.30) }' || { echo "bench: build is more than 1.3 x pack" >&2; exit 1; }
