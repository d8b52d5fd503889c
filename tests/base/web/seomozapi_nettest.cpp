// Link-metrics queries against a loopback stand-in of the API.
#include "web/SEOmozAPI.h"
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

#include <climits>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Directs the queries to a local server by changing process-wide globals. The tests set no
// credentials on the query objects, so these come from the globals too. The old values are put
// back afterwards, so that later tests in the same process do not inherit them.
class SEOmozQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(srv.start());
        savedURL = g_LinkMetricsAPIURL;
        savedID = g_DefaultSeoMozID;
        savedKey = g_DefaultSeoMozKey;
        // Has to follow start(), as the address of the running server is not settled earlier.
        g_LinkMetricsAPIURL = srv.url("");
        g_DefaultSeoMozID = "member-1";
        g_DefaultSeoMozKey = "secret-1";
    }
    void TearDown() override
    {
        g_LinkMetricsAPIURL = savedURL;
        g_DefaultSeoMozID = savedID;
        g_DefaultSeoMozKey = savedKey;
        // One test switches the process-wide default locale to German. Resetting it here covers a
        // test that stops early at a failed assertion.
        QLocale::setDefault(QLocale::c());
    }
    void metricsReply(const QByteArray &json, int status = 200)
    {
        // Matches by prefix because the target address follows in the path. The reply is captured
        // by value since the handler runs after this function has returned. A second call within a
        // test replaces the reply.
        srv.routePrefix("/linkscape/url-metrics/", [json, status](const HttpRequest &) {
            return HttpReply::json(json, status);
        });
    }
    HttpTestServer srv;
    QString savedURL, savedID, savedKey;
};

TEST_F(SEOmozQueries, MetricsRecordIsRead)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // decimal comma
    // Numbers may arrive as JSON numbers or as strings: "12" is read as 12 and "6.25" as 6.25,
    // with a point even under a German locale. The fraction 7.5 in an integer field gives 0 and is
    // not rounded.
    metricsReply(R"({"ut":"Example","uu":"example.com/","ueid":3000000000,"feid":"12",)"
                 R"("peid":7.5,"uid":5000000000,"umrp":5.43,"pmrp":"6.25","fmrp":4,)"
                 R"("utrp":1.5,"ftrp":2.5,"ptrp":3.5,"upa":41.2,"pda":88,)"
                 R"("UMRP":9.9,"unknown":1})");
    TSEOmozURLMetrics q;
    q.SetTargetURL("http://example.com/");
    ASSERT_TRUE(q.Execute()) << q.LastResponseText.toStdString();
    EXPECT_EQ(q.LastResponseCode, 200);
    ASSERT_EQ(q.XMLUrlItems()->Count(), 1);
    const TURLMetricItem *r = q.XMLUrlItems()->Items(0);
    EXPECT_EQ(r->Title, "Example");
    EXPECT_EQ(r->Loc, "example.com/");
    EXPECT_EQ(r->ExternalLinks, 3000000000LL); // beyond 2^31
    EXPECT_EQ(r->SubDomainExtLinks, 12);
    EXPECT_EQ(r->DomainExtLinks, 0); // not an integer
    EXPECT_EQ(r->Links, 5000000000LL);
    EXPECT_DOUBLE_EQ(r->mozRank, 5.43); // "UMRP" differs in case and is ignored
    EXPECT_DOUBLE_EQ(r->DomainMozRank, 6.25);
    EXPECT_DOUBLE_EQ(r->SubDomainMozRank, 4);
    EXPECT_DOUBLE_EQ(r->PageAuthority, 41.2);
    EXPECT_DOUBLE_EQ(r->DomainAuthority, 88);

    // The server offers the address in two forms: path is decoded, target is as sent. Just the
    // second one shows that the slash of the query's target went out as %2F.
    const HttpRequest req = srv.lastRequest();
    EXPECT_EQ(req.path, "/linkscape/url-metrics/example.com/");
    EXPECT_EQ(req.target, "/linkscape/url-metrics/example.com%2F?AccessID=member-1&Cols=133714411517");
    // The key travels in the Basic authorization header, while the address carries the ID alone.
    EXPECT_EQ(req.header("Authorization"), "Basic " + QByteArray("member-1:secret-1").toBase64());
}

TEST_F(SEOmozQueries, FailuresAreReported)
{
    TSEOmozURLMetrics q;
    q.SetTargetURL("example.com");
    metricsReply("{\"error\":\"bad key\"}", 401);
    EXPECT_FALSE(q.Execute());
    EXPECT_EQ(q.LastResponseCode, 401);
    // The text is the reason phrase of the HTTP status, not the message inside the JSON body.
    EXPECT_EQ(q.LastResponseText, "Unauthorized");

    // Status 200 is not enough for success. The body has to be readable as JSON, otherwise Execute
    // fails and leaves no record behind.
    metricsReply("not json");
    EXPECT_FALSE(q.Execute());
    EXPECT_EQ(q.LastResponseCode, 200);
    EXPECT_EQ(q.XMLUrlItems()->Count(), 0);

    // Without a service address the query fails and still gives a text to show. TearDown restores
    // the address.
    g_LinkMetricsAPIURL.clear();
    EXPECT_FALSE(q.Execute());
    EXPECT_FALSE(q.LastResponseText.isEmpty());
}

TEST_F(SEOmozQueries, QueryFunctions)
{
    // One reply serves all the functions, with a different number per field, so reading the wrong
    // field would show. The first function must pick fmrp, 4.5, and not umrp, 3.5.
    metricsReply(R"({"umrp":3.5,"fmrp":4.5,"utrp":2.5,"upa":30,"pda":60,"uid":2147483648})");
    EXPECT_DOUBLE_EQ(QuerySubDomainMozRank("example.com"), 4.5);
    // The request names just the columns it needs: 49152 is 16384 + 32768, the bits of umMozRank
    // and umSubMozRank.
    EXPECT_EQ(srv.lastRequest().query.queryItemValue("Cols"), "49152");
    EXPECT_DOUBLE_EQ(QueryDomainAuthority("example.com"), 60);
    EXPECT_EQ(srv.lastRequest().query.queryItemValue("Cols"), "68719476736");
    double pa = 0, mr = 0, da = 0, mt = 0;
    // The four results are filled, in order, from upa, umrp, pda and utrp.
    ASSERT_TRUE(QueryURLMetricCounts("example.com", pa, mr, da, mt));
    EXPECT_DOUBLE_EQ(pa, 30);
    EXPECT_DOUBLE_EQ(mr, 3.5);
    EXPECT_DOUBLE_EQ(da, 60);
    EXPECT_DOUBLE_EQ(mt, 2.5);
    // 2147483648 is one more than a signed 32-bit integer can hold, so the count must stay 64 bits
    // wide all the way.
    EXPECT_EQ(QueryLinksCount("example.com"), 2147483648LL);

    // Error answers of the API are failures, not records of zeros.
    for (int status : {403, 500, 503}) {
        metricsReply("{\"status\":\"error\"}", status);
        // This function returns 0 on failure, so its callers cannot tell an error from a true
        // zero. QueryURLMetricCounts reports the difference through its result.
        EXPECT_EQ(QuerySubDomainMozRank("example.com"), 0) << status;
        EXPECT_FALSE(QueryURLMetricCounts("example.com", pa, mr, da, mt)) << status;
    }
}

// Serves `available` link records, as many as Limit asks from Offset on.
void serveLinks(HttpTestServer &srv, int available)
{
    srv.routePrefix("/linkscape/links/", [available](const HttpRequest &r) {
        const int limit = r.query.queryItemValue("Limit").toInt();
        const int offset = r.query.queryItemValue("Offset").toInt();
        QJsonArray a;
        // The end is cut at the number of records available. With 1500 available, Offset 1000 and
        // Limit 1000 the loop runs from 1000 to 1499 and gives 500 records; an offset beyond the
        // end gives an empty array.
        for (int i = offset; i < std::min(available, offset + limit); ++i)
            a.append(QJsonObject{{"uu", QStringLiteral("site%1.example/").arg(i)},
                                 {"umrp", 1.5}});
        return HttpReply::json(QJsonDocument(a).toJson(QJsonDocument::Compact));
    });
}

QStringList pagesAsked(const HttpTestServer &srv)
{
    QStringList pages;
    // Writes the logged requests as "Limit@Offset" in the order they came in, so the paging can be
    // compared as a plain list.
    for (const HttpRequest &r : srv.requests())
        pages << r.query.queryItemValue("Limit") + "@" + r.query.queryItemValue("Offset");
    return pages;
}

TEST_F(SEOmozQueries, LinksArePagedUpToTheLimit)
{
    struct Case
    {
        int limit;
        int available;
        QStringList pages;
        int records;
    };
    // A page holds at most 1000 records. A limit of 2500 takes three full pages and keeps all 3000
    // records, so callers must be ready for more than they asked for. With 1500 available, the
    // second page brings 500, fewer than asked, and ends the query.
    const Case cases[] = {
        {250, 5000, {"250@0"}, 250},
        {2500, 5000, {"1000@0", "1000@1000", "1000@2000"}, 3000}, // last page not cut
        {2500, 1500, {"1000@0", "1000@1000"}, 1500},              // short page stops
        {100, 0, {"100@0"}, 0},
    };
    for (const Case &c : cases) {
        // The server lives through the whole loop, so without this the pages of earlier cases
        // would be counted again.
        srv.clearLog();
        serveLinks(srv, c.available);
        TSEOmozLinks q;
        q.SetTargetURL("example.com");
        q.Limit = c.limit;
        EXPECT_TRUE(q.Execute()) << c.limit;
        EXPECT_EQ(pagesAsked(srv), c.pages) << c.limit;
        EXPECT_EQ(q.XMLUrlItems()->Count(), c.records) << c.limit;
    }
}

TEST_F(SEOmozQueries, ProgressCanStopTheLinksQuery)
{
    serveLinks(srv, 5000);
    TSEOmozLinks q;
    q.SetTargetURL("example.com");
    q.Limit = 3000;
    QList<int> seen;
    // Called after a page has arrived, with the number of records so far and the limit. Setting
    // aborted ends the query before the next page is requested.
    q.OnSEOmozProgressEvent = [&](TSEOmoz *sender, int progress, int max, bool &aborted) {
        EXPECT_EQ(sender, &q);
        EXPECT_EQ(max, 3000);
        seen << progress;
        aborted = progress >= 2000;
    };
    // A stopped query counts as failed, although two pages were received. The request count of 2
    // below shows that the third was not fetched.
    EXPECT_FALSE(q.Execute());
    EXPECT_EQ(seen, (QList<int>{1000, 2000}));
    EXPECT_EQ(srv.requestCount(), 2);
}

} // namespace
