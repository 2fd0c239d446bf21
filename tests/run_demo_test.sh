#!/usr/bin/env bash
# scripts/run-demo.sh on a tree of its own, with setup.sh and qz replaced by
# stand-ins: run twice, the demo leaves examples/demo/ as it was, runs in
# build/demo/, and keeps what was saved there.
# Usage: run_demo_test.sh SOURCE_DIR
set -euo pipefail
src=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "run_demo_test: $*" >&2; exit 1; }

mkdir -p "$t/scripts" "$t/build" "$t/examples"
cp "$src/scripts/run-demo.sh" "$t/scripts/"
cp -r "$src/examples/demo" "$t/examples/demo"
printf '#!/bin/sh\nexit 0\n' >"$t/scripts/setup.sh"
printf 'MZ stub' >"$t/build/QZ.EXE"
# The editor's stand-in: says where it ran, compiles and saves there.
cat >"$t/build/qz" <<'QZ'
#!/bin/sh
echo "$PWD $*" >>"$LOG"
echo intro >DEMO.EXE
echo saved >>DEMO.QZ
QZ
chmod +x "$t/scripts/setup.sh" "$t/build/qz"
before=$(cd "$t/examples/demo" && ls -l --time-style=+ . && md5sum ./*)

export LOG="$t/log"
for run in 1 2; do
    bash "$t/scripts/run-demo.sh" >/dev/null || fail "run $run failed"
done
after=$(cd "$t/examples/demo" && ls -l --time-style=+ . && md5sum ./*)
[ "$before" = "$after" ] || fail "examples/demo changed: $(diff <(echo "$before") <(echo "$after"))"
[ "$(cat "$LOG")" = "$t/build/demo DEMO
$t/build/demo DEMO" ] || fail "the editor ran as: $(cat "$LOG")"
[ "$(tail -c 12 "$t/build/demo/DEMO.QZ")" = "saved
saved" ] || fail "what the first run saved was not kept"
echo "run_demo_test: passed"
