#pragma once
// Relative PageRank of the pages of a crawl, over a compact link graph that the
// crawl manager builds from its items (and benchmarks build from edge lists).
//
// PR(X) = (1 - d) + d * sum over pages Y linking to X of PR(Y) / OutLinks(Y).
// OutLinks(Y) counts every distinct URL the page links to, also those outside
// the crawl, so rank leaks through such links and the values are relative.
#include <cstdint>
#include <vector>

struct TPageRankGraph
{
    // In-links of page i: InFrom[InStart[i] .. InStart[i + 1]), the linking pages.
    std::vector<std::uint32_t> InStart{0};
    std::vector<std::uint32_t> InFrom;
    // Per page: 1 / its distinct out-links, 0 for a page without any.
    std::vector<double> OutShare;

    int Count() const { return int(OutShare.size()); }

    // Building page by page, in page order: the page's distinct out-link count,
    // then its linking pages. Pages may be added before their in-links are known
    // only through FromEdges.
    void AddPage(int outLinks, const std::vector<std::uint32_t> &linkingPages);

    // From (from, to) pairs over pages 0 .. pageCount-1; a repeated pair is one
    // out-link, as a page's distinct URLs are.
    static TPageRankGraph FromEdges(int pageCount,
                                    const std::vector<std::pair<std::uint32_t, std::uint32_t>> &edges);
};

// Iterates in place (values updated earlier in a sweep are used at once, pages
// swept from the last to the first) until the largest change of any page in a
// sweep is at most Tolerance, or MaxSweeps sweeps have run. Ranks holds the
// starting values (1 for new pages) and is resized to the page count with 1 for
// missing entries. Returns the number of sweeps.
int CalculatePageRanks(const TPageRankGraph &Graph, std::vector<double> &Ranks, double ADamping,
                       double Tolerance = 0.001, int MaxSweeps = 10000);
