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
