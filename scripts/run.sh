#!/usr/bin/env bash
# Sets up the machine, builds everything and runs Kelvarin under Wine (with
# Xvfb when there is no display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARIN_BUILD:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
windows() { echo "Z:${1//\//\\}"; }
# Wine's own processes end before the display does.
run() {
  "$root/scripts/with-display.sh" bash -c '"$@"; status=$?; WINEPREFIX="$0" wineserver -k 2>/dev/null; exit $status' \
    "$build/wineprefix" "$root/scripts/wine-run.sh" --prefix "$build/wineprefix" --path "$build/bin" "$@"
}

if [ -f "$build/bin/Ostravey.exe" ] && [ -f "$build/bin/Quennel.dll" ]; then
  run "$build/bin/Ostravey.exe"
else
  echo "The host program Ostravey.exe or its plug-in Quennel.dll is not built yet. Running the nearest working part instead:"
  echo "the history mirror end to end on a made-up messenger account (build/preview)."
  mkdir -p "$build/preview"
  run "$build/tools-bin/mirror-preview.exe" "$(windows "$build/bin")" "$(windows "$build/preview")"
fi
