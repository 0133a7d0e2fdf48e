#!/usr/bin/env bash
# Viewer: a quillet:// request for a 50 KB page (limit 2 ms) against the scheme serving the same
# bytes from memory, and the book's first paint against a bare one-pane view (limit 1.25x), both
# measured in the same run. Usage: bench/viewer.sh [BUILD]   (uses Xvfb when no display is set)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
run() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi
}
run "$build/bench/scheme_bench"
python3 "$src/bench/viewer/first_paint.py" "$build/app" "$build/bench" 7
