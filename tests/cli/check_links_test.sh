#!/usr/bin/env bash
# quilletc check-links over a small packed book: which links count as broken, which are skipped,
# the report's lines and the exit codes. Usage: check_links_test.sh QUILLETC
set -uo pipefail
quilletc=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/check-links-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

book=$work/tree
mkdir -p "$book/eBook/sub" "$book/eBook/img" "$book/Data"
printf 'x' >"$book/eBook/img/pic one.png"
printf 'body{}' >"$book/eBook/style.css"
printf '<html><body>not found</body></html>' >"$book/Data/notexist.html"
cat >"$book/eBook/sub/page.html" <<'HTML'
<html><head><title>Page</title>
<link rel="stylesheet" href="../style.css">
<script src="missing-script.js"></script>
<script>var s = '<a href="in-script.html">'; if (1 < 2) document.title = "x";</script>
<style>a[href="in-style.html"] { color: red }</style>
</head><body>
<!-- <a href="in-comment.html">old</a> -->
<a href="../index.html">up</a>
<a href='../INDEX.HTML#top'>other case with a fragment</a>
<a href=../index.html?x=1&amp;y=2>unquoted with a query</a>
<a href="/sub/page.html">root of this book folder</a>
<a href="/page.html">not at the root of this book folder</a>
<a href="quillet://eBook/sub/page.html">absolute</a>
<a href="//eBook/index.html">scheme-relative</a>
<a href="quillet://Data/notexist.html">another folder of the archive</a>
<img src="../img/pic%20one.png"><img src="../img/pic one.png">
<img src="../img//pic one.png"><a href="..//index.html">doubled slashes, as a browser reads them from disk</a>
<a href="..&sol;index.html?a=1&copy=2">references decoded as in an attribute</a>
<a href="#part">anchor</a><a href="">empty</a>
<a href="https://example.org/x.html">web</a><a href="mailto:a@b.c">mail</a>
<a href="javascript:void(0)">script</a><a href="data:text/plain,hi">data</a>
<a href="../gone.html">gone</a>
<a href="../gone.html">gone again (reported once)</a>
<img src="../img/missing.png" alt="a > b">
<a href="../../../escape.html">climbs above the root</a>
<a href="../sub/">a folder</a>
</body></html>
HTML
cat >"$book/eBook/index.html" <<'HTML'
<html><head><title>Start</title></head><body><a href="sub/page.html">in</a></body></html>
HTML

"$quilletc" pack "$book" "$work/broken-book" >/dev/null || fail "pack failed"
"$quilletc" check-links "$work/broken-book" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] || fail "a book with broken links: exit $code, wanted 1"
want='ebook\sub\page.html: missing-script.js
ebook\sub\page.html: /page.html
ebook\sub\page.html: ../gone.html
ebook\sub\page.html: ../img/missing.png
ebook\sub\page.html: ../../../escape.html
ebook\sub\page.html: ../sub/'
[ "$(cat "$work/out")" = "$want" ] || fail "report differs:
$(diff <(echo "$want") "$work/out")"
grep -q "^3 pages, 21 links into the book, 7 broken$" "$work/err" || fail "summary: $(cat "$work/err")"

# The same book without its broken links passes.
sed -i -e '/missing-script\|not at the root\|gone\|missing.png\|escape\|a folder/d' "$book/eBook/sub/page.html"
"$quilletc" pack "$book" "$work/good-book" >/dev/null || fail "pack of the mended book failed"
"$quilletc" check-links "$work/good-book" >"$work/out" 2>"$work/err" || fail "mended book: exit $?: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "mended book printed: $(cat "$work/out")"

# Usage and files that are no book.
"$quilletc" check-links >/dev/null 2>&1; [ $? -eq 2 ] || fail "no argument: wanted exit 2"
"$quilletc" check-links --help | grep -q "usage: quilletc check-links BOOK" || fail "--help"
"$quilletc" check-links "$book/eBook/index.html" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a page is no book: wanted exit 1"
"$quilletc" check-links "$work/nothing" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a missing file: wanted exit 1"

finish "quilletc check-links"
