#!/usr/bin/env bash
# Runs the end-to-end test: the deliverables in BUILD/bin driven by
# BUILD/tests-bin/e2e_run.exe on a made-up profile, in a Wine prefix and on an
# Xvfb display of its own, so it runs beside the other tests. Screenshots land
# in BUILD/e2e. Whatever happens, every Wine process of the run ends before
# the display does.
# Usage: e2e.sh BUILD
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: e2e.sh BUILD}" && pwd)
if [ -z "${KELVARIN_E2E_DISPLAY:-}" ]; then
  KELVARIN_OWN_DISPLAY=1 KELVARIN_E2E_DISPLAY=1 exec "$root/scripts/with-display.sh" "$0" "$build"
fi
out=$build/e2e
prefix=$out/wineprefix
windows() { echo "Z:${1//\//\\}"; }

rm -rf "$out/profile"
rm -f "$out"/*.png
mkdir -p "$out/profile"
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

"$root/scripts/wine-run.sh" --prefix "$prefix" --path "$build/bin" "$build/tests-bin/e2e_run.exe" \
  "$(windows "$build/bin")" "$(windows "$out")" "$(windows "$root/scripts/e2e-screenshot.sh")"
