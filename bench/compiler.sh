#!/usr/bin/env bash
# The compiler window: start to the first settings page drawn against a bare WebKit window showing
# the same page (limit 1.25x), and a compile of the corpus project started in the window against
# "quilletc build" of the same project (limit 1.15x), both measured in the same run.
# Usage: bench/compiler.sh [BUILD]   (uses Xvfb when no display is set)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
corpus=$("$src/scripts/bench-corpus.sh")
python3 "$src/bench/compiler/compiler_bench.py" "$build" "$corpus" "${QUILLET_BENCH_RUNS:-5}"
