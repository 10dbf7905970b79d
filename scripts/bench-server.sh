#!/usr/bin/env bash
# Throughput of the results server beside nginx on loopback, with the same wrk settings in one run:
# timestamp requests (key check + store lookup) at 8, 64 and 256 connections against nginx serving a
# small static file, and uploads per second against the store's own insert rate.
# Installs nginx and wrk if missing (this script only; CI does not run it). All traffic is 127.0.0.1.
#   scripts/bench-server.sh [BUILD_DIR]     (default build/default; built with the "default" preset)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
duration=${BENCH_DURATION:-10s}
if ! command -v nginx >/dev/null || ! command -v wrk >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nginx-light wrk >/dev/null
fi
if [ "$build" = build/default ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target resultsd bench_store_insert >/dev/null
fi
resultsd=$(find "$build" -type f -name resultsd -perm -u+x | head -n1)
inserter=$(find "$build" -type f -name bench_store_insert -perm -u+x | head -n1)

work=$(mktemp -d /tmp/bench-server.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

key=bench-access-key-0123456789
rport=18181
nport=18182
cat >"$work/resultsd.toml" <<TOML
[server]
port = $rport
access_key = "$key"
threads = 512
[store]
data_dir = "$work/data"
[project]
prefix = "demo"
game_id = 3
TOML
SPDLOG_LEVEL=warn "$resultsd" -c "$work/resultsd.toml" 2>"$work/resultsd.log" & pids+=($!)

mkdir -p "$work/www" "$work/nginx"
# The games file: the shared key reads and writes it (learners' results files need a learner token).
name=demoGames.es3
printf '{"anna":{"username":"anna","dateTime":"2024-05-03T14:07:09+02:00","gameID":3,"duration":125,"answers":[[2,1,0]],"results":[false],"percentage":0,"platform":"Android"}}' >"$work/file.json"
cat >"$work/nginx.conf" <<NGINX
worker_processes auto;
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
nginx -p "$work/nginx" -c "$work/nginx.conf" -g 'daemon off;' & pids+=($!)

for _ in $(seq 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$rport/results/health" && curl -s -o /dev/null "http://127.0.0.1:$nport/" && break
  sleep 0.1
done
curl -sf -o /dev/null -X PUT -H "X-Access-Key: $key" --data-binary @"$work/file.json" "http://127.0.0.1:$rport/results/files/$name"
# nginx serves a static file of the same size as the server's timestamp answer.
curl -sf -H "X-Access-Key: $key" "http://127.0.0.1:$rport/results/timestamps/$name" >"$work/www/ts.json"

rate() { awk '/^Requests\/sec/ {print $2}'; }
errors() { awk '/Socket errors|Non-2xx/ {print}' ; }
echo "wrk -d $duration, same settings for both; $(nproc) cores"
printf '%-12s %14s %14s %8s\n' connections resultsd/s nginx/s ratio
for c in 8 64 256; do
  t=$(( c < 4 ? c : 4 ))
  r=$(wrk -t$t -c$c -d"$duration" -H "X-Access-Key: $key" "http://127.0.0.1:$rport/results/timestamps/$name" | tee "$work/r$c.txt" | rate)
  n=$(wrk -t$t -c$c -d"$duration" -H "X-Access-Key: $key" "http://127.0.0.1:$nport/ts.json" | tee "$work/n$c.txt" | rate)
  printf '%-12s %14.0f %14.0f %8.3f\n' "$c" "$r" "$n" "$(echo "$r / $n" | bc -l)"
  errors <"$work/r$c.txt" | sed 's/^/  resultsd: /'
  errors <"$work/n$c.txt" | sed 's/^/  nginx: /'
done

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
echo "uploads (SQLite, synchronous=FULL), 8 connections, beside direct inserts with 8 threads"
u=$(wrk -t4 -c8 -d"$duration" -s "$work/upload.lua" "http://127.0.0.1:$rport" | tee "$work/up.txt" | rate)
errors <"$work/up.txt" | sed 's/^/  resultsd: /'
ins=$("$inserter" --dir "$work/insert" --count 4000 --threads 8 | tee /dev/stderr | awk '{print $(NF-1)}')
ins1=$("$inserter" --dir "$work/insert1" --count 2000 --threads 1 | tee /dev/stderr | awk '{print $(NF-1)}')
printf 'uploads/s %.0f, store inserts/s %.0f (8 threads), %.0f (1 thread): ratio %.3f\n' "$u" "$ins" "$ins1" "$(echo "$u / $ins" | bc -l)"
