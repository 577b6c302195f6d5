#!/usr/bin/env bash
# Runs a command with an X display: the caller's own, or one Xvfb started for
# the whole command and stopped afterwards. KELVARIN_OWN_DISPLAY=1 always
# starts one of its own, for a run that must not share a display.
set -euo pipefail
if [ -z "${KELVARIN_OWN_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
fifo=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
for _ in $(seq 100); do
  [ -s "$fifo" ] && break
  sleep 0.1
done
[ -s "$fifo" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$fifo")"
"$@"
