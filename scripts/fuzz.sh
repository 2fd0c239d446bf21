#!/usr/bin/env bash
# Build the libFuzzer targets of tests/fuzz (clang, AddressSanitizer and
# UBSan) and run them all at once, each for SECONDS (default 600), from the
# seed corpora that tests/fuzz/seeds.py makes. The corpora grow in
# BUILD/fuzz-corpus/TARGET and are kept for the next run; findings land in
# BUILD/fuzz-findings. Prints of every target the executions, the coverage
# (edges), the corpus (inputs/bytes that libFuzzer keeps active, and the
# files kept in its folder) and the findings; exit status 1 when there is a
# finding.
#
#   scripts/fuzz.sh [SECONDS] [BUILD]      (BUILD default: build-fuzz)
#
# Without clang and libFuzzer (Debian packages clang, libclang-rt-14-dev) it
# says so and does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-600}
build=${2:-$here/build-fuzz}
targets="pcx projfile crdfile introread sprite termkeys compile program machine picture font text modcheck"

probe=$(mktemp -d)
# The targets' working folders: in memory where there is /dev/shm, removed
# afterwards also when a target ends without cleaning up.
work=$(mktemp -d -p "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" qzfuzz-run-XXXXXX)
trap 'rm -rf "$probe" "$work"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "fuzz: clang with libFuzzer is missing (Debian packages clang, libclang-rt-14-dev): not run"
    exit 0
fi

CC=clang CXX=clang++ "$here/scripts/setup.sh" "$build" -DQZ_FUZZ=ON -DQZ_TESTS=OFF -DQZ_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo

seeds=$build/fuzz-seeds
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
"$py" "$here/tests/fuzz/seeds.py" "$seeds"
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"

echo "== fuzzing: $(echo $targets | wc -w) targets, $secs s each, at once"
pids=()
for t in $targets; do
    mkdir -p "$build/fuzz-corpus/$t"
    # A leak is reported by the sanitizer at the end; a slow input after 30 s.
    QZ_FUZZ_TMP=$work "$build/tests/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-findings/$t-" "$build/fuzz-corpus/$t" "$seeds/$t" \
        >"$build/fuzz-logs/$t.log" 2>&1 &
    pids+=($!)
done
status=0
for p in "${pids[@]}"; do
    wait "$p" || status=1
done

printf '%-10s %12s %8s %8s %12s %13s %9s\n' target executions "exec/s" coverage "corpus" "files kept" findings
for t in $targets; do
    log=$build/fuzz-logs/$t.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p')
    files=$(find "$build/fuzz-corpus/$t" -type f | wc -l)
    found=$(find "$build/fuzz-findings" -name "$t-*" -type f | wc -l)
    printf '%-10s %12s %8s %8s %12s %13s %9s\n' "$t" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${corp:-?}" "$files" "$found"
    if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
        status=1
        echo "fuzz: $t: see $log" >&2
        grep -E 'ERROR|fuzz check failed|SUMMARY' "$log" | head -5 >&2 || true
    fi
done
exit $status
