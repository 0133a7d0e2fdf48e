#!/usr/bin/env bash
# Script bridge: median time of a page-to-native call through a real view (limit 0.3 ms), a
# property read and a new root. Usage: bench/bridge.sh [BUILD]   (uses Xvfb when no display is set)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bridge_bench"
else
  "$build/bench/bridge_bench"
fi
