#!/usr/bin/env bash
# Reader tools on the python3-doc corpus compiled into a book, pages served through the quillet
# scheme as the viewer serves them:
#   - HighlightPage of a two-word query on the largest page against the engine's find controller
#     marking the same words (limit 1.5x, same run);
#   - a query typed into the real viewer's search pane to the result list drawn (median < 50 ms);
#   - Play on the page nearest 50 KB to the text reaching a speech-dispatcher (limit 100 ms; the
#     server is started here with a recording output module).
# Usage: bench/reader.sh [BUILD]   (uses Xvfb when no display is set; QUILLET_BENCH_QUICK=1: the
# sample book, few runs, no limit judged)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
corpus=$("$src/scripts/bench-corpus.sh" "$build/bench-corpus")
quick=${QUILLET_BENCH_QUICK:-0}
work=$(mktemp -d)
speech="$src/tests/support/recording_speechd.py"
trap 'python3 "$speech" stop "$work/speechd" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
run() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi
}

# The book, with its search pane reachable from the control bar.
book=$work/book
"$build/app/quilletc" new "$work/book.qlb" --set "Common-EbookName=Python documentation" \
  --set "Compiler-EbookFilesDir=$corpus" --set "Compiler-EbookDefFile=$corpus/index.html" \
  --set "Compiler-TempDir=$work/staging" --set "Compiler-OutEXEFile=$book" \
  --set ContentsBar-Enabled=1 --set ContentsBar-SearchBarOnly=1 \
  --set Compiler-ControlBarSubDir=Classic --set Compiler-SearchSubDir=Classic >/dev/null
"$build/app/quilletc" build "$work/book.qlb" >/dev/null 2>&1

# awk picks the pages, so no reader closes a pipe early (pipefail would end the script).
pages=$(cd "$corpus" && find . -name '*.html' -type f -printf '%s %P\n')
largest=$(awk 'BEGIN {m = -1} $1 > m {m = $1; p = substr($0, index($0, " ") + 1)} END {print p}' <<< "$pages")
near50k=$(awk 'BEGIN {b = -1} {d = $1 - 51200; if (d < 0) d = -d; if (b < 0 || d < b) {b = d; p = substr($0, index($0, " ") + 1)}}
  END {print p}' <<< "$pages")
if [ "$quick" = 1 ]; then
  # The sample's pages hold other words: the two most frequent long words of the page's text.
  words=$(python3 - "$corpus/$largest" <<'PY'
import collections, html.parser, re, sys
class Text(html.parser.HTMLParser):
    words, skip = collections.Counter(), 0
    def handle_starttag(self, tag, attrs): self.skip += tag in ("script", "style")
    def handle_endtag(self, tag): self.skip -= tag in ("script", "style") and self.skip > 0
    def handle_data(self, data):
        if not self.skip: self.words.update(w.lower() for w in re.findall("[A-Za-z]{5,}", data))
page = Text()
page.feed(open(sys.argv[1], encoding="utf-8").read())
print(" ".join(w for w, _ in sorted(page.words.items(), key=lambda i: (-i[1], i[0]))[:2]))
PY
)
  queries=(birds robin garden feeding)
  highlight_runs=1 play_runs=2 search_runs=1
else
  words="function python"
  queries=(exception dictionary "socket timeout" unicode thread decorator "regular expression" iterator
           "file descriptor")
  highlight_runs=3 play_runs=9 search_runs=2
fi

status=0
judge() {
  local code=$1
  if [ "$code" -ne 0 ] && ! { [ "$quick" = 1 ] && [ "$code" -eq 3 ]; }; then status=$code; fi
}
# The book's speech buttons connect to this server, so no book run starts a service of its own.
export SPEECHD_ADDRESS=$(python3 "$speech" start "$work/speechd")
# shellcheck disable=SC2086
code=0; run "$build/bench/reader_bench" highlight "$book" "quillet://ebook/$largest" $words "$highlight_runs" || code=$?; judge $code
code=0; python3 "$src/bench/reader/search_pane.py" "$book" "$search_runs" "${queries[@]}" || code=$?; judge $code
code=0; run "$build/bench/reader_bench" play "$book" "quillet://ebook/$near50k" "$play_runs" || code=$?; judge $code
exit $status
