#!/usr/bin/env bash
# Reader tools on the python3-doc corpus: HighlightPage of a two-word query on the largest page
# against the engine's find controller marking the same words (limit 1.5x, same run), and Play on
# the page nearest 50 KB to the text reaching a speech-dispatcher (limit 100 ms; the server is
# started here with a recording output module). Usage: bench/reader.sh [BUILD]
# (uses Xvfb when no display is set; QUILLET_BENCH_QUICK=1: sample book, few runs, no limit judged)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
corpus=$("$src/scripts/bench-corpus.sh" "$build/bench-corpus")
quick=${QUILLET_BENCH_QUICK:-0}
runs=9
[ "$quick" = 1 ] && runs=2
work=$(mktemp -d)
speech="$src/tests/support/recording_speechd.py"
trap 'python3 "$speech" stop "$work/speechd" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
run() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi
}
# awk picks the pages, so no reader closes a pipe early (pipefail would end the script).
pages=$(find "$corpus" -name '*.html' -type f -printf '%s %p\n')
largest=$(awk 'BEGIN {m = -1} $1 > m {m = $1; p = substr($0, index($0, " ") + 1)} END {print p}' <<< "$pages")
near50k=$(awk 'BEGIN {b = -1} {d = $1 - 51200; if (d < 0) d = -d; if (b < 0 || d < b) {b = d; p = substr($0, index($0, " ") + 1)}}
  END {print p}' <<< "$pages")
status=0
judge() {
  local code=$1
  if [ "$code" -ne 0 ] && ! { [ "$quick" = 1 ] && [ "$code" -eq 3 ]; }; then status=$code; fi
}
code=0; run "$build/bench/reader_bench" highlight "$largest" function python "$runs" || code=$?; judge $code
export SPEECHD_ADDRESS=$(python3 "$speech" start "$work/speechd")
code=0; run "$build/bench/reader_bench" play "$near50k" "$runs" || code=$?; judge $code
exit $status
