// Relative PageRank over a generated link graph.
//   pagerank_bench generate <pages> <links> <edges.tsv>   fixed-seed graph
//   pagerank_bench rank <edges.tsv> <top.txt> [damping] [tolerance]
// "rank" prints one line of figures and writes the 100 best pages, best first.
#include "web/ztPageRank.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// splitmix64: small, fixed, the same on every platform.
struct Rng
{
    std::uint64_t s;
    // The state moves on by a fixed step and the output is a scrambled copy of it, so the seed
    // alone decides the whole sequence.
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is
    // at least 0 and always below 1.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
};

// Writes distinct links as "from, tab, to" lines; equal arguments give an equal file. The loop
// ends only when enough links are made, so links must not exceed pages * (pages - 1), the number
// of possible pairs.
int generate(int pages, long links, const char *file)
{
    // Sources uniform, targets heavy-tailed (a few pages draw most links), as
    // on real sites where the menu pages are linked from everywhere.
    Rng rng{20261217};
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(std::size_t(links) * 2);
    std::ofstream out(file);
    long made = 0;
    while (made < links) {
        const auto from = std::uint32_t(rng.next() % std::uint64_t(pages));
        const double u = rng.unit();
        // Cubing u crowds the targets towards the low numbers: with 1,000 pages u = 0.5 gives page
        // 125, so about half the draws land in the first eighth. The min keeps a rounded product
        // within the last page.
        const auto to = std::uint32_t(std::min<double>(pages - 1, pages * u * u * u));
        // Both numbers are packed into one 64-bit key, the source in the upper half. Self-links
        // and repeats are drawn again and do not count as made.
        if (from == to || !seen.insert((std::uint64_t(from) << 32) | to).second)
            continue;
        out << from << '\t' << to << '\n';
        ++made;
    }
    std::printf("generated pages=%d links=%ld\n", pages, made);
    return 0;
}

int rank(const char *edgeFile, const char *topFile, double damping, double tolerance)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::uint32_t pages = 0;
    {
        std::ifstream in(edgeFile);
        std::uint32_t a, b;
        while (in >> a >> b) {
            edges.emplace_back(a, b);
            // Pages are numbered from 0, so the count is the highest number seen plus one: the
            // single link 4 to 9 gives 10 pages, those without links included.
            pages = std::max({pages, a + 1, b + 1});
        }
    }
    using clock = std::chrono::steady_clock;
    // The clock starts after the file is read and stops before the ranks are sorted, so only
    // building the graph and calculating are timed.
    const auto t0 = clock::now();
    const TPageRankGraph graph = TPageRankGraph::FromEdges(int(pages), edges);
    const auto t1 = clock::now();
    std::vector<double> ranks;
    const int sweeps = CalculatePageRanks(graph, ranks, damping, tolerance);
    const auto t2 = clock::now();

    std::vector<std::uint32_t> order(ranks.size());
    std::iota(order.begin(), order.end(), 0u);
    const std::size_t top = std::min<std::size_t>(100, order.size());
    // Only the first 100 places are put in order. Equal ranks go by the lower page number, which
    // keeps the output file the same from run to run.
    std::partial_sort(order.begin(), order.begin() + long(top), order.end(),
                      [&](auto a, auto b) { return ranks[a] > ranks[b] || (ranks[a] == ranks[b] && a < b); });
    std::ofstream out(topFile);
    for (std::size_t i = 0; i < top; ++i)
        out << order[i] << '\t' << ranks[order[i]] << '\n';

    const double build = std::chrono::duration<double>(t1 - t0).count();
    const double calc = std::chrono::duration<double>(t2 - t1).count();
    std::printf("ours pages=%u links=%zu sweeps=%d build_s=%.4f rank_s=%.4f total_s=%.4f\n", pages,
                graph.InFrom.size(), sweeps, build, calc, build + calc);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 5)
        return generate(std::atoi(argv[2]), std::atol(argv[3]), argv[4]);
    if (mode == "rank" && argc >= 4)
        return rank(argv[2], argv[3], argc > 4 ? std::atof(argv[4]) : 0.85,
                    argc > 5 ? std::atof(argv[5]) : 0.001);
    std::fprintf(stderr, "usage: %s generate <pages> <links> <edges.tsv> | rank <edges.tsv> <top.txt> "
                         "[damping] [tolerance]\n", argv[0]);
    return 2;
}
