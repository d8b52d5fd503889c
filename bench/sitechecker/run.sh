#!/usr/bin/env bash
# The link validator view over N copies of the documentation site (the crawl
# scale benchmark's site, default N = 20), against the bare crawl of the same
# site in the same run: time, peak memory and the longest stall of the GUI
# thread.
#   bench/sitechecker/run.sh [N]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
n=${1:-20}
threads=10

. "$root/bench/crawl/common.sh"
bench_prepare
"$root/bench/build_targets.sh" sitechecker_bench

mkdir -p "$work/site"
cp -rL "$site" "$work/site/c1"
for k in $(seq 2 "$n"); do cp -al "$work/site/c1" "$work/site/c$k"; done
{
  echo "<html><head><title>$n copies</title></head><body>"
  for k in $(seq 1 "$n"); do echo "<a href=\"c$k/index.html\">Copy $k</a><br>"; done
  echo "</body></html>"
} > "$work/site/index.html"
serve_start "location / { root $work/site; }"

base="http://127.0.0.1:$port/index.html"
bare=$(HOME="$work" "$build/bench/sitechecker/sitechecker_bench" --bare "$base" "$threads")
view=$(HOME="$work" "$build/bench/sitechecker/sitechecker_bench" --view "$base" "$threads")
python3 - "$bare" "$view" <<'PY'
import sys
bare = dict(x.split("=") for x in sys.argv[1].split())
view = dict(x.split("=") for x in sys.argv[2].split())
t = float(view["seconds"]) / float(bare["seconds"])
m = float(view["peak_mb"]) / float(bare["peak_mb"])
print(f"bare: {sys.argv[1]}")
print(f"view: {sys.argv[2]}")
print(f"time {t:.2f}x (target <= 1.3x), memory {m:.2f}x (target <= 1.5x), "
      f"longest GUI stall {view['stall_ms']} ms (target < 100 ms)")
PY
