#!/usr/bin/env bash
# Fetch libx86emu's Debian source (the version of the installed
# libx86emu-dev) into DIR for the machine's WebAssembly build: apt-get
# source, with a deb-src entry for the suites of the system's own Debian
# sources added when there is none (as root only; it changes apt's lists).
# Nothing happens when DIR holds the source already.
# Usage: scripts/x86emu-source.sh DIR
set -euo pipefail
dir=${1:?usage: x86emu-source.sh DIR}
[ -f "$dir/api.c" ] && exit 0
command -v apt-get >/dev/null || { echo "x86emu-source: no apt-get" >&2; exit 1; }
version=$(dpkg-query -W -f='${Version}' libx86emu-dev 2>/dev/null || true)
want=libx86emu${version:+=$version}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fetch() { (cd "$work" && apt-get source -qq "$want" >/dev/null 2>&1); }
if ! fetch; then
    srcs=/etc/apt/sources.list.d/qz-deb-src.sources
    main=/etc/apt/sources.list.d/debian.sources
    if [ "$(id -u)" -ne 0 ] || [ -e "$srcs" ] || [ ! -f "$main" ]; then
        echo "x86emu-source: apt-get source $want failed (no deb-src entry for apt?)" >&2
        exit 1
    fi
    # The archive must answer before apt's lists get an entry for it.
    host=$(awk '/^URIs:/ { sub(/^[a-z]+:\/\//, "", $2); sub(/\/.*/, "", $2); print $2; exit }' "$main")
    if [ -z "$host" ] || ! timeout 10 bash -c ">/dev/tcp/$host/80" 2>/dev/null; then
        echo "x86emu-source: the Debian archive ${host:-of $main} can't be reached" >&2
        exit 1
    fi
    # Each deb stanza of the Debian sources again as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        "$main" >"$srcs"
    if ! apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null || ! fetch; then
        # No half-working entry left behind for apt.
        rm -f "$srcs"
        apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null || true
        echo "x86emu-source: apt-get source $want failed" >&2
        exit 1
    fi
fi
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libx86emu-*' | head -1)
[ -n "$src" ] && [ -f "$src/api.c" ] || { echo "x86emu-source: no source tree in the package" >&2; exit 1; }
mkdir -p "$(dirname "$dir")"
rm -rf "$dir"
mv "$src" "$dir"
echo "x86emu-source: libx86emu $version in $dir"
