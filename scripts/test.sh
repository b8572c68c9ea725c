#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and GUI tests through CTest,
# then the fuzz targets for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
"$top/tests/fuzz/run.sh"
