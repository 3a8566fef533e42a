#!/bin/sh
# Debian's chromium for the page tests, unable to raise its own priority. Started by root (as on
# our machines and in CI) it gives its browser, GPU and compositor threads nice -8, about six
# times the share of a processor a nice-0 process gets: the page tests then took the processors
# from everything beside them (a Windows build four times as long, a sanitizer test's
# verification past its time limit). Without CAP_SYS_NICE it keeps the priority it started with.
browser="${BRUMVIK_CHROMIUM:-/usr/bin/chromium}"
if [ "$(id -u)" = 0 ] && setpriv --bounding-set=-sys_nice -- true 2>/dev/null; then
  exec setpriv --bounding-set=-sys_nice --inh-caps=-sys_nice -- "$browser" "$@"
fi
exec "$browser" "$@"
