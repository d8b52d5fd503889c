#!/usr/bin/env bash
# Cost of the website analysis over the crawl it makes: a whole unattended
# analysis ("vantrix11 -analysis", headless, the real program) against a bare
# crawl of the same site with the same crawl settings, in the same run.
#   bench/analysis/run.sh
# The site is Python's HTML documentation with about 1% of its pages removed,
# served by nginx on 127.0.0.1 (the crawl benchmark's site); with
# VX_ANALYSIS_COPIES=N it is N copies of the documentation under one index
# page (the crawl scale benchmark's site; the analysis crawls at most 1000 of
# its pages, and so does the bare crawl). Each measure is taken VX_RUNS times
# (default 3); the table shows the median and the range. The analysis is also
# measured without the HTML validation, and on a site of one page: the fixed
# cost of a run, whatever the site.
# Targets: the analysis at most 1.5 times the crawl's time (1.3 times on 20
# copies) and at most twice its peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
copies=${VX_ANALYSIS_COPIES:-0}
runs=${VX_RUNS:-3}
threads=10

# The crawl benchmark's server and work-folder set-up.
if [ ! -f "$root/bench/crawl/common.sh" ]; then
  echo "bench/crawl/common.sh (the crawl benchmark's set-up) is missing" >&2
  exit 1
fi
. "$root/bench/crawl/common.sh"
bench_prepare
cmake --build "$build" --parallel "${VX_JOBS:-3}" --target analysis_bench vantrix11

mkdir -p "$work/one"
echo '<!DOCTYPE html><html><head><title>One page</title></head><body><p>One page.</p></body></html>' \
  > "$work/one/index.html"
if [ "$copies" -gt 0 ]; then
  copies_site "$site" "$copies"
  serve_start "location /one/ { alias $work/one/; } location / { root $work/site; }"
  base="http://127.0.0.1:$port/index$copies.html"
  target=1.3
else
  cp -rL "$site" "$work/damaged"
  python3 - "$work/damaged" <<'PY'
import os, random, sys
top = sys.argv[1]
pages = sorted(os.path.relpath(os.path.join(d, f), top)
               for d, _, files in os.walk(top) for f in files if f.endswith(".html") and f != "index.html")
for p in random.Random(11).sample(pages, max(1, round(len(pages) / 100))):
    os.remove(os.path.join(top, p))
PY
  serve_start "location /damaged/ { alias $work/damaged/; } location /one/ { alias $work/one/; }"
  base="http://127.0.0.1:$port/damaged/index.html"
  target=1.5
fi
one="http://127.0.0.1:$port/one/index.html"

# The real program as the task planner starts it: its own home, no display.
analyse() { # <name> <project mode> <start URL>
  local home="$work/home-$1"
  rm -rf "$home"
  mkdir -p "$home"
  local project="$home/site.sit"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    "$build/bench/analysis/analysis_bench" "$2" "$3" "$threads" "$project"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    /usr/bin/time -f "%e %M" -a -o "$work/$1.time" "$build/bin/vantrix11" -analysis "$project" >/dev/null 2>&1
  echo "$1 log: $(tr '\r\n' '  ' < "$project.log")"
}

for run in $(seq "$runs"); do
  /usr/bin/time -f "%e %M" -a -o "$work/crawl.time" "$build/bench/analysis/analysis_bench" crawl "$base" "$threads"
  analyse analysis project "$base"
  analyse analysis-without-validation project-without-validation "$base"
  analyse one-page project "$one"
done
python3 - "$work" "$target" <<'PY'
import statistics, sys
work, target = sys.argv[1], float(sys.argv[2])
def timed(name):
    rows = [line.split() for line in open(f"{work}/{name}.time") if line.strip() and not line.startswith("Command")]
    secs = [float(r[-2]) for r in rows]
    mbs = [int(r[-1]) / 1024 for r in rows]
    return statistics.median(secs), min(secs), max(secs), statistics.median(mbs)
cs, _, _, cm = timed("crawl")
print(f"{'(median of runs)':30}{'seconds':>10}{'range':>14}{'peak MB':>10}{'time':>8}{'memory':>8}")
for name in ("crawl", "analysis", "analysis-without-validation", "one-page"):
    s, lo, hi, m = timed(name)
    print(f"{name:30}{s:10.2f}{f'{lo:.2f}-{hi:.2f}':>14}{m:10.1f}{s / cs:7.2f}x{m / cm:7.2f}x")
print(f"targets: the analysis at most {target}x the crawl's time and 2x its peak memory; "
      "one-page is the fixed cost of a run")
PY
