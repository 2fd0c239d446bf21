#!/usr/bin/env bash
# The frame strips of docs/player.md's fade effects, made again with qz play --shot:
#   scripts/fx-strips.sh [BUILD-DIR] [--sheet] [EFFECT...]   e.g. scripts/fx-strips.sh build pin13
# Writes docs/fx/<table>-<number>.png from the demo project with only that fade
# changed (with --sheet also <table>-<number>-sheet.png, twelve frames with
# their numbers). Needs a build (qz and QZ.EXE) and python3-pil.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
exec "$py" "$here/player/tests/strips.py" --player "$build/QZ.EXE" --qz "$build/qz" \
    --demo "$here/examples/demo" --out "$here/docs/fx" "$@"
