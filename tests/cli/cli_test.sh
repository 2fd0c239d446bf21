#!/usr/bin/env bash
# qz compile and qz inspect as a build script runs them, on a copy of the demo
# workspace: cli_test.sh QZ DEMODIR [STUB]
set -euo pipefail
qz=$1 demo=$(cd "$2" && pwd) stub=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$demo"/* "$work/"
cd "$work"
rm -f QZ.EXE
if [ -n "$stub" ] && [ -f "$stub" ]; then cp "$stub" QZ.EXE; else
    # A DOS program of 2048 bytes: a header of two paragraphs, then noise.
    { printf 'MZ\0\0\4\0\0\0\2\0'; head -c 2038 /dev/urandom; } >QZ.EXE
fi
fail() { echo "cli_test: $*" >&2; exit 1; }

"$qz" compile DEMO >out.txt || fail "compile failed: $(cat out.txt)"
[ -f DEMO.EXE ] || fail "no DEMO.EXE"
cmp -n "$(stat -c %s QZ.EXE)" QZ.EXE DEMO.EXE || fail "DEMO.EXE does not begin with the stub"
"$qz" inspect DEMO.EXE >inspect.txt || fail "inspect: $(cat inspect.txt)"
grep -q 'offset table valid' inspect.txt || fail "inspect says: $(cat inspect.txt)"
grep -q 'bin\[1\] (B)' inspect.txt || fail "no second picture in: $(cat inspect.txt)"

"$qz" compile demo.qz OTHER || fail "compile to OTHER failed"
cmp DEMO.EXE OTHER.EXE || fail "two compiles differ"

# A stop: non-zero status, the file named on standard error, the old file kept.
cp DEMO.EXE before.exe
rm BACK2.PCX
if "$qz" compile DEMO 2>err.txt; then fail "compile without BACK2.PCX succeeded"; fi
grep -q 'BACK2.PCX' err.txt || fail "the message does not name BACK2.PCX: $(cat err.txt)"
cmp DEMO.EXE before.exe || fail "a stopped compile changed DEMO.EXE"
[ -z "$(ls -A | grep -i qznew || true)" ] || fail "a temporary file was left"

if "$qz" inspect DEMO.BIN >/dev/null 2>err.txt; then fail "DEMO.BIN passed as an intro"; fi
grep -q 'no valid offset table' err.txt || fail "inspect of DEMO.BIN says: $(cat err.txt)"
# No stub here: the one beside the program (a build tree) is taken; without
# one there either, the message says where qz looked.
mkdir bin nostub
cp "$qz" bin/qz
cp QZ.EXE bin/QZ.EXE
cp BACK1.PCX FONT.PCX FONT.CRD DEMO.TXT DEMO.BIN DEMO.QZ nostub/
cp "$demo"/BACK2.PCX nostub/
(cd nostub && ../bin/qz compile DEMO >/dev/null 2>err.txt) || fail "no stub here, one beside qz: $(cat nostub/err.txt)"
cmp -n "$(stat -c %s QZ.EXE)" QZ.EXE nostub/DEMO.EXE || fail "the intro does not begin with the stub beside qz"
rm bin/QZ.EXE nostub/DEMO.EXE
if (cd nostub && ../bin/qz compile DEMO 2>err.txt); then fail "compiled without any stub"; fi
grep -qF "can't open QZ.EXE (none here, in $work/share/qz/ or beside the program in $work/bin/)" nostub/err.txt ||
    fail "the missing stub's message: $(cat nostub/err.txt)"
# The input converters, as the shell runs them.
printf 'na\xc3\xafve \xe2\x80\x93 caf\xc3\xa9\n' >notes.md
"$qz" text notes.md NOTES >out.txt || fail "qz text: $(cat out.txt)"
[ "$(cat NOTES.TXT)" = "$(printf 'na\x8bve - caf\x82')" ] || fail "qz text wrote $(od -c NOTES.TXT)"
"$qz" font --grid FONT 16 32 >out.txt || fail "qz font --grid: $(cat out.txt)"
cmp FONT.CRD "$demo/FONT.CRD" || fail "qz font --grid gave another FONT.CRD"
psf=/usr/share/consolefonts/lat1-16.psf.gz
if [ -f "$psf" ]; then
    "$qz" font "$psf" 32 CONSOLE >out.txt || fail "qz font: $(cat out.txt)"
    cmp CONSOLE.CRD "$demo/FONT.CRD" || fail "qz font gave other cells than the demo's"
fi
if "$qz" picture notes.md PIC 2>err.txt; then fail "qz picture took a text"; fi
[ ! -e PIC.PCX ] || fail "qz picture wrote PIC.PCX for a text"
grep -q 'not a picture that qz reads' err.txt || fail "qz picture says: $(cat err.txt)"
echo "cli_test: passed"
