#!/usr/bin/env bash
# wine-run.sh starts a test program (one run with a time-out) once more when
# it ended with a failure before printing anything, and only then: once,
# saying so, keeping the status of a program that fails the same way again.
# Any other program is started once.
# Usage: start_again_test.sh <wine-run.sh> <Wine prefix> <start-probe.exe>
set -uo pipefail
wine_run=$1; prefix=$2; probe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
notice="before printing anything; starting it once more"
# time-out | mode | status the runner ends with | starts | the notice shown | a line shown
while IFS='|' read -r timeout mode status starts noticed line; do
  rm -f "$work/count"
  KELVARIN_TEST_TIMEOUT=$timeout "$wine_run" --prefix "$prefix" "$probe" "Z:$work/count" "$mode" >"$work/out" 2>&1
  got=$?
  count=$(stat -c %s "$work/count" 2>/dev/null || echo 0)
  grep -q "$notice" "$work/out" && shown=yes || shown=no
  problems=""
  [ "$got" = "$status" ] || problems+=" status $got, not $status;"
  [ "$count" = "$starts" ] || problems+=" $count starts, not $starts;"
  [ "$shown" = "$noticed" ] || problems+=" notice shown: $shown, not $noticed;"
  [ -z "$line" ] || grep -q "^$line" "$work/out" || problems+=" no line \"$line\";"
  if [ -n "$problems" ]; then
    echo "FAILED: $mode, time-out $timeout:$problems" >&2
    cat "$work/out" >&2
    failed=1
  fi
done <<'CASES'
60|silent-first|0|2|yes|started
60|silent-always|7|2|yes|
60|print-and-fail|7|1|no|failing
0|silent-first|7|1|no|
CASES
[ $failed -eq 0 ] && echo "passed: a silent failed start is tried once more, and only that"
exit $failed
