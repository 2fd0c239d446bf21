#!/usr/bin/env bash
# Install the Debian packages that the build and the tests need (only those
# missing), then configure and build.
# Usage: scripts/setup.sh [build-dir] [--target=NAME...] [cmake args...]
# (--target: build only those targets; default everything)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
targets=()
cmakeargs=()
for a in "$@"; do
    case "$a" in
        --target=*) targets+=(--target "${a#--target=}") ;;
        *) cmakeargs+=("$a") ;;
    esac
done

missing=()
while read -r pkg; do
    [ -z "$pkg" ] && continue
    case "$pkg" in \#*) continue ;; esac
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$here/scripts/packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libx86emu's source for the machine's WebAssembly (qz export --html), kept
# in the build directory; without Emscripten or the source that part is left
# out of the build.
if command -v emcc >/dev/null; then
    "$here/scripts/x86emu-source.sh" "$build/x86emu-src/libx86emu" ||
        echo "setup: no libx86emu source: the build leaves out the machine for web pages" >&2
fi

cmake -S "$here" -B "$build" -G Ninja ${cmakeargs[@]+"${cmakeargs[@]}"} >/dev/null
cmake --build "$build" -j "$(nproc)" ${targets[@]+"${targets[@]}"}
