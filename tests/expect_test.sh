#!/usr/bin/env bash
# expect.sh passes a command only when both its exit status and its lines are right: a program
# that prints the right lines and then fails must fail its test.
set -uo pipefail
expect="$(dirname "$0")/expect.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'Game.Lifes=3\nplayed=menu\nGame.Score=40\nbye\n' >"$work/out"
printf 'played=menu\r\nGame.Score=40\r\n' >"$work/out-crlf"
printf 'played=.*\nGame\\.Score=[0-9]+\n' >"$work/consecutive.expected"
printf 'Game\\.Lifes=3\n...\nbye\n' >"$work/gap.expected"
printf 'Game\\.Lifes=3\nGame\\.Score=40\n' >"$work/not-consecutive.expected"
printf 'bye\n...\nGame\\.Lifes=3\n' >"$work/out-of-order.expected"
printf '# a comment\nGame\\.Score=4\n' >"$work/part-of-a-line.expected"

failures=0
# case WANTED STATUS EXPECTED COMMAND...: expect.sh must end with WANTED (0 passes, 1 fails).
case_() {
  local wanted="$1" got
  shift
  bash "$expect" "$@" >"$work/log" 2>&1
  got=$?
  if [ "$got" -ne "$wanted" ]; then
    echo "FAIL: expect.sh $* gave $got, not $wanted:"
    sed 's/^/  /' "$work/log"
    failures=$((failures + 1))
  fi
}
case_ 0 0 "$work/consecutive.expected" cat "$work/out"
case_ 0 0 "$work/gap.expected" cat "$work/out"
case_ 0 0 "$work/consecutive.expected" cat "$work/out-crlf"
case_ 0 0 'Game\.Score=[0-9]+' cat "$work/out"
case_ 1 0 "$work/consecutive.expected" sh -c 'cat "$1"; exit 1' sh "$work/out"
case_ 0 1 "$work/consecutive.expected" sh -c 'cat "$1"; exit 1' sh "$work/out"
case_ 0 '!0' "$work/consecutive.expected" sh -c 'cat "$1"; exit 2' sh "$work/out"
case_ 1 '!0' "$work/consecutive.expected" cat "$work/out"
case_ 1 0 "$work/not-consecutive.expected" cat "$work/out"
case_ 1 0 "$work/out-of-order.expected" cat "$work/out"
case_ 1 0 "$work/part-of-a-line.expected" cat "$work/out"
case_ 1 0 "$work/missing.expected" cat "$work/out"
((failures == 0)) && echo "expect.sh: every case as wanted"
exit $((failures != 0))
