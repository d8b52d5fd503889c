#!/usr/bin/env bash
# Speed and memory of our HTML parser against gumbo over the Python
# documentation pages. Every figure comes from a process of its own, so the
# resident-memory high-water marks never mix.
#   bench/parser/run.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
corpus=${VX_PARSER_CORPUS:-/usr/share/doc/python3.11/html}
rounds=${1:-3}

"$root/scripts/deps.sh" bench
"$root/bench/build_targets.sh" parser_bench_ours parser_bench_gumbo

bin=$build/bench/parser
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for p in ours gumbo; do
  "$bin/parser_bench_$p" speed "$corpus" "$rounds" | tee -a "$work/figures"
  "$bin/parser_bench_$p" memory "$corpus" | tee -a "$work/figures"
  "$bin/parser_bench_$p" hrefs "$corpus" "$work/$p.tsv"
done

python3 - "$work" <<'PY'
import sys, collections
work = sys.argv[1]
fig = {}
for line in open(f"{work}/figures"):
    kv = dict(x.split("=", 1) for x in line.split())
    fig[(kv["parser"], kv["mode"])] = kv
def f(p, m, k): return float(fig[(p, m)][k])
print()
print(f"{'':14}{'ours':>12}{'gumbo':>12}{'ratio':>10}")
so, sg = f("ours", "speed", "mb_per_s"), f("gumbo", "speed", "mb_per_s")
print(f"{'MB/s':14}{so:12.1f}{sg:12.1f}{so / sg:9.2f}x")
for mode in ("speed", "memory"):
    po, pg = f("ours", mode, "peak_rss_mb"), f("gumbo", mode, "peak_rss_mb")
    print(f"{'peak RSS ' + mode:14}{po:9.1f} MB{pg:9.1f} MB")
mb = f("ours", "memory", "pages_mb")
mo = (f("ours", "memory", "peak_rss_mb") - f("ours", "memory", "base_rss_mb")) / mb
mg = (f("gumbo", "memory", "peak_rss_mb") - f("gumbo", "memory", "base_rss_mb")) / mb
print(f"{'MB per MB':14}{mo:12.2f}{mg:12.2f}{mo / mg:9.2f}x")
print(f"{'A with HREF':14}{fig[('ours','speed')]['a_with_href']:>12}{fig[('gumbo','speed')]['a_with_href']:>12}")
def load(name):
    d = collections.defaultdict(collections.Counter)
    for line in open(f"{work}/{name}.tsv", encoding="utf-8", errors="replace"):
        page, _, href = line.rstrip("\n").partition("\t")
        d[page][href] += 1
    return d
o, g = load("ours"), load("gumbo")
pages = sorted(set(o) | set(g))
differ = [p for p in pages if set(o[p]) != set(g[p])]
print(f"\nHREF sets: {len(pages) - len(differ)} of {len(pages)} pages agree")
for p in differ:
    print(f"  {p}: only ours {sorted(set(o[p]) - set(g[p]))[:3]} only gumbo {sorted(set(g[p]) - set(o[p]))[:3]}")
PY
