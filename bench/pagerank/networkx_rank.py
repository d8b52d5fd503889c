"""networkx's pagerank over the same edge list, at the same tolerance.

Our ranks are relative (about 1 per page); networkx's sum to 1 and stop when
the summed change over all N pages falls below N * tol. Our stop (largest
change of a page at most T on the relative scale) is matched, in the mean, by
tol = T / N on networkx's scale, so that is what it gets.
    networkx_rank.py <edges.tsv> <top.txt> [damping] [tolerance]
"""
import sys
import time

import networkx as nx

edges_file, top_file = sys.argv[1], sys.argv[2]
damping = float(sys.argv[3]) if len(sys.argv) > 3 else 0.85
tolerance = float(sys.argv[4]) if len(sys.argv) > 4 else 0.001

g = nx.DiGraph()
with open(edges_file) as f:
    g.add_edges_from((int(a), int(b)) for a, b in (line.split() for line in f))
n = g.number_of_nodes()
t0 = time.perf_counter()
pr = nx.pagerank(g, alpha=damping, tol=tolerance / n, max_iter=10000)
seconds = time.perf_counter() - t0
best = sorted(pr, key=lambda k: (-pr[k], k))[:100]
with open(top_file, "w") as f:
    for k in best:
        f.write(f"{k}\t{pr[k] * n}\n")
print(f"networkx pages={n} links={g.number_of_edges()} total_s={seconds:.4f} version={nx.__version__}")
