#!/usr/bin/env bash
# Builds the Debian package and checks its dependencies and contents, and that the program it
# holds runs.
# Usage: deb_test.sh BUILD_DIR WORK_DIR
set -uo pipefail
build="$1"
work="$2"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.txt" 2>&1) ||
  { cat "$work/cpack.txt"; echo "FAIL: cpack"; exit 1; }
deb="$(ls "$work"/*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libsdl2-2.0-0 libpng16-16 libfreetype6 libtomlplusplus3 fonts-dejavu-core; do
  [[ "$depends" == *"$p"* ]] || fail "Depends lacks $p: $depends"
done
contents="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/brumvik ./usr/share/brumvik/scene.txt \
  ./usr/share/applications/org.brumvik.Brumvik.desktop \
  ./usr/share/icons/hicolor/128x128/apps/org.brumvik.Brumvik.png \
  ./usr/share/metainfo/org.brumvik.Brumvik.metainfo.xml \
  ./usr/lib/systemd/system/brumvik-board.service \
  ./usr/lib/systemd/system/brumvik-board-front.service \
  ./usr/lib/systemd/system/brumvik-board-worker.service; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/brumvik" --version >/dev/null || fail "the packaged program does not run"

[ "$failed" -eq 0 ] && echo "$(basename "$deb"): $depends"
exit "$failed"
