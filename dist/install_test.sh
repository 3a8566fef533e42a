#!/usr/bin/env bash
# Installs the game into a fresh prefix and checks what went where, that the installed program
# answers --version (and the world table's verifier verifies), and that it starts from there with SDL's dummy drivers: after a few seconds
# it is still running (stopped by the time-out) and has complained about nothing.
# Usage: install_test.sh BUILD_DIR WORK_DIR SOURCE_DIR
set -uo pipefail
build="$1"
work="$2"
source="$3"
prefix="$work/prefix"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for f in bin/brumvik share/brumvik/scene.txt share/brumvik/icon/icon128.png \
  share/applications/org.brumvik.Brumvik.desktop \
  share/metainfo/org.brumvik.Brumvik.metainfo.xml lib/systemd/system/brumvik-board.service \
  lib/systemd/system/brumvik-board-front.service lib/systemd/system/brumvik-board-worker.service; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
for size in 32 48 64 128; do
  [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/org.brumvik.Brumvik.png" ] ||
    fail "no ${size}x${size} icon"
done
[ "$(ls "$prefix/share/brumvik/textures" | wc -l)" -eq "$(ls "$source/assets/textures" | wc -l)" ] ||
  fail "not every picture installed"
[ "$(ls "$prefix/share/brumvik/sounds" | wc -l)" -eq "$(ls "$source/assets/sounds" | wc -l)" ] ||
  fail "not every sound installed"
[ ! -e "$prefix/share/brumvik/src" ] || fail "the asset sources were installed"
if grep -qa "$source/assets" "$prefix/bin/brumvik"; then
  fail "the program holds the source tree's assets path"
fi

# The world table's verifier, installed beside the game, plays a recorded game from the game's
# installed files.
verdict="$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/brumvik-verify" \
  "$source/tests/replays/two-races.replay.gz" 2>&1)" || fail "brumvik-verify failed: $verdict"
[[ "$verdict" == "accepted 206 "* ]] || fail "brumvik-verify said: $verdict"
[ -x "$prefix/bin/brumvik-board" ] || fail "missing bin/brumvik-board"

version="$("$prefix/bin/brumvik" --version)" || fail "--version failed"
[[ "$version" =~ ^brumvik\ \(Brumvik!\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version said: $version"

# Started through a link from elsewhere, as a launcher might: it still finds its files.
ln -s "$prefix/bin/brumvik" "$work/brumvik-link"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" \
  timeout 4 "$work/brumvik-link" >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ "$status" -eq 124 ] || fail "the installed game ended with status $status: $(cat "$work/err.txt")"
[ ! -s "$work/err.txt" ] || fail "the installed game complained: $(cat "$work/err.txt")"

# Moved away from its files, it says where it looked.
mkdir -p "$work/lonely/bin"
cp "$prefix/bin/brumvik" "$work/lonely/bin/"
SDL_VIDEODRIVER=dummy timeout 10 "$work/lonely/bin/brumvik" 2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ] || fail "without its files: status $status, not 1"
grep -q "no scene.txt in $work/lonely/share/brumvik" "$work/err.txt" ||
  fail "without its files it said: $(cat "$work/err.txt")"

[ "$failed" -eq 0 ] && echo "installed into $prefix and started"
exit "$failed"
