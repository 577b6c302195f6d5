#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine with
# one Xvfb display for the whole run. Extra arguments go to ctest (-L store).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARIN_BUILD:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
status=0
"$root/scripts/with-display.sh" ctest --test-dir "$build" --output-on-failure \
  -j "$(nproc)" "$@" || status=$?
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
exit $status
