# Sourced by the crawl benchmarks (after setting root and build).
#   bench_prepare
# installs what the benchmarks need, builds crawl_bench and makes the work
# folder $work, removed (with the server) when the script ends.
#   serve_start <nginx location blocks>
# serves them with nginx on 127.0.0.1, sets port and waits until it answers.
#   copies_site <site folder> <N ...>
# fills $work/site with copies c1 .. c<largest N> of the site (one real copy,
# the others hard-linked to it; symbolic links into other packages followed)
# and an index<N>.html linking copies 1 .. N for each N.
bench_prepare() {
  "$root/scripts/deps.sh" bench
  "$root/bench/build_targets.sh" crawl_bench
  work=$(mktemp -d)
  nginx_pid=""
  trap bench_cleanup EXIT
}

bench_cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}

serve_start() {
  local locations=$1 user_line=""
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$work/nginx/logs" "$work/nginx/tmp"
  [ "$(id -u)" -eq 0 ] && user_line="user root;"
  cat > "$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes 2;
error_log $work/nginx/logs/error.log warn;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$port;
    $locations
  }
}
CONF
  nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
  nginx_pid=$!
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
    sleep 0.1
  done
  echo "nginx did not start" >&2
  return 1
}

copies_site() {
  local site=$1 largest=0 n k
  shift
  for n in "$@"; do [ "$n" -gt "$largest" ] && largest=$n; done
  mkdir -p "$work/site"
  cp -rL "$site" "$work/site/c1"
  for k in $(seq 2 "$largest"); do cp -al "$work/site/c1" "$work/site/c$k"; done
  for n in "$@"; do
    {
      echo "<html><head><title>$n copies</title></head><body>"
      for k in $(seq 1 "$n"); do echo "<a href=\"c$k/index.html\">Copy $k</a><br>"; done
      echo "</body></html>"
    } > "$work/site/index$n.html"
  done
}
