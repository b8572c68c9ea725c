#!/usr/bin/env bash
# Builds the fuzz targets with clang and its sanitizers, then runs each one for
# a bounded time (FUZZ_SECONDS, default 60) from its committed seed corpus.
# A crash, a leak or a sanitizer report fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bdir="$top/build-fuzz"
secs=${FUZZ_SECONDS:-60}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# A configure that failed leaves a cache but no build files: configure again then.
if [ ! -f "$bdir/build.ninja" ]; then
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -g -O1"
  CC=clang CXX=clang++ cmake -S "$top" -B "$bdir" -G Ninja -DORV_FUZZ=ON -DORV_TESTS=OFF -DORV_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$san" -DCMAKE_C_FLAGS="$san" "${launcher[@]}" >/dev/null
fi
cmake --build "$bdir" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for exe in "$bdir"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  n=$(basename "$exe"); short=${n#fuzz_}
  mkdir -p "$work/$short"
  seeds="$top/tests/fuzz/corpus/$short"
  (cd "$work" && "$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "$work/$short" ${seeds:+$([ -d "$seeds" ] && echo "$seeds")} >"$work/$short.log" 2>&1) &
  pids+=($!); names+=("$short")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: no findings in ${secs}s"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -60 "$work/${names[$i]}.log"; failed=1
  fi
done
exit $failed
