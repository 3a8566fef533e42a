# Shared by the scripts that pack the game for a system without Debian's fonts (tools/build-windows,
# tools/build-web): the description names its font by its Debian path, so the package ships the
# font in fonts/ and its description points there (a relative path is read from the assets
# folder). Sourced, not run.

# scene_font SCENE: the font line's path, pixel size and first and last character, once the path
# is checked to name a system file.
scene_font() {
  local line
  line="$(awk '$1 == "font" { print $2, $3, $4, $5; exit }' "$1")"
  case "$line" in
  /*) echo "$line" ;;
  *) echo "$(basename "$0"): the font line names no system file: ${line%% *}" >&2; return 1 ;;
  esac
}

# scene_with_font SCENE FONT OUT: SCENE into OUT with its font line naming fonts/ and FONT's
# file name.
scene_with_font() {
  local to
  to="fonts/$(basename "$2")"
  awk -v from="$2" -v to="$to" '$1 == "font" && $2 == from && !done { $2 = to; done = 1 } { print }' \
    "$1" >"$3"
  grep -q "^font $to " "$3"
}
