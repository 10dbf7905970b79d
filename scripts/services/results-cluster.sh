#!/usr/bin/env bash
# The deployment of docs/deploy.md on loopback: several resultsd processes on one store behind nginx
# with TLS (a throw-away self-signed certificate). The tests start it for themselves; it is not one of
# the services scripts/test.sh starts before the build.
#
#   results-cluster.sh up DIR --resultsd PATH (--postgres-url URL | --data-dir DIR) [--processes N]
#                     [--key KEY] [--tls-port PORT]
#   results-cluster.sh down DIR
#
# `up` writes into DIR: resultsd-I.toml, resultsd-I.port (the port each process listens on), resultsd-I.log,
# nginx.conf, tls.port, cert.pem (the certificate to trust), and the pids; it returns once every process
# and nginx answer the health check. `down` stops what `up` started. Everything listens on 127.0.0.1.
set -euo pipefail

usage() { sed -n '6,8p' "$0" >&2; exit 64; }
[ $# -ge 2 ] || usage
command=$1 dir=$2
shift 2

down() {
  for pidfile in "$dir"/*.pid; do
    [ -e "$pidfile" ] || continue
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
  done
}

if [ "$command" = down ]; then down; exit 0; fi
[ "$command" = up ] || usage

resultsd="" url="" data="" processes=2 key="cluster-access-key-0123456789" tls_port=""
while [ $# -gt 0 ]; do
  case $1 in
    --resultsd) resultsd=$2 ;;
    --postgres-url) url=$2 ;;
    --data-dir) data=$2 ;;
    --processes) processes=$2 ;;
    --key) key=$2 ;;
    --tls-port) tls_port=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ -x "$resultsd" ] || { echo "results-cluster.sh: --resultsd must name the resultsd executable" >&2; exit 64; }
if [ -z "$url" ] && [ -z "$data" ]; then echo "results-cluster.sh: give --postgres-url or --data-dir" >&2; exit 64; fi
command -v nginx >/dev/null || { echo "results-cluster.sh: nginx is not installed (scripts/packages/bench.txt)" >&2; exit 69; }
command -v openssl >/dev/null || { echo "results-cluster.sh: openssl is not installed" >&2; exit 69; }

mkdir -p "$dir/nginx-temp"
# nginx's workers run as nobody when started by root: they must reach their temp folder.
chmod 755 "$dir"
chmod 1777 "$dir/nginx-temp"
trap 'down' ERR

if [ -n "$url" ]; then store="postgres_url = \"$url\""; else store="data_dir = \"$data\""; fi
for i in $(seq 1 "$processes"); do
  cat >"$dir/resultsd-$i.toml" <<TOML
[server]
listen = "127.0.0.1"
port = 0
access_key = "$key"
trusted_proxies = ["127.0.0.1"]
[store]
$store
pool_size = 8
[project]
prefix = "demo"
game_id = 3
TOML
  rm -f "$dir/resultsd-$i.port"
  "$resultsd" -c "$dir/resultsd-$i.toml" --port-file "$dir/resultsd-$i.port" 2>"$dir/resultsd-$i.log" &
  echo $! >"$dir/resultsd-$i.pid"
done
upstreams=""
for i in $(seq 1 "$processes"); do
  for _ in $(seq 200); do [ -s "$dir/resultsd-$i.port" ] && break; sleep 0.05; done
  [ -s "$dir/resultsd-$i.port" ] || { echo "results-cluster.sh: resultsd $i did not start:" >&2; cat "$dir/resultsd-$i.log" >&2; down; exit 69; }
  upstreams+="    server 127.0.0.1:$(cat "$dir/resultsd-$i.port");"$'\n'
done

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1
[ -n "$tls_port" ] || tls_port=$(( 20000 + RANDOM % 20000 ))
user=""; [ "$(id -u)" -eq 0 ] && user="user nobody nogroup;"
cat >"$dir/nginx.conf" <<NGINX
$user
worker_processes 1;
pid $dir/nginx.pid.file;
error_log $dir/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $dir/nginx-temp;
  proxy_temp_path $dir/nginx-temp;
  fastcgi_temp_path $dir/nginx-temp;
  uwsgi_temp_path $dir/nginx-temp;
  scgi_temp_path $dir/nginx-temp;
  upstream resultsd {
$upstreams    keepalive 32;
  }
  server {
    listen 127.0.0.1:$tls_port ssl;
    ssl_certificate $dir/cert.pem;
    ssl_certificate_key $dir/key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    client_max_body_size 1m;
    client_body_buffer_size 1m;
    location /results/ {
      proxy_pass http://resultsd;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
      proxy_set_header X-Real-IP \$remote_addr;
      proxy_set_header X-Forwarded-Proto \$scheme;
      proxy_next_upstream error timeout;
    }
  }
}
NGINX
nginx -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' 2>>"$dir/nginx-error.log" &
echo $! >"$dir/nginx.pid"
echo "$tls_port" >"$dir/tls.port"
for _ in $(seq 200); do
  curl -sf --cacert "$dir/cert.pem" -o /dev/null "https://127.0.0.1:$tls_port/results/health" && exit 0
  sleep 0.05
done
echo "results-cluster.sh: nginx did not answer on $tls_port:" >&2
cat "$dir/nginx-error.log" >&2
down
exit 69
