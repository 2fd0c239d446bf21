#!/usr/bin/env bash
# CPU used by the coordinate editor's cell picking in a window while the
# pointer stands still: the share of one core over a measured stretch,
# read from /proc. The target is under 2%.
#
#   bench/window_idle.sh [BUILD] [SECONDS]
#     BUILD    the build directory with bench/bench_window_idle (default: build)
#     SECONDS  the measured stretch (default: 10)
#
# Runs on an Xvfb display of its own (Debian package xvfb), so that SDL
# waits for events on a real X connection; with QZ_DUMMY=1 on SDL's dummy
# video driver instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
secs=${2:-10}
prog=$build/bench/bench_window_idle
[ -x "$prog" ] || { echo "window_idle: no $prog (build the target bench_window_idle)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cp "$here/examples/demo/FONT.PCX" "$work/"

if [ "${QZ_DUMMY:-0}" = 1 ]; then
    export SDL_VIDEODRIVER=dummy
    where="SDL's dummy video driver"
else
    command -v Xvfb >/dev/null || { echo "window_idle: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }
    exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
    pids+=($!)
    read -r -t 10 num <&3 || { echo "window_idle: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$num
    unset SDL_VIDEODRIVER
    where="Xvfb display :$num"
fi

warm=2
(cd "$work" && exec "$prog" $((secs + warm + 2))) >"$work/out" 2>&1 &
pid=$!
pids+=($pid)
for _ in $(seq 100); do grep -q picking "$work/out" 2>/dev/null && break; sleep 0.1; done
grep -q picking "$work/out" || { cat "$work/out" >&2; exit 1; }
sleep "$warm"

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks); s1=$(date +%s.%N)
wait "$pid"
grep -q done "$work/out" || { cat "$work/out" >&2; exit 1; }

awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" -v where="$where" 'BEGIN {
    cpu = t / hz; wall = b - a; share = 100 * cpu / wall
    printf "cell picking, pointer still, on %s: %.3f s of CPU in %.1f s: %.2f%% of a core (target: under 2%%)\n", where, cpu, wall, share
    exit share < 2 ? 0 : 1
}'
