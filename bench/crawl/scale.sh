#!/usr/bin/env bash
# Crawl at scale: a site of N copies of Python's HTML documentation under one
# index page, served by nginx on 127.0.0.1, crawled by our crawler for
# N = 1, 5 and 20 (pages, links, seconds, peak memory), by wget --spider at the
# largest N for comparison, and the crawl state of the largest N saved, loaded
# and saved again (seconds, file size, whether the bytes match).
#   bench/crawl/scale.sh [N ...]        (default: 1 5 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
threads=10
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1 5 20)

. "$root/bench/crawl/common.sh"
bench_prepare

largest=0
for n in "${sizes[@]}"; do [ "$n" -gt "$largest" ] && largest=$n; done

copies_site "$site" "${sizes[@]}"
serve_start "location / { root $work/site; }"
measure() { /usr/bin/time -f "%e %M" -o "$work/$1.time" "${@:2}"; }

for n in "${sizes[@]}"; do
  base="http://127.0.0.1:$port/index$n.html"
  save=()
  [ "$n" -eq "$largest" ] && save=(--save "$work/technical.dat")
  measure "ours$n" "$build/bench/crawl/crawl_bench" "$base" "$threads" "$work/ours$n.broken" "${save[@]}" \
    > "$work/ours$n.out"
done
measure load "$build/bench/crawl/crawl_bench" --load "$work/technical.dat" --resave "$work/technical2.dat" \
  > "$work/load.out"
if cmp -s "$work/technical.dat" "$work/technical2.dat"; then same=yes; else same=NO; fi
base="http://127.0.0.1:$port/index$largest.html"
(cd "$work" && measure wget wget --spider -r -l inf -e robots=off -np -nv -o "$work/wget.log" "$base") || true

python3 - "$work" "$same" "$largest" "${sizes[@]}" <<'PY'
import re, sys
work, same, largest, sizes = sys.argv[1], sys.argv[2], int(sys.argv[3]), [int(x) for x in sys.argv[4:]]
def kv(name):
    return dict(x.split("=", 1) for x in open(f"{work}/{name}.out").read().split())
def timed(name):
    sec, kb = open(f"{work}/{name}.time").read().split()[-2:]
    return float(sec), int(kb) / 1024
rows = {}
# Pages are the URLs fetched (outside ones are only recorded).
print(f"{'N':>3}{'URLs':>8}{'pages':>8}{'HTML':>7}{'links':>10}{'seconds':>9}{'peak MB':>9}{'KB/page':>9}")
for n in sizes:
    o = kv(f"ours{n}")
    sec, mb = timed(f"ours{n}")
    rows[n] = (int(o["fetched"]), mb, float(o["seconds"]))
    print(f"{n:3d}{int(o['pages']):8d}{int(o['fetched']):8d}{int(o['html']):7d}{int(o['links']):10d}"
          f"{float(o['seconds']):9.2f}{mb:9.1f}{mb * 1024 / int(o['fetched']):9.1f}")
if len(sizes) > 1:
    a, b = sorted(sizes)[-2], largest
    growth = (rows[b][1] - rows[a][1]) * 1024 / (rows[b][0] - rows[a][0])
    print(f"\ngrowth from N={a} to N={b}: {growth:.1f} KB per page (target at most 12)")
log = open(f"{work}/wget.log", errors="replace").read()
wget_urls = {u.split("#", 1)[0] for u in re.findall(r" URL: ?(\S+)", log)}
wget_sec, wget_mb = timed("wget")
ours = kv(f"ours{largest}")
speed = (int(ours["fetched"]) / float(ours["seconds"])) / (len(wget_urls) / wget_sec)
print(f"wget at N={largest}: {len(wget_urls)} URLs in {wget_sec:.1f} s, peak {wget_mb:.1f} MB; "
      f"ours {speed:.1f}x its speed (target at least 5)")
load = kv("load")
print(f"crawl state at N={largest}: {int(ours['save_bytes']) / 1048576:.1f} MB, saved in "
      f"{float(ours['save_seconds']):.2f} s ({float(ours['save_cpu_seconds']):.2f} s processor), loaded in "
      f"{float(load['load_seconds']):.2f} s ({float(load['load_cpu_seconds']):.2f} s processor, peak "
      f"{float(load['load_peak_mb']):.1f} MB), saved again in {float(load['resave_seconds']):.2f} s "
      f"(target under 2 s each); bytes after the round trip identical: {same}")
print(f"loaded {load['load_pages']} pages and {load['load_links']} links "
      f"(crawled {ours['pages']} and {ours['links']})")
PY
