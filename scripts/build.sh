#!/usr/bin/env bash
# Configures and builds the program and its tests in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
gen=()
if command -v ninja >/dev/null; then gen=(-G Ninja); fi
# A configure that failed (a package was missing) leaves a cache but no build
# files: configure again then.
if [ ! -f "$top/build/build.ninja" ] && [ ! -f "$top/build/Makefile" ]; then
  cmake -S "$top" -B "$top/build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$top/build" -j"$(nproc)"
