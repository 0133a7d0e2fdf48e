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
# Every benchmark runs even when an earlier one is over its limit (exit 3), so one slow figure
# does not hide the others; the script then ends with the first failure. A quick run judges no
# limit, so there only a broken benchmark fails it.
status=0
judge() {
  local code=0
  "$@" || code=$?
  if [ "$code" -ne 0 ] && [ "$status" -eq 0 ] && ! { [ "$quick" = 1 ] && [ "$code" -eq 3 ]; }; then status=$code; fi
}
if [ "$quick" = 1 ]; then runs=(1 1 1); flag=--quick; else runs=(7 5 5); flag=; fi
judge run "$build/bench/scheme_bench"
judge python3 "$src/bench/viewer/first_paint.py" "$build/app" "$build/bench" "${runs[0]}" $flag
judge python3 "$src/bench/viewer/memory.py" "$build/app" "$build/bench" "${runs[1]}" $flag
judge python3 "$src/bench/viewer/navigation.py" "$build/app" "$build/bench" "${runs[2]}" $flag
exit "$status"
