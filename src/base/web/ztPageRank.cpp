/*
 * Builds a compact link graph and iterates PageRank over it. Links are stored by target: InStart
 * has one entry more than there are pages and cuts InFrom into one slice per page. AddPage appends
 * a page at a time, while FromEdges sorts unordered pairs into the same layout. CalculatePageRanks
 * only reads the graph and updates the caller's Ranks, so earlier results can serve as starting
 * values.
 */
#include "web/ztPageRank.h"

#include <algorithm>
#include <cmath>

void TPageRankGraph::AddPage(int outLinks, const std::vector<std::uint32_t> &linkingPages)
{
    OutShare.push_back(outLinks > 0 ? 1.0 / outLinks : 0.0);
    InFrom.insert(InFrom.end(), linkingPages.begin(), linkingPages.end());
    // Relies on the leading 0 in InStart: a first page with two in-links gives {0, 2}, and a
    // second page without any gives {0, 2, 2}, an empty slice.
    InStart.push_back(std::uint32_t(InFrom.size()));
}

TPageRankGraph TPageRankGraph::FromEdges(
    int pageCount, const std::vector<std::pair<std::uint32_t, std::uint32_t>> &edges)
{
    const auto n = std::size_t(std::max(0, pageCount));
    const auto valid = [n](const auto &e) { return e.first < n && e.second < n; };
    // Counting sort by target, then each page's linking pages sorted to drop repeats.
    TPageRankGraph g;
    std::vector<std::uint32_t> fill(n + 1, 0);
    // Counts go one slot up so that the running sum turns them into slice starts. For three pages
    // and the edges 0-1, 2-1, 1-2, fill goes from {0, 0, 2, 1} to {0, 0, 2, 3}: page 1 owns 0 to
    // 2, page 2 owns 2 to 3.
    for (const auto &e : edges)
        if (valid(e))
            ++fill[e.second + 1];
    for (std::size_t i = 0; i < n; ++i)
        fill[i + 1] += fill[i];
    std::vector<std::uint32_t> from(fill[n]);
    // A moving copy of the starts; fill itself must stay unchanged to cut the slices below.
    std::vector<std::uint32_t> next(fill.begin(), fill.end() - 1);
    for (const auto &e : edges)
        if (valid(e))
            from[next[e.second]++] = e.first;

    std::vector<int> outLinks(n, 0);
    g.InStart.assign(n + 1, 0);
    g.InFrom.reserve(from.size());
    for (std::size_t x = 0; x < n; ++x) {
        const auto b = from.begin() + fill[x], e = from.begin() + fill[x + 1];
        std::sort(b, e);
        for (auto it = b; it != e; ++it)
            if (it == b || *it != *(it - 1)) {
                g.InFrom.push_back(*it);
                // Counted after repeats are dropped: the edges 0-1, 0-1, 0-2 give page 0 two
                // out-links and a share of 0.5.
                ++outLinks[*it];
            }
        g.InStart[x + 1] = std::uint32_t(g.InFrom.size());
    }
    g.OutShare.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        g.OutShare[i] = outLinks[i] > 0 ? 1.0 / outLinks[i] : 0.0;
    return g;
}

int CalculatePageRanks(const TPageRankGraph &Graph, std::vector<double> &Ranks, double ADamping,
                       double Tolerance, int MaxSweeps)
{
    const std::size_t n = std::size_t(Graph.Count());
    Ranks.resize(n, 1.0);
    if (n == 0 || !std::isfinite(ADamping))
        return 0;
    // Each page's share of its rank that every out-link passes on; kept next
    // to the rank so the inner loop reads one value per in-link.
    std::vector<double> passed(n);
    for (std::size_t i = 0; i < n; ++i)
        passed[i] = Ranks[i] * Graph.OutShare[i];

    const double base = 1 - ADamping;
    const std::uint32_t *start = Graph.InStart.data();
    const std::uint32_t *from = Graph.InFrom.data();
    const double *share = Graph.OutShare.data();
    int sweeps = 0;
    while (sweeps < MaxSweeps) {
        ++sweeps;
        double largest = 0;
        // Testing before the decrement lets the unsigned index reach 0 without wrapping round.
        for (std::size_t x = n; x-- > 0;) {
            double sum = 0;
            for (std::uint32_t k = start[x + 1]; k-- > start[x];)
                sum += passed[from[k]];
            const double rank = base + ADamping * sum;
            largest = std::max(largest, std::fabs(rank - Ranks[x]));
            Ranks[x] = rank;
            passed[x] = rank * share[x];
        }
        // NaN compares false: a broken input ends instead of looping.
        if (!(largest > Tolerance))
            break;
    }
    return sweeps;
}
