#!/usr/bin/env bash
# The run command ends promptly, whenever Ctrl+C, a second Ctrl+C, SIGTERM or
# SIGHUP reaches its whole process group (as from a terminal), and leaves
# nothing running: the host is closed through its tray window while the
# display still answers (asked again while it has no window yet, ended after
# a bound or at a second Ctrl+C), the writer is stopped, Wine's processes
# end before the display, and the last line names the host's status. A
# signal while the run's Wine prefix is being made leaves neither the
# making nor the prefix's lock behind. The run and the tests keep to Wine
# prefixes of their own: ending either (its close request included) touches
# no Wine program of the other. The test command (test.sh) likewise ends
# Wine's processes before the display when a signal to its group ends its
# ctest. wine-run.sh with a time-out ends at once, its program and watchdog
# with it (stacks being printed included), at Ctrl+C or a TERM.
# The real scripts run in a small fake checkout: setup and build stand-ins,
# a build folder with the tests' ready Wine prefix, and stand-ins for Wine,
# its server, wineboot, winedbg and ctest on the PATH that play the host,
# the writer, the close request, the making of a prefix, the stacks'
# printing and a test run. Each prefix folder holds its stand-in server's
# list of Wine processes and its tray window, so that, as under Wine, the
# server and the close request see only their own prefix's programs.
# Usage: run_signal_test.sh <scripts folder>
set -uo pipefail
scripts=$(cd "$1" && pwd)
work=$(mktemp -d)
run=""; state=""; beside=""; beside_state=""
# The Xvfb started for the job whose state folder is $1 (found by the
# environment it inherited: it runs in a session of its own).
job_xvfb() {
  local pid
  for pid in $(pgrep -x Xvfb); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "STAND_IN_STATE=$1" && echo "$pid"
  done
}
# Ends whatever a job ($1, its state folder $2) left behind (a failed case):
# its process group, the groups its Wine programs noted and its display.
end_job() {
  local job=$1 job_state=$2 group pid
  [ -z "$job" ] || kill -KILL -- "-$job" 2>/dev/null
  [ -n "$job_state" ] || return 0
  for group in $(cat "$job_state/groups" 2>/dev/null); do kill -KILL -- "-$group" 2>/dev/null; done
  for pid in $(job_xvfb "$job_state"); do kill -KILL "$pid" 2>/dev/null; done
}
end_leftovers() {
  end_job "$run" "$state"
  end_job "$beside" "$beside_state"
}
trap 'end_leftovers; rm -rf "$work"' EXIT

root=$work/root
tests_prefix=$root/build/wineprefix
mkdir -p "$root/scripts" "$root/build/bin" "$root/build/tools-bin" "$work/fake"
for script in run.sh test.sh with-display.sh run-host.sh wine-run.sh; do
  ln -s "$scripts/$script" "$root/scripts/$script"
done
touch "$root/build/bin/Ostravey.exe" "$root/build/tools-bin/demo-messenger.exe"
# The tests' prefix, ready (the run's prefix is made by the run itself).
ready_tests_prefix() {
  mkdir -p "$tests_prefix"
  touch "$tests_prefix/.kelvarin-ready" "$tests_prefix/.kelvarin-no-crash-dialog" "$tests_prefix/.kelvarin-unmanaged"
}
ready_tests_prefix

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

# Wine: each program notes its process in its prefix (for the server's
# stand-in) and its group in its job's state, then plays its part. The host
# (STAND_IN_HOST): "window:N" has its tray window after N seconds and closes
# when asked; "no-window" never has one; "deaf" has one at once and never
# closes. A tray window and a close request are seen only in their prefix.
cat >"$work/fake/wine" <<'WINE'
#!/usr/bin/env bash
state=$STAND_IN_STATE
program=$(basename "$1")
shift
echo "$$ $program ${1:-}" >>"$WINEPREFIX/.stand-in-processes"
ps -o pgid= -p $$ | tr -d ' ' >>"$state/groups"
case "$program ${1:-}" in
  "Ostravey.exe ")
    echo $$ >"$state/host"
    mode=$STAND_IN_HOST
    case $mode in
      window:*) sleep "${mode#window:}"; touch "$state/window" "$WINEPREFIX/.stand-in-window" ;;
      deaf) touch "$state/window" "$WINEPREFIX/.stand-in-window" ;;
    esac
    while [ "$mode" = deaf ] || [ ! -e "$WINEPREFIX/.stand-in-close-request" ]; do sleep 0.1; done
    if xdpyinfo >/dev/null 2>&1; then echo "closed while its display answered"; else echo "closed without its display"; fi \
      >"$state/host-end"
    exit 0 ;;
  "demo-messenger.exe write")
    # STAND_IN_SLOW=write: the made-up account is being written, which
    # Ctrl+C does not stop.
    if [ "${STAND_IN_SLOW:-}" = write ]; then
      trap '' INT
      touch "$state/writing"
      sleep 600
    fi
    echo "made-up messenger account demo.user written" ;;
  "demo-messenger.exe feed") echo "messenger wrote message 4"; exec sleep 600 ;;
  "demo-messenger.exe close-host")
    if [ -e "$WINEPREFIX/.stand-in-window" ]; then
      touch "$WINEPREFIX/.stand-in-close-request"
      echo "asked the host to close"
    else
      echo "no running host found"
      exit 1
    fi ;;
  "reg add" | "reg delete") ;;
  *) echo "wine stand-in: $program $* is not part of the run" >&2; exit 2 ;;
esac
WINE
# wineserver -k: notes which Wine programs of its prefix still ran and
# whether the display still answered, then ends them as the real server
# ends every Wine process of its prefix.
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
done < <(cat "$WINEPREFIX/.stand-in-processes" 2>/dev/null)
if xdpyinfo >/dev/null 2>&1; then display=answered; else display=gone; fi
echo "left:$left; display $display" >"$state/wineserver"
[ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null
exit 0
SERVER
# wineboot -i makes the prefix. STAND_IN_SLOW=boot: it runs until a signal
# ends it, not yet known to the prefix's server (whose -k misses it).
cat >"$work/fake/wineboot" <<'BOOT'
#!/usr/bin/env bash
mkdir -p "$WINEPREFIX"
ps -o pgid= -p $$ | tr -d ' ' >>"$STAND_IN_STATE/groups"
[ "${STAND_IN_SLOW:-}" = boot ] || exit 0
echo "$WINEPREFIX" >"$STAND_IN_STATE/booting"
exec sleep 600
BOOT
# winedbg: lists the program as a Windows process; printing its stacks
# runs until a signal ends it.
cat >"$work/fake/winedbg" <<'DEBUGGER'
#!/usr/bin/env bash
if [ "${1:-}" = --command ]; then
  echo " pid      threads  executable (all id:s are in hex)"
  echo " 0000002a 1        'demo-messenger.exe'"
  exit 0
fi
ps -o pgid= -p $$ | tr -d ' ' >>"$STAND_IN_STATE/groups"
touch "$STAND_IN_STATE/printing"
exec sleep 600
DEBUGGER
# ctest: runs until a signal ends it.
cat >"$work/fake/ctest" <<'CTEST'
#!/usr/bin/env bash
touch "$STAND_IN_STATE/testing"
exec sleep 600
CTEST
chmod +x "$root/scripts/setup.sh" "$root/scripts/build.sh" "$work/fake/wine" "$work/fake/wineserver" \
  "$work/fake/wineboot" "$work/fake/winedbg" "$work/fake/ctest"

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

# Starts a command (env's arguments: assignments, then the command) with
# the stand-ins on the PATH, the state folder $1 and a display of its own;
# its process is then in $launched.
launch() {
  mkdir -p "$1"
  : >"$1/out"
  env PATH="$work/fake:$PATH" STAND_IN_STATE="$1" KELVARIN_OWN_DISPLAY=1 "${@:2}" >"$1/out" 2>&1 &
  launched=$!
}

# Starts the case $1: env's arguments follow.
start_case() {
  name=$1
  state=$work/$name
  launch "$state" "${@:2}"
  run=$launched
  problems=""
}

# Starts a job beside the case, in the state folder $1 (env's arguments
# follow), and waits up to 30 s for the condition $2 on it
# (false if it never held).
start_beside() {
  beside_state=$1
  local ready=$2
  launch "$beside_state" "${@:3}"
  beside=$launched
  within "$ready || ! kill -0 $beside 2>/dev/null" 30 && kill -0 "$beside" 2>/dev/null
}

# Ends what the case left behind, readies the tests' prefix again (a case
# may make it again) without the case's tray windows and close requests,
# and reports the case's problems with its output.
finish_case() {
  {
    end_leftovers
    wait "$run"
    [ -z "$beside" ] || wait "$beside"
  } 2>/dev/null
  run=""; beside=""
  rm -f "$root"/build/*/.stand-in-window "$root"/build/*/.stand-in-close-request
  ready_tests_prefix
  if [ -n "$problems" ]; then
    echo "FAILED: $name:$problems" >&2
    sed 's/^/  | /' "$state/out" >&2 2>/dev/null
    if [ -n "$beside_state" ]; then
      echo "  beside it:" >&2
      sed 's/^/  | /' "$beside_state/out" >&2
    fi
    failed=1
  fi
  beside_state=""
}

# The status of the job $2 (the case's run unless given) once it has ended
# within $1 seconds (killed after that, which is a problem).
run_status() {
  local job=${2:-$run}
  within '! kill -0 $job 2>/dev/null' "$1" || problems+=" $job did not end within $1 s of the last signal;"
  kill -KILL -- "-$job" 2>/dev/null
  wait "$job" 2>/dev/null
}

# The Wine server of the prefix of the job whose state folder is $1 (the
# case's unless given) was told to end every Wine process after the host,
# the writer and ctest had ended, while the display still answered.
check_wine_ended_first() {
  local server
  server=$(cat "${1:-$state}/wineserver" 2>/dev/null || echo "wineserver -k never ran")
  [ "$server" = "left:; display answered" ] ||
    problems+=" Wine's processes were not ended after ours, before the display: $server;"
}

# Nothing of a job is left: the groups $1 (comma-separated) and the Xvfb
# $2, if any.
check_nothing_left() {
  local groups=$1 xvfb=${2:-}
  within 'none_in_groups "$groups"' 5 || problems+=" still running: $(pgrep -a -g "$groups" | tr '\n' ';')"
  [ -z "$xvfb" ] || within '! kill -0 "$xvfb" 2>/dev/null' 5 || problems+=" Xvfb $xvfb still runs;"
}
# The groups of the job $1 and of the Wine programs (and helpers) it
# started, noted in its state folder $2.
job_groups() {
  echo "$(sort -u "$2/groups" 2>/dev/null | tr '\n' ',')$1"
}

# The host of the job whose state folder is $1 still runs, never asked to
# close. Checked once the other job has ended, its server's end of every
# Wine process of its prefix included.
check_host_untouched() {
  local host
  host=$(cat "$1/host" 2>/dev/null)
  [ -n "$host" ] && kill -0 "$host" 2>/dev/null || problems+=" the host beside it was ended;"
  [ ! -e "$1/host-end" ] || problems+=" the host beside it was closed;"
}

# name | host | slow step | first signal once | signals | second signal once the run says | seconds from the last signal to the end | status | end line | host's end | wine-run.sh's time-out (then it starts wine, and a watchdog, as children instead of becoming wine) | a host of the tests' prefix beside the run (as a host test starts one)
while IFS='|' read -r label host slow moment signals second bound status end_line host_end watch with_host; do
  # The run's prefix is made afresh while the signal arrives.
  [ "$slow" != boot ] || rm -f "$root"/build/*/.kelvarin-ready
  if [ -n "$with_host" ] &&
    ! start_beside "$work/$label-beside" '[ -e "$beside_state/window" ]' STAND_IN_HOST=window:0 \
      "$root/scripts/wine-run.sh" --prefix "$tests_prefix" --path "$root/build/bin" "$root/build/bin/Ostravey.exe"; then
    name=$label; state=$work/$label; problems=" the host of the tests' prefix never got its window;"
    finish_case
    continue
  fi
  start_case "$label" STAND_IN_HOST="$host" STAND_IN_SLOW="$slow" KELVARIN_TEST_TIMEOUT="$watch" "$root/scripts/run.sh"
  case $moment in
    runs) ready='grep -q "Ctrl+C ends it" "$state/out"' ;;
    window) ready='[ -e "$state/window" ]' ;;
    building) ready='[ -e "$state/building" ]' ;;
    writing) ready='[ -e "$state/writing" ]' ;;
    booting) ready='[ -e "$state/booting" ]' ;;
  esac
  if within "$ready || ! kill -0 $run 2>/dev/null" 30 && kill -0 "$run" 2>/dev/null; then
    xvfb=$(job_xvfb "$state")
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
      [ ! -e "$state/host" ] || problems+=" the host was started;"
    fi
    # Once the build is done, the run has its display.
    if [ "$slow" != build ]; then
      [ -n "$xvfb" ] || problems+=" the run started no Xvfb;"
      check_wine_ended_first
    fi
    check_nothing_left "$(job_groups "$run" "$state")" "$xvfb"
    if [ "$slow" = boot ]; then
      lock="$(cat "$state/booting").lock"
      within 'flock -n "$lock" true' 5 || problems+=" the prefix's lock $lock is still held;"
    fi
    [ -z "$with_host" ] || check_host_untouched "$beside_state"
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
during-prefix-making|window:0|boot|booting|INT||10|1|Ostravey.exe was not started|
sigterm-during-prefix-making|window:0|boot|booting|TERM||10|1|Ostravey.exe was not started|
watched|window:0||window|INT||15|0|Ostravey.exe ended with 0|closed while its display answered|600
beside-tests-host|window:0||window|INT||15|0|Ostravey.exe ended with 0|closed while its display answered||host
CASES

# wine-run.sh with a time-out keeps wine and its watchdog as children:
# Ctrl+C to its group (which they ignore here, started in the background) or
# a TERM to it alone ends them with it at once, not after the time-out, with
# the signal's status; also while the watchdog prints the stacks of a
# program that ran out of time (winedbg, and the time-out around it, in a
# process group of their own, end too).
cat >"$root/scripts/watched-feed.sh" <<'FEED'
#!/usr/bin/env bash
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/scripts/wine-run.sh" --prefix "$root/build/wineprefix" --stream "$root/build/tools-bin/demo-messenger.exe" feed
FEED
chmod +x "$root/scripts/watched-feed.sh"
# signal | sent to | time-out | moment
while IFS='|' read -r signal to timeout moment; do
  start_case "watched-feed-$signal-$moment" KELVARIN_TEST_TIMEOUT="$timeout" "$root/scripts/watched-feed.sh"
  case $moment in
    # The watchdog's sleep runs once its trap and wine-run.sh's are set.
    sleeping) ready='pgrep -g "$run" -fx "sleep $timeout" >/dev/null' ;;
    printing) ready='[ -e "$state/printing" ]' ;;
  esac
  if within "$ready || ! kill -0 $run 2>/dev/null" 30 && kill -0 "$run" 2>/dev/null; then
    if [ "$to" = group ]; then kill "-$signal" -- "-$run"; else kill "-$signal" "$run"; fi
    within '! kill -0 $run 2>/dev/null' 5 || problems+=" wine-run.sh did not end within 5 s of the $signal;"
    # Before run_status ends the group by force.
    check_nothing_left "$(job_groups "$run" "$state")"
    run_status 0
    got=$?
    status=$((128 + $(kill -l "$signal")))
    [ "$got" = "$status" ] || problems+=" status $got, not $status;"
  else
    problems+=" wine-run.sh never got to the moment \"$moment\";"
  fi
  finish_case
done <<'CASES'
INT|group|500|sleeping
TERM|process|500|sleeping
INT|group|1|printing
TERM|process|1|printing
CASES

# test.sh: the signal ends ctest, and Wine's processes (of the tests'
# prefix) are ended after it, while the display still answers; test.sh ends
# as ctest did. A run beside it keeps running, and still ends as it should.
# signal | the run beside
while IFS='|' read -r signal with_run; do
  if [ -n "$with_run" ] &&
    ! start_beside "$work/tests-$signal-run-beside" '[ -e "$beside_state/window" ]' STAND_IN_HOST=window:0 \
      "$root/scripts/run.sh"; then
    name="tests-$signal-beside-run"; state=$work/$name; problems=" the run beside never got its host's window;"
    finish_case
    continue
  fi
  start_case "tests-$signal${with_run:+-beside-run}" "$root/scripts/test.sh"
  if within '[ -e "$state/testing" ] || ! kill -0 $run 2>/dev/null' 30 && kill -0 "$run" 2>/dev/null; then
    xvfb=$(job_xvfb "$state")
    kill "-$signal" -- "-$run"
    run_status 10
    got=$?
    # ctest's status: ended by the signal.
    status=$((128 + $(kill -l "$signal")))
    [ "$got" = "$status" ] || problems+=" status $got, not $status;"
    [ -n "$xvfb" ] || problems+=" test.sh started no Xvfb;"
    check_wine_ended_first
    check_nothing_left "$run" "$xvfb"
    if [ -n "$with_run" ]; then
      check_host_untouched "$beside_state"
      beside_xvfb=$(job_xvfb "$beside_state")
      kill -INT -- "-$beside" 2>/dev/null
      run_status 15 "$beside"
      got=$?
      [ "$got" = 0 ] || problems+=" the run beside ended with $got, not 0;"
      [ "$(tail -n 1 "$beside_state/out")" = "Ostravey.exe ended with 0" ] ||
        problems+=" the run beside did not end with \"Ostravey.exe ended with 0\";"
      check_wine_ended_first "$beside_state"
      check_nothing_left "$(job_groups "$beside" "$beside_state")" "$beside_xvfb"
    fi
  else
    problems+=" ctest never started;"
  fi
  finish_case
done <<'CASES'
INT|
TERM|
HUP|
INT|run
CASES
[ $failed -eq 0 ] && echo "passed: every signal ends the run and the tests promptly, Wine first, with nothing left, and neither ends the other"
exit $failed
