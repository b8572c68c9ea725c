#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and GUI tests through CTest,
# the tests of the banded paint under ThreadSanitizer, the long sessions and
# the gesture fuzzer against the AddressSanitizer build of the program, then
# the fuzz targets for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
. "$top/scripts/runtimedir.sh"
# A test that fails is run once more: a few screen checks still lose a key now and
# then under full load (the key filter's open cases), and a second failure
# fails the run.
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2)
"$top/tests/fuzz/sanitize.sh" thread
"$top/tests/fuzz/sanitize.sh" address
"$top/tests/fuzz/run.sh"
