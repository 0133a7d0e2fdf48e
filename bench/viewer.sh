#!/usr/bin/env bash
# Viewer: a quillet:// request for a 50 KB page (limit 2 ms) against the scheme serving the same
# bytes from memory, the book's first paint against a bare one-pane view (limit 1.25x), the open
# book's memory against the same bare view (limit 1.3x), and a click on a contents link to the
# main pane's load-finished against a bare view loading the same page by address (limit 1.3x),
# each measured in the same run. Usage: bench/viewer.sh [BUILD]   (uses Xvfb when no display is
# set; QUILLET_BENCH_QUICK=1: one run of each, no limit judged)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
run() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi
}
quick=${QUILLET_BENCH_QUICK:-0}
# scheme_bench ends with 3 when the fetch is over its limit, which a quick run does not judge.
status=0
run "$build/bench/scheme_bench" || status=$?
if [ "$status" -ne 0 ] && ! { [ "$quick" = 1 ] && [ "$status" -eq 3 ]; }; then exit "$status"; fi
if [ "$quick" = 1 ]; then
  python3 "$src/bench/viewer/first_paint.py" "$build/app" "$build/bench" 1 --quick
  python3 "$src/bench/viewer/memory.py" "$build/app" "$build/bench" 1 --quick
  python3 "$src/bench/viewer/navigation.py" "$build/app" "$build/bench" 1 --quick
else
  python3 "$src/bench/viewer/first_paint.py" "$build/app" "$build/bench" 7
  python3 "$src/bench/viewer/memory.py" "$build/app" "$build/bench" 5
  python3 "$src/bench/viewer/navigation.py" "$build/app" "$build/bench" 5
fi
