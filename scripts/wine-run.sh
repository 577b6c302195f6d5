#!/usr/bin/env bash
# Runs one Windows program under Wine for CTest: one Wine prefix per build
# folder, made on first use with the crash debugger off, quiet Wine output.
# Usage: wine-run.sh --prefix DIR [--path DLLDIR] [--stream] program.exe [args...]
# With KELVARIN_TEST_TIMEOUT=<seconds> a program still running after that
# long has its threads' stacks printed (through winedbg) and is then ended,
# so a hang names its cause instead of only running into CTest's time-out.
# Ctrl+C, a TERM or a HUP while it makes the prefix or prints stacks ends
# what it started for that (wineboot, winedbg) with it, and leaves the
# prefix's lock free.
set -euo pipefail
prefix=""; dllpath=""; stream=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --path) dllpath=$2; shift 2 ;;
    --stream) stream=1; shift ;;
    *) break ;;
  esac
done
[ -n "$prefix" ] || { echo "wine-run: --prefix is required" >&2; exit 2; }

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Unix TZ is misread by the C runtime inside Wine; tests set zones themselves.
# Wine takes its Windows time zone (summer time included) from the Unix TZ,
# so a test that needs such a zone names it in KELVARIN_WINE_TZ and clears TZ
# inside the process before it uses the C runtime's local time.
if [ -n "${KELVARIN_WINE_TZ:-}" ]; then export TZ=$KELVARIN_WINE_TZ; else unset TZ; fi

# A step that a signal must be able to cut short runs in the background and
# is waited for: bash runs a trap only once the foreground command has
# ended. The step under way is $helper.
helper=""
waited() {
  local status=0
  "$@" <&0 &
  helper=$!
  wait "$helper" || status=$?
  helper=""
  return $status
}
# A waited step bounded to $1 seconds. GNU timeout puts itself and the
# command in a process group of their own, out of reach of a signal to this
# script's group: ending the step (TERM to timeout, which passes it on to
# that group) is this script's job, and KILL follows if the TERM is not
# enough. The step never holds the prefix's lock (fd 9), so the lock goes
# with this script whatever is left.
bounded() {
  local seconds=$1
  shift
  waited timeout -k 3 "$seconds" "$@" 9>&-
}
# Ends the step under way, if any, and waits for it.
end_helper() {
  [ -n "$helper" ] || return 0
  kill -TERM "$helper" 2>/dev/null || true
  wait "$helper" 2>/dev/null || true
}

if [ ! -f "$prefix/.kelvarin-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  # Ctrl+C, a TERM or a HUP while the prefix is made ends the step under way
  # (wineboot under its time-out included) before this script ends, so no
  # process it started stays behind holding the lock or making the prefix.
  trap 'end_helper; exit 130' INT
  trap 'end_helper; exit 143' TERM
  trap 'end_helper; exit 129' HUP
  # Making a prefix takes seconds; one stuck for minutes must not hold every
  # other test behind this lock until their own time-outs.
  if ! waited flock -w 120 9; then
    echo "wine-run: the Wine prefix $prefix is still being made by another run after 120 s" >&2
    exit 125
  fi
  if [ ! -f "$prefix/.kelvarin-ready" ]; then
    rm -rf "$prefix"
    bounded 90 wineboot -i >/dev/null 2>&1 || echo "wine-run: wineboot did not finish in $prefix" >&2
    # No crash dialog: a crashing test must end, not wait for a click.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1 9>&-
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 9>&- || true
    # The prefix's own server ends once wineboot's helpers are gone; a
    # helper that stays (a display that went away) must not block here.
    bounded 60 wineserver -w || echo "wine-run: the Wine server of $prefix did not end; going on" >&2
    touch "$prefix/.kelvarin-ready"
  fi
  flock -u 9
  exec 9>&-
  trap - INT TERM HUP
fi

# A crash must end the test at once with the crash's stacks in its output:
# the crash debugger (started even without the AeDebug key's Debugger) would
# otherwise wait on its dialog for a click until the test's time-out. Checked
# apart from the first use so prefixes made before get it too.
if [ ! -f "$prefix/.kelvarin-no-crash-dialog" ]; then
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 &&
    touch "$prefix/.kelvarin-no-crash-dialog"
fi

# No window manager runs under Xvfb, and Wine waits two seconds for one on
# every hide or destroy of a shown top-level window: leave windows unmanaged.
# Checked apart from the first use so prefixes made before get it too.
if [ ! -f "$prefix/.kelvarin-unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 &&
    touch "$prefix/.kelvarin-unmanaged"
fi

if [ -n "$dllpath" ]; then
  export WINEPATH="Z:${dllpath//\//\\}"
fi
# Wine's server and its helper processes (services, the desktop's explorer)
# outlive the program whose start started them, and keep its standard error.
# Were that CTest's pipe, the test would seem to run until the last Wine
# program of the whole run ended, holding one of CTest's parallel slots all
# along. Unless it writes to a terminal, the program (and the watchdog below)
# writes into a file, shown when the program has ended.
# --stream passes the output on line by line all the same, for a program
# whose lines are read while it runs (the run command's message writer).
output=/dev/stdout
if [ -z "$stream" ] && [ ! -t 1 ] && [ ! -t 2 ]; then
  output=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
  trap 'rm -f "$output"' EXIT
fi
show_output() {
  [ "$output" = /dev/stdout ] || cat "$output"
}
# An unhandled exception in any thread ends the program, yet its exit status
# is not always a failure (0 after a heap corruption in a worker thread):
# Wine's own line about it decides.
crashed() {
  [ "$output" != /dev/stdout ] && grep -q '^wine: Unhandled' "$output"
}

timeout_s=${KELVARIN_TEST_TIMEOUT:-0}
if [ "$output" = /dev/stdout ] && ! [ "$timeout_s" -gt 0 ] 2>/dev/null; then exec wine "$@"; fi

# Prints every thread's stack of the Windows process running this program.
# winedbg runs as a bounded step (its output goes through files, not pipes,
# which would put the step in a subshell), so a signal to the watchdog
# ends it.
print_stacks() {
  local exe wpid notes
  exe=$(basename "${1//\\//}")
  notes=$(mktemp -d "${TMPDIR:-/tmp}/wine-run-stacks.XXXXXX")
  bounded 30 winedbg --command "info process" >"$notes/processes" 2>/dev/null </dev/null || true
  wpid=$(awk -v exe="'$exe'" 'tolower($NF) == tolower(exe) { sub(/^=/, "", $1); print $1; exit }' "$notes/processes")
  if [ -z "$wpid" ]; then
    echo "wine-run: no Windows process named $exe to print stacks of" >&2
  else
    echo "wine-run: thread stacks of $exe (process 0x$wpid):" >&2
    printf 'bt all\ndetach\nquit\n' >"$notes/commands"
    bounded 90 winedbg "0x$wpid" <"$notes/commands" >"$notes/stacks" 2>&1 || true
    awk -v proc="$(printf '%04x' "0x$wpid")" '
      /^Backtracing for thread/ { keep = ($7 == proc) }
      keep' "$notes/stacks" >&2
  fi
  rm -rf "$notes"
}

# At a signal: ends run_program's program (if still running) and watchdog,
# waiting for a watchdog that prints stacks to end its winedbg, then this
# script with the status $1.
stop_watched() {
  kill -TERM "$watchdog" ${child:+"$child"} 2>/dev/null
  wait "$watchdog" 2>/dev/null
  exit "$1"
}

# Runs the program once; its status, or 124 when the watchdog ended it.
run_program() {
  if ! [ "$timeout_s" -gt 0 ] 2>/dev/null; then
    wine "$@" >>"$output" 2>&1
    return
  fi
  local child watchdog status watched
  if [ "$output" = /dev/stdout ]; then wine "$@" & else wine "$@" >>"$output" 2>&1 & fi
  child=$!
  # The watchdog: after the time-out it shows where the program stands, then
  # ends it (status 3); a program that ends in time ends the watchdog instead
  # (USR1), and so does this script's end at a signal (TERM).
  (
    sleeper=""
    trap '[ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null; exit 0' TERM USR1
    sleep "$timeout_s" &
    sleeper=$!
    wait "$sleeper"
    kill -0 "$child" 2>/dev/null || exit 0
    # From here the program's end (during the report, or once ended below)
    # no longer stops the watchdog; this script's end at a signal still
    # does, with the winedbg under way.
    trap '' USR1
    trap 'end_helper; exit 0' TERM
    echo "wine-run: $1 still running after ${timeout_s} s: it hangs" >&2
    print_stacks "$1"
    kill -TERM "$child" 2>/dev/null || true
    waited sleep 2
    kill -KILL "$child" 2>/dev/null || true
    exit 3
  ) >>"$output" 2>&1 &
  watchdog=$!
  # Ctrl+C, a TERM or a HUP ends the program and the watchdog (whose sleep,
  # started in the background, ignores Ctrl+C) with this script, not when
  # the time-out has passed.
  trap 'stop_watched 130' INT
  trap 'stop_watched 143' TERM
  trap 'stop_watched 129' HUP
  wait "$child"
  status=$?
  child=""
  kill -USR1 "$watchdog" 2>/dev/null
  wait "$watchdog"
  watched=$?
  trap - INT TERM HUP
  [ $watched -eq 3 ] && return 124
  return $status
}

set +e
run_program "$@"
status=$?
# Now and then, on a loaded machine, Wine ends a program while starting it,
# before the program's first line and without a word of its own (a test
# program that reaches main prints at once; one that crashes is named by
# Wine). Such a start of a test program (one run with a time-out) is tried
# once more, and said so; one that fails the same way again keeps its status.
# Other programs (the host, the message writer) are never started twice.
if [ "$timeout_s" -gt 0 ] 2>/dev/null && [ $status -ne 0 ] && [ $status -ne 124 ] &&
  [ "$output" != /dev/stdout ] && [ ! -s "$output" ]; then
  echo "wine-run: $1 ended with status $status before printing anything; starting it once more" >"$output"
  run_program "$@"
  status=$?
fi
show_output
if [ $status -eq 0 ] && crashed; then
  echo "wine-run: $1 crashed (its stacks are above)" >&2
  exit 1
fi
exit $status
