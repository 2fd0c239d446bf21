#!/usr/bin/env bash
# Make the demo workspace examples/demo/: two background pictures written by
# ImageMagick, a font picture of a Debian console font's glyphs written by
# netpbm's ppmtopcx with its coordinate file, a text, an ANSI screen and the
# project file DEMO.QZ. Every PCX file is checked with Pillow before it is kept.
#
#   scripts/make-demo.sh [DIR]     (default: examples/demo)
#
# Needs: imagemagick, netpbm, console-data, python3-pil (scripts/packages.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/examples/demo}
assets=$here/scripts/demo_assets.py
psf=/usr/share/consolefonts/lat1-16.psf.gz

# Debian's python3 has Pillow; another python3 first on PATH may not.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
for tool in convert ppmtopcx "$py"; do
    command -v "$tool" >/dev/null || { echo "make-demo: $tool is missing" >&2; exit 1; }
done
[ -f "$psf" ] || { echo "make-demo: $psf is missing (Debian package console-data)" >&2; exit 1; }
"$py" -c 'import PIL' 2>/dev/null || { echo "make-demo: Pillow is missing (python3-pil)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Backgrounds: at most 240 colours, so that the indices 241 to 255 of the
# font's colours never meet a picture's pixel in the player.
convert -size 320x200 gradient:'#000030'-'#3070d0' \
    -fill '#f0c040' -draw 'circle 250,60 250,95' \
    -fill '#103818' -draw 'polygon 0,200 0,150 60,120 140,160 220,110 320,150 320,200' \
    -dither None -colors 200 -type Palette PCX:BACK1.PCX
convert -size 320x200 radial-gradient:'#c04080'-'#100020' \
    -fill '#ffffff' -draw 'point 40,30 point 90,12 point 150,44 point 200,20 point 280,36 point 300,80' \
    -stroke '#80c0ff' -strokewidth 3 -fill none -draw 'ellipse 160,140 120,30 0,360' \
    -dither None -colors 180 -type Palette PCX:BACK2.PCX

# The font: glyphs of 16 x 32 in a grid of 20 by 5, colours 241 to 255 on 0.
"$py" "$assets" font "$psf"
ppmtopcx -8bit -palette=FONTPAL.ppm FONT.ppm >FONT.PCX 2>/dev/null

"$py" "$assets" check BACK1.PCX - 240
"$py" "$assets" check BACK2.PCX - 240
"$py" "$assets" check FONT.PCX FONT.raw

"$py" "$assets" ansi
"$py" "$assets" text
"$py" "$assets" project

mkdir -p "$out"
cp BACK1.PCX BACK2.PCX FONT.PCX FONT.CRD DEMO.BIN DEMO.TXT DEMO.QZ "$out/"
echo "make-demo: wrote $out"
