#!/usr/bin/env bash
# Runs a command with an X display: the caller's own, or one Xvfb started for
# the whole command and stopped afterwards. KELVARIN_OWN_DISPLAY=1 always
# starts one of its own, for a run that must not share a display.
set -euo pipefail
if [ -z "${KELVARIN_OWN_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
fifo=$(mktemp)
# A session of its own keeps the display out of the terminal's signals: Ctrl+C
# reaches the command, which still has its display while it handles it. The
# display is stopped here when the command has ended, whatever ended it.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
# Bash runs it also on its way out after a signal (Ctrl+C included).
trap 'kill $xvfb 2>/dev/null && wait $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
for _ in $(seq 100); do
  [ -s "$fifo" ] && break
  sleep 0.1
done
[ -s "$fifo" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$fifo")"
# A SIGTERM or SIGHUP to the whole group is the command's to handle, as
# Ctrl+C is: this script then ends as the command did.
trap : TERM HUP
"$@"
