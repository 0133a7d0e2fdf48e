#!/usr/bin/env bash
# quilletc new / check / build from the outside: exit codes, the texts a failed check prints,
# relative project paths, and --output leaving the project file alone.
# Usage: quilletc_project_test.sh QUILLETC
set -uo pipefail
quilletc=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quilletc-project-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/proj/book/toc"
printf '<html><head><title>Start</title></head><body>hello nest</body></html>' >"$work/proj/book/index.html"
printf '<html><body>contents</body></html>' >"$work/proj/book/toc/list.html"
cd "$work"

expect 0 "new" -- "$quilletc" new proj/p.qlb --set Common-EbookName=Test --set Compiler-EbookFilesDir=book \
  --set Compiler-EbookDefFile=book/index.html --set ContentsBar-Enabled=1 --set Compiler-EbookContentsDir=book/toc \
  --set Compiler-EbookContentsDefFile=book/toc/list.html --set Compiler-TempDir=staging \
  --set Compiler-OutEXEFile=out/test-book
grep -q $'^Common-EbookName=Test\r$' proj/p.qlb || fail "new: the --set value is not in the project file"
expect 1 "new over an existing file" -- "$quilletc" new proj/p.qlb
expect 2 "new with a malformed --set" -- "$quilletc" new proj/q.qlb --set NoDashOrEquals
[ ! -e proj/q.qlb ] || fail "new with a malformed --set wrote a project"

# Paths below the project's folder are written relative to it, so the folder can travel; a new
# book name also names the output, in full and without an extension.
expect 0 "new with absolute paths and a name" -- "$quilletc" new proj/abs.qlb --set "Common-EbookName=Python 3.11 Docs" \
  --set "Compiler-EbookFilesDir=$work/proj/book/" --set "Compiler-EbookDefFile=$work/proj/book/index.html"
grep -q $'^Compiler-EbookFilesDir=book/\r$' proj/abs.qlb || fail "new: a book folder below the project is not written relative"
grep -q $'^Compiler-EbookDefFile=book/index.html\r$' proj/abs.qlb || fail "new: a start page below the project is not written relative"
grep -q $'^Compiler-OutEXEFile=.*/Output/Python_3_11_Docs\r$' proj/abs.qlb || fail "new: the output is not named after the book"

# set changes what it names and keeps the rest, the book identifier included.
id_before=$(grep '^Common-EbookID=' proj/abs.qlb)
expect 0 "set a name and a window size" -- "$quilletc" set proj/abs.qlb "Common-EbookName=The Tutorial" Window-InitWdt=900
grep -q $'^Common-EbookName=The Tutorial\r$' proj/abs.qlb || fail "set: the name is not stored"
grep -q $'^Window-InitWdt=900\r$' proj/abs.qlb || fail "set: the width is not stored"
grep -q $'^Compiler-OutEXEFile=.*/Output/The_Tutorial\r$' proj/abs.qlb || fail "set: the output does not follow the new name"
[ "$(grep '^Common-EbookID=' proj/abs.qlb)" = "$id_before" ] || fail "set changed the book identifier"
grep -q $'^Compiler-EbookFilesDir=book/\r$' proj/abs.qlb || fail "set moved the book folder"
expect 0 "set an output, then a name" -- "$quilletc" set proj/abs.qlb Compiler-OutEXEFile=mine "Common-EbookName=Again"
grep -q $'^Compiler-OutEXEFile=mine\r$' proj/abs.qlb || fail "set: a named output was renamed after the book"
cp proj/abs.qlb "$work/abs-before.qlb"
expect 2 "set with a malformed value" -- "$quilletc" set proj/abs.qlb NoDashOrEquals
expect 2 "set without values" -- "$quilletc" set proj/abs.qlb
expect 1 "set of a missing project" -- "$quilletc" set proj/none.qlb Window-InitWdt=1
[ ! -e proj/none.qlb ] || fail "set made a project that did not exist"
cmp -s proj/abs.qlb "$work/abs-before.qlb" || fail "a refused set changed the project"
rm -f proj/abs.qlb

# A left panel whose folder is the book folder itself would open every page in the left panel.
expect 0 "new with the book folder as left panel" -- "$quilletc" new proj/samefolder.qlb --set Common-EbookName=Same \
  --set Compiler-EbookFilesDir=book --set Compiler-EbookDefFile=book/index.html --set ContentsBar-Enabled=1 \
  --set Compiler-EbookContentsDir=book/ --set Compiler-EbookContentsDefFile=book/index.html
expect 1 "check of a left panel that is the book folder" -- "$quilletc" check proj/samefolder.qlb
case $out in "103 The Left Panel Sub-Directory is the eBook Directory itself."*) ;; *) fail "check printed '$out'" ;; esac
rm -f proj/samefolder.qlb

expect 0 "check of a sound project" -- "$quilletc" check proj/p.qlb
[ "$out" = "0 No errors." ] || fail "check printed '$out'"

cp proj/p.qlb "$work/before.qlb"
expect 0 "build with --output" -- "$quilletc" build proj/p.qlb --output elsewhere/book
[ "$out" = "$work/elsewhere/book" ] || fail "build printed '$out'"
expect 0 "verify the book" -- "$quilletc" verify elsewhere/book
[ -x elsewhere/book ] || fail "the book is not executable"
cmp -s proj/p.qlb "$work/before.qlb" || fail "build --output changed the project file"
[ ! -e proj/out/test-book ] || fail "build --output also wrote the project's own output"

expect 0 "build to the project's output" -- "$quilletc" build proj/p.qlb
[ "$out" = "$work/proj/out/test-book" ] || fail "build printed '$out' (relative output not resolved against the project)"
[ -d proj/staging ] && [ -z "$(ls -A proj/staging)" ] || fail "the staging folder is not left empty"

# Builds run at once share the staging folder; each book holds exactly its own pages.
mkdir -p proj2/book
printf '<html><body>second</body></html>' >proj2/book/second.html
sed -e 's|=book|=../proj/book|' -e 's|=out/test-book|=out/second-book|' proj/p.qlb >proj2/p.qlb
sed -i 's|^Compiler-EbookFilesDir=.*\r$|Compiler-EbookFilesDir=book\r|; s|^Compiler-EbookDefFile=.*\r$|Compiler-EbookDefFile=book/second.html\r|; s|^ContentsBar-Enabled=1|ContentsBar-Enabled=0|; s|^Compiler-TempDir=.*\r$|Compiler-TempDir=../proj/staging\r|' proj2/p.qlb
for round in 1 2 3; do
  "$quilletc" build proj/p.qlb >/dev/null 2>"$work/err1" & first=$!
  "$quilletc" build proj2/p.qlb >/dev/null 2>"$work/err2" & second=$!
  wait $first || fail "parallel build 1 failed: $(cat "$work/err1")"
  wait $second || fail "parallel build 2 failed: $(cat "$work/err2")"
  "$quilletc" ls proj/out/test-book | grep -q 'second.html' && fail "book 1 holds a page of book 2"
  "$quilletc" ls proj2/out/second-book | grep -q 'ebook\\index.html' && fail "book 2 holds a page of book 1"
  "$quilletc" ls proj2/out/second-book | grep -q 'ebook\\second.html' || fail "book 2 lacks its page"
done
[ -z "$(ls -A proj/staging)" ] || fail "parallel builds left staging folders behind"

# A book that is open is compiled again: the new book takes the old one's place, and the running
# book goes on with its own copy. Needs a display for the book's window.
if [ -n "${DISPLAY:-}" ]; then
  mkdir -p "$work/xdg/config" "$work/xdg/data" "$work/xdg/cache"
  XDG_CONFIG_HOME="$work/xdg/config" XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache" \
    NO_AT_BRIDGE=1 proj/out/test-book >/dev/null 2>&1 & reader=$!
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$reader/exe" 2>/dev/null)" = "$work/proj/out/test-book" ] && break
    sleep 0.05
  done
  expect 0 "build while the book is open" -- "$quilletc" build proj/p.qlb
  expect 0 "verify the book built while the old one ran" -- "$quilletc" verify proj/out/test-book
  kill -0 "$reader" 2>/dev/null || fail "the open book ended when it was compiled again"
  case $(readlink "/proc/$reader/exe" 2>/dev/null) in *"(deleted)") ;; *) fail "the running book was written into" ;; esac
  kill "$reader" 2>/dev/null; wait "$reader" 2>/dev/null
else
  echo "SKIP: build while the book is open (no display)"
fi

# The output never replaces the author's own files; an earlier book is replaced.
expect 1 "build over the project file" -- "$quilletc" build proj/p.qlb --output proj/p.qlb
case $err in *"the project file itself"*) ;; *) fail "no clear message for an output over the project: $err" ;; esac
cmp -s proj/p.qlb "$work/before.qlb" || fail "a build replaced the project file"
expect 1 "build over a page" -- "$quilletc" build proj/p.qlb --output proj/book/index.html
grep -q "hello nest" proj/book/index.html || fail "a build replaced a page of the book"
printf 'my notes' >notes.txt
expect 1 "build over someone's file" -- "$quilletc" build proj/p.qlb --output notes.txt
[ "$(cat notes.txt)" = "my notes" ] || fail "a build replaced a file that is no book"
expect 0 "build over an earlier book" -- "$quilletc" build proj/p.qlb --output elsewhere/book

# A check never removes what it did not make: a book folder inside the staging folder is refused.
mkdir -p proj/staging/mine
cp proj/book/index.html proj/staging/mine/index.html
sed -e 's|^Compiler-EbookFilesDir=.*\r$|Compiler-EbookFilesDir=/nonexistent\r|' proj/p.qlb >proj/inside.qlb
sed -i "s|^Compiler-EbookFilesDir=.*\r\$|Compiler-EbookFilesDir=staging/mine\r|; s|^Compiler-EbookDefFile=.*\r\$|Compiler-EbookDefFile=staging/mine/index.html\r|; s|^ContentsBar-Enabled=1|ContentsBar-Enabled=0|" proj/inside.qlb
expect 1 "check of a book folder inside the staging folder" -- "$quilletc" check proj/inside.qlb
case $out in "4020 "* | "4021 "*) ;; *) fail "check printed '$out'" ;; esac
[ -f proj/staging/mine/index.html ] || fail "the check removed the author's book folder"
rm -rf proj/staging/mine proj/inside.qlb

# A project made from another one in another folder keeps naming the same folders.
mkdir -p other
expect 0 "new --from in another folder" -- "$quilletc" new other/x.qlb --from proj/p.qlb
grep -q $'^Compiler-EbookFilesDir=../proj/book\r$' other/x.qlb || fail "new --from: relative book folder not kept"
expect 0 "check of the project made from another" -- "$quilletc" check other/x.qlb

# Pages named in other languages pass the check; names no link can reach (control characters,
# bytes that are not UTF-8) are all listed at once, their control bytes written as \xNN so that a
# name cannot drive the terminal, in the compile's line as in the list and on build's stderr.
mkdir -p "proj/book/café"
printf '<html><body>naive</body></html>' >"proj/book/café/naïve.html"
printf '<html><body>jp</body></html>' >"proj/book/日本語.html"
expect 0 "check of pages named beyond ASCII" -- "$quilletc" check proj/p.qlb
[ "$out" = "0 No errors." ] || fail "check of pages named beyond ASCII printed '$out'"
printf 'x' >"proj/book/bell"$'\a'".html"
printf 'x' >"proj/book/csi"$'\xc2\x9b'"2J.html"
printf 'x' >"proj/book/latin1-caf"$'\xe9'".html"
expect 1 "check of names the book cannot carry" -- "$quilletc" check proj/p.qlb
first=$(printf '%s\n' "$out" | head -n 1)
for name in 'bell\x07.html' 'csi\xc2\x9b2J.html' 'latin1-caf\xe9.html'; do
  case $first in *"$work/proj/book/$name"*) ;; *) fail "the compile's check line lacks $name: '$first'" ;; esac
  case $out in *$'\n'"  1501 "*"$work/proj/book/$name"*) ;; *) fail "the check list lacks $name: '$out'" ;; esac
done
case $out in *$'\a'* | *$'\xc2\x9b'* | *$'\xe9'*) fail "check printed a control byte as it is" ;; esac
expect 1 "build with names the book cannot carry" -- "$quilletc" build proj/p.qlb --output names/book
case $err in *"check 1501: "*'bell\x07.html'*) ;; *) fail "build's check message: '$err'" ;; esac
case $err in *$'\a'* | *$'\xc2\x9b'* | *$'\xe9'*) fail "build printed a control byte as it is" ;; esac
rm -f proj/book/bell* proj/book/csi* proj/book/latin1-caf*

# A contents page made from the book folder: the left panel shows it, the project keeps its paths
# relative, the book carries it; made again it follows the folder, and an author's own page of
# that name is never replaced.
expect 0 "contents" -- "$quilletc" contents proj/p.qlb --headings
[ "$out" = "$work/proj/book/contents/index.html" ] || fail "contents printed '$out'"
grep -q 'content="Quillet contents page"' proj/book/contents/index.html || fail "the made page carries no mark"
grep -q 'href="../index.html">Start</a>' proj/book/contents/index.html || fail "the made page lacks the start page"
grep -q $'^Compiler-EbookContentsDefFile=book/contents/index.html\r$' proj/p.qlb ||
  fail "contents did not set the left panel's start page"
expect 0 "check with the made contents page" -- "$quilletc" check proj/p.qlb
expect 0 "build with the made contents page" -- "$quilletc" build proj/p.qlb --output made/book
expect 0 "the made page in the book" -- "$quilletc" cat made/book 'ebook\contents\index.html'
case $out in *"Quillet contents page"*) ;; *) fail "the book lacks the made contents page" ;; esac
printf '<html><head><title>Later</title></head></html>' >proj/book/later.html
expect 0 "contents made again" -- "$quilletc" contents proj/p.qlb
grep -q '>Later</a>' proj/book/contents/index.html || fail "the page made again lacks the new page"
printf '<html><body>mine</body></html>' >proj/book/contents/index.html
expect 1 "contents over an author's page" -- "$quilletc" contents proj/p.qlb
case $err in *"a page of yours has this name"*) ;; *) fail "contents over an author's page said '$err'" ;; esac
[ "$(cat proj/book/contents/index.html)" = '<html><body>mine</body></html>' ] || fail "contents replaced an author's page"
expect 2 "contents without a project" -- "$quilletc" contents
rm -rf proj/book/contents proj/book/later.html made
"$quilletc" set proj/p.qlb Compiler-EbookContentsDir=book/toc Compiler-EbookContentsDefFile=book/toc/list.html >/dev/null

# A project whose book folder is gone fails the check: code and text, exit 1, and no book.
sed -i 's|^Compiler-EbookFilesDir=book\r$|Compiler-EbookFilesDir=missing\r|' proj/p.qlb
expect 1 "check of a broken project" -- "$quilletc" check proj/p.qlb
# The compile's check first, then every problem with the window's label and the setting's key.
[ "$(printf '%s\n' "$out" | head -n 1)" = "1 Invalid eBook Directory. (Files->eBook Files->EBook Directory)" ] ||
  fail "check printed '$out'"
case $out in *$'\n'"  1 Files › eBook files › Book folder [Compiler-EbookFilesDir]: The book folder does not exist. "*) ;;
  *) fail "check did not list the problem with its field: '$out'" ;; esac
expect 1 "build of a broken project" -- "$quilletc" build proj/p.qlb --output broken/book
case $err in *"Invalid eBook Directory."*) ;; *) fail "build's message lacks the check text: $err" ;; esac
[ ! -e broken/book ] || fail "a failed build left a book"

expect 2 "build without a project" -- "$quilletc" build
expect 1 "build of a missing project" -- "$quilletc" build nowhere.qlb
expect 0 "build --help" -- "$quilletc" build --help

finish "quilletc project commands"
