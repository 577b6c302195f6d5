#!/usr/bin/env bash
# wine-run.sh --stream hands a program's lines on while it runs, also when
# its output is a pipe: the reader sees the first line before the program,
# which waits for the reader's answer, can end.
# Usage: stream_test.sh <wine-run.sh> <Wine prefix> <line-printer.exe>
set -uo pipefail
wine_run=$1; prefix=$2; printer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/lines"
"$wine_run" --prefix "$prefix" --stream "$printer" "Z:$work/go" >"$work/lines" 2>"$work/errors" &
runner=$!
exec 3<"$work/lines"
fail() {
  echo "FAILED: $1" >&2
  touch "$work/go"
  wait "$runner"
  cat "$work/errors" >&2
  exit 1
}
# Bounded: without streaming the line comes only after the program ended,
# which it does not before the answer below.
IFS= read -r -t 60 first <&3 || fail "no line while the program ran"
[ "${first%$'\r'}" = "first line" ] || fail "the first line read \"$first\""
touch "$work/go"
IFS= read -r -t 60 last <&3 || fail "no last line"
[ "${last%$'\r'}" = "last line" ] || fail "the last line read \"$last\""
wait "$runner" || fail "the program ended with $?"
echo "passed: the first line arrived while the program ran"
