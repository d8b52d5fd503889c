#include "web/ztPageRank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Edges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

std::vector<double> ranksOf(int pages, const Edges &edges, double tolerance = 1e-10,
                            int *sweeps = nullptr)
{
    std::vector<double> ranks;
    const int s = CalculatePageRanks(TPageRankGraph::FromEdges(pages, edges), ranks, 0.85, tolerance);
    if (sweeps)
        *sweeps = s;
    return ranks;
}

} // namespace

TEST(PageRank, HandComputedGraphs)
{
    struct Case
    {
        const char *name;
        int pages;
        Edges edges;
        std::vector<double> expected;
    };
    // Values solved by hand from PR(X) = 0.15 + 0.85 * sum PR(Y) / out(Y).
    const Case cases[] = {
        {"two pages linking each other", 2, {{0, 1}, {1, 0}}, {1, 1}},
        // The root has no in-links; each of three leaves gets a third of its share.
        {"star", 4, {{0, 1}, {0, 2}, {0, 3}}, {0.15, 0.1925, 0.1925, 0.1925}},
        // Page 1 also links out of the crawl (page 3 stands for that URL), so
        // part of its rank leaks away.
        {"leak through an outside link", 4, {{0, 1}, {1, 2}, {1, 3}, {2, 1}},
         {0.15, 0.405 / 0.63875, 0.15 + 0.425 * 0.405 / 0.63875, 0.15 + 0.425 * 0.405 / 0.63875}},
        {"repeated link counts once", 2, {{0, 1}, {0, 1}, {1, 0}}, {1, 1}},
        {"single page", 1, {}, {0.15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> ranks = ranksOf(c.pages, c.edges);
        ASSERT_EQ(ranks.size(), c.expected.size());
        for (std::size_t i = 0; i < ranks.size(); ++i)
            EXPECT_NEAR(ranks[i], c.expected[i], 1e-8) << "page " << i;
    }
}

TEST(PageRank, StopsOnTheLargestChangeNotTheFirstPage)
{
    // Page 0 has no in-links, so its value is final after one sweep; stopping
    // when it no longer changes would leave pages 1 and 2 far from their values.
    int sweeps = 0;
    const std::vector<double> ranks = ranksOf(4, {{0, 1}, {1, 2}, {1, 3}, {2, 1}}, 0.001, &sweeps);
    EXPECT_GT(sweeps, 2);
    EXPECT_NEAR(ranks[1], 0.405 / 0.63875, 0.01);
}

TEST(PageRank, StartsFromTheGivenValuesAndEndsOnBadInput)
{
    TPageRankGraph g = TPageRankGraph::FromEdges(2, {{0, 1}, {1, 0}});
    std::vector<double> ranks{1};
    CalculatePageRanks(g, ranks, 0.85);
    ASSERT_EQ(ranks.size(), 2u); // missing start values are 1
    EXPECT_NEAR(ranks[1], 1, 1e-9);

    // Edges outside the page range are dropped; NaN or a damping of 1 end.
    g = TPageRankGraph::FromEdges(2, {{0, 7}, {9, 1}});
    EXPECT_EQ(g.InFrom.size(), 0u);
    ranks.clear();
    EXPECT_EQ(CalculatePageRanks(g, ranks, std::numeric_limits<double>::quiet_NaN()), 0);
    ranks = {1, 1};
    g = TPageRankGraph::FromEdges(3, {{0, 1}, {1, 2}, {2, 0}, {2, 1}});
    EXPECT_LE(CalculatePageRanks(g, ranks, 1.5, 0.001, 50), 50);
    TPageRankGraph empty;
    ranks.clear();
    EXPECT_EQ(CalculatePageRanks(empty, ranks, 0.85), 0);
}

TEST(PageRank, AddPageBuildsTheSameGraphAsEdges)
{
    // The crawl manager adds pages in list order with their linking pages.
    TPageRankGraph byPage;
    byPage.AddPage(3, {});
    byPage.AddPage(2, {0, 2});
    byPage.AddPage(1, {1});
    byPage.AddPage(0, {0});
    std::vector<double> a, b;
    CalculatePageRanks(byPage, a, 0.85, 1e-10);
    // Page 0's third out-link leaves the crawl; page 1's second too.
    const Edges edges{{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 4}, {2, 1}};
    CalculatePageRanks(TPageRankGraph::FromEdges(5, edges), b, 0.85, 1e-10);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[std::size_t(i)], b[std::size_t(i)], 1e-8) << i;
}
