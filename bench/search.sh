#!/usr/bin/env bash
# Search on the python3-doc book: median in-process DoSearch time of substring queries, and the
# whole `quilletc search` command against `zimsearch` (zim-tools) on a ZIM of the same pages made by
# `zimwriterfs`, side by side in the same hyperfine run. Usage: bench/search.sh [BUILD]
# The ZIM takes minutes to make; it is kept beside the corpus and made again only when missing.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
quick=${QUILLET_BENCH_QUICK:-0}
quilletc=$build/app/quilletc
corpus=$("$src/scripts/bench-corpus.sh" "$build/bench-corpus")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stub=$build/app/ebook
if [ ! -f "$stub" ]; then stub=$work/stub; head -c 65536 /dev/zero > "$stub"; fi
"$quilletc" pack "$corpus" "$work/book" --stub "$stub" > /dev/null

"$build/bench/search_bench" "$work/book"

# The ZIM of the same tree: zimwriterfs wants a 48 x 48 illustration inside the folder, so the
# tree is linked file by file into a folder of its own with one added.
if [ "$quick" = 1 ]; then zim=$work/corpus.zim; else zim=$build/bench-corpus.zim; fi
if [ ! -f "$zim" ]; then
  tree=$work/zim-tree
  cp -al "$corpus" "$tree" 2>/dev/null || cp -r "$corpus" "$tree"
  rm -f "$tree/.complete"
  convert -size 48x48 xc:white "$tree/zim-illustration.png"
  zimwriterfs --welcome=index.html --illustration=zim-illustration.png --language=eng --title=Corpus \
    --description="benchmark corpus" --creator=bench --publisher=bench "$tree" "$zim.tmp" > "$work/zimwriterfs.log" 2>&1 ||
    { cat "$work/zimwriterfs.log" >&2; exit 1; }
  mv "$zim.tmp" "$zim"
fi

query=arch
[ "$quick" = 1 ] && query=bird
runs=50
[ "$quick" = 1 ] && runs=3
hyperfine --warmup 5 --runs "$runs" --export-json "$work/cmd.json" -N \
  "$quilletc search $work/book $query" "zimsearch $zim $query" > /dev/null
python3 - "$work/cmd.json" <<'PY'
import json, sys
ours, zim = (r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"])
print("quilletc search (whole command) median: %.2f ms; zimsearch on a ZIM of the same pages: %.2f ms; "
      "ratio %.2f (target < 1)" % (ours, zim, ours / zim))
PY
