#!/usr/bin/env bash
# The game sends its record to a real brumvik-board started here on 127.0.0.1, as a player with
# the world table turned on does, and shows its world place on the records screen.
#   1. With no server there, the record is played to the table: the records screen says it is
#      sent later, and the submission is kept beside the table.
#   2. A server is started; the next run with the same table sends the kept record at start and
#      its records screen shows the world place, in Russian and in English.
# A scripted run waits for the server's answers with `world wait`, between its frames.
# Usage: world_table_test.sh BUILD_DIR WORK_DIR [RUN...]
#   BUILD_DIR  a Linux build: its bin/brumvik-board is the server, and its tools/brumvik-run
#              plays the game unless RUN is given
#   RUN        the command that runs another build's brumvik-run: the Windows one under Wine,
#              "tools/windows/wine-run build/windows/tools/brumvik-run.exe", sends through WinHTTP
set -uo pipefail
build="$(cd "$1" && pwd)"
shift
# Absolute: the server's verifier is fenced into its scratch folder by that folder's full path.
rm -rf "$1"
mkdir -p "$1"
work="$(cd "$1" && pwd)"
shift
here="$(cd "$(dirname "$0")" && pwd)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run=("$build/tools/brumvik-run")
(($#)) && run=("$@")
store="$work/player/registry.toml"

board_pid=""
fail() {
  echo "FAIL: $*"
  [ -n "$board_pid" ] && kill -KILL "$board_pid" 2>/dev/null
  exit 1
}
# has FILE PATTERN: the output holds a whole line matching the extended regular expression.
has() { grep -Eqx -- "$2" "$1" || fail "no line '$2' in the output of $1:"$'\n'"$(cat "$1")"; }

# 1. Nobody listens on port 1 of this machine.
sed "s|@address@|http://127.0.0.1:1|" "$here/world_table_game.txt.in" >"$work/offline.txt"
"${run[@]}" "$work/offline.txt" --store "$store" --out "$work" >"$work/offline.out" 2>&1
status=$?
cat "$work/offline.out"
[ "$status" = 0 ] || fail "the offline run ended with status $status"
has "$work/offline.out" 'RecordsWorld shown=1 .* text="мировая таблица: нет связи, отправим позже"'
kept="$work/player/world-table/0.submission"
[ -f "$kept" ] || fail "no submission kept in $kept"
grep -qx "state unsent" "$kept" || fail "the kept submission is not unsent: $(head -4 "$kept")"

# 2. The real server, on a port of its own choosing.
mkdir -p "$work/board"
"$build/bin/brumvik-board" --db "$work/board/board.sqlite" --listen 127.0.0.1:0 \
  --scratch "$work/board/scratch" >"$work/board.log" 2>&1 &
board_pid=$!
port=""
for _ in $(seq 300); do
  port="$(sed -nE 's|^brumvik-board: listening on http://127\.0\.0\.1:([0-9]+)$|\1|p' "$work/board.log")"
  [ -n "$port" ] && break
  kill -0 "$board_pid" 2>/dev/null || fail "the server ended: $(cat "$work/board.log")"
  sleep 0.1
done
[ -n "$port" ] || fail "the server did not listen: $(cat "$work/board.log")"

cat >"$work/online.txt" <<SCRIPT
size 1024 768
settings world-address http://127.0.0.1:$port
frames 300 0.016
# The records screen from the title.
press Down
frames 20 0.016
press Enter
frames 30 0.016
world wait 90
frames 2 0.016
print RecordsWorld
print WorldTable
shot world-ru.png
settings language en
frames 2 0.016
print RecordsWorld
shot world-en.png
SCRIPT
"${run[@]}" "$work/online.txt" --store "$store" --out "$work" >"$work/online.out" 2>&1
status=$?
cat "$work/online.out"
[ "$status" = 0 ] || fail "the online run ended with status $status"
has "$work/online.out" 'RecordsWorld shown=1 .* text="место в мире: 1"'
has "$work/online.out" "WorldTable on=1 address=http://127\\.0\\.0\\.1:$port"
has "$work/online.out" 'RecordsWorld shown=1 .* text="world place 1"'
grep -qx "state accepted" "$kept" || fail "the kept submission is not accepted: $(head -4 "$kept")"
grep -Eq 'accepted, score [0-9]+' "$work/board.log" || fail "the server accepted nothing"

# SIGTERM: the server stops by itself, with status 0.
kill -TERM "$board_pid"
wait "$board_pid"
status=$?
board_pid=""
[ "$status" = 0 ] || fail "the server ended with status $status: $(cat "$work/board.log")"
echo "PASS"
