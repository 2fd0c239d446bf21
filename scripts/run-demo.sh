#!/usr/bin/env bash
# Build the program and the player stub (nothing else) and start the editor
# on the demo project, in a workspace of its own under the build directory
# (build/demo/): the source tree's examples/demo/ is only read. Files the
# workspace has already (a project saved there, an intro compiled) stay as
# they are; the build-tree qz takes the stub from beside itself.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build" --target=qz --target=player
work="$here/build/demo"
mkdir -p "$work"
for f in "$here"/examples/demo/*; do
    [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
cd "$work"
exec "$here/build/qz" "$@" DEMO
