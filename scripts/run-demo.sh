#!/usr/bin/env bash
# Build the program and the player stub (nothing else) and start the editor
# on the demo project in examples/demo/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build" --target=qz --target=player
if [ -f "$here/build/QZ.EXE" ]; then
    cp "$here/build/QZ.EXE" "$here/examples/demo/QZ.EXE"
fi
cd "$here/examples/demo"
exec "$here/build/qz" "$@" DEMO
