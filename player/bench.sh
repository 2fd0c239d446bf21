#!/usr/bin/env bash
# Size and frame budget of the player stub QZ.EXE.
#   player/bench.sh [--effects] [BUILD-DIR] [CYCLES...]   (default: "fixed 3000" "fixed 2000")
# Prints the size of QZ.EXE and, for each DOSBox cycle setting, the frames
# missed, the longest frame's share of the frame period and the longest
# mixing's share while an intro with every effect moving on every frame and
# a busy module on DOSBox's Sound Blaster 16 plays for 400 frames; with
# --effects, the longest frame while each fade effect runs in such an intro.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=()
if [ "${1:-}" = "--effects" ]; then mode=(--effects); shift; fi
build=${1:-$here/../build}
shift || true
[ $# -gt 0 ] || set -- "fixed 3000" "fixed 2000"
exe="$build/QZ.EXE"
if [ ! -f "$exe" ]; then
    echo "no $exe: build the target player first" >&2
    exit 1
fi
args=()
for c in "$@"; do args+=(--cycles "$c"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
python3 "$here/tests/bench.py" --player "$exe" --work "$work" "${mode[@]}" "${args[@]}" || status=$?
[ "$status" -eq 77 ] && exit 0
exit "$status"
