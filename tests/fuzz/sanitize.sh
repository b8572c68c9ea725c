#!/usr/bin/env bash
# The tests of the banded paint under a sanitizer, beside the fuzz build.
#
#   tests/fuzz/sanitize.sh thread   (what scripts/test.sh runs)
#     Builds the platform, view, app and table tests and the program with
#     ThreadSanitizer in build-tsan/ and runs under it the tests of the paint
#     and of the document changes a paint may meet (the stress test of both
#     among them); a race report fails the run.
#   tests/fuzz/sanitize.sh address   (what scripts/test.sh runs next)
#     Builds the program with AddressSanitizer and the undefined-behaviour
#     checks of the fuzz build (tests/fuzz/run.sh) in build-asan/. Leaks are
#     checked: a program that ends by itself reports what it leaked, the
#     toolkit's own leaks left out by tests/fuzz/leaks.supp.
#
# Either way, with the ordinary build in build/ (scripts/test.sh makes it
# first; without it the run fails), the screen checks of the long sessions where the program once died
# then drive the sanitizer's build of the program; its first report ends the
# program, and the check fails on it. The address build is driven besides by
# the gesture fuzzer, FUZZ_GESTURES gestures (default 120, about three
# minutes) from FUZZ_SEED (default one from the clock, a new one each run,
# printed first), FUZZ_SECONDS when set bounding its time: random legal
# gestures, where a crash, a report, an end of the program, a program that
# does not answer for ten seconds or a saved document or table file that does
# not read back as it was written fails it with the last gestures and the
# command that replays them; at its end the program is ended through its
# menu, and the leaks it reports then fail it too.
#
# ThreadSanitizer is GCC's: clang 14's stops on the clone() of QProcess. Qt is
# not built with the sanitizer, and its own worker threads (image conversions,
# span fills) take their work through futexes the sanitizer cannot see:
# ignore_noninstrumented_modules leaves Qt's own memory accesses out, while
# every access of ours is checked. Tests that start another process are left
# out (after a fork in a threaded program the sanitizer loses track), and so
# the program runs them without update-mime-database (tests/common/screensession).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
kind=${1:-thread}
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
case "$kind" in
  thread) bdir="$top/build-tsan"; cc=gcc; cxx=g++; san="-fsanitize=thread"
          targets=(platform_tests view_tests app_tests table_tests orv_widthmaps) ;;
  address) bdir="$top/build-asan"; cc=clang; cxx=clang++
           san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
           targets=(orvanta Recog qx_barcd orv_imageio_module orv_widthmaps orv_pdfconv_helper) ;;
  *) echo "usage: $0 thread|address" >&2; exit 2 ;;
esac
if [ "$kind" = address ]; then
  export FUZZ_SEED="${FUZZ_SEED:-$(( $(date +%s) % 1000000000 ))}"
  echo "sanitize $kind: gesture fuzz seed $FUZZ_SEED (FUZZ_SEED=$FUZZ_SEED $0 $kind replays it)"
fi
# A configure that failed leaves a cache but no build files, and a build made
# with other checks keeps its old flags: configure again then.
if [ ! -f "$bdir/build.ninja" ] || [ "$(cat "$bdir/sanitize-flags" 2>/dev/null)" != "$san" ]; then
  CC=$cc CXX=$cxx cmake -S "$top" -B "$bdir" -G Ninja -DORV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$san -g -O1" -DCMAKE_C_FLAGS="$san -g -O1" -DCMAKE_EXE_LINKER_FLAGS="$san" \
    -DCMAKE_SHARED_LINKER_FLAGS="$san" -DCMAKE_MODULE_LINKER_FLAGS="$san" "${launcher[@]}" >/dev/null
  echo "$san" >"$bdir/sanitize-flags"
fi
# (The view tests bring the program and the libraries it loads with them.)
cmake --build "$bdir" -j"$jobs" --target "${targets[@]}"
. "$top/scripts/runtimedir.sh"
export TSAN_OPTIONS="ignore_noninstrumented_modules=1 exitcode=66 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$top/tests/fuzz/leaks.supp ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
if [ "$kind" = thread ]; then
  suites='DeviceContext|DirectDrawing|WidePen'
  suites+='|BandPaintTest|PaintStressTest|LoneViewTest|MouseTest|ArrangeTest|ClipboardTest|TextEditTest|Rulers'
  suites+='|TableFrameTest|BindingTest|FindReplaceTest|MainFrameTest|UndoGroupTest|TableDataTest'
  suites+='|Table|TableView|CsvTest|XlsTableTest|BlockTest|RowUndoTest'
  (cd "$bdir" && ctest -R "^($suites)\." -j"$jobs" --timeout 900 --output-on-failure)
fi
checks='LongSession.*'
if [ "$kind" = address ]; then checks+=':GestureFuzz.*'; fi
# The screen checks come from the ordinary build: without them the run has
# not checked what it says, and fails.
if [ ! -x "$top/build/tests/view_tests" ]; then
  echo "sanitize $kind: FAILED: $top/build/tests/view_tests is not built (scripts/build.sh makes it)" >&2
  exit 1
fi
TSAN_OPTIONS="$TSAN_OPTIONS halt_on_error=1" ORV_TEST_PROGRAM="$bdir/bin/orvanta" \
  FUZZ_GESTURES="${FUZZ_GESTURES:-120}" "$top/build/tests/view_tests" --gtest_filter="$checks"
