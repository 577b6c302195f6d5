#!/usr/bin/env bash
# Configures (once) and builds every Windows binary into build/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARIN_BUILD:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  # The dependencies are where scripts/setup.sh put them (KELVARIN_DEPS).
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    ${KELVARIN_DEPS:+-DKELVARIN_DEPS="$KELVARIN_DEPS"} >/dev/null
fi
cmake --build "$build" -- -k 0
