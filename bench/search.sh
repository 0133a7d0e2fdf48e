#!/usr/bin/env bash
# Search on the python3-doc book: median in-process DoSearch time of substring queries, and the
# whole `quilletc search` command (hyperfine), each against its target. Usage: bench/search.sh [BUILD]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
quilletc=$build/app/quilletc
corpus=$("$src/scripts/bench-corpus.sh" "$build/bench-corpus")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stub=$build/app/ebook
if [ ! -f "$stub" ]; then stub=$work/stub; head -c 65536 /dev/zero > "$stub"; fi
"$quilletc" pack "$corpus" "$work/book" --stub "$stub" > /dev/null

"$build/bench/search_bench" "$work/book"

hyperfine --warmup 5 --runs 50 --export-json "$work/cmd.json" -N \
  "$quilletc search $work/book arch" > /dev/null
awk -F: '/"median"/ {gsub(/[ ,]/, "", $2); printf "quilletc search (whole command) median: %.2f ms (target < 15 ms, ratio %.2f)\n", $2 * 1000, $2 * 1000 / 15; exit}' "$work/cmd.json"
