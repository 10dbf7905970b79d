#!/usr/bin/env bash
# The results server beside nginx on loopback, in one run, with the server and nginx pinned to the same
# cores and the load generators on others:
# - timestamp requests (key check + store lookup) at 8, 64 and 256 connections against nginx serving a
#   static file of the same size, with the same wrk settings: requests/s and p99 latency of each;
# - hostile clients (bench_server_attacks): a header flood without the key (memory growth), 600 clients
#   trickling requests beside new requests (their latency), a declared oversize body (time to the 413);
# - uploads per second (SQLite, synchronous=FULL) against the store's own insert rate on the same cores.
# nginx and wrk come from scripts/packages/bench.txt (installed here if missing; CI does not run this).
# All traffic is 127.0.0.1.
#   scripts/bench-server.sh [BUILD_DIR]     (default build/default; built with the "default" preset)
# Environment: BENCH_DURATION (wrk time per point, default 8s), SERVER_CPUS (default 2,3), CLIENT_CPUS
# (default 4-9), RESULTSD (another resultsd binary to measure, e.g. an older build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
duration=${BENCH_DURATION:-8s}
server_cpus=${SERVER_CPUS:-2,3}
client_cpus=${CLIENT_CPUS:-4-9}
if ! command -v nginx >/dev/null || ! command -v wrk >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2046
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $(sed 's/#.*//' scripts/packages/bench.txt) >/dev/null
fi
if [ "$build" = build/default ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target resultsd bench_store_insert bench_server_attacks >/dev/null
fi
resultsd=${RESULTSD:-$(find "$build" -type f -name resultsd -perm -u+x | head -n1)}
inserter=$(find "$build" -type f -name bench_store_insert -perm -u+x | head -n1)
attacks=$(find "$build" -type f -name bench_server_attacks -perm -u+x | head -n1)
ulimit -n "$(ulimit -Hn)"
on_server() { taskset -c "$server_cpus" "$@"; }
on_client() { taskset -c "$client_cpus" "$@"; }
ncores=$(on_server nproc)

work=$(mktemp -d /tmp/bench-server.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

key=bench-access-key-0123456789
rport=18181
nport=18182
# Only settings that every version of the server reads, so that an older build can be measured alike.
cat >"$work/resultsd.toml" <<TOML
[server]
port = $rport
access_key = "$key"
[store]
data_dir = "$work/data"
[project]
prefix = "demo"
game_id = 3
TOML
SPDLOG_LEVEL=error taskset -c "$server_cpus" "$resultsd" -c "$work/resultsd.toml" 2>"$work/resultsd.log" & pids+=($!)
rpid=$!

mkdir -p "$work/www" "$work/nginx"
# The games file: the shared key reads and writes it (learners' results files need a learner token).
name=demoGames.es3
printf '{"anna":{"username":"anna","dateTime":"2024-05-03T14:07:09+02:00","gameID":3,"duration":125,"answers":[[2,1,0]],"results":[false],"percentage":0,"platform":"Android"}}' >"$work/file.json"
cat >"$work/nginx.conf" <<NGINX
worker_processes $ncores;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$nport;
    location / { root $work/www; }
  }
}
NGINX
taskset -c "$server_cpus" nginx -p "$work/nginx" -c "$work/nginx.conf" -g 'daemon off;' & pids+=($!)

for _ in $(seq 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$rport/results/health" && curl -s -o /dev/null "http://127.0.0.1:$nport/" && break
  sleep 0.1
done
curl -sf -o /dev/null -X PUT -H "X-Access-Key: $key" --data-binary @"$work/file.json" "http://127.0.0.1:$rport/results/files/$name"
# nginx serves a static file of the same size as the server's timestamp answer.
curl -sf -H "X-Access-Key: $key" "http://127.0.0.1:$rport/results/timestamps/$name" >"$work/www/ts.json"

rate() { awk '/^Requests\/sec/ {print $2}' "$1"; }
# wrk's 99th percentile in milliseconds.
p99() {
  awk '$1 == "99%" { v = $2; u = v; sub(/[0-9.]+/, "", u); sub(/[a-z]+$/, "", v);
         f = (u == "us") ? 0.001 : (u == "s") ? 1000 : (u == "m") ? 60000 : 1; printf "%.2f", v * f }' "$1"
}
errors() { awk '/Socket errors|Non-2xx/ {print}' "$1"; }
echo "$(basename "$resultsd") and nginx ($ncores workers) on cores $server_cpus, wrk on cores $client_cpus; wrk -d $duration"
printf '%-12s %12s %12s %7s %14s %12s %9s\n' connections resultsd/s nginx/s ratio "resultsd p99" "nginx p99" "p99 ratio"
for c in 8 64 256; do
  t=$(( c < 4 ? c : 4 ))
  on_client wrk --latency -t$t -c$c -d"$duration" -H "X-Access-Key: $key" "http://127.0.0.1:$rport/results/timestamps/$name" >"$work/r$c.txt"
  on_client wrk --latency -t$t -c$c -d"$duration" -H "X-Access-Key: $key" "http://127.0.0.1:$nport/ts.json" >"$work/n$c.txt"
  r=$(rate "$work/r$c.txt"); n=$(rate "$work/n$c.txt"); rp=$(p99 "$work/r$c.txt"); np=$(p99 "$work/n$c.txt")
  printf '%-12s %12.0f %12.0f %7.2f %11s ms %9s ms %9.1f\n' "$c" "$r" "$n" "$(echo "$r / $n" | bc -l)" "$rp" "$np" \
    "$(echo "$rp / $np" | bc -l)"
  errors "$work/r$c.txt" | sed 's/^/  resultsd: /'
  errors "$work/n$c.txt" | sed 's/^/  nginx: /'
done

echo
on_client "$attacks" flood --port "$rport" --pid "$rpid" --connections 4 --seconds 10
on_client "$attacks" slow --port "$rport" --key "$key" --name "$name" --clients 600 --seconds 10
on_client "$attacks" oversize --port "$rport" --key "$key" --name "$name" --declare 50000000 --tries 20 --seconds 5
if ! kill -0 "$rpid" 2>/dev/null; then echo "resultsd died during the hostile clients" >&2; exit 1; fi
# Let every hostile connection end before the uploads.
sleep 11

cat >"$work/upload.lua" <<LUA
local threads = 0
function setup(thread) threads = threads + 1; thread:set("tid", threads) end
function init(args) n = 0 end
wrk.method = "PUT"
wrk.headers["X-Access-Key"] = "$key"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"bench":{"pad":"' .. string.rep("p", 160) .. '"}}'
function request()
  n = n + 1
  return wrk.format(nil, "/results/files/up_" .. tid .. "_" .. n .. ".es3")
end
LUA
echo
echo "uploads (SQLite, synchronous=FULL), 8 connections, beside direct inserts with 8 threads on the same cores"
echo "(the disk is shared: the store's rate is taken before and after the uploads, and their mean is the baseline)"
insert() { on_server "$inserter" --dir "$work/$1" --count "$2" --threads "$3"; }
before=$(insert insert-before 2000 8)
on_client wrk -t4 -c8 -d"$duration" -s "$work/upload.lua" "http://127.0.0.1:$rport" >"$work/up.txt"
after=$(insert insert-after 2000 8)
single=$(insert insert-single 1000 1)
printf '%s\n%s\n%s\n' "$before" "$after" "$single"
u=$(rate "$work/up.txt")
errors "$work/up.txt" | sed 's/^/  resultsd: /'
ins=$(printf '%s\n%s\n' "$before" "$after" | awk '{ s += $(NF-1) } END { print s / 2 }')
printf 'uploads/s %.0f, store inserts/s %.0f (8 threads, mean of before and after): ratio %.3f\n' "$u" "$ins" \
  "$(echo "$u / $ins" | bc -l)"
