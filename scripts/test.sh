#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine with
# one Xvfb display for the whole run. Extra arguments go to ctest (-L store).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARIN_BUILD:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The long soak runs only when asked for (-L soak).
[ $# -gt 0 ] || set -- -LE soak
# Wine's own processes end before the display does, also when Ctrl+C,
# SIGTERM or SIGHUP reaches the whole group: the wrapper waits for ctest.
exec "$root/scripts/with-display.sh" bash -c \
  'trap : INT TERM HUP
  ctest --test-dir "$0" --output-on-failure -j "$(nproc)" "$@"; status=$?; WINEPREFIX="$0/wineprefix" wineserver -k 2>/dev/null; exit $status' \
  "$build" "$@"
