#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and GUI tests through CTest,
# the tests of the banded paint under ThreadSanitizer, the long sessions and
# the gesture fuzzer against the AddressSanitizer build of the program, then
# the fuzz targets for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
. "$top/scripts/runtimedir.sh"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
"$top/tests/fuzz/sanitize.sh" thread
"$top/tests/fuzz/sanitize.sh" address
"$top/tests/fuzz/run.sh"
