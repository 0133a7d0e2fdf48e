#!/usr/bin/env bash
# Renders the Classic control bar's pictures: each glyph in its normal, mouse-over and pressed
# state (Back and Forward also disabled), the bar's background and the sector separator, in the
# desktop's light style and again in its dark style (NAMEDark). Every picture is written twice,
# NAME.png at its size in CSS pixels and NAME@2x.png at twice that, so the page stays sharp on a
# display scaled to 200 %.
# Usage: render-pictures.sh ART_DIR OUT_DIR
set -euo pipefail
art=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The text colour of the style being drawn, and the colour of the flat button's hover and
# pressed faces (drawn at a low opacity), and the suffix of its pictures' names.
fg="#2e3436"
face_fill="#000000"
style=""

# Writes NAME.png and NAME@2x.png from the drawing in $work/NAME.svg.
both_scales() {
  local name=$1
  rsvg-convert -f png -z 1 -o "$out/$name.png" "$work/$name.svg"
  rsvg-convert -f png -z 2 -o "$out/$name@2x.png" "$work/$name.svg"
}

# glyph file, state name suffix, face opacity (0 for none), glyph opacity
render() {
  local glyph=$1 suffix=$2 face=$3 ink=$4
  local name
  name=$(basename "$glyph" .glyph)
  {
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="34" height="34" viewBox="0 0 34 34">'
    if [ "$face" != 0 ]; then
      echo "<rect x=\"0\" y=\"0\" width=\"34\" height=\"34\" rx=\"6\" fill=\"$face_fill\" fill-opacity=\"$face\"/>"
    fi
    # The glyphs are drawn on a 24-unit grid; they show at 20 pixels, centred.
    echo "<g opacity=\"$ink\" transform=\"translate(7,7) scale(0.8333)\">"
    sed "s/@FG@/$fg/g" "$glyph"
    echo '</g></svg>'
  } > "$work/$name$suffix$style.svg"
  both_scales "$name$suffix$style"
}

# Every picture of one style: the light one, then the dark one.
render_style() {
  for glyph in "$art"/*.glyph; do
    name=$(basename "$glyph" .glyph)
    render "$glyph" "" 0 1
    render "$glyph" "Over" 0.08 1
    render "$glyph" "Down" 0.17 1
    case $name in
      ButBack|ButForward) render "$glyph" "Disabled" 0 0.35 ;;
    esac
  done
  cat > "$work/BGround$style.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="8" height="42">
<rect width="8" height="42" fill="$1"/></svg>
SVG
  cat > "$work/Delim$style.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="4" height="30">
<rect x="2" y="5" width="1" height="20" fill="$face_fill" fill-opacity="0.15"/></svg>
SVG
  both_scales "BGround$style"
  both_scales "Delim$style"
}

render_style "#f6f5f4"
fg="#ffffff"
face_fill="#ffffff"
style="Dark"
render_style "#303030"
