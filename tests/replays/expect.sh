#!/usr/bin/env bash
# Runs a command and checks its exit status and that its output (standard output and error
# together) has a line matching a regular expression.
# Usage: expect.sh STATUS REGEX COMMAND...
set -uo pipefail
want="$1" pattern="$2"
shift 2
out="$("$@" 2>&1)"
status=$?
printf '%s\n' "$out"
[ "$status" -eq "$want" ] || { echo "FAIL: exit status $status, not $want"; exit 1; }
grep -qE -- "$pattern" <<<"$out" || { echo "FAIL: no line matches: $pattern"; exit 1; }
