#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and GUI tests through CTest,
# the tests of the banded paint under ThreadSanitizer, then the fuzz targets
# for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
"$top/tests/fuzz/sanitize.sh" thread
"$top/tests/fuzz/run.sh"
