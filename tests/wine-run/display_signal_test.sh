#!/usr/bin/env bash
# with-display.sh keeps the display it starts out of the signals that reach
# the command's process group: Ctrl+C in a terminal, a SIGTERM or the SIGHUP
# of a closed terminal goes to the whole group, and the command, handling
# it, still has its display (run.sh closes the host through its window
# then). However the command ends, the display is stopped before the script
# returns, and the script ends as the command did.
# Usage: display_signal_test.sh <with-display.sh>
set -uo pipefail
with_display=$1
work=$(mktemp -d)
job=""
trap '[ -z "$job" ] || kill -KILL -- "-$job" 2>/dev/null; rm -rf "$work"' EXIT
# The command: notes its display and the Xvfb started for it, says when it is ready for the
# signal, then waits. "handles" answers Ctrl+C, SIGTERM or SIGHUP by asking its
# display and ending with 0; "ends" ends by itself with 3; "waits" keeps the default
# reactions.
cat >"$work/command" <<'COMMAND'
#!/usr/bin/env bash
out=$1; mode=$2
echo "$DISPLAY" >"$out/display"
pgrep -P "$PPID" -x Xvfb >"$out/xvfb"
if [ "$mode" = handles ]; then
  trap 'if xdpyinfo >/dev/null 2>&1; then echo answered; else echo gone; fi >"$out/note"; exit 0' INT TERM HUP
fi
touch "$out/ready"
[ "$mode" = ends ] && exit 3
while :; do sleep 0.1; done
COMMAND
chmod +x "$work/command"
# Job control: each started script leads a process group of its own, as a
# terminal's foreground job does, and is not shielded from SIGINT.
set -m
failed=0
# mode | signal to the group (none: the command ends by itself) | status | note
while IFS='|' read -r mode signal status note; do
  case_dir="$work/$mode-$signal"
  mkdir -p "$case_dir"
  KELVARIN_OWN_DISPLAY=1 "$with_display" "$work/command" "$case_dir" "$mode" >"$case_dir/out" 2>&1 &
  job=$!
  problems=""
  for _ in $(seq 300); do
    [ -e "$case_dir/ready" ] && break
    kill -0 "$job" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "$case_dir/ready" ]; then
    display=$(cat "$case_dir/display")
    [ "$signal" = none ] || kill "-$signal" -- "-$job"
    for _ in $(seq 300); do
      kill -0 "$job" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$job" 2>/dev/null; then
      problems+=" the script did not end within 30 s;"
      kill -KILL -- "-$job" 2>/dev/null
    fi
    wait "$job"
    got=$?
    job=""
    xvfb=$(cat "$case_dir/xvfb")
    [ "$got" = "$status" ] || problems+=" status $got, not $status;"
    [ -z "$note" ] || [ "$(cat "$case_dir/note" 2>/dev/null)" = "$note" ] ||
      problems+=" the command found its display $(cat "$case_dir/note" 2>/dev/null || echo "not asked"), not $note;"
    [ -n "$xvfb" ] || problems+=" the script started no Xvfb;"
    [ -z "$xvfb" ] || ! kill -0 "$xvfb" 2>/dev/null || problems+=" Xvfb $xvfb still runs;"
    # Tests running beside this one may start a display of the same number
    # once ours is free: only a lock that still names our Xvfb is ours.
    lock=/tmp/.X${display#:}-lock
    [ -z "$xvfb" ] || [ "$(tr -d ' ' <"$lock" 2>/dev/null)" != "$xvfb" ] ||
      problems+=" display $display is still held by Xvfb $xvfb;"
  else
    problems+=" the command did not start;"
    kill -KILL -- "-$job" 2>/dev/null
    wait "$job"
    job=""
  fi
  if [ -n "$problems" ]; then
    echo "FAILED: $mode, signal $signal:$problems" >&2
    cat "$case_dir/out" >&2
    failed=1
  fi
done <<'CASES'
handles|INT|0|answered
handles|TERM|0|answered
handles|HUP|0|answered
waits|INT|130|
waits|TERM|143|
waits|HUP|129|
ends|none|3|
CASES
[ $failed -eq 0 ] && echo "passed: the display outlives a signal to the group and stops with the command"
exit $failed
