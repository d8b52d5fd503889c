#!/usr/bin/env bash
# The PageRank calculator view's path, offscreen: Python's HTML documentation
# served by nginx on 127.0.0.1, once and as 20 copies under one index page.
# Per site: pages, crawl seconds, the calculation's time and its share of the
# crawl (target: under 5 %), list fill (target at 20 copies: under 300 ms)
# and sorting by PageRank (target: under 100 ms).
#   bench/pagerank/view.sh [N ...]        (default: 1 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1 20)

. "$root/bench/crawl/common.sh"
bench_prepare
"$root/bench/build_targets.sh" pagerank_view_bench

copies_site "$site" "${sizes[@]}"
serve_start "location / { root $work/site; }"

for n in "${sizes[@]}"; do
  printf 'copies=%s ' "$n"
  HOME="$work/home$n" XDG_CONFIG_HOME="$work/home$n/.config" \
    "$build/bench/pagerank/pagerank_view_bench" "http://127.0.0.1:$port/index$n.html" 10
done
