# Shared by tools/setup, which installs Debian's packages, and the scripts that build the game's
# libraries for another platform from Debian 12's own source packages (tools/windows/build-deps,
# tools/web/build-deps). Sourced, not run.

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# install_missing PACKAGE...: installs those not installed yet (tools/setup calls it with the
# packages of tools/packages).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# logged LOG COMMAND...: runs the command with its output in LOG; on failure shows the end of it
# and stops the script.
logged() {
  local log="$1"
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "${0##*/}: failed: $*" >&2
    echo "${0##*/}: the whole output is in $log" >&2
    exit 1
  fi
}

# fetch_sources FOLDER LOGS SOURCE=VERSION...: downloads the source packages and unpacks each
# into FOLDER/SOURCE, adding a deb-src entry to apt first when it has none.
fetch_sources() {
  local folder="$1" logs="$2" dsc name lock
  shift 2
  # tools/test builds the Windows and the web libraries side by side: one adds the source lists
  # and downloads while the other waits, rather than reading lists still on their way.
  exec {lock}>"${TMPDIR:-/tmp}/brumvik-fetch-sources.lock"
  flock "$lock"
  if ! grep -rqsE '^[[:space:]]*(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding the Debian source packages to apt (/etc/apt/sources.list.d/brumvik-deb-src.sources)"
    $sudo tee /etc/apt/sources.list.d/brumvik-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt_get update -qq
  fi
  mkdir -p "$folder"
  # Downloaded as whoever runs this (apt's own user may not write here).
  (cd "$folder" && logged "$logs/sources.log" apt-get source -o APT::Sandbox::User=root \
    --download-only "$@")
  exec {lock}>&-
  for dsc in "$folder"/*.dsc; do
    name="$(basename "$dsc" .dsc)"
    logged "$logs/unpack-${name%%_*}.log" dpkg-source --no-check -x "$dsc" "$folder/${name%%_*}"
  done
}
