// Toolbar PageRank and traffic-rank queries against a loopback stand-in.
#include "web/ThisAndThatRank.h"
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

class RankServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no query runs against a server
        // that did not start.
        ASSERT_TRUE(srv.start());
        g_PageRankURL = srv.url("");
        g_TrafficRankURL = srv.url("/");
    }
    void TearDown() override
    {
        // Each test has its own server, which goes away with the fixture, so the global addresses
        // must not outlive it.
        g_PageRankURL.clear();
        g_TrafficRankURL.clear();
    }
    HttpTestServer srv;
};

TEST_F(RankServices, ToolbarAnswerTable)
{
    struct Case
    {
        QByteArray answer;
        int status;
        int rank;
    };
    // The rank is what follows the second colon, so "Rank_1:2:10" gives 10. Text without a number
    // there gives 0, and so does a 404, even though its body holds a rank.
    const Case cases[] = {{"Rank_1:1:5\n", 200, 5},  {"Rank_1:2:10\n", 200, 10},
                          {"no rank here", 200, 0},  {"Rank_1:1:x", 200, 0},
                          {"Rank_1:1:7", 404, 0},    {"", 200, 0}};
    for (const Case &c : cases) {
        srv.route("/tbr", HttpReply::text(c.answer, c.status));
        EXPECT_EQ(GetToolbarPageRank("http://www.example.com/page.html"), c.rank) << c.answer.data();
    }
    const HttpRequest r = srv.lastRequest();
    EXPECT_EQ(r.header("User-Agent"), vx::kToolbarUserAgent);
    EXPECT_EQ(r.query.queryItemValue("q"), "info:example.com");
    EXPECT_EQ(r.query.queryItemValue("ch"), CheckHash(HashURL("example.com")));
    EXPECT_EQ(r.query.queryItemValue("client"), "navclient-auto");
    EXPECT_EQ(GetPageRankQueryURL("example.com"),
              srv.url("/tbr?client=navclient-auto&ch=713720943037&features=Rank"
                      "&q=info:example.com&num=100&filter=0"));
}

TEST_F(RankServices, NoAddressNoQuery)
{
    g_PageRankURL.clear();
    g_TrafficRankURL.clear();
    // With both addresses empty the calls return 0 without sending anything, which the request
    // count confirms.
    EXPECT_EQ(GetToolbarPageRank("example.com"), 0);
    EXPECT_EQ(FetchAlexaRank("example.com"), 0);
    EXPECT_EQ(srv.requestCount(), 0);
}

TEST_F(RankServices, TrafficRankFromTheSiteInformationPage)
{
    srv.route("/siteinfo/example.com",
              HttpReply::html("<div><strong class=\"metrics-data align-vmiddle\">\n"
                              "  12,345 </strong></div>"));
    EXPECT_EQ(FetchAlexaRank("https://www.example.com/a/b"), 12345);
    EXPECT_EQ(FetchAlexaRank("https://unknown.example/"), 0); // 404
}

} // namespace
