#!/usr/bin/env bash
# quilletc new / check / build from the outside: exit codes, the texts a failed check prints,
# relative project paths, and --output leaving the project file alone.
# Usage: quilletc_project_test.sh QUILLETC
set -uo pipefail
quilletc=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quilletc-project-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# expect CODE DESCRIPTION -- COMMAND...: runs the command, keeps its output in $out / $err.
expect() {
  local want=$1 what=$2
  shift 3
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  [ "$got" -eq "$want" ] || fail "$what: exit $got, wanted $want (stderr: $err)"
}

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

# A project whose book folder is gone fails the check: code and text, exit 1, and no book.
sed -i 's|^Compiler-EbookFilesDir=book\r$|Compiler-EbookFilesDir=missing\r|' proj/p.qlb
expect 1 "check of a broken project" -- "$quilletc" check proj/p.qlb
[ "$out" = "1 Invalid eBook Directory. (Files->eBook Files->EBook Directory)" ] || fail "check printed '$out'"
expect 1 "build of a broken project" -- "$quilletc" build proj/p.qlb --output broken/book
case $err in *"Invalid eBook Directory."*) ;; *) fail "build's message lacks the check text: $err" ;; esac
[ ! -e broken/book ] || fail "a failed build left a book"

expect 2 "build without a project" -- "$quilletc" build
expect 1 "build of a missing project" -- "$quilletc" build nowhere.qlb
expect 0 "build --help" -- "$quilletc" build --help

[ "$failures" -eq 0 ] && echo "quilletc project commands: all passed"
exit $((failures > 0))
