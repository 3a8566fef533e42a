#!/usr/bin/env bash
# Runs a command and checks both its exit status and its output (standard output and error
# together, as a person reading the terminal sees them).
#
#   expect.sh STATUS EXPECTED COMMAND...
#
# STATUS is the exit status the command must end with, or !0 for any failure.
# EXPECTED is a file of expected lines (its name ends in .expected), or one line's pattern.
# Each expected line is an extended regular expression that must match a whole line of the
# output. The lines must come in the file's order, one right after another; a line "..." lets
# any number of lines come between. Lines starting with "# " are comments.
set -uo pipefail
want="$1" expected="$2"
shift 2

patterns=()
if [[ "$expected" == *.expected ]]; then
  [ -r "$expected" ] || { echo "FAIL: cannot read $expected"; exit 1; }
  while IFS= read -r line || [ -n "$line" ]; do
    [[ "$line" == "# "* ]] || patterns+=("$line")
  done <"$expected"
else
  patterns=("$expected")
fi

out="$("$@" 2>&1)"
status=$?
printf '%s\n' "$out"
if [ "$want" = '!0' ]; then
  [ "$status" -ne 0 ] || { echo "FAIL: exit status 0, not a failure"; exit 1; }
else
  [ "$status" -eq "$want" ] || { echo "FAIL: exit status $status, not $want"; exit 1; }
fi

# A Windows program's standard output ends its lines with CR LF.
mapfile -t lines < <(printf '%s\n' "$out" | sed 's/\r$//')

# matches_at LINE PATTERN_INDEX: whether the run of patterns from PATTERN_INDEX up to the next
# "..." (or the end) matches the lines from LINE on; sets run_length.
matches_at() {
  local at="$1" p="$2"
  run_length=0
  while ((p < ${#patterns[@]})) && [ "${patterns[p]}" != "..." ]; do
    ((at < ${#lines[@]})) && [[ "${lines[at]}" =~ ^(${patterns[p]})$ ]] || return 1
    at=$((at + 1)) p=$((p + 1)) run_length=$((run_length + 1))
  done
  return 0
}

# Each run of patterns is found at its first place after the run before it.
at=0 p=0
while ((p < ${#patterns[@]})); do
  if [ "${patterns[p]}" = "..." ]; then
    p=$((p + 1))
    continue
  fi
  found=0
  for ((start = at; start < ${#lines[@]}; start++)); do
    if matches_at "$start" "$p"; then
      found=1
      break
    fi
  done
  if ((!found)); then
    echo "FAIL: from here on, the output has no line matching in turn:"
    while ((p < ${#patterns[@]})) && [ "${patterns[p]}" != "..." ]; do
      echo "  ${patterns[p]}"
      p=$((p + 1))
    done
    exit 1
  fi
  at=$((start + run_length)) p=$((p + run_length))
done
