#!/usr/bin/env bash
# Builds the fuzz targets with clang and its sanitizers, then runs each one for
# a bounded time (FUZZ_SECONDS, default 60) from its committed seed corpus,
# FUZZ_JOBS of them at once (default 6). Every tests/fuzz/fuzz_*.cpp is a
# target that must build and have its seeds: a target that is missing fails
# the run, as do a crash, a leak and a sanitizer report. FUZZ_ONLY (a
# space-separated list of short names, "xls pdf") runs those alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bdir="$top/build-fuzz"
secs=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-6}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# A configure that failed leaves a cache but no build files: configure again then.
if [ ! -f "$bdir/build.ninja" ]; then
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -g -O1"
  CC=clang CXX=clang++ cmake -S "$top" -B "$bdir" -G Ninja -DORV_FUZZ=ON -DORV_TESTS=OFF -DORV_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$san" -DCMAKE_C_FLAGS="$san" "${launcher[@]}" >/dev/null
fi
cmake --build "$bdir" -j"${FUZZ_BUILD_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=()
for src in "$top"/tests/fuzz/fuzz_*.cpp; do
  n=$(basename "$src" .cpp); short=${n#fuzz_}
  if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $short "* ]]; then continue; fi
  names+=("$short")
done
if [ ${#names[@]} -eq 0 ]; then echo "fuzz: no target to run"; exit 1; fi

failed=0
for short in "${names[@]}"; do
  exe="$bdir/fuzz/fuzz_$short"; seeds="$top/tests/fuzz/corpus/$short"
  if [ ! -x "$exe" ]; then echo "fuzz $short: FAILED: $exe was not built"; failed=1; fi
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then echo "fuzz $short: FAILED: no seeds in $seeds"; failed=1; fi
done
[ $failed -eq 0 ] || exit 1

run_one() {
  local short=$1
  mkdir -p "$work/$short" "$bdir/findings"
  # A finding's input is kept in build-fuzz/findings/ to be replayed.
  # A target may ask for a longer time per input ("// fuzz-timeout: <seconds>").
  local timeout
  timeout=$(sed -n 's|^// fuzz-timeout: *\([0-9]*\).*|\1|p' "$top/tests/fuzz/fuzz_$short.cpp")
  if (cd "$work" && "$bdir/fuzz/fuzz_$short" -max_total_time="$secs" -timeout="${timeout:-10}" -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$bdir/findings/$short-" "$work/$short" \
        "$top/tests/fuzz/corpus/$short" >"$work/$short.log" 2>&1); then
    echo "fuzz $short: no findings in ${secs}s"; touch "$work/$short.clean"
  else
    echo "fuzz $short: FAILED"; tail -60 "$work/$short.log"
  fi
}

# At most $jobs at once; each one's result is printed when it ends, and a
# target that left no mark of a clean run failed.
for short in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$short" &
done
wait
for short in "${names[@]}"; do [ -f "$work/$short.clean" ] || failed=1; done
exit $failed
