#!/usr/bin/env bash
# Runs every benchmark script under bench/ against a build folder (default: build), after
# building its programs. Each prints its figure and its ratio against a baseline measured in the
# same run. Usage: scripts/bench.sh [BUILD]
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
# A failed build of an unrelated target should not stop the benchmarks whose programs exist.
cmake --build "$build" -j2 >/dev/null 2>&1 || echo "bench: the build reported errors; running what exists" >&2
status=0
for script in "$src"/bench/*.sh; do
  echo "== $(basename "$script")"
  "$script" "$build" || status=1
done
exit $status
