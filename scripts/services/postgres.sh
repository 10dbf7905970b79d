#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster on loopback for the results-server tests and writes
# its connection URL to /tmp/trainer-pg/url, where the tests look for it. Runs as root or as
# any user who can become "postgres"; running it again while the cluster is up does nothing.
set -euo pipefail
root=/tmp/trainer-pg
port=55432
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
if [ -z "$bin" ]; then
  echo "postgres.sh: no PostgreSQL server installed (scripts/packages/server.txt lists it)" >&2
  exit 1
fi
as_pg() {
  if [ "$(id -un)" = postgres ]; then "$@"; else runuser -u postgres -- "$@"; fi
}
mkdir -p "$root"
chmod 755 "$root"
if [ ! -s "$root/data/PG_VERSION" ]; then
  rm -rf "$root/data"
  install -d -o postgres -g postgres -m 700 "$root/data"
  as_pg "$bin/initdb" -D "$root/data" -U postgres --auth=trust --encoding=UTF8 --no-locale >"$root/initdb.log"
fi
chown postgres:postgres "$root"
if ! as_pg "$bin/pg_ctl" -D "$root/data" status >/dev/null 2>&1; then
  as_pg "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 start \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$root -c max_connections=300 -c fsync=on"
fi
psql() { as_pg "$bin/psql" -h 127.0.0.1 -p "$port" -U postgres -v ON_ERROR_STOP=1 -qtA "$@"; }
if [ "$(psql -d postgres -c "select 1 from pg_roles where rolname='trainer'")" != 1 ]; then
  psql -d postgres -c "create role trainer login password 'trainer'"
fi
if [ "$(psql -d postgres -c "select 1 from pg_database where datname='trainer_test'")" != 1 ]; then
  psql -d postgres -c "create database trainer_test owner trainer"
fi
echo "postgresql://trainer:trainer@127.0.0.1:$port/trainer_test" >"$root/url"
chmod 644 "$root/url"
echo "postgres.sh: PostgreSQL up on 127.0.0.1:$port, URL in $root/url"
