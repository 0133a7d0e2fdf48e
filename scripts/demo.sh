#!/usr/bin/env bash
# make demo: compiles the bundled sample book, verifies and searches it, then opens it when a
# display is present (otherwise says where it is). Usage: scripts/demo.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
quilletc="$build_dir/app/quilletc"
book="$build_dir/demo/garden-birds"

[ -x "$quilletc" ] || { echo "demo: $quilletc is missing; build first (make build)" >&2; exit 1; }
mkdir -p "$build_dir/demo"

echo "== quilletc build sample/sample.qlb"
"$quilletc" build "$root/sample/sample.qlb" --output "$book"
echo "== quilletc verify"
"$quilletc" verify "$book"
if "$quilletc" search --help >/dev/null 2>&1; then
  echo "== quilletc search: nest"
  "$quilletc" search "$book" nest
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "== opening the book"
  nohup "$book" >/dev/null 2>&1 &
  echo "The book is running (pid $!): $book"
else
  echo "No display: the book is at $book"
fi

if [ -x "$build_dir/app/Quillet" ]; then
  echo "To make books in a window, start the compiler: $build_dir/app/Quillet $root/sample/sample.qlb"
fi
