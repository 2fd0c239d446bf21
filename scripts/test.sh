#!/usr/bin/env bash
# Build and run the whole test suite: once as built for users, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then every fuzz target for
# 20 seconds (with clang; scripts/fuzz.sh runs them longer).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$here/scripts/setup.sh" "$here/build"
echo "== tests"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"

"$here/scripts/setup.sh" "$here/build-asan" -DQZ_SANITIZE=ON -DQZ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$here/tests/host/window/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs" -LE nosan

# The fuzz targets (clang and libFuzzer), each for a bounded time, all at once.
echo "== fuzzing"
"$here/scripts/fuzz.sh" 20 "$here/build-fuzz"
