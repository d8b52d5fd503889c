#!/usr/bin/env bash
# Cost of the website analysis over the crawl it makes: a whole unattended
# analysis ("vantrix11 -analysis", headless, the real program) of Python's
# HTML documentation with about 1% of its pages removed, served by nginx on
# 127.0.0.1 (the crawl benchmark's site), against a bare crawl of the same
# site with the same crawl settings, in the same run.
#   bench/analysis/run.sh
# Targets: the analysis takes at most 1.5 times the crawl's time and at most
# twice its peak memory. The analysis is also measured without the HTML
# validation, whose checker (tidy) runs on every crawled page.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
threads=10

# The crawl benchmark's server and work-folder set-up.
if [ ! -f "$root/bench/crawl/common.sh" ]; then
  echo "bench/crawl/common.sh (the crawl benchmark's set-up) is missing" >&2
  exit 1
fi
. "$root/bench/crawl/common.sh"
bench_prepare
cmake --build "$build" --parallel "${VX_JOBS:-3}" --target analysis_bench vantrix11

cp -rL "$site" "$work/damaged"
python3 - "$work/damaged" <<'PY'
import os, random, sys
top = sys.argv[1]
pages = sorted(os.path.relpath(os.path.join(d, f), top)
               for d, _, files in os.walk(top) for f in files if f.endswith(".html") and f != "index.html")
for p in random.Random(11).sample(pages, max(1, round(len(pages) / 100))):
    os.remove(os.path.join(top, p))
PY
serve_start "location /damaged/ { alias $work/damaged/; }"
base="http://127.0.0.1:$port/damaged/index.html"

/usr/bin/time -f "%e %M" -o "$work/crawl.time" "$build/bench/analysis/analysis_bench" crawl "$base" "$threads" \
  > "$work/crawl.out"
cat "$work/crawl.out"
# The real program as the task planner starts it: its own home, no display.
for mode in analysis analysis-without-validation; do
  home="$work/home-$mode"
  mkdir -p "$home"
  project="$home/site.sit"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    "$build/bench/analysis/analysis_bench" "project${mode#analysis}" "$base" "$threads" "$project"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    /usr/bin/time -f "%e %M" -o "$work/$mode.time" "$build/bin/vantrix11" -analysis "$project"
  echo "mode=$mode log: $(tr '\r\n' '  ' < "$project.log")"
done
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def timed(name):
    sec, kb = open(f"{work}/{name}.time").read().split()[-2:]
    return float(sec), int(kb) / 1024
cs, cm = timed("crawl")
print(f"{'':30}{'seconds':>10}{'peak MB':>10}{'time':>8}{'memory':>8}")
print(f"{'crawl':30}{cs:10.2f}{cm:10.1f}")
for name in ("analysis", "analysis-without-validation"):
    s, m = timed(name)
    print(f"{name:30}{s:10.2f}{m:10.1f}{s / cs:7.2f}x{m / cm:7.2f}x")
print("targets: the analysis at most 1.5x the crawl's time and 2x its peak memory")
PY
