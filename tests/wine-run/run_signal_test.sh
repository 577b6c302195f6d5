#!/usr/bin/env bash
# The run command ends promptly, whenever Ctrl+C, a second Ctrl+C, SIGTERM or
# SIGHUP reaches its whole process group (as from a terminal), and leaves
# nothing running: the host is closed through its tray window while the
# display still answers (asked again while it has no window yet, ended after
# a bound or at a second Ctrl+C), the writer is stopped, Wine's processes
# end before the display, and the last line names the host's status. The
# test command (test.sh) likewise ends Wine's processes before the display
# when a signal to its group ends its ctest. wine-run.sh with a time-out
# ends at once, its program and watchdog with it, at Ctrl+C or a TERM.
# The real scripts run in a small fake checkout: setup and build stand-ins,
# a build folder with a ready Wine prefix, and stand-ins for Wine, its server
# and ctest on the PATH that play the host, the writer, the close request
# and a test run.
# Usage: run_signal_test.sh <scripts folder>
set -uo pipefail
scripts=$(cd "$1" && pwd)
work=$(mktemp -d)
run=""; xvfb=""; state=""
# The Xvfb started for the case in $state (found by the environment it
# inherited: it runs in a session of its own).
case_xvfb() {
  local pid
  for pid in $(pgrep -x Xvfb); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "STAND_IN_STATE=$state" && echo "$pid"
  done
}
# Ends whatever a case's run left behind (a failed case): the run's process
# group, the host's and the display.
end_leftovers() {
  [ -z "$run" ] || kill -KILL -- "-$run" 2>/dev/null
  local group
  for group in $(cat "$state/groups" 2>/dev/null); do kill -KILL -- "-$group" 2>/dev/null; done
  [ -z "$state" ] || xvfb=$(case_xvfb)
  [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null
}
trap 'end_leftovers; rm -rf "$work"' EXIT

root=$work/root
mkdir -p "$root/scripts" "$root/build/bin" "$root/build/tools-bin" "$root/build/wineprefix" "$work/fake"
for script in run.sh test.sh with-display.sh run-host.sh wine-run.sh; do
  ln -s "$scripts/$script" "$root/scripts/$script"
done
touch "$root/build/bin/Ostravey.exe" "$root/build/tools-bin/demo-messenger.exe"
touch "$root/build/wineprefix/.kelvarin-ready" "$root/build/wineprefix/.kelvarin-no-crash-dialog" \
  "$root/build/wineprefix/.kelvarin-unmanaged"

cat >"$root/scripts/setup.sh" <<'SETUP'
#!/usr/bin/env bash
echo "setup: ready"
SETUP
# STAND_IN_SLOW=build: the build runs until a signal ends it.
cat >"$root/scripts/build.sh" <<'BUILD'
#!/usr/bin/env bash
[ "${STAND_IN_SLOW:-}" = build ] || exit 0
touch "$STAND_IN_STATE/building"
exec sleep 600
BUILD

# Wine: each program notes its process (for the server's stand-in), then
# plays its part. The host (STAND_IN_HOST): "window:N" has its tray window
# after N seconds and closes when asked; "no-window" never has one; "deaf"
# has one at once and never closes.
cat >"$work/fake/wine" <<'WINE'
#!/usr/bin/env bash
state=$STAND_IN_STATE
program=$(basename "$1")
shift
echo "$$ $program ${1:-}" >>"$state/wine-processes"
ps -o pgid= -p $$ | tr -d ' ' >>"$state/groups"
case "$program ${1:-}" in
  "Ostravey.exe ")
    touch "$state/host-started"
    mode=$STAND_IN_HOST
    case $mode in
      window:*) sleep "${mode#window:}"; touch "$state/window" ;;
      deaf) touch "$state/window" ;;
    esac
    while [ "$mode" = deaf ] || [ ! -e "$state/close-request" ]; do sleep 0.1; done
    if xdpyinfo >/dev/null 2>&1; then echo "closed while its display answered"; else echo "closed without its display"; fi \
      >"$state/host-end"
    exit 0 ;;
  "demo-messenger.exe write")
    # STAND_IN_SLOW=write: the prefix is being made, which Ctrl+C does not
    # stop.
    if [ "${STAND_IN_SLOW:-}" = write ]; then
      trap '' INT
      touch "$state/writing"
      sleep 600
    fi
    echo "made-up messenger account demo.user written" ;;
  "demo-messenger.exe feed") echo "messenger wrote message 4"; exec sleep 600 ;;
  "demo-messenger.exe close-host")
    if [ -e "$state/window" ]; then
      touch "$state/close-request"
      echo "asked the host to close"
    else
      echo "no running host found"
      exit 1
    fi ;;
  *) echo "wine stand-in: $program $* is not part of the run" >&2; exit 2 ;;
esac
WINE
# wineserver -k: notes which Wine programs still ran and whether the display
# still answered, then ends them as the real server ends every Wine process.
cat >"$work/fake/wineserver" <<'SERVER'
#!/usr/bin/env bash
state=$STAND_IN_STATE
[ "${1:-}" = -k ] || exit 0
left=""
pids=()
while read -r pid program command; do
  if kill -0 "$pid" 2>/dev/null; then
    left+=" $program${command:+ $command}"
    pids+=("$pid")
  fi
done <"$state/wine-processes"
if xdpyinfo >/dev/null 2>&1; then display=answered; else display=gone; fi
echo "left:$left; display $display" >"$state/wineserver"
[ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null
exit 0
SERVER
# ctest: runs until a signal ends it.
cat >"$work/fake/ctest" <<'CTEST'
#!/usr/bin/env bash
touch "$STAND_IN_STATE/testing"
exec sleep 600
CTEST
chmod +x "$root/scripts/setup.sh" "$root/scripts/build.sh" "$work/fake/wine" "$work/fake/wineserver" \
  "$work/fake/ctest"

# Waits up to $2 seconds for the condition $1 (a shell test); false if it
# never held.
within() {
  local condition=$1 deadline=$((SECONDS + $2))
  until eval "$condition"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# True when no process is left in the process groups $1 (pgrep's status
# 1; 2 would be a mistake in the call).
none_in_groups() {
  pgrep -g "$1" >/dev/null
  [ $? -eq 1 ]
}

# Job control: each run leads a process group of its own, as a terminal's
# foreground job does, and is not shielded from SIGINT.
set -m
failed=0

# Starts the case $1: the fake checkout's script $2 with the stand-ins on
# the PATH, its own display and the environment given after it.
start_case() {
  name=$1
  state=$work/$name
  mkdir -p "$state"
  : >"$state/wine-processes"
  : >"$state/out"
  env PATH="$work/fake:$PATH" STAND_IN_STATE="$state" KELVARIN_OWN_DISPLAY=1 "${@:3}" \
    "$root/scripts/$2" >"$state/out" 2>&1 &
  run=$!
  xvfb=""
  problems=""
}

# Ends what the case left behind and reports its problems with its output.
finish_case() {
  end_leftovers
  wait "$run" 2>/dev/null
  run=""
  if [ -n "$problems" ]; then
    echo "FAILED: $name:$problems" >&2
    sed 's/^/  | /' "$state/out" >&2
    failed=1
  fi
}

# The run's status once it has ended within $1 seconds (killed after that,
# which is a problem).
run_status() {
  within '! kill -0 $run 2>/dev/null' "$1" || problems+=" it did not end within $1 s of the last signal;"
  kill -KILL -- "-$run" 2>/dev/null
  wait "$run" 2>/dev/null
}

# Wine's server was told to end every Wine process after the host, the
# writer and ctest had ended, while the display still answered.
check_wine_ended_first() {
  local server
  server=$(cat "$state/wineserver" 2>/dev/null || echo "wineserver -k never ran")
  [ "$server" = "left:; display answered" ] ||
    problems+=" Wine's processes were not ended after ours, before the display: $server;"
}

# Nothing of the case is left: the groups $1 and its Xvfb.
check_nothing_left() {
  local groups=$1
  within 'none_in_groups "$groups"' 5 || problems+=" still running: $(pgrep -a -g "$groups" | tr '\n' ';')"
  [ -z "$xvfb" ] || within '! kill -0 "$xvfb" 2>/dev/null' 5 || problems+=" Xvfb $xvfb still runs;"
}
# name | host | slow step | first signal once | signals | second signal once the run says | seconds from the last signal to the end | status | end line | host's end | wine-run.sh's time-out (then it starts wine, and a watchdog, as children instead of becoming wine)
while IFS='|' read -r label host slow moment signals second bound status end_line host_end watch; do
  start_case "$label" run.sh STAND_IN_HOST="$host" STAND_IN_SLOW="$slow" KELVARIN_TEST_TIMEOUT="$watch"
  case $moment in
    runs) ready='grep -q "Ctrl+C ends it" "$state/out"' ;;
    window) ready='[ -e "$state/window" ]' ;;
    building) ready='[ -e "$state/building" ]' ;;
    writing) ready='[ -e "$state/writing" ]' ;;
  esac
  if within "$ready || ! kill -0 $run 2>/dev/null" 30 && kill -0 "$run" 2>/dev/null; then
    xvfb=$(case_xvfb)
    first=${signals%%,*}
    kill "-$first" -- "-$run"
    if [ "$signals" != "$first" ]; then
      within 'grep -q "$second" "$state/out" || ! kill -0 $run 2>/dev/null' 30 ||
        problems+=" the run never said \"$second\" after the first $first;"
      kill "-${signals#*,}" -- "-$run" 2>/dev/null
    fi
    run_status "$bound"
    got=$?
    [ "$got" = "$status" ] || problems+=" status $got, not $status;"
    [ "$(cat "$state/host-end" 2>/dev/null)" = "$host_end" ] ||
      problems+=" the host $(cat "$state/host-end" 2>/dev/null || echo "was not closed"), not \"$host_end\";"
    [ -z "$end_line" ] || [ "$(tail -n 1 "$state/out")" = "$end_line" ] ||
      problems+=" the last line is not \"$end_line\";"
    if [ -n "$slow" ]; then
      [ ! -e "$state/host-started" ] || problems+=" the host was started;"
    fi
    # Once the build is done, the run has its display.
    if [ "$slow" != build ]; then
      [ -n "$xvfb" ] || problems+=" the run started no Xvfb;"
      check_wine_ended_first
    fi
    check_nothing_left "$(sort -u "$state/groups" 2>/dev/null | tr '\n' ',')$run"
  else
    problems+=" the run never got to the moment \"$moment\";"
  fi
  finish_case
done <<'CASES'
before-window|window:3||runs|INT||15|0|Ostravey.exe ended with 0|closed while its display answered
after-window|window:0||window|INT||15|0|Ostravey.exe ended with 0|closed while its display answered
sigterm|window:0||window|TERM||15|0|Ostravey.exe ended with 0|closed while its display answered
sighup|window:0||window|HUP||15|0|Ostravey.exe ended with 0|closed while its display answered
second-before-window|no-window||runs|INT,INT|no tray window yet|8|143|Ostravey.exe ended with 143|
second-while-closing|deaf||window|INT,INT|asked the host to close|8|143|Ostravey.exe ended with 143|
no-window-ever|no-window||runs|INT||35|143|Ostravey.exe ended with 143|
during-build|window:0|build|building|INT||10|130||
during-write|window:0|write|writing|INT||10|1|Ostravey.exe was not started|
watched|window:0||window|INT||15|0|Ostravey.exe ended with 0|closed while its display answered|600
CASES

# wine-run.sh with a time-out keeps wine and its watchdog as children:
# Ctrl+C to its group (which they ignore here, started in the background) or
# a TERM to it alone ends them with it at once, not after the time-out, with
# the signal's status.
cat >"$root/scripts/watched-feed.sh" <<'FEED'
#!/usr/bin/env bash
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/scripts/wine-run.sh" --prefix "$root/build/wineprefix" --stream "$root/build/tools-bin/demo-messenger.exe" feed
FEED
chmod +x "$root/scripts/watched-feed.sh"
for signal_to in INT:group TERM:process; do
  signal=${signal_to%%:*}
  start_case "watched-feed-$signal" watched-feed.sh KELVARIN_TEST_TIMEOUT=500
  # The watchdog's sleep runs once its trap and wine-run.sh's are set.
  if within 'pgrep -g "$run" -fx "sleep 500" >/dev/null || ! kill -0 $run 2>/dev/null' 30 && kill -0 "$run" 2>/dev/null; then
    if [ "${signal_to#*:}" = group ]; then kill "-$signal" -- "-$run"; else kill "-$signal" "$run"; fi
    within '! kill -0 $run 2>/dev/null' 5 || problems+=" wine-run.sh did not end within 5 s of the $signal;"
    # Before run_status ends the group by force.
    within 'none_in_groups "$run"' 5 || problems+=" still running: $(pgrep -a -g "$run" | tr '\n' ';')"
    run_status 0
    got=$?
    status=$((128 + $(kill -l "$signal")))
    [ "$got" = "$status" ] || problems+=" status $got, not $status;"
  else
    problems+=" wine-run.sh never started its watchdog;"
  fi
  finish_case
done

# test.sh: the signal ends ctest, and Wine's processes are ended after it,
# while the display still answers; test.sh ends as ctest did.
for signal in INT TERM HUP; do
  start_case "tests-$signal" test.sh
  if within '[ -e "$state/testing" ] || ! kill -0 $run 2>/dev/null' 30 && kill -0 "$run" 2>/dev/null; then
    xvfb=$(case_xvfb)
    kill "-$signal" -- "-$run"
    run_status 10
    got=$?
    # ctest's status: ended by the signal.
    status=$((128 + $(kill -l "$signal")))
    [ "$got" = "$status" ] || problems+=" status $got, not $status;"
    [ -n "$xvfb" ] || problems+=" test.sh started no Xvfb;"
    check_wine_ended_first
    check_nothing_left "$run"
  else
    problems+=" ctest never started;"
  fi
  finish_case
done
[ $failed -eq 0 ] && echo "passed: every signal ends the run and the tests promptly, Wine first, with nothing left"
exit $failed
