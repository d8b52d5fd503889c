#!/usr/bin/env bash
# The page analyzer's crawl with every page rated, against the bare link crawl
# of the same documentation site in the same run: time, peak memory, and the
# time to rate one page.
#   bench/pageanalyzer/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
threads=10

. "$root/bench/crawl/common.sh"
bench_prepare
"$root/bench/build_targets.sh" pageanalyzer_bench

mkdir -p "$work/site"
cp -rL "$site" "$work/site/doc"
serve_start "location / { root $work/site; }"

base="http://127.0.0.1:$port/doc/index.html"
bare=$(HOME="$work" "$build/bench/pageanalyzer/pageanalyzer_bench" --bare "$base" "$threads")
seo=$(HOME="$work" "$build/bench/pageanalyzer/pageanalyzer_bench" --seo "$base" "$threads")
python3 - "$bare" "$seo" <<'PY'
import sys
bare = dict(x.split("=") for x in sys.argv[1].split())
seo = dict(x.split("=") for x in sys.argv[2].split())
t = float(seo["seconds"]) / float(bare["seconds"])
m = float(seo["peak_mb"]) / float(bare["peak_mb"])
print(f"bare: {sys.argv[1]}")
print(f"seo:  {sys.argv[2]}")
print(f"time {t:.2f}x (target <= 1.5x), memory {m:.2f}x (target <= 2x), "
      f"rating of one page {seo['rate_ms']} ms (target < 5 ms)")
PY
