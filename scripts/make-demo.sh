#!/usr/bin/env bash
# Make the demo workspace examples/demo/ by README's recipes ("Making the
# inputs"): two background pictures made with `qz picture`, a font picture
# with its coordinate file made with `qz font` from a Debian console font, a
# text made with `qz text`, an ANSI screen made with `qz ansi`, and the
# project file DEMO.QZ. What a person would draw or type (the pictures'
# drawings, the ANSI art, the text) is made here by ImageMagick and
# scripts/demo_assets.py, which also draws the font's cells by hand as the
# reference that `qz font` must meet. Every file is checked before it is
# kept, and `qz check` must find nothing.
#
#   scripts/make-demo.sh [DIR]     (default: examples/demo; QZ=path of qz,
#                                   default build/qz; QZSTUB=its QZ.EXE)
#
# Needs: imagemagick, console-data, python3-pil (scripts/packages.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/examples/demo}
qz=${QZ:-$here/build/qz}
assets=$here/scripts/demo_assets.py
psf=/usr/share/consolefonts/lat1-16.psf.gz

# Debian's python3 has Pillow; another python3 first on PATH may not.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
for tool in convert "$py" "$qz"; do
    command -v "$tool" >/dev/null || { echo "make-demo: $tool is missing" >&2; exit 1; }
done
[ -f "$psf" ] || { echo "make-demo: $psf is missing (Debian package console-data)" >&2; exit 1; }
"$py" -c 'import PIL' 2>/dev/null || { echo "make-demo: Pillow is missing (python3-pil)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The drawings: stand-ins for your photos or paintings.
convert -size 320x200 gradient:'#000030'-'#3070d0' \
    -fill '#f0c040' -draw 'circle 250,60 250,95' \
    -fill '#103818' -draw 'polygon 0,200 0,150 60,120 140,160 220,110 320,150 320,200' BACK1.png
convert -size 320x200 radial-gradient:'#c04080'-'#100020' \
    -fill '#ffffff' -draw 'point 40,30 point 90,12 point 150,44 point 200,20 point 280,36 point 300,80' \
    -stroke '#80c0ff' -strokewidth 3 -fill none -draw 'ellipse 160,140 120,30 0,360' BACK2.png
mkdir ref
(cd ref && "$py" "$assets" font "$psf")  # ref/FONT.raw, ref/FONT.CRD: the cells drawn by hand
"$py" "$assets" ansi             # DEMO.ANS, DEMO.ref
"$py" "$assets" text             # scroll.txt, in UTF-8
"$py" "$assets" project
"$py" "$assets" module           # DEMO.MOD

# The recipes.
"$qz" picture BACK1.png BACK1 --stretch >/dev/null
"$qz" picture BACK2.png BACK2 --stretch >/dev/null
"$qz" font /usr/share/consolefonts/lat1-16.psf.gz 32 FONT >/dev/null
"$qz" text scroll.txt DEMO >/dev/null
"$qz" ansi DEMO.ANS DEMO.BIN >/dev/null

"$py" "$assets" check BACK1.PCX - 238
"$py" "$assets" check BACK2.PCX - 238
"$py" "$assets" check FONT.PCX ref/FONT.raw
cmp FONT.CRD ref/FONT.CRD || { echo "make-demo: qz font gave other cells than the console font's grid" >&2; exit 1; }
cmp DEMO.BIN DEMO.ref || { echo "make-demo: qz ansi gave another screen than DEMO.ANS stands for" >&2; exit 1; }
# The check wants the player stub: the built one (QZSTUB), or the installed one.
stub=${QZSTUB:-$here/build/QZ.EXE}
[ -f "$stub" ] && cp "$stub" QZ.EXE
"$qz" check DEMO >/dev/null 2>check.txt || true
[ ! -s check.txt ] || { echo "make-demo: qz check says:" >&2; cat check.txt >&2; exit 1; }

mkdir -p "$out"
cp BACK1.PCX BACK2.PCX FONT.PCX FONT.CRD DEMO.ANS DEMO.BIN DEMO.TXT DEMO.QZ DEMO.MOD "$out/"
echo "make-demo: wrote $out"
