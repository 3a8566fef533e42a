#!/usr/bin/env bash
# Checks one of the world table's systemd units: systemd's own reading of it (systemd-analyze
# verify: every key known, the program there), its sandbox's exposure as systemd scores it (3.5
# of 10 at the most, "OK"), and the keys the board's safety rests on, each with its value. The
# unit's role is told by its ExecStart: the single machine's (brumvik-board.service, SQLite in
# its state folder), a front end (--workers 0) or workers (--no-http), the last two on the
# PostgreSQL database their environment file names. systemd-analyze runs without systemd as
# init; on a machine without it the keys are still checked.
# Usage: board_unit_test.sh UNIT BRUMVIK_BOARD WORK_DIR
set -uo pipefail
unit="$1"
program="$2"
work="$3"
name="$(basename "$unit")"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$work"
mkdir -p "$work"
# The unit as installed, but with the program of this build, which verify wants to find.
copy="$work/$name"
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

service() { sed -n '/^\[Service\]/,/^\[/p' "$unit"; }
# The last value of a key in [Service], as systemd takes it; every value of it.
value() { service | sed -n "s/^$1=//p" | tail -n 1; }
values() { service | sed -n "s/^$1=//p"; }
expect() {
  service | grep -q "^$1=" || fail "no $1= in [Service]"
  [ "$(value "$1")" = "$2" ] || fail "$1 is '$(value "$1")', not '$2'"
}
expect DynamicUser yes
expect ProtectSystem strict
expect ProtectHome yes
expect NoNewPrivileges yes
expect PrivateTmp yes
expect CapabilityBoundingSet ""
[ -z "$(value User)" ] || fail "User= is set: the dynamic user is the board's own"
# Secrets come from files outside the repository and the state folder, never the command line.
start="$(value ExecStart)"
[[ "$start" != *--token* ]] || fail "the token is on the command line"
[[ "$start" != *postgresql:* && "$start" != *postgres:* ]] ||
  fail "the database's address is on the command line"
while read -r file; do
  [[ "$file" == /etc/brumvik-board/* || "$file" == -/etc/brumvik-board/* ]] ||
    fail "EnvironmentFile $file is not in /etc/brumvik-board"
done < <(values EnvironmentFile)

if [[ "$start" == *--no-http* || "$start" == *"--workers 0"* ]]; then
  # Many machines: the database is PostgreSQL, its address in a file the service needs.
  values EnvironmentFile | grep -qx /etc/brumvik-board/database.env ||
    fail "no EnvironmentFile=/etc/brumvik-board/database.env (required, without -)"
  [[ "$start" != *--db* ]] || fail "--db on the command line: the address is the environment's"
  if [[ "$start" == *--no-http* ]]; then
    [[ "$start" != *"--workers 0"* ]] || fail "--no-http with --workers 0 does nothing"
  else
    [[ "$start" == *"--listen "* ]] || fail "a front end says where it listens"
  fi
else
  expect StateDirectory brumvik-board
  [[ "$(value EnvironmentFile)" == -/etc/* ]] || fail "EnvironmentFile is not an optional file in /etc"
  [[ "$start" == *"--db /var/lib/brumvik-board/"* ]] || fail "the database is not in the state folder"
fi

((failed == 0)) && echo "$name: passed"
exit "$failed"
