#!/usr/bin/env bash
# Extract of a 50 KB page from a book (target: under 1 ms). Usage: bench/extract.sh [BUILD]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
"$build/bench/archive_bench" extract
