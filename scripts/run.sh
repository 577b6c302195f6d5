#!/usr/bin/env bash
# Sets up the machine, builds everything and runs Kelvarin under Wine (with
# Xvfb when there is no display): the host on the Wine prefix's messenger
# account, made up when the prefix has none, with new messages arriving
# every few seconds. Ctrl+C ends it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARIN_BUILD:-$root/build}
build=$(cd "$(dirname "$build")" && pwd)/$(basename "$build")
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# Wine's own processes end before the display does.
exec "$root/scripts/with-display.sh" bash -c \
  '"$1/scripts/run-host.sh" "$2"; status=$?; WINEPREFIX="$2/wineprefix" wineserver -k 2>/dev/null; exit $status' \
  run "$root" "$build"
