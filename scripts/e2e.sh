#!/usr/bin/env bash
# Runs the end-to-end test: the deliverables in BUILD/bin driven by
# BUILD/tests-bin/e2e_run.exe on a made-up profile, in a Wine prefix and on an
# Xvfb display of its own, so it runs beside the other tests. Screenshots land
# in BUILD/e2e. Whatever happens, every Wine process of the run and the display
# end with it.
# Usage: e2e.sh BUILD
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: e2e.sh BUILD}" && pwd)
out=$build/e2e
prefix=$out/wineprefix
windows() { echo "Z:${1//\//\\}"; }

rm -rf "$out/profile"
rm -f "$out"/*.png
mkdir -p "$out/profile"

fifo=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$fifo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do
  [ -s "$fifo" ] && break
  sleep 0.1
done
[ -s "$fifo" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$fifo")"

"$root/scripts/wine-run.sh" --prefix "$prefix" --path "$build/bin" "$build/tests-bin/e2e_run.exe" \
  "$(windows "$build/bin")" "$(windows "$out")" "$(windows "$root/scripts/e2e-screenshot.sh")"
