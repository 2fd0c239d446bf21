#!/usr/bin/env bash
# The program links no part of the memory frontend: none of the global
# symbols that the library defines is in qz, and no symbol of qz is named
# for it.
#   notinqz.sh QZ LIBQZMEMFRONT
set -euo pipefail
qz=$1 lib=$2
command -v nm >/dev/null || { echo "SKIP: nm is missing (Debian package binutils)"; exit 77; }
defined() { nm --defined-only --format=posix "$1" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ { print $1 }' | sort -u; }
own=$(defined "$lib")
[ -n "$own" ] || { echo "FAIL: $lib defines no symbols"; exit 1; }
both=$(comm -12 <(echo "$own") <(defined "$qz"))
if [ -n "$both" ]; then
    echo "FAIL: qz holds symbols of the memory frontend:"
    echo "$both" | c++filt | head -20
    exit 1
fi
if nm -C "$qz" | grep -i memfront; then
    echo "FAIL: qz holds symbols named for the memory frontend"
    exit 1
fi
echo "qz holds none of the $(echo "$own" | wc -l) symbols of the memory frontend"
