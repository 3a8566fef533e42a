#!/usr/bin/env bash
# The real program started as a player starts it, in the ways that differ from the tests'
# own set-up. Each case is one ctest test.
# Usage: program_test.sh CASE BUILD_DIR WORK_DIR [EMULATOR]
#   no-sound-device   a failing audio driver: the game plays on and says so in one line
#   broken-picture    a picture that fails to decode once the window is open: exit 1, one line
#                     naming the description's line
#   term-while-loading  SIGTERM at several moments of start-up ends the game
#   replay            --replay: a damaged or missing replay is one line and status 1 before any
#                     window; a replay of another game plays and says so in one line
# With an EMULATOR (the Windows build's, which runs it under Wine) the program is brumvik.exe.
set -uo pipefail
case_name="$1"
build="$2"
work="$3"
emulator="${4:-}"
rm -rf "$work"
mkdir -p "$work"
export XDG_DATA_HOME="$work/data" APPDATA="$work/data" SDL_VIDEODRIVER=dummy
unset SDL_AUDIODRIVER
program=brumvik
launcher=()
if [ -n "$emulator" ]; then
  program=brumvik.exe
  launcher=("$emulator")
  # Wine's server up before any timed run, so the time is the game's.
  "$emulator" --start
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

# stop PID: SIGTERM, then SIGKILL if it is still there five seconds later.
stop() {
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null
}

# A copy of the installed layout (PREFIX/bin/brumvik beside PREFIX/share/brumvik) whose files
# a case may damage. The program finds its files through its own path, so it is copied too.
make_prefix() {
  mkdir -p "$work/prefix/bin" "$work/prefix/share/brumvik"
  cp "$build/bin/$program" "$work/prefix/bin/"
  cp -rL "$build/share/brumvik/." "$work/prefix/share/brumvik/"
}

case "$case_name" in
  no-sound-device)
    # A driver that fails, and whatever this machine has (none on a server: then the system's
    # sound library must not add lines of its own). Ended by SIGTERM once it has said that it
    # plays on silently (or, where it has a sound device and says nothing, after ten seconds),
    # and a second later: still running then, the game ends cleanly. Windows has no SIGTERM:
    # there the game must still be running when it comes. Wine's sound drivers are turned off
    # for it, which leaves the game a Windows with no sound device at all.
    still_running=0
    if [ -n "$emulator" ]; then
      export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="
      still_running=124
    fi
    for driver in nosuchdriver ""; do
      SDL_AUDIODRIVER="$driver" "${launcher[@]}" "$build/bin/$program" \
        >"$work/out.txt" 2>"$work/err.txt" &
      pid=$!
      for _ in $(seq 100); do
        grep -q 'no sound output' "$work/err.txt" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      sleep 1
      stop "$pid"
      status=0
      wait "$pid" || status=$?
      [ -z "$emulator" ] || [ "$status" -ne 143 ] || status=124
      [ "$status" -eq "$still_running" ] ||
        fail "driver '$driver': status $status: $(cat "$work/err.txt")"
      lines="$(wc -l <"$work/err.txt")"
      if [ "$driver" = nosuchdriver ] || [ "$lines" -ne 0 ]; then
        [ "$lines" -eq 1 ] || fail "driver '$driver': not one line: $(cat "$work/err.txt")"
        grep -q '^Brumvik!: no sound output, the game runs silently (' "$work/err.txt" ||
          fail "driver '$driver': said $(cat "$work/err.txt")"
      fi
    done
    ;;
  broken-picture)
    make_prefix
    scene="$work/prefix/share/brumvik/scene.txt"
    line="$(grep -n '^material bk ' "$scene" | head -1 | cut -d: -f1)"
    [ -n "$line" ] || fail "no bk.png in the description"
    picture="$work/prefix/share/brumvik/textures/bk.png"
    head -c 300 "$build/share/brumvik/textures/bk.png" >"$picture"
    SDL_AUDIODRIVER=dummy timeout -k 5 20 "${launcher[@]}" "$work/prefix/bin/$program" 2>"$work/err.txt"
    status=$?
    [ "$status" -eq 1 ] || fail "ended with status $status, not 1: $(cat "$work/err.txt")"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "said more or less than one line: $(cat "$work/err.txt")"
    if [ -n "$emulator" ]; then
      # The program knows its folder by its Windows name (Wine shows / as Z:\); either slash
      # may join it.
      scene="Z:${scene//\//\\}"
      picture="Z:${picture//\//\\}"
      tr '/' '\\' <"$work/err.txt" >"$work/err-slashes.txt"
      mv "$work/err-slashes.txt" "$work/err.txt"
    fi
    [[ "$(cat "$work/err.txt")" == "Brumvik!: $scene:$line: $picture: "* ]] ||
      fail "did not name $scene:$line: $(cat "$work/err.txt")"
    ;;
  term-while-loading)
    [ -z "$emulator" ] || fail "SIGTERM is for Linux; Windows has no such signal"
    # Status 137 would mean the game was still there ten seconds after SIGTERM and was killed:
    # that it ignored the signal. (How soon it ends is not timed here: on a busy machine, and
    # with the sanitizers' check of the memory at exit, a second is not always enough.)
    for delay in 0.05 0.15 0.3 0.6 1; do
      SDL_AUDIODRIVER=dummy timeout --preserve-status -k 10 -s TERM "$delay" \
        "$build/bin/brumvik" 2>"$work/err.txt"
      status=$?
      [ "$status" -eq 0 ] || [ "$status" -eq 143 ] ||
        fail "SIGTERM after ${delay}s: status $status: $(cat "$work/err.txt")"
      [ ! -s "$work/err.txt" ] || fail "SIGTERM after ${delay}s: it said $(cat "$work/err.txt")"
    done
    ;;
  replay)
    replays="$(cd "$(dirname "$0")/../replays" && pwd)"
    export SDL_AUDIODRIVER=dummy
    for damaged in "bad-key.replay:41: unknown key 'Leftt'" \
      "no-such.replay.gz: cannot open it: No such file or directory"; do
      file="$replays/damaged/${damaged%%:*}"
      timeout -k 5 20 "${launcher[@]}" "$build/bin/$program" --replay "$file" 2>"$work/err.txt"
      status=$?
      [ "$status" -eq 1 ] || fail "$file: status $status, not 1: $(cat "$work/err.txt")"
      # (The Windows program's standard error ends its lines in CR LF.)
      [ "$(tr -d '\r' <"$work/err.txt")" = "Brumvik!: $replays/damaged/$damaged" ] ||
        fail "$file: said $(cat "$work/err.txt")"
    done
    # Played in the window: the good one silently, the other with one line naming where it
    # parts from the recording; still playing until SIGTERM (Windows: until killed).
    for replay in two-races.replay.gz damaged/other-version.replay.gz; do
      "${launcher[@]}" "$build/bin/$program" --replay "$replays/$replay" 2>"$work/err.txt" &
      pid=$!
      waits=100
      [ "$replay" != two-races.replay.gz ] || waits=20  # nothing to wait for: it says nothing
      for _ in $(seq "$waits"); do
        grep -q 'checkpoint' "$work/err.txt" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      sleep 1
      kill -0 "$pid" 2>/dev/null || fail "$replay: ended early: $(cat "$work/err.txt")"
      stop "$pid"
      wait "$pid"
      tr -d '\r' <"$work/err.txt" >"$work/err-lf.txt" && mv "$work/err-lf.txt" "$work/err.txt"
      if [ "$replay" = two-races.replay.gz ]; then
        [ ! -s "$work/err.txt" ] || fail "$replay: said $(cat "$work/err.txt")"
      else
        [ "$(wc -l <"$work/err.txt")" -eq 1 ] &&
          grep -q "^Brumvik!: $replays/$replay:753: checkpoint differs (recorded by another version of the game): Game.Score was 48 when recorded, 49 now$" "$work/err.txt" ||
          fail "$replay: said $(cat "$work/err.txt")"
      fi
    done
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "$case_name: ok"
