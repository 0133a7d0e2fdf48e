#!/usr/bin/env bash
# Builds are reproducible: the sample project built twice, once from a copy in another folder
# with other file times, gives byte-identical books.
# Usage: reproducible_build_test.sh QUILLETC SAMPLE_FOLDER
set -uo pipefail
quilletc=$(readlink -f "$1")
sample=$(readlink -f "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/quilletc-repro-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp -r "$sample" "$work/first"
mkdir -p "$work/elsewhere/deeper"
cp -r "$sample" "$work/elsewhere/deeper/second"
find "$work/elsewhere" -exec touch -h -d '2003-04-05 06:07:08' {} +
find "$work/first" -exec touch -h -d '2021-10-11 12:13:14' {} +

"$quilletc" build "$work/first/sample.qlb" --output "$work/one" >/dev/null 2>"$work/err" || fail "first build: $(cat "$work/err")"
"$quilletc" build "$work/elsewhere/deeper/second/sample.qlb" --output "$work/two" >/dev/null 2>"$work/err" ||
  fail "second build: $(cat "$work/err")"
"$quilletc" build "$work/first/sample.qlb" --output "$work/three" >/dev/null 2>"$work/err" || fail "third build: $(cat "$work/err")"
cmp "$work/one" "$work/two" || fail "the same project built from another folder with other file times differs"
cmp "$work/one" "$work/three" || fail "the same project built twice differs"

finish "reproducible builds"
