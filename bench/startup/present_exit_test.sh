#!/usr/bin/env bash
# Checks the present_exit library on the bare SDL2 program with SDL's dummy video driver (no
# display): the process ends with status 0 right after the N-th present, the report names that
# frame and the first frame with a picture across its middle (none for an all-black picture),
# and a bad count is refused. The time-out only stops a program that never ends.
# Usage: present_exit_test.sh BARE_SDL PRESENT_EXIT_LIBRARY
set -uo pipefail
bare="$1"
preload="$2"
report="$(mktemp)"
black="$(mktemp --suffix=.png)"
trap 'rm -f "$report" "$black"' EXIT
# A 2 x 2 picture of opaque black pixels.
base64 -d >"$black" <<<'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEElEQVR4nGNgYGD4D8UQBgAd9AP9yOH2qAAAAABJRU5ErkJggg=='
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

run() {  # run EXIT_AT [PICTURE]: the bare program with the library, its report in $report
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRUMVIK_PRESENT_EXIT_AT="$1" \
    BRUMVIK_PRESENT_REPORT_FD=3 timeout 60 env LD_PRELOAD="$preload" "$bare" "${@:2}" 3>"$report"
}

run 3
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the third present, not 0"
[ "$(grep -c '^first' "$report")" -eq 1 ] || fail "not one 'first' line: $(cat "$report")"
[ "$(grep -c '^last' "$report")" -eq 1 ] || fail "not one 'last' line: $(cat "$report")"
awk -F'\t' '$1 == "first" && NF == 6 && $2 > 0 && $3 > 0 { ok = 1 } END { exit !ok }' "$report" ||
  fail "malformed 'first' line: $(cat "$report")"
awk -F'\t' '$1 == "last" && NF == 4 && $2 == 3 && $3 > 0 && $4 > 0 { ok = 1 } END { exit !ok }' \
  "$report" || fail "the 'last' line does not name frame 3: $(cat "$report")"
awk -F'\t' '$1 == "first" { f = $2 } $1 == "last" { l = $3 } END { exit !(l >= f) }' "$report" ||
  fail "the third present is reported before the first: $(cat "$report")"
# The bare program draws its picture from the first frame on.
[ "$(grep -c '^picture' "$report")" -eq 1 ] || fail "not one 'picture' line: $(cat "$report")"
awk -F'\t' '$1 == "first" { f = $2 } $1 == "picture" && NF == 3 { n = $2; t = $3 }
  END { exit !(n == 1 && t == f) }' "$report" ||
  fail "the picture is not reported at frame 1: $(cat "$report")"

run 3 "$black"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status with a black picture, not 0"
grep -q $'^last\t3\t' "$report" || fail "a black picture: no 'last' line for frame 3: $(cat "$report")"
! grep -q '^picture' "$report" || fail "a black picture is reported as a picture: $(cat "$report")"

run 1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the first present, not 0"
grep -q $'^last\t1\t' "$report" || fail "at 1 the 'last' line does not name frame 1: $(cat "$report")"

run 0 2>/dev/null
status=$?
[ "$status" -eq 125 ] || fail "a count of 0 gave status $status, not 125"

[ "$failed" -eq 0 ] && echo "present_exit: all checks passed"
exit "$failed"
