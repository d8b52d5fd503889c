#!/usr/bin/env bash
# Crawl speed, memory and findings: our crawler against wget --spider and
# linkchecker on a real documentation site (Python's HTML documentation)
# served by nginx on 127.0.0.1, with about 1% of its pages removed.
#   bench/crawl/run.sh
# Prints pages, broken links, seconds and peak memory of each crawler and
# compares the broken internal links with linkchecker's. Its twin
# bench/crawl/scale.sh measures crawls of many copies of the site.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}
threads=10

. "$root/bench/crawl/common.sh"
bench_prepare
# linkchecker drops root's rights to nobody; it only talks HTTP, but keep its
# output folder reachable.
chmod 0755 "$work"

# The two copies: intact, and with 1% of the pages removed (fixed seed; the
# start page stays). Symbolic links into other packages are followed.
cp -rL "$site" "$work/intact"
cp -rL "$site" "$work/damaged"
python3 - "$work/damaged" > "$work/removed.txt" <<'PY'
import os, random, sys
top = sys.argv[1]
pages = sorted(os.path.relpath(os.path.join(d, f), top)
               for d, _, files in os.walk(top) for f in files if f.endswith(".html"))
pages.remove("index.html")
rng = random.Random(11)
for p in sorted(rng.sample(pages, max(1, round(len(pages) / 100)))):
    os.remove(os.path.join(top, p))
    print(p)
PY
echo "removed $(wc -l < "$work/removed.txt") of $(find "$site" -name '*.html' | wc -l) pages"

serve_start "location /intact/ { alias $work/intact/; }
    location /damaged/ { alias $work/damaged/; }"
base="http://127.0.0.1:$port/damaged/index.html"
measure() { /usr/bin/time -f "%e %M" -o "$work/$1.time" "${@:2}"; }

# Ours: the real crawl manager, headless.
measure ours "$build/bench/crawl/crawl_bench" "$base" "$threads" "$work/ours.broken" \
  > "$work/ours.out"
cat "$work/ours.out"

# wget: recursive spider, robots ignored, no depth limit, stays on the site.
(cd "$work" && measure wget wget --spider -r -l inf -e robots=off -np -nv -o "$work/wget.log" \
  "$base") || true
# linkchecker: its defaults check internal links recursively, outside ones not.
# --verbose lists every URL checked, not only the failures.
(cd "$work" && measure linkchecker linkchecker --threads "$threads" --no-status --verbose -o csv \
  --no-robots "$base" > "$work/linkchecker.csv" 2> "$work/linkchecker.err") || true

python3 - "$work" "$port" <<'PY'
import csv, io, re, sys
from urllib.parse import unquote
work, port = sys.argv[1], sys.argv[2]
def norm(url):
    # Fragments are not fetched; escapes are compared decoded.
    return unquote(url.split("#", 1)[0])
prefix = f"http://127.0.0.1:{port}/"
def timed(name):
    sec, kb = open(f"{work}/{name}.time").read().split()[-2:]
    return float(sec), int(kb) / 1024
ours = dict(x.split("=", 1) for x in open(f"{work}/ours.out").read().split())
ours_broken = {norm(l.strip()) for l in open(f"{work}/ours.broken") if l.strip()}

# wget -nv logs one line per URL it requested; pages are the HTML ones it read.
wget_log = open(f"{work}/wget.log", errors="replace").read()
wget_urls = {norm(u) for u in re.findall(r" URL: ?(\S+)", wget_log)}
wget_broken = {norm(u) for u in re.findall(r"^(http\S+)\s*$", wget_log, re.M)}
wget_pages = len(wget_urls | wget_broken)

rows = [l for l in open(f"{work}/linkchecker.csv", errors="replace") if not l.startswith("#")]
reader = csv.DictReader(io.StringIO("".join(rows)), delimiter=";")
lc_all, lc_broken = set(), set()
for r in reader:
    url = r.get("url") or ""
    if not url.startswith(prefix):
        continue
    lc_all.add(norm(url))
    if r.get("valid", "").strip().lower() not in ("true", "1"):
        lc_broken.add(norm(url))

rows = []
# URLs each crawler fetched from the site.
for name, pages in (("ours", int(ours["fetched"])), ("wget", wget_pages), ("linkchecker", len(lc_all))):
    sec, mb = timed(name)
    rows.append((name, pages, sec, pages / sec if sec else 0, mb))
print()
print(f"ours: {ours['pages']} URLs recorded, {ours['fetched']} fetched (outside ones are only "
      f"recorded), {ours['html']} HTML pages, {ours['links']} links")
print(f"wget: {len(wget_broken)} broken links reported")
print(f"{'':13}{'URLs':>8}{'seconds':>10}{'URLs/s':>10}{'peak MB':>10}")
for name, pages, sec, rate, mb in rows:
    print(f"{name:13}{pages:8d}{sec:10.2f}{rate:10.1f}{mb:10.1f}")
r = {n: rate for n, _, _, rate, _ in rows}
m = {n: mb for n, _, _, _, mb in rows}
print(f"\nspeed: {r['ours'] / r['wget']:.1f}x wget (target 3x), "
      f"{r['ours'] / r['linkchecker']:.1f}x linkchecker (target 10x)")
print(f"memory: ours {m['ours']:.1f} MB, linkchecker {m['linkchecker']:.1f} MB (target: below)")
print(f"broken internal links: ours {len(ours_broken)}, linkchecker {len(lc_broken)}, "
      f"both {len(ours_broken & lc_broken)}")
for u in sorted(ours_broken - lc_broken):
    print("  only ours:", u)
for u in sorted(lc_broken - ours_broken):
    print("  only linkchecker:", u)
print("same set" if ours_broken == lc_broken else "SETS DIFFER")
PY
