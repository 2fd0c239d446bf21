#!/usr/bin/env bash
# cmake --install into a fresh prefix, then the installed qz from an empty
# directory: the compile with the installed stub, qz check, qz --help, and
# the manual page as man renders it. install_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }
[ -f "$build/QZ.EXE" ] || { echo "SKIPPED: the player stub is not built"; exit 77; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
qz=$work/prefix/bin/qz
share=$work/prefix/share
for f in bin/qz share/qz/QZ.EXE share/qz/demo/DEMO.QZ share/qz/demo/DEMO.ANS share/doc/qz/README.md \
         share/doc/qz/player.md share/doc/qz/machine.md share/man/man1/qz.1.gz; do
    [ -f "$work/prefix/$f" ] || fail "$f is not installed"
done

mkdir "$work/intro"
cd "$work/intro"
"$qz" --help | grep -q 'qz play' || fail "qz --help does not list qz play"
"$qz" --version | grep -q '^qz ' || fail "qz --version"
cp "$share"/qz/demo/* .
[ ! -e QZ.EXE ] || fail "the demo workspace holds a QZ.EXE"
"$qz" check DEMO >check.txt 2>&1 || fail "qz check: $(cat check.txt)"
grep -q 'every input is as the compile and the player take it' check.txt || fail "qz check says: $(cat check.txt)"
"$qz" compile DEMO >/dev/null 2>err.txt || fail "compile: $(cat err.txt)"
[ ! -s err.txt ] || fail "compile warned: $(cat err.txt)"
cmp -n "$(stat -c %s "$share/qz/QZ.EXE")" "$share/qz/QZ.EXE" DEMO.EXE || fail "DEMO.EXE does not begin with the installed stub"
"$qz" inspect DEMO.EXE | grep -q 'offset table valid' || fail "qz inspect"

# A stub in the directory wins over the installed one: the installed one
# with a byte of its image changed.
cp "$share/qz/QZ.EXE" QZ.EXE
printf '\x5a' | dd of=QZ.EXE bs=1 seek=100 conv=notrunc 2>/dev/null
cmp -s QZ.EXE "$share/qz/QZ.EXE" && fail "the changed stub is the installed one"
"$qz" compile DEMO OWN >/dev/null
cmp -n "$(stat -c %s QZ.EXE)" QZ.EXE OWN.EXE || fail "the directory's QZ.EXE was not taken"

# The machine for web pages, when the build has it: the installed qz finds
# it in share/qz/ and writes the demo's page around it.
if [ -f "$build/qzweb.wasm" ]; then
    for f in qzweb.js qzweb.wasm; do
        cmp -s "$build/$f" "$share/qz/$f" || fail "share/qz/$f is not installed"
    done
    "$qz" export --html page.html DEMO >/dev/null 2>err.txt || fail "qz export --html: $(cat err.txt)"
    grep -q 'qzweb' page.html || fail "the page holds no machine"
fi

if command -v man >/dev/null; then
    page=$(MANWIDTH=80 man -l "$share/man/man1/qz.1.gz" 2>&1) || fail "man -l: $page"
    for part in NAME SYNOPSIS DESCRIPTION COMMANDS FILES 'EXIT STATUS' 'qz play'; do
        grep -q "$part" <<<"$page" || fail "the manual page has no '$part'"
    done
fi
echo "install_test: passed"
