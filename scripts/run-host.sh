#!/usr/bin/env bash
# Runs the host on the Wine prefix's messenger account (a made-up one is
# written when the prefix has none) and a writer that adds a message every
# few seconds and prints each as it reaches the history database. Ctrl+C
# closes the host through its tray window and stops the writer.
# Usage: run-host.sh <build folder>   (needs a display)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
wr() { "$root/scripts/wine-run.sh" --prefix "$build/wineprefix" --path "$build/bin" "$@"; }

wr "$build/tools-bin/demo-messenger.exe" write || exit 1
# The host gets a process group of its own, so Ctrl+C reaches it only as
# the close request below.
setsid "$root/scripts/wine-run.sh" --prefix "$build/wineprefix" --path "$build/bin" "$build/bin/Ostravey.exe" &
host=$!
echo "Ostravey.exe runs (its icon is in the display's notification area); Ctrl+C ends it."
# Started directly (not through a function's subshell), so $! is the
# writer itself and kill ends it. Its lines pass as they come, also when
# this output is piped or logged.
"$root/scripts/wine-run.sh" --prefix "$build/wineprefix" --path "$build/bin" --stream \
  "$build/tools-bin/demo-messenger.exe" feed 5 &
writer=$!

stop() {
  trap '' INT TERM
  echo
  wr "$build/tools-bin/demo-messenger.exe" close-host
  kill "$writer" 2>/dev/null
  wait "$host"
  echo "Ostravey.exe ended with $?"
  exit 0
}
trap stop INT TERM
wait "$host"
status=$?
kill "$writer" 2>/dev/null
echo "Ostravey.exe ended with $status"
exit "$status"
