#!/usr/bin/env bash
# Renders the Classic control bar's pictures: each glyph in its normal, mouse-over and pressed
# state (Back and Forward also disabled), the bar's background and the sector separator.
# Usage: render-pictures.sh ART_DIR OUT_DIR
set -euo pipefail
art=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# state name suffix, glyph colour, face fill, face border, glyph offset
render() {
  local glyph=$1 suffix=$2 fg=$3 face=$4 border=$5 dy=$6
  local name
  name=$(basename "$glyph" .glyph)
  {
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="34" height="34" viewBox="0 0 34 34">'
    if [ "$face" != none ]; then
      echo "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
      echo "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.9\"/><stop offset=\"1\" stop-color=\"$face\"/></linearGradient></defs>"
      echo "<rect x=\"1\" y=\"1\" width=\"32\" height=\"32\" rx=\"5\" fill=\"url(#g)\" stroke=\"$border\"/>"
    fi
    echo "<g transform=\"translate(6,$((6 + dy))) scale(0.9167)\">"
    sed "s/@FG@/$fg/g" "$glyph"
    echo '</g></svg>'
  } > "$work/$name$suffix.svg"
  rsvg-convert -f png -o "$out/$name$suffix.png" "$work/$name$suffix.svg"
}

for glyph in "$art"/*.glyph; do
  name=$(basename "$glyph" .glyph)
  render "$glyph" "" "#34506f" none none 0
  render "$glyph" "Over" "#1a5ea8" "#d6e5f6" "#8fb0d8" 0
  render "$glyph" "Down" "#12457d" "#b7cfea" "#6f95c4" 1
  case $name in
    ButBack|ButForward) render "$glyph" "Disabled" "#b9c1ca" none none 0 ;;
  esac
done

cat > "$work/BGround.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="8" height="42">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#e6ecf3"/></linearGradient></defs>
<rect width="8" height="42" fill="url(#g)"/></svg>
SVG
cat > "$work/Delim.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="4" height="30">
<rect x="1" y="2" width="1" height="26" fill="#a8b3bf"/><rect x="2" y="2" width="1" height="26" fill="#ffffff"/></svg>
SVG
rsvg-convert -f png -o "$out/BGround.png" "$work/BGround.svg"
rsvg-convert -f png -o "$out/Delim.png" "$work/Delim.svg"
