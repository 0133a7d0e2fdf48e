#!/usr/bin/env bash
# quilletc against hostile projects and books: outputs that are no regular file, template names
# that leave Templates/, project files with a NUL byte or millions of lone CRs, partial files of
# killed builds, and books whose page or index inflates to 1 GiB.
# Usage: quilletc_hostile_input_test.sh QUILLETC
set -uo pipefail
quilletc=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quilletc-hostile-test.XXXXXX")
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/proj/book" "$work/out"
printf '<html><head><title>Start</title></head><body>hello</body></html>' >"$work/proj/book/index.html"
cd "$work"
expect 0 "new" -- "$quilletc" new proj/p.qlb --set Common-EbookName=Test --set Compiler-EbookFilesDir=book \
  --set Compiler-EbookDefFile=book/index.html --set ContentsBar-Enabled=0 --set Compiler-OutEXEFile=../out/book
expect 0 "check of the sound project" -- "$quilletc" check proj/p.qlb

# An output that is a named pipe is refused at once, by check and build alike.
mkfifo out/pipe
expect 1 "build to a named pipe" -- "$quilletc" build proj/p.qlb --output out/pipe
case $err in *"is not a regular file"*) ;; *) fail "no clear message for a pipe output: $err" ;; esac
[ -p out/pipe ] || fail "the pipe was replaced"
sed 's|^Compiler-OutEXEFile=.*\r$|Compiler-OutEXEFile=../out/pipe\r|' proj/p.qlb >proj/pipe.qlb
expect 1 "check of a project whose output is a named pipe" -- "$quilletc" check proj/pipe.qlb
case $out in "4018 The output file "*"/out/pipe is not a regular file"*) ;; *) fail "check printed '$out'" ;; esac

# Template names are plain folder names under Templates/: nothing outside it is packed.
mkdir -p secret/keys
printf 'private' >secret/keys/index.html
for name in ../../../../../../../../..$work/secret/keys ../Search%20Bar/Classic .. /etc; do
  name=${name//%20/ }
  sed "s|^Compiler-ControlBarSubDir=.*\r\$|Compiler-ControlBarSubDir=$name\r|" proj/p.qlb >proj/cb.qlb
  expect 1 "check of control bar template '$name'" -- "$quilletc" check proj/cb.qlb
  case $out in "3 Invalid Control Bar Template."*) ;; *) fail "control bar '$name': check printed '$out'" ;; esac
  sed "s|^Compiler-SearchSubDir=.*\r\$|Compiler-SearchSubDir=$name\r|" proj/p.qlb >proj/sb.qlb
  expect 1 "build with search bar template '$name' and the left panel off" -- "$quilletc" build proj/sb.qlb --output out/sb
  case $err in *"Invalid Search Bar Template."*) ;; *) fail "search bar '$name': build said '$err'" ;; esac
  [ ! -e out/sb ] || fail "search bar '$name': a book was written"
done

# A NUL byte in a project file is damage, named with its line; nothing after it is silently lost.
{ head -c 40 proj/p.qlb; printf '\0'; tail -c +41 proj/p.qlb; } >proj/nul.qlb
line=$(head -c 40 proj/p.qlb | tr -d '\n' | tr '\r' '\n' | wc -l)
expect 1 "check of a project with a NUL byte" -- "$quilletc" check proj/nul.qlb
case $err in *"line $((line + 1)) holds a NUL byte"*) ;; *) fail "no clear message for a NUL byte: $err" ;; esac
expect 1 "new from a project with a NUL byte" -- "$quilletc" new proj/from-nul.qlb --from proj/nul.qlb
[ ! -e proj/from-nul.qlb ] || fail "new --from a damaged project wrote a project"

# 8 M lone CRs at the end of a project file: read in one pass (a splitter that looks for the next
# LF in the rest of the text on every line would take hours).
{ cat proj/p.qlb; head -c $((8 << 20)) /dev/zero | tr '\0' '\r'; } >proj/crs.qlb
expect 0 "check of a project with 8 M lone CRs" -- "$quilletc" check proj/crs.qlb

# Partial files: a killed build's leftover is removed by the next build of that output; the file
# of a build still at work (it holds its lock) and other outputs' files are left alone.
printf 'killed' >out/.book.partial-Ab12xZ
printf 'working' >out/.book.partial-RUNNIN
printf 'other' >out/.other.partial-Ab12xZ
# The holder is the locking process itself, so killing it releases the lock and leaves nothing.
(exec 9<out/.book.partial-RUNNIN && flock 9 && exec sleep 120) & holder=$!
for _ in $(seq 50); do flock -n out/.book.partial-RUNNIN true || break; sleep 0.1; done
expect 0 "build beside partial files" -- "$quilletc" build proj/p.qlb
[ ! -e out/.book.partial-Ab12xZ ] || fail "a killed build's partial file is left"
[ -e out/.book.partial-RUNNIN ] || fail "the partial file of a build at work was removed"
[ -e out/.other.partial-Ab12xZ ] || fail "another output's partial file was removed"
[ "$(ls -A out | grep -c partial)" -eq 2 ] || fail "the build left its own partial file: $(ls -A out)"
kill "$holder" 2>/dev/null
holder=

# Books of about 1 MB whose page or index inflates to 1 GiB of zeros fail at once as damage,
# within a memory limit far below what inflating them would take.
python3 "$here/make_bomb_book.py" . || fail "cannot make the bomb books"
expect 1 "search in a book whose index inflates to 1 GiB" -- bash -c "ulimit -v 400000; exec \"$quilletc\" search index-bomb hello"
case $err in *"damaged compressed block"*"plausibly hold"*) ;; *) fail "no damage message for the index bomb: $err" ;; esac
expect 1 "cat of a page that inflates to 1 GiB" -- bash -c "ulimit -v 400000; exec \"$quilletc\" cat page-bomb 'ebook\\index.html'"
case $err in *"damaged compressed block"*"plausibly hold"*) ;; *) fail "no damage message for the page bomb: $err" ;; esac

finish "quilletc hostile input"
