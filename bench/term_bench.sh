#!/bin/sh
# The terminal frontend's numbers: start to the first painted menu, CPU of the
# idle menu, bytes for a typed character (on a pseudo-terminal), and the
# screen writer alone (Google Benchmark).
#
# Usage: bench/term_bench.sh [BUILD_DIR] [IDLE_SECONDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
idle=${2:-10}
qz=$build/qz
if [ ! -x "$qz" ]; then
    echo "term_bench: no qz in $build (build it first: cmake --build $build)" >&2
    exit 2
fi

status=0
python3 "$here/term_pty.py" "$qz" "$idle" || status=1

if [ -x "$build/bench/bench_termscreen" ]; then
    "$build/bench/bench_termscreen" --benchmark_min_time=0.2s 2>/dev/null ||
        "$build/bench/bench_termscreen"
fi
exit $status
