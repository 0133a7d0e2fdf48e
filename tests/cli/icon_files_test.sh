#!/usr/bin/env bash
# Icon files of every kind an author may choose, through `quilletc check` and a real `quilletc
# build`: PNG, SVG and ICO pictures of any size become the picture in the book's icon slot (at most
# 256 pixels a side, square); a file that is no picture fails the check with its reason and makes
# no book. Pictures are made with ImageMagick.
# Usage: icon_files_test.sh QUILLETC
set -uo pipefail
quilletc=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quilletc-icon-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
expect_seconds=120

cd "$work"
mkdir -p book icons
printf '<html><head><title>Start</title></head><body>an icon</body></html>' >book/index.html
convert -size 16x16 xc:'#ff0000' icons/small.png
convert -size 1024x512 gradient:'#00ff00-#0000ff' icons/big.png
# A multi-size icon of today: 16 and 48 as bitmaps, 256 PNG-compressed, each its own colour.
convert -size 16x16 xc:'#ff0000' icons/i16.png
convert -size 48x48 xc:'#00ff00' icons/i48.png
convert -size 256x256 xc:'#0000ff' -fill '#ffff00' -draw 'rectangle 0,0 20,20' icons/i256.png
convert icons/i16.png icons/i48.png icons/i256.png icons/multi.ico
convert -size 32x32 gradient:'#ff00ff-#00ffff' icons/i32.png
convert -size 64x64 gradient:'#00ffff-#ff00ff' icons/i64.png
convert icons/i16.png icons/i32.png icons/i64.png icons/bitmaps.ico
printf '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><circle cx="12" cy="12" r="11" fill="#c00030"/></svg>' \
  >icons/drawing.svg
printf 'just some text\n' >icons/text.png
convert -size 300x300 plasma:fractal icons/photo.png
head -c 20000 icons/photo.png >icons/truncated.png
head -c 900 icons/multi.ico >icons/truncated.ico
convert -size 20x20 xc:'#ff0000' icons/picture.gif
: >icons/empty.ico

# The slot the book's program carries: "W H, then R,G,B,A at each point asked" (x y pairs).
slot() {
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"QuilletBookIcon\x01")
if at < 0 or data.find(b"QuilletBookIcon\x01", at + 1) >= 0:
    print("no single slot"); sys.exit()
w, h = struct.unpack_from("<II", data, at + 16)
out = ["%dx%d" % (w, h)]
args = sys.argv[2:]
for x, y in zip(args[0::2], args[1::2]):
    p = at + 32 + (int(y) * w + int(x)) * 4
    out.append("%d,%d,%d,%d" % tuple(data[p:p + 4]))
print(" ".join(out))
PY
}

# name | check output start | slot and pixels the book carries ("" when no book is made) | points
cases=(
  "small.png|0 No errors.|16x16 255,0,0,255|8 8"
  "big.png|0 No errors.|256x256 0,0,0,0|128 10"
  "multi.ico|0 No errors.|256x256 255,255,0,255 0,0,255,255|5 5 200 200"
  "bitmaps.ico|0 No errors.|64x64 0,255,255,255|0 0"
  "drawing.svg|0 No errors.|256x256 192,0,48,255 0,0,0,0|128 128 0 0"
  "text.png|2002 Icon File is not a PNG, SVG or ICO picture: its content is not a PNG, SVG or ICO picture.||"
  "truncated.png|2002 Icon File is not a PNG, SVG or ICO picture: the picture cannot be read (the file is cut short).||"
  "truncated.ico|2002 Icon File is not a PNG, SVG or ICO picture: the picture cannot be read (||"
  "picture.gif|2002 Icon File is not a PNG, SVG or ICO picture: it is a picture of another kind (GIF)||"
  "empty.ico|2002 Icon File is not a PNG, SVG or ICO picture: the file is empty.||"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name want_check want_slot points <<<"$entry"
  rm -f p.qlb out/book
  expect 0 "new ($name)" -- "$quilletc" new p.qlb --set Common-EbookName=Icons --set Compiler-EbookFilesDir=book \
    --set Compiler-EbookDefFile=book/index.html --set ContentsBar-Enabled=0 --set "Compiler-IconFile=icons/$name" \
    --set Compiler-OutEXEFile=out/book --set Compiler-TempDir=staging
  if [ -z "$want_slot" ]; then code=1; else code=0; fi
  expect $code "check ($name)" -- "$quilletc" check p.qlb
  case $(head -n 1 <<<"$out") in "$want_check"*) ;; *) fail "check ($name) printed '$(head -n 1 <<<"$out")'" ;; esac
  if [ -n "$want_slot" ]; then
    expect 0 "build ($name)" -- "$quilletc" build p.qlb
    # shellcheck disable=SC2086
    got=$(slot out/book $points)
    [ "$got" = "$want_slot" ] || fail "the book made from $name carries '$got', wanted '$want_slot'"
    expect 0 "verify ($name)" -- "$quilletc" verify out/book
  else
    expect 1 "build ($name)" -- "$quilletc" build p.qlb
    case $err in *"${want_check#* }"*) ;; *) fail "build ($name) said '$err'" ;; esac
    [ ! -e out/book ] || fail "a book was made from $name"
  fi
done

# The check panel's list names the icon's field and key with the reason.
rm -f p.qlb
expect 0 "new (text icon)" -- "$quilletc" new p.qlb --set Common-EbookName=Icons --set Compiler-EbookFilesDir=book \
  --set Compiler-EbookDefFile=book/index.html --set ContentsBar-Enabled=0 --set Compiler-IconFile=icons/text.png \
  --set Compiler-OutEXEFile=out/book
expect 1 "check (text icon)" -- "$quilletc" check p.qlb
grep -q "eBook icon.*\[Compiler-IconFile\].*its content is not a PNG, SVG or ICO picture" <<<"$out" ||
  fail "check does not list the icon with its reason: $out"

finish icon_files
