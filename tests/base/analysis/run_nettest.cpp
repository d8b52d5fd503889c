// The analysis run against a site on the loopback server: the technical
// crawl, a stop during it, and the home page with its style sheets.
#include "RunTestSupport.h"

#include "analysis/ztHomePage.h"
#include "analysis/ztTechnicalData.h"
#include "fixtures/HttpTestServer.h"
#include "web/ztSiteMapManager.h"

#include <QFile>

#include <functional>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;
using vx::test::RunFixture;

namespace {

// Each test gets its own loopback server that makes up its pages on request. A test sets the scan
// limits and pageDelayMs first, then calls onlyTheCrawl where it needs a crawl, and only then
// starts the run.
class AnalysisRunNet : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // server that did not start.
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        project.URL = srv.url(QStringLiteral("/"));
        // A site of pages that link on; each answers after a short delay.
        srv.routePrefix(QStringLiteral("/"), [this](const HttpRequest &r) {
            // The number after "/p/" names the page, and page n links to pages 4n+1 to 4n+4: home
            // is 0 and links to 1..4, page 1 to 5..8, page 4 to 17..20. No page is linked from two
            // others, so the number of pages found at a given depth is exact.
            const int n = r.path == QLatin1String("/") ? 0 : r.path.mid(3).toInt();
            QByteArray body = "<html><head><title>Page</title></head><body>";
            for (int i = 1; i <= 4; ++i)
                body += "<a href=\"/p/" + QByteArray::number(n * 4 + i) + "\">next</a>";
            HttpReply reply = HttpReply::html(body + "</body></html>");
            // Read anew for each request, so a test can change the delay after SetUp and even
            // between two runs.
            reply.delayMs = pageDelayMs;
            return reply;
        });
        g_MaxThreads = 2;
    }

    // The technical group with one stand-in check of the crawl.
    void onlyTheCrawl()
    {
        // The crawl takes its HTMLValidator setting from the tick of this item, so it has to be
        // off before the run starts.
        project.AnalysisItem()->FindItem(257)->Checked = false; // no HTML checker run
        buildWithOnly({258});
        AnalysisChecks()[258] = [](TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem) {
            AItem->SetValue(ARun.LinkCheckManager()->XMLUrlItems()->Count() > 0 ? 100 : 0);
        };
    }

    HttpTestServer srv;
    // Milliseconds each generated page waits; routes a test adds with a reply of their own are not
    // slowed.
    int pageDelayMs = 0;
};

} // namespace

TEST_F(AnalysisRunNet, CrawlOfTheTechnicalGroupIsLimitedAndStored)
{
    // Above the limit on purpose: the crawl must come out with 1000 pages, while the level of 2 is
    // taken as it is.
    project.SetMaxScanPages(5000);
    project.SetMaxScanLevel(2);
    onlyTheCrawl();
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted) << run.LastError().toStdString();
    TLinkCheckManager *manager = run.LinkCheckManager();
    EXPECT_EQ(manager->MaxPagesCount, 1000);
    EXPECT_EQ(manager->MaxScanLevel, 2);
    // Home (level 0), 4 pages of level 1, 16 of level 2 found, not all read.
    EXPECT_EQ(manager->XMLUrlItems()->Count(), 21);
    EXPECT_EQ(item(258)->Value(), 100);

    // Loading into a fresh manager shows that the 21 pages are in the file and not just in the
    // memory of the run.
    TLinkCheckManager stored;
    LoadTechnicalData(&stored, TechnicalDataFileName(run.DataFolderPath()));
    EXPECT_EQ(stored.XMLUrlItems()->Count(), 21);
}

TEST_F(AnalysisRunNet, StopDuringTheCrawlWritesProjectAndCrawlButNoHistory)
{
    // Slow pages and five levels leave far more to crawl than three pages, so the stop falls
    // inside the crawl.
    pageDelayMs = 150;
    project.SetMaxScanLevel(5);
    onlyTheCrawl();
    int processed = 0;
    // Connected before Start, so the run must keep using this same manager. Later pages may still
    // be reported after the stop; comparing with exactly 3 calls Stop once.
    QObject::connect(run.LinkCheckManager(), &TLinkCheckManager::OnURLProcessed, &run, [&] {
        if (++processed == 3)
            run.Stop();
    });
    EXPECT_EQ(run.Start(), TAnalysisRun::rsStopped);
    EXPECT_TRUE(host.summaries.isEmpty());
    EXPECT_TRUE(historyFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));
    EXPECT_EQ(project.AnalysisItem()->Status, visPending);
    // The check itself never began, so its item is aborted and not failed.
    EXPECT_EQ(item(258)->Status, visAborted);

    TLinkCheckManager stored;
    const QString file = TechnicalDataFileName(run.DataFolderPath());
    ASSERT_TRUE(QFile::exists(file));
    LoadTechnicalData(&stored, file);
    // Only a lower bound is certain, since the number of links found by then depends on timing.
    EXPECT_GE(stored.XMLUrlItems()->Count(), 3) << "the pages found so far";
}

TEST_F(AnalysisRunNet, HomePageStyleSheetsAreKeptOnlyBelowTheDataFolder)
{
    // These exact routes must win over the "/" prefix route of SetUp, which would otherwise answer
    // with a generated page.
    srv.route(QStringLiteral("/css/site.css"), HttpReply::text("body{color:red}"));
    srv.route(QStringLiteral("/abs.css"), HttpReply::text("p{}"));
    srv.route(QStringLiteral("/escape.css"), HttpReply::text("evil"));
    // Four kinds of link: relative, from the root, climbing out of the folder, and a complete URL
    // that names the same file as the first.
    fetcher.source = QStringLiteral(
        "<html><head><title>T</title><link rel=\"stylesheet\" href=\"css/site.css\">"
        "<link rel=\"stylesheet\" href=\"/abs.css\"><link rel=\"stylesheet\" href=\"../../escape.css\">"
        "<link rel=\"stylesheet\" href=\"%1\"></head><body></body></html>")
                         .arg(srv.url(QStringLiteral("/css/site.css")));
    const QString folder = TAnalysisRun::DataFolder(&project);
    THomePageLoad load;
    load.Fetcher = &fetcher;
    // No run is behind this load, so the wait step has nothing to do.
    load.WaitStep = [] {};
    QString error;
    ASSERT_TRUE(LoadHomePage(&project, folder, load, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("index.html")));
    QFile css(folder + QStringLiteral("css/site.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    EXPECT_EQ(css.readAll(), QByteArray("body{color:red}"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("abs.css")));
    // No request at all means the path is refused before the download, not merely when the file is
    // written.
    EXPECT_EQ(srv.requestCount(QStringLiteral("/escape.css")), 0);
    EXPECT_FALSE(QFile::exists(QDir::cleanPath(folder + QStringLiteral("../../escape.css"))));
    // The relative link accounts for the one request; fetching the complete URL as well would make
    // it 2.
    EXPECT_EQ(srv.requestCount(QStringLiteral("/css/site.css")), 1) << "complete URLs are not fetched";
}

TEST_F(AnalysisRunNet, PageTheBrowserCannotLoadIsTestedByADownload)
{
    srv.route(QStringLiteral("/missing"), HttpReply::html("gone", 404));
    project.URL = srv.url(QStringLiteral("/missing"));
    fetcher.failLoad = true;
    THomePageLoad load;
    load.Fetcher = &fetcher;
    load.WaitStep = [] {};
    QString error;
    EXPECT_FALSE(LoadHomePage(&project, TAnalysisRun::DataFolder(&project), load, error));
    EXPECT_TRUE(error.contains(QLatin1String("Not Found"), Qt::CaseInsensitive)) << error.toStdString();

    // The server answers though the browser gave up: the page is read from the download.
    project.URL = srv.url(QStringLiteral("/"));
    fetcher.source.clear();
    EXPECT_TRUE(LoadHomePage(&project, TAnalysisRun::DataFolder(&project), load, error)) << error.toStdString();
    EXPECT_EQ(project.Top10Items()->Items(0)->Title, QStringLiteral("Page"));
}

// The crawl runs while the browser loads the home page; a run that ends
// during that load keeps the crawl stored by the run before.
TEST_F(AnalysisRunNet, CrawlRunsBesideTheHomePageAndAnEarlyStopKeepsTheStoredOne)
{
    // Calls the hook before the normal load, so the test sees the state of the run at the moment a
    // page is asked for. The object has to outlive both Start calls below.
    struct ObservingFetcher : vx::test::FakeFetcher
    {
        std::function<void(const QString &)> onLoad;
        void LoadPage(const QString &AURL, int ATimeout, const TWaitStep &AWaitStep) override
        {
            if (onLoad)
                onLoad(AURL);
            FakeFetcher::LoadPage(AURL, ATimeout, AWaitStep);
        }
    } observing;
    run.Fetcher = &observing;
    project.SetMaxScanLevel(2);
    onlyTheCrawl();
    bool crawlingBesideHome = false;
    // The run loads other addresses as well, such as about:blank, so only the home page's URL
    // counts.
    observing.onLoad = [&](const QString &AURL) {
        if (AURL == project.URL)
            crawlingBesideHome = run.LinkCheckManager()->Scanning;
    };
    // This first run has to complete, as it stores the 21 pages that the stopped run must leave
    // alone.
    ASSERT_EQ(run.Start(), TAnalysisRun::rsCompleted) << run.LastError().toStdString();
    EXPECT_TRUE(crawlingBesideHome);
    const QString file = TechnicalDataFileName(run.DataFolderPath());
    ASSERT_EQ(run.LinkCheckManager()->XMLUrlItems()->Count(), 21);

    // The delay keeps the second crawl from finishing before the home page is asked for and the
    // stop is given.
    pageDelayMs = 100;
    observing.onLoad = [&](const QString &AURL) {
        if (AURL == project.URL)
            run.Stop();
    };
    EXPECT_EQ(run.Start(), TAnalysisRun::rsStopped);
    // Start returns only after the crawl has ended, also when the run is stopped.
    EXPECT_FALSE(run.LinkCheckManager()->Scanning);
    EXPECT_EQ(run.LinkCheckManager()->XMLUrlItems()->Count(), 21) << "the stored crawl, not the stopped one";
    TLinkCheckManager stored;
    LoadTechnicalData(&stored, file);
    EXPECT_EQ(stored.XMLUrlItems()->Count(), 21);
}
