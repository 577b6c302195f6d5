#!/usr/bin/env bash
# Runs the host on the Wine prefix's messenger account (a made-up one is
# written when the prefix has none) and a writer that adds a message every
# few seconds and prints each as it reaches the history database.
# Ctrl+C (or a SIGTERM or SIGHUP) closes the host through its tray window and
# stops the writer. A host still starting has no tray window yet: it is asked
# again until it has one, and one that has not closed within a bound is
# ended. A second Ctrl+C ends the host at once. Once the host has been
# started, the last line is "Ostravey.exe ended with N", N being the host's
# status and this script's; before, it is "Ostravey.exe was not started".
# Usage: run-host.sh <build folder> <Wine prefix>   (needs a display)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
wine_run=("$root/scripts/wine-run.sh" --prefix "$2" --path "$build/bin")
# From the first Ctrl+C to the host's end: under Wine the host takes seconds
# to bring its tray window up, and its close takes a few more.
close_seconds=20

# Signals are only counted here; the steps below look at the count after
# each wait, which a signal cuts short.
requests=0
trap 'requests=$((requests + 1))' INT TERM HUP

# A process, or with a leading "-" a process group, that still runs.
alive() { kill -0 -- "$1" 2>/dev/null; }
# Waits up to $1 seconds; a signal ends the wait early.
pause() {
  sleep "$1" &
  local timer=$!
  wait "$timer"
  kill "$timer" 2>/dev/null
}
# Ends a process group started with setsid ("-" and its leader's id): TERM,
# and KILL for what is still there after five seconds.
end_processes() {
  local target=$1
  alive "$target" || return 0
  kill -TERM -- "$target" 2>/dev/null
  for _ in $(seq 50); do
    alive "$target" || return 0
    sleep 0.1
  done
  kill -KILL -- "$target" 2>/dev/null
}

# The first program run in a prefix makes the prefix, which takes seconds and
# is out of Ctrl+C's reach: the writing runs in a session of its own and is
# ended here at a request.
setsid "${wine_run[@]}" "$build/tools-bin/demo-messenger.exe" write &
writing=$!
while alive "$writing" && [ "$requests" -eq 0 ]; do
  wait "$writing"
done
if [ "$requests" -gt 0 ]; then
  end_processes "-$writing"
  echo "Ostravey.exe was not started"
  exit 1
fi
if ! wait "$writing"; then
  echo "Ostravey.exe was not started"
  exit 1
fi
# The host gets a process group of its own, so Ctrl+C reaches it only as
# the close request below.
setsid "${wine_run[@]}" "$build/bin/Ostravey.exe" &
host=$!
echo "Ostravey.exe runs (its icon is in the display's notification area); Ctrl+C ends it."
echo "A second Ctrl+C ends it at once, without waiting for it to close."
# The writer too runs in a process group of its own, ended as a whole: when
# wine-run.sh does not replace itself by wine (a time-out set for tests),
# wine and its watchdog are its children. Its lines pass as they come, also
# when this output is piped or logged.
setsid "${wine_run[@]}" --stream "$build/tools-bin/demo-messenger.exe" feed 5 &
writer=$!

# Asks the host to close through its tray window until it has closed: asked
# again while it has none, ended when the bound has passed or at a second
# request. The asking program runs in a session of its own, so the second
# Ctrl+C does not cut it short half-way and it can be ended as a whole.
close_host() {
  local deadline=$((SECONDS + close_seconds)) asked=0 told=0 asker answer
  answer=$(mktemp)
  while alive "$host"; do
    if [ "$requests" -ge 2 ]; then
      echo "Ending Ostravey.exe at once."
      break
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "Ostravey.exe has not closed within $close_seconds s: ending it."
      break
    fi
    if [ $asked -eq 1 ]; then
      pause 0.2
      continue
    fi
    setsid "${wine_run[@]}" "$build/tools-bin/demo-messenger.exe" close-host >"$answer" 2>&1 &
    asker=$!
    while alive "$asker" && [ "$requests" -lt 2 ] && [ "$SECONDS" -lt "$deadline" ]; do
      pause 0.2
    done
    if alive "$asker"; then
      end_processes "-$asker"
      continue
    fi
    if wait "$asker"; then
      asked=1
      cat "$answer"
    else
      [ $told -eq 1 ] ||
        echo "Ostravey.exe has no tray window yet: asking again until it has one (at most $close_seconds s)."
      told=1
      pause 1
    fi
  done
  rm -f "$answer"
  end_processes "-$host"
}

while alive "$host" && [ "$requests" -eq 0 ]; do
  wait "$host"
done
if [ "$requests" -gt 0 ]; then
  # A reader of this output that Ctrl+C ended too (a pipe into tee) must
  # not end the close half-way through.
  trap '' PIPE
  echo
  kill -- "-$writer" 2>/dev/null
  close_host
fi
wait "$host"
status=$?
end_processes "-$writer"
wait "$writer" 2>/dev/null
echo "Ostravey.exe ended with $status"
exit "$status"
