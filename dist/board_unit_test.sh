#!/usr/bin/env bash
# Checks the world table's systemd unit: systemd's own reading of it (systemd-analyze verify:
# every key known, the program there), its sandbox's exposure as systemd scores it (3.5 of 10 at
# the most, "OK"), and the keys the board's safety rests on, each with its value. systemd-analyze
# runs without systemd as init; on a machine without it the keys are still checked.
# Usage: board_unit_test.sh UNIT BRUMVIK_BOARD WORK_DIR
set -uo pipefail
unit="$1"
program="$2"
work="$3"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$work"
mkdir -p "$work"
# The unit as installed, but with the program of this build, which verify wants to find.
copy="$work/brumvik-board.service"
sed "s|^ExecStart=/usr/bin/brumvik-board |ExecStart=$program |" "$unit" >"$copy"
grep -q "^ExecStart=$program " "$copy" || fail "no ExecStart=/usr/bin/brumvik-board line"

if command -v systemd-analyze >/dev/null; then
  # An unknown key or section is only a warning to systemd: any line it prints is a failure.
  said="$(systemd-analyze verify "$copy" 2>&1)" || fail "systemd-analyze verify: $said"
  [ -z "$said" ] || fail "systemd-analyze verify says: $said"
  systemd-analyze security --offline=true --threshold=35 "$copy" >"$work/security.txt" 2>&1 ||
    fail "the sandbox's exposure is over 3.5: $(grep 'Overall exposure' "$work/security.txt")"
else
  echo "systemd-analyze is not installed: only the unit's keys are checked"
fi

# The last value of a key in [Service], as systemd takes it.
value() { sed -n '/^\[Service\]/,/^\[/p' "$unit" | sed -n "s/^$1=//p" | tail -n 1; }
expect() {
  sed -n '/^\[Service\]/,/^\[/p' "$unit" | grep -q "^$1=" || fail "no $1= in [Service]"
  [ "$(value "$1")" = "$2" ] || fail "$1 is '$(value "$1")', not '$2'"
}
expect DynamicUser yes
expect StateDirectory brumvik-board
expect ProtectSystem strict
expect ProtectHome yes
expect NoNewPrivileges yes
expect PrivateTmp yes
expect CapabilityBoundingSet ""
[ -z "$(value User)" ] || fail "User= is set: the dynamic user is the board's own"
# The token comes from a file outside the repository and the state folder, never the command line.
[[ "$(value EnvironmentFile)" == -/etc/* ]] || fail "EnvironmentFile is not an optional file in /etc"
[[ "$(value ExecStart)" != *--token* ]] || fail "the token is on the command line"
[[ "$(value ExecStart)" == *"--db /var/lib/brumvik-board/"* ]] ||
  fail "the database is not in the state folder"

((failed == 0)) && echo "brumvik-board.service: passed"
exit "$failed"
