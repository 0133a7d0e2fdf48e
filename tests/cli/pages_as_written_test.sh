#!/usr/bin/env bash
# A small book whose pages carry what documentation sets hold: code examples, elements without
# white space between them, character references, typographic punctuation, text no reader sees
# and a link with a doubled slash. Packed with quilletc, each must come out as a browser shows it: code byte for byte through
# `cat`, the words found by `search`, the picture found by `check-links`.
# Usage: pages_as_written_test.sh QUILLETC
set -uo pipefail
quilletc=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/pages-as-written-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

tree=$work/tree
mkdir -p "$tree/eBook/images" "$tree/Data"
printf '<html><body>not found</body></html>' >"$tree/Data/notexist.html"
printf '\x89PNG\r\n\x1a\n' >"$tree/eBook/images/logo.png"
# The code example: indentation, a blank line, a tab, blanks at a line's end and markup inside.
cat >"$tree/eBook/code.html" <<'HTML'
<html><head><title>6. Expressions &#8212; Python</title>
<style>.hiddenstyle { color: red }</style>
<script>var scriptword = `line one
    line two`;</script>
</head><body>
<h1>Alpha</h1><p>Bravo</p>
<dl><dt>benevolent</dt><dd>dictator</dd></dl>
<table><tr><td>cellone</td><td>celltwo</td></tr></table>
<ul><li>itemone</li><li>itemtwo</li></ul>
<div class="highlight"><pre id="code"><span></span><span class="k">def</span>  <span class="nf">f</span>(x):
    <span class="k">if</span> x:

		<span class="k">return</span>   x   
    <span class="k">return</span> <span class="kc">None</span>
</pre></div>endword
<p>caf&eacute; na&iuml;ve AT&amp;T &lt;tag&gt;</p>
<noscript>noscriptword</noscript><template><p>templateword</p></template>
<img src="images//logo.png" alt="logo">
</body></html>
HTML

"$quilletc" pack "$tree" "$work/book" >/dev/null || fail "pack failed"

# The code example, byte for byte (line ends aside).
code() { tr -d '\r' | sed -n '/<pre id="code">/,/<\/pre>/p'; }
"$quilletc" cat "$work/book" 'eBook\code.html' >"$work/code.html" || fail "cat failed"
diff <(code <"$tree/eBook/code.html") <(code <"$work/code.html") >"$work/diff" ||
  fail "the code example changed on its way into the book:
$(cat "$work/diff")"
grep -q 'var scriptword = `line one$' <(tr -d '\r' <"$work/code.html") &&
  grep -q '^    line two`;</script>$' <(tr -d '\r' <"$work/code.html") || fail "the script's lines changed"

# Words of neighbouring elements are words of their own; references are decoded.
page_line=$'6. Expressions \u2014 Python\tquillet://ebook/code.html'
for query in benevolent dictator Alpha Bravo cellone celltwo itemone itemtwo endword def return \
             "caf$(printf '\u00e9')" "na$(printf '\u00ef')ve"; do
  out=$("$quilletc" search "$work/book" "$query" --whole) || fail "search $query: exit $?"
  grep -qxF "$page_line" <<<"$out" || fail "a whole-word search for '$query' does not list the page: '$out'"
done
# Text no reader sees is not found.
for query in hiddenstyle scriptword noscriptword templateword; do
  out=$("$quilletc" search "$work/book" "$query") || fail "search $query: exit $?"
  [ -z "$out" ] || fail "'$query' is found though no reader sees it: '$out'"
done

# Typographic punctuation ends a word as ASCII punctuation does: a heading's pilcrow link, curly
# quotes, an em dash between words. The snippet marks the word alone, inside its quotes.
mkdir -p "$work/typography"
printf '<html><head><title>Typography</title></head><body><h1>Heading<a class="headerlink" href="#x">\xc2\xb6</a></h1><p>He said \xe2\x80\x9cmarvellous\xe2\x80\x9d and the caf\xc3\xa9\xe2\x80\x94bistro.</p></body></html>' \
  >"$work/typography/a.html"
"$quilletc" pack "$work/typography" "$work/typography.book" >/dev/null || fail "pack of the typography page failed"
for query in heading marvellous bistro "caf$(printf '\u00e9')" "Heading$(printf '\u00b6')" "$(printf '\u201c')marvellous"; do
  out=$("$quilletc" search "$work/typography.book" "$query" --whole) || fail "search $query: exit $?"
  grep -qxF $'Typography\tquillet:///a.html' <<<"$out" ||
    fail "a whole-word search for '$query' does not list the typography page: '$out'"
done
out=$("$quilletc" search "$work/typography.book" marvellous --whole --snippets) || fail "search with snippets: exit $?"
grep -qF "$(printf 'said \u201c**marvellous**\u201d and')" <<<"$out" || fail "the snippet does not mark the quoted word: '$out'"

# The picture behind a doubled slash is in the book, as on disk.
"$quilletc" check-links "$work/book" >"$work/links" 2>&1 || fail "check-links: $(cat "$work/links")"

finish "pages as written"
