#!/usr/bin/env bash
# Sets up the machine, builds everything and runs Kelvarin under Wine (with
# Xvfb when there is no display): the host on the messenger account of the
# run's own Wine prefix, made up when the prefix has none, with new messages
# arriving every few seconds. Ctrl+C (or SIGTERM, SIGHUP) ends it, closing
# the host through its tray window; a second Ctrl+C ends it at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARIN_BUILD:-$root/build}
build=$(cd "$(dirname "$build")" && pwd)/$(basename "$build")
# Ctrl+C, SIGTERM or SIGHUP during setup or build ends the run once the step
# under way has stopped, also when that step ended as if nothing happened.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The run has a Wine prefix of its own, apart from the tests' and the
# benchmarks' (build/wineprefix): Wine's server ends every program of its
# prefix at the end of a test run, and a close request finds windows of
# its own prefix only, so neither reaches a program of the other.
prefix=$build/run-wineprefix
# Wine's own processes (of the run's prefix) end before the display does.
# Ctrl+C, SIGTERM and SIGHUP to the whole group are run-host.sh's to handle
# (it closes the host): this wrapper only waits for it.
exec "$root/scripts/with-display.sh" bash -c \
  'trap : INT TERM HUP
  "$1/scripts/run-host.sh" "$2" "$3"; status=$?; WINEPREFIX="$3" wineserver -k 2>/dev/null; exit $status' \
  run "$root" "$build" "$prefix"
