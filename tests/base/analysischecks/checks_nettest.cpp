// The checks against servers on 127.0.0.1: robots.txt and sitemaps (packed,
// indexes, addresses that fail), the web archive, the traffic-rank service,
// the link-metrics and page-speed APIs, result pages with next pages and
// competitor pages; and a whole analysis of a small site.
#include "ChecksTestSupport.h"
#include "FixtureSite.h"

#include "analysis/ztChecksCompetitors.h"
#include "analysis/ztChecksEngines.h"
#include "analysis/ztChecksPageSpeed.h"
#include "analysis/ztChecksRobots.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "platform/DateTime.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"
#include "web/ztSiteMapManager.h"

#include <QFile>

using vx::test::ChecksFixture;
using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;
using vx::test::ServiceSettings;
using vx::test::gzipped;
using vx::test::urlset;

namespace {

// The browser as a plain HTTP client: enough for result and competitor pages.
class HttpFetcher : public TPageFetcher
{
public:
    // Behaves like a browser that has navigated: the old page is dropped and the location changed
    // before the download starts. A failed load therefore throws with an empty source and the new
    // address, so no check can read the previous page by mistake.
    void LoadPage(const QString &AURL, int, const TWaitStep &AWaitStep) override
    {
        AWaitStep();
        loaded << AURL;
        m_source.clear();
        m_location = AURL;
        // The blank page is no HTTP address, so it counts as a successful load with an empty
        // source and reaches no server.
        if (AURL == QLatin1String("about:blank"))
            return;
        THttpDownload reply;
        // The status text becomes the message of the exception, which is how a check learns that a
        // page could not be had.
        if (!DownloadURL(AURL, reply))
            throw vx::Error(reply.StatusText);
        m_source = QString::fromUtf8(reply.Data);
    }
    QString GetBrowserSource(const TWaitStep &) override { return m_source; }
    QString LocationURL() const override { return m_location; }
    bool IsHTMLDocument() const override { return true; }
    bool Busy() const override { return false; }
    void Stop() override {}

    QStringList loaded;

private:
    QString m_source, m_location;
};

// Runs the checks over real HTTP with one local server standing for everything: the site, the
// outside services and the pages the browser loads. A test routes its answers on srv, runs checks
// by their ID and looks at the items, the summary and the requests the server counted.
class LoopbackChecks : public ChecksFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because it sets a made-up site address and the fake browser, both of
        // which are replaced below.
        ChecksFixture::SetUp();
        // The server must be up before any address is built from it, since the project's and the
        // services' addresses come from the running server.
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        project.URL = srv.url(QStringLiteral("/"));
        settings = std::make_unique<ServiceSettings>(srv.url(QStringLiteral("/")).chopped(1));
        run.Fetcher = &browser;
    }
    // Puts the global service settings back after each test, including a pause function that a
    // test has replaced itself. If SetUp stopped early the pointer is null and the reset does
    // nothing.
    void TearDown() override { settings.reset(); }

    // A check as the run does it, on a fresh value.
    void analyzeFrom(int AID, int AValue)
    {
        // The starting value makes two outcomes distinguishable: a check that fails must leave it
        // as it was, while a check with a result of 0 overwrites it.
        item(AID)->SetValue(AValue);
        analyze(AID);
    }

    HttpTestServer srv;
    HttpFetcher browser;
    // Held by pointer because the settings can only be made once the server has an address, which
    // is after the fixture's construction.
    std::unique_ptr<ServiceSettings> settings;
};

} // namespace

// ---- robots.txt and sitemaps ---------------------------------------------------------

TEST_F(LoopbackChecks, RobotsAndPackedSitemapsAndAnIndex)
{
    // Forty addresses, /p/0 to /p/39, of which the last three answer 404. The second sitemap is an
    // index whose only child lists /p/1, a page that loads, so it adds a request but no error.
    QStringList locs;
    for (int i = 0; i < 40; ++i)
        locs << srv.url(QStringLiteral("/p/%1").arg(i));
    srv.routePrefix(QStringLiteral("/p/"), [](const HttpRequest &r) {
        // Skips the three characters of "/p/" to get the number, so "/p/37" gives 37 and is the
        // first broken page.
        const int n = r.path.mid(3).toInt();
        return n >= 37 ? HttpReply::text("gone", 404) : HttpReply::html("<html></html>");
    });
    srv.route(QStringLiteral("/robots.txt"),
              HttpReply::text("User-agent: *\nDisallow: /private\n\nSitemap: " + srv.url("/sitemap.xml.gz").toUtf8()
                              + "\nSitemap: " + srv.url("/sitemap_index.xml").toUtf8() + "\n"));
    srv.route(QStringLiteral("/sitemap.xml.gz"), HttpReply::text(gzipped(urlset(locs))));
    srv.route(QStringLiteral("/sitemap_index.xml"),
              HttpReply::text("<?xml version=\"1.0\"?><sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                              "<sitemap><loc>" + srv.url("/more.xml").toUtf8() + "</loc></sitemap></sitemapindex>"));
    srv.route(QStringLiteral("/more.xml"), HttpReply::text(urlset({srv.url(QStringLiteral("/p/1"))})));

    analyze(260);
    EXPECT_EQ(item(260)->Value(), 100);
    EXPECT_EQ(item(260)->Data, QStringLiteral("No errors have been found. \r\n2 Sitemap(s) found"));
    EXPECT_EQ(project.Summary()->Robots, QStringLiteral("OK"));
    // The 26 bytes are the first line (13), its line end (2) and "Disallow: /" (11). The server
    // sent bare line feeds, so this also shows that the saved copy has CR LF line ends.
    EXPECT_EQ(vx::test::readFile(TAnalysisRun::DataFolder(&project) + QStringLiteral("robots.txt")).left(26),
              QByteArray("User-agent: *\r\nDisallow: /"));

    analyze(261);
    EXPECT_EQ(item(261)->Value(), 100);
    // One line for each Sitemap entry of robots.txt; the index counts as one here, its child is
    // not listed yet.
    EXPECT_EQ(item(261)->ExtraData.split(QLatin1Char('\n')).size(), 2);

    analyze(262);
    TsviValueItem *content = item(262);
    EXPECT_EQ(content->Status, visCompleted);
    // Three broken addresses cost 15 points, five for each; the single error in the next test
    // gives 95 accordingly.
    EXPECT_EQ(content->Value(), 85) << content->Data.toStdString();
    EXPECT_EQ(content->Data, QStringLiteral("3 errors detected"));
    // Every sitemap's broken addresses are kept, each after its sitemap.
    const QStringList findings = content->ExtraData.split(QLatin1Char('\n'));
    // Sitemaps appear by path and broken pages by full address. A sitemap without errors still has
    // its line, and the index's child follows the index.
    EXPECT_EQ(findings, (QStringList{QStringLiteral("/sitemap.xml.gz"), locs.at(37), locs.at(38), locs.at(39),
                                     QStringLiteral("/sitemap_index.xml"), QStringLiteral("/more.xml")}));
    EXPECT_EQ(srv.requestCount(QStringLiteral("/more.xml")), 1) << "the index is followed";
}

// The list holds five addresses more than the limit and one of another host at the very end, 206
// in all with the limit of 200. The foreign one comes last on purpose: it must still be judged
// after the limit for requests is used up.
TEST_F(LoopbackChecks, SitemapAddressesStayOnTheSiteAndAreCapped)
{
    QStringList locs;
    for (int i = 0; i < kMaxSitemapLocChecks + 5; ++i)
        locs << srv.url(QStringLiteral("/p/%1").arg(i));
    locs << QStringLiteral("http://elsewhere.invalid/page");
    srv.routePrefix(QStringLiteral("/p/"), [](const HttpRequest &) { return HttpReply::html("<html></html>"); });
    srv.route(QStringLiteral("/robots.txt"), HttpReply::text("Sitemap: " + srv.url("/sitemap.xml").toUtf8()));
    srv.route(QStringLiteral("/sitemap.xml"), HttpReply::text(urlset(locs)));
    analyze(261);
    analyze(262);
    int checked = 0;
    // Adds 1 for each request to a listed page, so the limit is measured at the server and not
    // taken from the check's own report.
    for (const HttpRequest &r : srv.requests())
        checked += r.path.startsWith(QLatin1String("/p/"));
    EXPECT_EQ(checked, kMaxSitemapLocChecks);
    EXPECT_EQ(item(262)->Value(), 95) << "the other host's address is an error, not a request";
    // 201 is the 200 addresses requested plus the foreign one, which is judged without a request;
    // the remaining five of the 206 are skipped.
    EXPECT_TRUE(item(262)->Data.endsWith(QStringLiteral("Only 201 of 206 addresses were checked: one analysis checks at most 200.")))
        << item(262)->Data.toStdString();
    EXPECT_TRUE(item(262)->ExtraData.endsWith(QLatin1String("http://elsewhere.invalid/page")));
}

// Tells two bad cases apart: a file that cannot be read as a sitemap, and a well-formed sitemap
// that lists nothing. Each has its own message.
TEST_F(LoopbackChecks, SitemapThatIsNoSitemap)
{
    srv.route(QStringLiteral("/robots.txt"), HttpReply::text("Sitemap: " + srv.url("/sitemap.xml").toUtf8()));
    srv.route(QStringLiteral("/sitemap.xml"), HttpReply::text("<html>not xml"));
    analyze(261);
    analyze(262);
    EXPECT_EQ(item(262)->Value(), 0);
    EXPECT_EQ(item(262)->Data, QStringLiteral("Wrong sitemap format.\n") + srv.url(QStringLiteral("/sitemap.xml")));
    EXPECT_EQ(item(262)->RecCase, 2);

    // The new route replaces the old answer at the same address, so only the content check has to
    // run again.
    srv.route(QStringLiteral("/sitemap.xml"), HttpReply::text(urlset({})));
    analyze(262);
    EXPECT_EQ(item(262)->Data, QStringLiteral("No URLs in the sitemap found."));
}

// A 404 is a definite answer about the site, so the check completes with 0. A server error or no
// connection says nothing about robots.txt, so the check fails and the earlier value stays.
TEST_F(LoopbackChecks, RobotsMissingIsAResultServerDownIsNot)
{
    srv.route(QStringLiteral("/robots.txt"), HttpReply::text("no", 404));
    analyzeFrom(260, 40);
    EXPECT_EQ(item(260)->Status, visCompleted);
    EXPECT_EQ(item(260)->Value(), 0);
    EXPECT_EQ(item(260)->Data, QStringLiteral("\"robots.txt\" not found."));

    srv.route(QStringLiteral("/robots.txt"), HttpReply::text("oops", 500));
    analyzeFrom(260, 40);
    EXPECT_EQ(item(260)->Status, visFailed);
    EXPECT_EQ(item(260)->Value(), 40);
    EXPECT_TRUE(item(260)->Data.startsWith(QLatin1String("robots.txt could not be read:"))) << item(260)->Data.toStdString();

    // With the server stopped the connection itself fails, which must count like the 500 above.
    // The starting value of 50 proves that nothing was written.
    srv.stop();
    analyzeFrom(261, 50);
    EXPECT_EQ(item(261)->Status, visFailed);
    EXPECT_EQ(item(261)->Value(), 50);
}

TEST_F(LoopbackChecks, RobotsInLatin1)
{
    // The byte E9 followed by a line feed is not valid UTF-8, so the text has to be read as
    // Latin-1. The saved copy is UTF-8, where the same letter takes the two bytes C3 A9, and each
    // line feed has become CR LF.
    srv.route(QStringLiteral("/robots.txt"), HttpReply::text("# Caf\xE9\nUser-agent: *\nDisallow: /\n"));
    analyze(260);
    EXPECT_EQ(vx::test::readFile(TAnalysisRun::DataFolder(&project) + QStringLiteral("robots.txt")),
              QByteArray("# Caf\xC3\xA9\r\nUser-agent: *\r\nDisallow: /\r\n"));
}

// ---- site rank -----------------------------------------------------------------------

TEST_F(LoopbackChecks, SiteAgeFromTheArchiveIsReadOnce)
{
    // The site's host appears in the archive's path without the server's port.
    const QString path = QStringLiteral("/web/*/127.0.0.1");
    srv.route(path, HttpReply::html("<html><div id=\"wbMeta\">Saved <a href=\"/web/20100105000000/x\">a</a></div>"));
    // The value depends on the age in days, so the clock is fixed at the start of 2015; with the
    // real time the expected values would drift.
    vx::setFixedNow(QDateTime(QDate(2015, 1, 1), QTime(12, 0)));
    analyze(516);
    EXPECT_EQ(item(516)->Status, visCompleted);
    // The date comes from the first eight digits of the capture link, 20100105; the site is then
    // almost five years old and gets the full value.
    EXPECT_EQ(vx::toQDateTime(project.Summary()->SiteAge).date(), QDate(2010, 1, 5));
    EXPECT_EQ(item(516)->Value(), 100);
    EXPECT_TRUE(item(516)->Data.startsWith(QLatin1String("Online since ")));

    // Known already: no second request; the value follows the days.
    project.Summary()->SiteAge = vx::toTDateTime(QDateTime(QDate(2014, 10, 1), QTime(0, 0)));
    // From 1 October 2014 to 1 January 2015 are 31 + 30 + 31 = 92 days. The stored date is used,
    // so the request count stays at 1.
    analyze(516);
    EXPECT_EQ(srv.requestCount(path), 1);
    EXPECT_EQ(item(516)->Value(), 9); // 92 days
    // The fixed time is global and would otherwise reach later tests. The checks above are
    // EXPECTs, which do not leave the test, so this line is reached even when one of them does not
    // hold.
    vx::resetClock();
}

// An archive page without a capture is an answer, so the check completes but leaves the value
// alone. An unreachable archive is a failure. Neither may store a date, because a stored date
// stops later runs from asking again.
TEST_F(LoopbackChecks, ArchiveWithoutCaptureOrUnreachable)
{
    srv.route(QStringLiteral("/web/*/127.0.0.1"), HttpReply::html("<html>Nothing archived</html>"));
    analyzeFrom(516, 33);
    EXPECT_EQ(item(516)->Status, visCompleted);
    EXPECT_EQ(item(516)->Data, QStringLiteral("No data available or outdated."));
    EXPECT_EQ(item(516)->Value(), 33);

    srv.route(QStringLiteral("/web/*/127.0.0.1"), HttpReply::text("busy", 503));
    analyzeFrom(516, 33);
    EXPECT_EQ(item(516)->Status, visFailed);
    EXPECT_EQ(item(516)->Value(), 33);
    EXPECT_EQ(project.Summary()->SiteAge, 0);
}

TEST_F(LoopbackChecks, TrafficRank)
{
    // The rank stands between white space and has a thousands comma; both must go before "10,000"
    // can be read as 10000.
    srv.route(QStringLiteral("/siteinfo/127.0.0.1"),
              HttpReply::html("<div class=\"metrics-data align-vmiddle\">\n 10,000 </div>"));
    analyze(519);
    EXPECT_EQ(item(519)->Value(), 50);
    EXPECT_EQ(item(519)->Data, QStringLiteral("Alexa Rank : 10000"));
    EXPECT_EQ(project.Summary()->AlexaRank, 10000);
    EXPECT_EQ(item(519)->RecCase, 1);

    // A page without a rank keeps the stored one.
    srv.route(QStringLiteral("/siteinfo/127.0.0.1"), HttpReply::html("<html>We are redesigning</html>"));
    analyze(519);
    EXPECT_EQ(item(519)->Status, visFailed);
    EXPECT_EQ(project.Summary()->AlexaRank, 10000);
    EXPECT_EQ(item(519)->Value(), 50);
}

TEST_F(LoopbackChecks, LinkMetrics)
{
    // The route reads this variable by reference at each request, so the test changes the
    // service's answer by assigning to it. An empty value stands for a reply with status 500.
    QByteArray reply = R"({"fmrp":6,"umrp":5.5,"pda":40})";
    srv.routePrefix(QStringLiteral("/linkscape/url-metrics/"), [&reply](const HttpRequest &) {
        return reply.isEmpty() ? HttpReply::json(R"({"error":"limit"})", 500) : HttpReply::json(reply);
    });
    analyze(517);
    analyze(518);
    EXPECT_EQ(item(517)->Value(), 100);
    EXPECT_EQ(item(518)->Value(), 68);
    // The reply carries two different ranks, 6 and 5.5, so this shows that the one under "fmrp" is
    // stored.
    EXPECT_EQ(project.Summary()->DomainMozRank, 6);
    EXPECT_EQ(project.Summary()->DomainAuthority, 40);
    EXPECT_EQ(item(518)->Recommendation, CheckText(QStringLiteral("IDS_222")));

    // A failed query stores no zeros.
    reply.clear();
    analyze(517);
    analyze(518);
    EXPECT_EQ(item(517)->Status, visFailed);
    EXPECT_EQ(item(518)->Status, visFailed);
    EXPECT_EQ(item(518)->Value(), 68);
    EXPECT_EQ(project.Summary()->DomainMozRank, 6);
    EXPECT_EQ(project.Summary()->DomainAuthority, 40);

    // So does a reply without the value.
    reply = R"({"upa":12})";
    analyze(518);
    EXPECT_EQ(item(518)->Status, visFailed);
    EXPECT_EQ(project.Summary()->DomainAuthority, 40);
}

// ---- page speed ----------------------------------------------------------------------

TEST_F(LoopbackChecks, PageSpeedRulesInReplyOrder)
{
    // The rules are deliberately not in alphabetical order. Qt's QJsonObject sorts its keys, so
    // walking through it would put AvoidRedirects first; the order asserted below has to come from
    // the reply's text. The last rule has no summary, to test the substitute text.
    const QByteArray reply = R"({"formattedResults":{"ruleResults":{
        "MinifyCss":{"localizedRuleName":"Minify CSS","ruleImpact":30.4,
            "summary":{"format":"Compact {{NUM}} files.","args":[{"type":"INT_LITERAL","key":"num","value":"3"}]},
            "urlBlocks":[{"header":{"format":"{{BEGIN_LINK}}Minify{{END_LINK}} these.",
                "args":[{"type":"HYPERLINK","key":"LINK","value":"https://docs.test/minify"}]}}]},
        "AvoidRedirects":{"localizedRuleName":"Avoid redirects","ruleImpact":0,
            "summary":{"format":"No redirects."},"urlBlocks":[{"header":{"format":"Fine."}}]},
        "EnableCompression":{"localizedRuleName":"Enable compression","ruleImpact":62.5}}}})";
    srv.route(QStringLiteral("/pagespeedonline/v2/runPagespeed"), HttpReply::json(reply));
    // The language is global. It is set back right after the run, before the ASSERT below could
    // leave the test with it still changed.
    g_Language = 3;
    analyze(2148);
    g_Language = 1;
    const TsviValueItems *rules = item(2148)->SubItems();
    ASSERT_EQ(rules->Count(), 3);
    EXPECT_EQ(rules->Items(0)->Title, QStringLiteral("Minify CSS"));
    EXPECT_EQ(rules->Items(1)->Title, QStringLiteral("Avoid redirects"));
    EXPECT_EQ(rules->Items(2)->Title, QStringLiteral("Enable compression"));
    // A rule's value is 100 less its impact, rounded: 100 - 30.4 = 69.6 gives 70, and 100 - 62.5 =
    // 37.5 gives 38 further down. An impact of 0 gives the full 100.
    EXPECT_EQ(rules->Items(0)->Value(), 70);
    EXPECT_EQ(rules->Items(0)->OptimizationStatus, osNotoptimized);
    // The placeholder {{NUM}} is matched to the argument with the key "num", so case is ignored.
    EXPECT_EQ(rules->Items(0)->Data, QStringLiteral("Compact 3 files."));
    // The link markers vanish from the text and keep only the words between them; the link's
    // address goes into the description.
    EXPECT_EQ(rules->Items(0)->Recommendation, QStringLiteral("Minify these."));
    EXPECT_EQ(rules->Items(0)->Description, QStringLiteral("https://docs.test/minify"));
    EXPECT_EQ(rules->Items(0)->FixAction, 19);
    EXPECT_EQ(rules->Items(1)->Value(), 100);
    EXPECT_EQ(rules->Items(2)->Value(), 38);
    EXPECT_EQ(rules->Items(2)->Data, QStringLiteral("Not available"));
    EXPECT_EQ(node(2148)->Children.size(), 3u);
    EXPECT_EQ(item(2148)->Data, QStringLiteral("Rules rated: 3, of them needing attention: 2"));

    const HttpRequest request = srv.lastRequest();
    // The project's address is percent-encoded inside the query, so it is fully decoded before
    // comparing.
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), project.URL);
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("strategy")), QStringLiteral("desktop"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("locale")), QStringLiteral("fr"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("key")), QStringLiteral("s3cret-Key"));
    // The rules count like checks, and so does the item (69, their mean).
    EXPECT_EQ(run.WarningsCount(), 2);
    EXPECT_EQ(run.ErrorsCount(), 1);
}

TEST_F(LoopbackChecks, PageSpeedFailureKeepsTheRulesAndNamesNoKey)
{
    // A good reply first stores one rule, so that the failures below have something they could
    // wrongly delete.
    srv.route(QStringLiteral("/pagespeedonline/v2/runPagespeed"),
              HttpReply::json(R"({"formattedResults":{"ruleResults":{"A":{"ruleImpact":10}}}})"));
    analyze(2248);
    ASSERT_EQ(item(2248)->SubItems()->Count(), 1);
    EXPECT_EQ(LastPageSpeedReply().value(QStringLiteral("formattedResults")).toObject().value(QStringLiteral("ruleResults"))
                  .toObject().keys(),
              QStringList{QStringLiteral("A")});
    EXPECT_EQ(srv.lastRequest().query.queryItemValue(QStringLiteral("strategy")), QStringLiteral("mobile"));

    // Three kinds of failure: an error status whose message repeats the key, a reply that is not
    // JSON, and JSON without any rules. Each must keep the earlier rule, and the key must show up
    // neither in the item's text nor in the run's last error.
    for (const HttpReply &bad : {HttpReply::json(R"({"error":{"message":"key s3cret-Key invalid"}})", 400),
                                 HttpReply::text("<html>proxy</html>"), HttpReply::json(R"({"kind":"x"})")}) {
        srv.route(QStringLiteral("/pagespeedonline/v2/runPagespeed"), bad);
        analyze(2248);
        EXPECT_EQ(item(2248)->Status, visFailed);
        EXPECT_EQ(item(2248)->SubItems()->Count(), 1);
        EXPECT_FALSE(item(2248)->Data.contains(QLatin1String("s3cret"))) << item(2248)->Data.toStdString();
        EXPECT_FALSE(run.LastError().contains(QLatin1String("s3cret")));
    }
}

// ---- result pages and competitors ------------------------------------------------------

namespace {

// A data module whose engine "Google" asks the test server: results after
// <li class="r">, the site at position 13 on the second page, five pages in all.
class LoopbackRanking : public LoopbackChecks
{
protected:
    // The base comes first because the engine's addresses and the result pages are built from the
    // running server.
    void SetUp() override
    {
        LoopbackChecks::SetUp();
        google = vx::test::PointEngineAt(QStringLiteral("Google"), srv);
        // The route keeps a pointer to hitAt and reads it at each request, so a test can move the
        // site's position after SetUp.
        vx::test::RouteResultPages(srv, &hitAt);
        project.PrimaryEngines = QStringLiteral("Google");
        project.SetPrimaryKeyword(QStringLiteral("coffee beans"));
        project.InitTop10();
    }

    // Result pages asked for the keyword (not the engine's home page, which
    // the run visits first).
    int resultPageRequests() const
    {
        // The query is decoded and its plus signs turned into spaces, since Qt leaves "+" as it
        // is; the keyword is found whichever way its space was encoded.
        int n = 0;
        for (const HttpRequest &r : srv.requests())
            n += r.path == QLatin1String("/search")
                 && r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '))
                        == QLatin1String("coffee beans");
        return n;
    }

    // The engines are reached through the data module, so it is a member and exists before SetUp
    // points the engine at the server.
    TDM dm;
    TEngineInfo *google = nullptr;
    // Position 13 is the third result of the second page, so finding it needs a next page, and the
    // first ten results are all competitors.
    int hitAt = 13;
};

} // namespace

TEST_F(LoopbackRanking, PrimaryRankingFollowsNextPagesAndFillsTheCompetitors)
{
    // Thirty results at ten a page are three pages. The site is already found on the second, so
    // the third request shows that a hit does not end the search.
    project.MaxTop100 = 30;
    QList<int> bounds;
    // Replaces the pause function of the settings to count the pauses; returning 0 keeps the test
    // fast. TearDown restores the saved function.
    QueryPauseRandom() = [&bounds](int ABound) {
        bounds << ABound;
        return 0;
    };
    analyze(1537);
    EXPECT_EQ(item(1537)->Value(), 88);
    EXPECT_EQ(item(1537)->Data,
              QStringLiteral("The top position is 13 (%1shop.html)").arg(srv.url(QStringLiteral("/"))));
    // The engine's home page first, then three pages of ten for 30 results,
    // a pause after the first two.
    EXPECT_EQ(srv.requestCount(QStringLiteral("/search")), 4);
    EXPECT_EQ(resultPageRequests(), 3);
    EXPECT_EQ(bounds.size(), 2);

    // Automatic competitors: the first ten results, loaded by the preparation.
    ASSERT_EQ(project.Top10Items()->Count(), 11);
    PrepareTop10Pages(run, item(1792));
    EXPECT_EQ(project.Top10Items()->Items(1)->Title, QStringLiteral("Competitor /c1.html"));
    EXPECT_EQ(project.Top10Items()->Items(10)->Title, QStringLiteral("Competitor /c10.html"));
    EXPECT_TRUE(QFile::exists(TAnalysisRun::DataFolder(&project) + QStringLiteral("top_10.html")));

    // The home-page checks compare the site with them.
    project.Top10Items()->Items(0)->ParseHTMLSource(QStringLiteral("<html><title>Shop</title><h1>Tea</h1></html>"));
    analyze(1814);
    // The check's own list holds competitors only, so its index 0 is the first competitor, unlike
    // the project's list.
    EXPECT_EQ(item(1814)->Top10Items()->Count(), 10);
    EXPECT_EQ(item(1814)->Top10Items()->Items(0)->Value(), 100);
    EXPECT_EQ(item(1814)->Value(), 0);
}

TEST_F(LoopbackRanking, NoHitInTheResults)
{
    // Positions start at 1, so 0 matches no result and all fifty lead to other pages.
    hitAt = 0;
    project.MaxTop100 = 50;
    analyze(1537);
    EXPECT_EQ(item(1537)->Status, visCompleted);
    EXPECT_EQ(item(1537)->Value(), 0);
    // The text speaks of the top 100 although only 50 results were asked for: five pages, as the
    // count below shows.
    EXPECT_EQ(item(1537)->Data, QStringLiteral("No user URL found in the top 100 results"));
    EXPECT_EQ(resultPageRequests(), 5);
}

TEST_F(LoopbackRanking, EnginePresenceOnTheLoopbackEngine)
{
    DM->LoadEnginesToSubmission(&project, project.EngineSubmissionItems());
    TEngineSubmissionItem *record = project.EngineSubmissionItems()->FindItem(google->DBID);
    ASSERT_TRUE(record);
    // Marks the engine as one whose index still has to be asked; the check must turn this into
    // found.
    record->IndexStatus = isNotFound;
    hitAt = 2;
    // The fixture built the tree before the engine records were loaded, so it is built again with
    // them in place.
    tree.Build(project.AnalysisItem(), {&project, false, nullptr});
    analyze(1025);
    EXPECT_EQ(record->IndexStatus, isFound);
    EXPECT_TRUE(record->RankReady);
    EXPECT_EQ(srv.requestCount(QStringLiteral("/search")), 1) << "only the engine not found is asked";
    EXPECT_EQ(item(1025)->Status, visCompleted);
}

// ---- a whole analysis ----------------------------------------------------------------

namespace {

// Prepares a complete run: the shop's pages and services on top of the ranking routes, all engines
// on the server and every check ticked.
class WholeAnalysis : public LoopbackRanking
{
protected:
    void SetUp() override
    {
        LoopbackRanking::SetUp();
        vx::test::RouteShop(srv);
        vx::test::SetUpShopProject(project, srv);
        CurrentProject = &project;
        tree.Build(project.AnalysisItem(), {&project, false, nullptr});
        // Ticking comes after the last build, because it has to apply to the nodes that the run
        // will use.
        tree.CheckAll(true);
    }
};

} // namespace

TEST_F(WholeAnalysis, EveryCheckIsFilledFromRealFetches)
{
    ASSERT_EQ(run.Start(), TAnalysisRun::rsCompleted) << run.LastError().toStdString();
    const QList<TAnalysisNode *> nodes = tree.Nodes();
    int checked = 0;
    for (const TAnalysisNode *n : nodes) {
        // Only level 1 holds the checks; groups and sub-items are passed over.
        if (n->Level() != 1)
            continue;
        const TsviValueItem *check = n->Item;
        ++checked;
        EXPECT_EQ(check->Status, visCompleted) << check->ID << ": " << check->Data.toStdString();
        // The status alone is not enough: a check that got no usable data can still complete, as
        // the archive check does when there is no capture.
        EXPECT_NE(check->Data, QStringLiteral("No data available or outdated.")) << check->ID;
        EXPECT_TRUE(check->Ready) << check->ID;
    }
    // Guards the loop itself, which would pass without a word if the tree lacked some of the
    // checks.
    EXPECT_EQ(checked, AnalysisChecks().size());
    // A few figures that only real answers give.
    EXPECT_EQ(item(258)->Data, QStringLiteral("1 broken links found"));
    EXPECT_EQ(item(262)->Value(), 100);
    EXPECT_EQ(item(517)->Value(), 60);
    EXPECT_EQ(item(518)->Value(), 46);
    EXPECT_EQ(item(519)->Value(), 43);
    EXPECT_EQ(item(1537)->Value(), 88);
    // The home page has a single hreflang reference, to de.html, and it is counted as invalid
    // although that page is served.
    EXPECT_EQ(item(263)->Data, QStringLiteral("1 invalid HREFLANG references found."));
    EXPECT_EQ(project.Summary()->AlexaRank, 250000);
    // The ranking check put the results in the competitor list; the
    // home-page group loaded those pages before comparing.
    ASSERT_EQ(project.Top10Items()->Count(), 11);
    EXPECT_TRUE(project.Top10Items()->Items(1)->Loaded());
    EXPECT_EQ(project.Top10Items()->Items(1)->Title, QStringLiteral("Competitor /c1.html"));
    EXPECT_TRUE(run.Top10Analized());
    EXPECT_GT(project.AnalysisItem()->Rating, 0);
}
