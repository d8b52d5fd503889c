#!/usr/bin/env bash
# Relative PageRank: ours against networkx's pagerank on a generated graph of
# 100,000 pages and 1,000,000 links (fixed seed), same damping and tolerance.
# Prints both times, the speed-up and how far the top-100 orders agree.
#   bench/pagerank/run.sh [pages] [links]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
pages=${1:-100000}
links=${2:-1000000}

"$root/scripts/deps.sh" bench
"$root/bench/build_targets.sh" pagerank_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$build/bench/pagerank/pagerank_bench

"$bin" generate "$pages" "$links" "$work/edges.tsv"
"$bin" rank "$work/edges.tsv" "$work/ours.txt" 0.85 0.001 | tee "$work/figures"
# Debian's interpreter, so that Debian's networkx and scipy are the ones measured.
/usr/bin/python3 "$root/bench/pagerank/networkx_rank.py" "$work/edges.tsv" "$work/nx.txt" 0.85 0.001 | tee -a "$work/figures"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
fig = {}
for line in open(f"{work}/figures"):
    name, *rest = line.split()
    fig[name] = dict(x.split("=", 1) for x in rest)
ours, nx = float(fig["ours"]["total_s"]), float(fig["networkx"]["total_s"])
def top(name):
    return [line.split("\t") for line in open(f"{work}/{name}.txt")]
o, n = top("ours"), top("nx")
same = sum(1 for a, b in zip(o, n) if a[0] == b[0])
print()
print(f"ours      {ours:9.4f} s  ({fig['ours']['sweeps']} sweeps)")
print(f"networkx  {nx:9.4f} s")
print(f"speed-up  {nx / ours:9.1f}x  (target: at least 20x)")
print(f"top 100   {same} of {len(o)} positions hold the same page; sets agree on "
      f"{len({a[0] for a in o} & {b[0] for b in n})}")
# Leaked rank makes our scale differ from networkx's by one factor.
scale = float(o[0][1]) / float(n[0][1])
worst = max(abs(float(a[1]) - scale * float(b[1])) / (scale * float(b[1])) for a, b in zip(o, n) if a[0] == b[0]) if same else 0
print(f"largest relative difference of a shared top value (after one common scale): {worst:.2e}")
if same != len(o):
    for i, (a, b) in enumerate(zip(o, n)):
        if a[0] != b[0]:
            print(f"  position {i + 1}: ours {a[0]} ({a[1]})  networkx {b[0]} ({b[1]})")
PY
