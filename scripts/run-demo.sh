#!/usr/bin/env bash
# Build the tool and start it in the demo workspace.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
if [ -f "$here/build/QZ.EXE" ]; then
    cp "$here/build/QZ.EXE" "$here/examples/demo/QZ.EXE"
fi
cd "$here/examples/demo"
exec "$here/build/qz" "$@"
