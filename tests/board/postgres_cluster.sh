#!/usr/bin/env bash
# A PostgreSQL cluster of the board tests' own, made with Debian's tools in a fresh folder in
# /tmp and listening on 127.0.0.1 only, on a free port, with its socket in that folder. ctest
# starts it before the first test that needs it and stops it after the last, passed or failed
# (the board_postgres fixture, tests/board/CMakeLists.txt). The tests read its address from
# STATE (a line: postgresql://brumvik@127.0.0.1:PORT/postgres) and make a database each.
#
# PostgreSQL refuses to run as root: run as root (tools/test), the cluster is made and run by
# the unprivileged user nobody, which owns its folder. Anyone on this machine may connect to it
# for as long as it runs (trust), which a throwaway cluster of tests can allow.
#
# Usage: postgres_cluster.sh start|stop STATE
set -euo pipefail
action="$1"
state="$2"
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

# The cluster a previous start left, stopped at once and removed.
stop() {
  [ -f "$state.folder" ] || return 0
  local folder
  folder="$(cat "$state.folder")"
  if [ -d "$folder/data" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  rm -f "$state" "$state.folder"
}

case "$action" in
start)
  [ -x "$bin/initdb" ] || {
    echo "no $bin/initdb: install postgresql-15 (tools/setup build)"
    exit 1
  }
  stop
  folder="$(mktemp -d /tmp/brumvik-postgres.XXXXXX)"
  echo "$folder" >"$state.folder"
  [ "$(id -u)" = 0 ] && chown nobody:nogroup "$folder"
  as_owner "$bin/initdb" -D "$folder/data" -U brumvik -A trust -E UTF8 --locale=C --no-sync \
    >"$folder/initdb.log" 2>&1 || {
    cat "$folder/initdb.log"
    exit 1
  }
  # A port no one holds: tried, and another chosen when the server cannot bind it. Durability is
  # not what the tests check: no waiting for the disk.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 40000))
    if as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
      -o "-k $folder -h 127.0.0.1 -p $port -c fsync=off -c max_connections=200" start \
      >/dev/null; then
      echo "postgresql://brumvik@127.0.0.1:$port/postgres" >"$state"
      echo "PostgreSQL 15 for the tests: $(cat "$state") in $folder"
      exit 0
    fi
  done
  cat "$folder/server.log"
  exit 1
  ;;
stop)
  stop
  echo "PostgreSQL for the tests: stopped and removed"
  ;;
*)
  echo "usage: postgres_cluster.sh start|stop STATE"
  exit 2
  ;;
esac
