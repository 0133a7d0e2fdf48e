#!/usr/bin/env bash
# Runs every test of the build folder. Tests that need a display get one from Xvfb when none is set.
set -euo pipefail
build_dir=${1:-build}
cd "$build_dir"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
fi
exec ctest --output-on-failure -j "$(nproc)"
