// The crawler against the loopback fixture server: redirects, status
// handling, link collection, limits, concurrency, stop and restart, storage.
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "platform/DateTime.h"
#include "platform/DownloadLimit.h"
#include "platform/Wait.h"
#include "support/CrawlSite.h"
#include "support/Gzip.h"
#include "support/ProcessMemory.h"
#include "support/TestEnv.h"
#include "web/ThisAndThatHttp.h"
#include "web/ThisAndThatRank.h"
#include "core/ztUtilsExt.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteMapManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <cstdio>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

class Crawler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = env.path(QStringLiteral("data/"));
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    }

    // Crawls from path and waits until the crawl has ended.
    void crawl(TLinkCheckManager &m, const QString &path, int timeoutMs = 20000)
    {
        m.SetBaseURL(srv.url(path));
        m.Start();
        waitEnd(m, timeoutMs);
    }
    static void waitEnd(TLinkCheckManager &m, int timeoutMs = 20000)
    {
        ASSERT_TRUE(vx::test::WaitCrawlEnd(m, timeoutMs));
    }
    static TXMLUrlItem *item(TLinkCheckManager &m, const QString &url)
    {
        TXMLUrlItem *it = m.FindItemByURL(url);
        EXPECT_TRUE(it) << url.toStdString();
        return it;
    }

    vx::test::TestEnv env;
    HttpTestServer srv;
};

using vx::test::LinkPage;

} // namespace

TEST_F(Crawler, RedirectsAndStatusCodes)
{
    srv.route("/forbidden", HttpReply::html(LinkPage({"/status/200"}), 403));
    srv.route("/error", HttpReply::html(LinkPage({"/status/200"}), 500));
    struct Case
    {
        const char *path;
        int statusCode;
        TThreadStatus status;
        const char *finalPath; // where Loc ends
        int outLinks;
    };
    const Case cases[] = {
        // Five 301s are followed by hand; the sixth answer stands, whatever it is.
        {"/redirect/6?code=301", 301, tsCompleted, "/redirect/1?code=301", 0},
        {"/redirect/5?code=301", 200, tsCompleted, "/status/200", 0},
        {"/redirect/2?code=303&rel=1", 200, tsCompleted, "/status/200", 0},
        // Other redirects are followed by the library; the item keeps 302 and its URL.
        {"/redirect/1?code=302", 302, tsCompleted, "/redirect/1?code=302", 0},
        // 403 and 500 pass the status check and are parsed; 404 fails.
        {"/forbidden", 403, tsCompleted, "/forbidden", 1},
        {"/error", 500, tsCompleted, "/error", 1},
        {"/status/404", 404, tsFailed, "/status/404", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        TLinkCheckManager m;
        m.MaxScanLevel = 0;
        crawl(m, c.path);
        ASSERT_EQ(m.XMLUrlItems()->Count(), 1);
        const TXMLUrlItem *root = m.XMLUrlItems()->Items(0);
        EXPECT_EQ(root->StatusCode, c.statusCode);
        EXPECT_EQ(root->Status, c.status);
        EXPECT_TRUE(root->Loc.endsWith(QLatin1String(c.finalPath))) << root->Loc.toStdString();
        EXPECT_EQ(root->OutLinks()->Count(), c.outLinks);
        if (c.status == tsFailed) {
            EXPECT_EQ(root->StatusDesc, QStringLiteral("Not Found"));
        }
    }
}

TEST_F(Crawler, CollectsLinksAndQueuesThem)
{
    srv.route("/", HttpReply::html(LinkPage({"a.html", "a.html#top", "#top", "b.html?sid=77&x=2", "file:///etc/passwd",
                                         "http://elsewhere.invalid/x.html", "/out/c.html"},
                                        "<meta name=\"robots\" content=\"noindex, follow\">")));
    srv.route("/a.html", HttpReply::html(LinkPage({"/"})));
    srv.route("/b.html", HttpReply::html(LinkPage({})));
    srv.route("/out/c.html", HttpReply::html(LinkPage({})));
    TLinkCheckManager m;
    m.SessionID = QStringLiteral("sid;jsessionid");
    m.FolderToSkip = QStringLiteral("out");
    crawl(m, "/");

    TXMLUrlItem *root = m.RootItem;
    ASSERT_TRUE(root);
    // noindex still collects and queues the links.
    EXPECT_EQ(root->Status, tsSkipNOINDEX);
    QStringList out;
    for (int i = 0; i < root->OutLinks()->Count(); ++i)
        out << root->OutLinks()->Items(i)->URL;
    // Outside links are collected (external links are shown by default) but
    // recorded without a fetch; the skipped folder and file links are not.
    const QString outside = QStringLiteral("http://elsewhere.invalid/x.html");
    EXPECT_EQ(out, QStringList({srv.url("/a.html"), srv.url("/b.html?x=2"), outside}));
    // Two references to a.html, one item.
    EXPECT_EQ(root->OutLinks()->Items(0)->LinkRefs()->Count(), 2);
    EXPECT_EQ(m.XMLUrlItems()->Count(), 4);
    ASSERT_TRUE(item(m, outside));
    EXPECT_EQ(item(m, outside)->Status, tsSkipExternal);
    EXPECT_EQ(item(m, srv.url("/b.html?x=2"))->Status, tsCompleted);
    TXMLUrlItem *a = item(m, srv.url("/a.html"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Status, tsCompleted);
    EXPECT_EQ(a->Level, 1);
    ASSERT_EQ(a->InLinks()->Count(), 1);
    EXPECT_EQ(a->InLinks()->Items(0)->Data, root);
    // a.html links back: the root gets an in-link, no new item.
    EXPECT_EQ(root->InLinks()->Count(), 1);
    EXPECT_EQ(srv.requestCount(QStringLiteral("/etc/passwd")), 0);
    // The cached copy is named by the URL's checksum, in this process's folder.
    const QString crc = QStringLiteral("%1-").arg(StringCRC32(a->Loc), 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(QFileInfo(a->CachedFile).fileName().startsWith(crc)) << a->CachedFile.toStdString();
    EXPECT_TRUE(QFile::exists(a->CachedFile));
    EXPECT_TRUE(a->CachedFile.startsWith(CacheFolder()));
    EXPECT_TRUE(CacheFolder().startsWith(DataFolder + QLatin1String("Cache/")));
}

// A page's base element never makes it a local page: nothing on this
// computer is queued or read through it, even with outside links checked.
TEST_F(Crawler, BaseElementNeverMakesAPageLocal)
{
    const QString local = env.path(QStringLiteral("local/"));
    env.writeFile(QStringLiteral("local/secret.html"), "<html><a href=\"more.html\">more</a></html>");
    const QByteArray base = "<base href=\"file://" + local.toUtf8() + "\">";
    srv.route("/", HttpReply::html(LinkPage({"secret.html", "file://" + local.toUtf8() + "secret.html",
                                         "file:///etc/hostname", "http://127.0.0.1/elsewhere.html"},
                                        base)));
    TLinkCheckManager m;
    m.CheckExternalLinks = true;
    crawl(m, "/");
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
        EXPECT_FALSE(m.XMLUrlItems()->Items(i)->Loc.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            << m.XMLUrlItems()->Items(i)->Loc.toStdString();
    TLinkItems *out = m.RootItem->OutLinks();
    ASSERT_EQ(out->Count(), 1);
    EXPECT_EQ(out->URLOf(0), QStringLiteral("http://127.0.0.1/elsewhere.html"));
}

// Addresses have their escapes and references decoded, and a "+" stays a "+"
// whatever else the value holds; texts read as a browser shows them, a "%"
// being text like any other.
TEST_F(Crawler, ValuesKeepTheirPlus)
{
    QByteArray body = "<html><head><meta charset=\"utf-8\"><title>C++ &amp; more &#8212; %41 %04d</title>"
                      "<meta name=\"description\" content=\"&quot;A&quot;&hellip; &#x2192; 100%\"></head><body>";
    for (const char *href : {"a+b.html", "c+d%41.html", "e+f&amp;g.html", "h+%C3%A9.html"})
        body += QByteArray("<a href=\"") + href + "\">x</a>";
    srv.route("/", HttpReply::html(body + "</body></html>"));
    TLinkCheckManager m;
    m.MaxScanLevel = 0;
    crawl(m, "/");
    EXPECT_EQ(m.RootItem->Title, QStringLiteral("C++ & more \u2014 %41 %04d"));
    EXPECT_EQ(m.RootItem->Description, QStringLiteral("\"A\"\u2026 \u2192 100%"));
    const QStringList want{srv.url("/a+b.html"), srv.url("/c+dA.html"), srv.url("/e+f&g.html"),
                           srv.url("/h+\u00e9.html")};
    QStringList got;
    for (int i = 0; i < m.RootItem->OutLinks()->Count(); ++i)
        got << m.RootItem->OutLinks()->URLOf(i);
    EXPECT_EQ(got, want);
}

// A traffic rank the fetch did not read leaves the item's as it was.
TEST_F(Crawler, TrafficRankNotReadIsKept)
{
    srv.route("/", HttpReply::html(LinkPage({})));
    TLinkCheckManager m;
    crawl(m, "/");
    TXMLUrlItem *root = m.RootItem;
    root->NeedAlexaRank = true; // asked for, but only a back-link crawl reads it
    root->AlexaRank = 1234;
    m.RescanItem(root);
    EXPECT_EQ(root->Status, tsCompleted);
    EXPECT_EQ(root->AlexaRank, 1234);
}

namespace {

// The child side of TwoProcessesShareADataFolder, run as this program with the
// environment below: crawls, prints its cached files, then waits for a line
// (or the end) of its input before it ends.
constexpr char kChildURL[] = "VX_CRAWL_CHILD_URL";
constexpr char kChildData[] = "VX_CRAWL_CHILD_DATA";

} // namespace

TEST(CrawlerChildProcess, CrawlsAndWaits)
{
    if (!qEnvironmentVariableIsSet(kChildURL))
        GTEST_SKIP() << "run by Crawler.TwoProcessesShareADataFolder";
    DataFolder = qEnvironmentVariable(kChildData);
    TLinkCheckManager m;
    m.SetBaseURL(qEnvironmentVariable(kChildURL));
    m.Start();
    ASSERT_TRUE(vx::test::WaitCrawlEnd(m));
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
        std::printf("CACHED %s\n", qPrintable(m.XMLUrlItems()->Items(i)->CachedFile));
    std::printf("FOLDER %s\nREADY\n", qPrintable(CacheFolder()));
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
}

// Two crawler processes on one data folder keep their caches apart; each
// clears its own at exit, and the cache a killed one left is removed by the
// next process to use the folder.
TEST_F(Crawler, TwoProcessesShareADataFolder)
{
    srv.route("/", HttpReply::html(LinkPage({"a.html"})));
    srv.route("/a.html", HttpReply::html(LinkPage({"/"})));
    const QString data = env.path(QStringLiteral("shared/"));
    // Left by a process that is gone: a folder with its lock file, and a page
    // of the old shared cache.
    env.writeFile(QStringLiteral("shared/Cache/999999/0123ABCD-1"), "old");
    env.writeFile(QStringLiteral("shared/Cache/999999.lock"), "");
    env.writeFile(QStringLiteral("shared/Cache/0123ABCD"), "old");

    struct Child
    {
        QProcess process;
        QStringList cached;
        QString folder;
    };
    Child children[2];
    for (Child &c : children) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QString::fromLatin1(kChildURL), srv.url("/"));
        e.insert(QString::fromLatin1(kChildData), data);
        c.process.setProcessEnvironment(e);
        c.process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=CrawlerChildProcess.CrawlsAndWaits")});
    }
    for (Child &c : children) {
        ASSERT_TRUE(vx::waitUntil(
            [&] {
                while (c.process.canReadLine()) {
                    const QString line = QString::fromLocal8Bit(c.process.readLine()).trimmed();
                    if (line.startsWith(QLatin1String("CACHED ")))
                        c.cached << line.mid(7);
                    else if (line.startsWith(QLatin1String("FOLDER ")))
                        c.folder = line.mid(7);
                    else if (line == u"READY")
                        return true;
                }
                return c.process.state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_EQ(c.cached.size(), 2) << c.process.readAllStandardError().toStdString();
        for (const QString &f : c.cached) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            EXPECT_TRUE(file.readAll().startsWith("<html>"));
            EXPECT_TRUE(f.startsWith(c.folder));
        }
    }
    EXPECT_NE(children[0].folder, children[1].folder);
    for (const QString &f : children[0].cached)
        EXPECT_FALSE(children[1].cached.contains(f)) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + QLatin1String("Cache/999999")));
    EXPECT_FALSE(QFileInfo::exists(data + QLatin1String("Cache/999999.lock")));
    EXPECT_FALSE(QFileInfo::exists(data + QLatin1String("Cache/0123ABCD")));

    // The first ends as it should: its cache goes, the other's stays.
    children[0].process.closeWriteChannel();
    ASSERT_TRUE(children[0].process.waitForFinished(20000));
    EXPECT_FALSE(QFileInfo::exists(children[0].folder));
    for (const QString &f : children[1].cached)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();

    // The second is killed: its cache stays until a process takes the folder.
    children[1].process.kill();
    ASSERT_TRUE(children[1].process.waitForFinished(20000));
    EXPECT_TRUE(QFileInfo::exists(children[1].folder));
    DataFolder = data;
    const QString mine = CacheFolder();
    EXPECT_FALSE(QFileInfo::exists(children[1].folder));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_EQ(QDir(data + QLatin1String("Cache/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2)
        << "this process's folder and its lock file";
}

TEST_F(Crawler, LooseHeadersDoNotFailThePage)
{
    HttpReply reply = HttpReply::html(LinkPage({}));
    reply.chunked = true; // no Content-Length
    reply.chunkCount = 3;
    reply.header("Last-Modified", "not a date");
    srv.route("/loose", reply);
    TLinkCheckManager m;
    crawl(m, "/loose");
    const TXMLUrlItem *root = m.XMLUrlItems()->Items(0);
    EXPECT_EQ(root->Status, tsCompleted);
    EXPECT_EQ(root->DocSize, LinkPage({}).size());
    EXPECT_NEAR(root->Lastmod, vx::Now(), 1.0 / 24);
    EXPECT_EQ(root->Title, QStringLiteral("T"));
}

namespace {

// Page n links to 2n+1 and 2n+2; each answer takes delayMs.
void routeTree(HttpTestServer &srv, int pages, int delayMs)
{
    srv.routePrefix("/t/", [pages, delayMs](const HttpRequest &r) {
        const int n = r.path.mid(3).section(QLatin1Char('.'), 0, 0).toInt();
        QList<QByteArray> links;
        for (int k : {2 * n + 1, 2 * n + 2})
            if (k < pages)
                links << QByteArray::number(k) + ".html";
        HttpReply reply = HttpReply::html(LinkPage(links));
        reply.delayMs = delayMs;
        return reply;
    });
}

} // namespace

TEST_F(Crawler, LevelAndPageLimits)
{
    routeTree(srv, 100, 0);
    {
        TLinkCheckManager m;
        m.MaxScanLevel = 2;
        crawl(m, "/t/0.html");
        // Levels 0, 1 and 2: 1 + 2 + 4 pages; level-2 pages are fetched but not expanded.
        EXPECT_EQ(m.XMLUrlItems()->Count(), 7);
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i) {
            EXPECT_LE(m.XMLUrlItems()->Items(i)->Level, 2);
            EXPECT_EQ(m.XMLUrlItems()->Items(i)->Status, tsCompleted);
        }
    }
    {
        TLinkCheckManager m;
        m.MaxScanLevel = 2;
        crawl(m, "/t/0.html");
        // Level-2 pages link to pages never fetched: the depth cut the crawl.
        EXPECT_TRUE(m.LevelLimitReached);
        EXPECT_FALSE(m.PageLimitReached);
    }
    {
        TLinkCheckManager m;
        m.MaxPagesCount = 5;
        crawl(m, "/t/0.html");
        EXPECT_EQ(m.XMLUrlItems()->Count(), 5);
        EXPECT_TRUE(m.PageLimitReached);
        EXPECT_FALSE(m.LevelLimitReached);
    }
    {
        // The deepest pages link nowhere: no limit cut the crawl.
        TLinkCheckManager m;
        m.MaxScanLevel = 6;
        m.MaxPagesCount = 100;
        crawl(m, "/t/0.html");
        EXPECT_EQ(m.XMLUrlItems()->Count(), 100);
        EXPECT_FALSE(m.PageLimitReached);
        EXPECT_FALSE(m.LevelLimitReached);
    }
}

TEST_F(Crawler, PageLimitCountsThePagesOfTheSite)
{
    // 30 pages, each with 50 outside links before its own; the last page
    // links to a missing one, which would be the 31st page.
    vx::test::RouteWideSite(srv, 30, 50, 29);
    const QString missing = srv.url("/w/missing.html");
    struct Case
    {
        int limit;
        int pages; // items of the site
        bool cut;
    };
    const Case cases[] = {{20, 20, true}, {30, 30, true}, {31, 31, false}, {1000, 31, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        TLinkCheckManager m;
        m.MaxPagesCount = c.limit;
        crawl(m, "/w/0.html");
        int pages = 0;
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
            pages += m.IsInternalURL(m.XMLUrlItems()->Items(i)->Loc);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(m.PageLimitReached, c.cut);
        // Every crawled page had all its links checked, outside ones included.
        EXPECT_EQ(m.XMLUrlItems()->Count() - pages, std::min(c.pages, 30) * 50);
        // The broken page is found, or the crawl says the limit cut it short.
        m.PrepareStatistics();
        EXPECT_EQ(m.BrokenLinks.contains(missing), !c.cut);
    }
}

TEST_F(Crawler, UnresolvableHostIsToldInWords)
{
    TLinkCheckManager m;
    m.MaxScanLevel = 0;
    m.SetBaseURL(QStringLiteral("http://no-such-host.example.invalid/"));
    m.Start();
    waitEnd(m);
    ASSERT_EQ(m.XMLUrlItems()->Count(), 1);
    const TXMLUrlItem *root = m.XMLUrlItems()->Items(0);
    EXPECT_EQ(root->Status, tsFailed);
    EXPECT_EQ(root->StatusCode, vx::ieNameNotResolved);
    EXPECT_TRUE(root->StatusDesc.contains(QStringLiteral("no network connection, or no such host")))
        << root->StatusDesc.toStdString();
}

TEST_F(Crawler, OnlyLinkElementsThatLoadIntoThePageAreEmbedded)
{
    srv.route("/page.html",
              HttpReply::html("<html><head><title>T</title>"
                              "<link rel=\"stylesheet\" href=\"s.css\">"
                              "<link rel=\"shortcut icon\" href=\"i.svg\">"
                              "<link rel=\"next\" href=\"next.html\">"
                              "<link rel=\"prev\" href=\"prev.html\">"
                              "<link rel=\"index\" title=\"Index\" href=\"genindex.html\">"
                              "<link rel=\"canonical\" href=\"page.html?c\">"
                              "<script src=\"j.js\"></script></head>"
                              "<body background=\"b.png\"><img src=\"p.png\"><iframe src=\"f.html\"></iframe>"
                              "<a href=\"a.html\">a</a></body></html>"));
    TLinkCheckManager m;
    m.MaxScanLevel = 0;
    m.ReportLinks = AllLinkTags;
    crawl(m, "/page.html");
    ASSERT_GE(m.XMLUrlItems()->Count(), 1);
    const TLinkItems *out = m.XMLUrlItems()->Items(0)->OutLinks();
    const struct
    {
        const char *path;
        bool embedded;
    } cases[] = {{"/s.css", true},        {"/i.svg", true},         {"/j.js", true},
                 {"/b.png", true},        {"/p.png", true},         {"/f.html", true},
                 {"/next.html", false},   {"/prev.html", false},    {"/genindex.html", false},
                 {"/page.html?c", false}, {"/a.html", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const int k = out->IndexOfURL(srv.url(c.path));
        ASSERT_GE(k, 0);
        EXPECT_EQ(out->IsLinkEmbeddedOf(k), c.embedded);
    }
}

TEST_F(Crawler, RunsAtMostMaxThreadsAtOnce)
{
    routeTree(srv, 40, 40);
    TLinkCheckManager m;
    m.MaxThreadsCount = 3;
    crawl(m, "/t/0.html");
    EXPECT_EQ(m.XMLUrlItems()->Count(), 40);
    EXPECT_EQ(m.AnalyzedURLs(), 40);
    EXPECT_LE(srv.maxInFlight(), 3);
    EXPECT_GE(srv.maxInFlight(), 2);
    EXPECT_EQ(LinkCheckThreadsCount.load(), 0);
}

TEST_F(Crawler, AnnouncesOneStartAndOneEndPerCrawl)
{
    routeTree(srv, 12, 0);
    TLinkCheckManager m;
    int started = 0, completed = 0;
    QObject::connect(&m, &TLinkCheckManager::OnScanStarted, [&] { ++started; });
    QObject::connect(&m, &TLinkCheckManager::OnScanCompleted, [&] { ++completed; });
    crawl(m, "/t/0.html");
    EXPECT_EQ(m.XMLUrlItems()->Count(), 12);
    // Start announces itself; the scheduler must not announce it again.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    // A worker's end message arriving after the crawl finished runs the
    // scheduler once more: it finds nothing to do and says nothing.
    m.CheckPendingTask();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(m.Scanning);
}

TEST_F(Crawler, StatisticsInSlicesMatchTheWholeCount)
{
    routeTree(srv, 30, 0);
    TLinkCheckManager m;
    crawl(m, "/t/0.html");
    m.PrepareStatistics();
    const auto valid = m.ValidLinks;
    const int links = m.LinksCount;
    ASSERT_GT(links, 0);

    QObject context;
    int done = 0;
    m.PrepareStatisticsLater(&context, [&] { ++done; });
    // A count asked for at once in between wins; the sliced one stops adding.
    m.PrepareStatistics();
    m.PrepareStatisticsLater(&context, [&] { ++done; });
    ASSERT_TRUE(vx::waitUntil([&] { return done > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(m.LinksCount, links);
    EXPECT_EQ(m.ValidLinks.keys(), valid.keys());

    // A list cleared before the count ends never reports.
    done = 0;
    m.PrepareStatisticsLater(&context, [&] { ++done; });
    m.ClearList();
    vx::waitUntil([] { return false; }, 100);
    EXPECT_EQ(done, 0);
}

TEST_F(Crawler, StopInTheMiddleAndStartAgainAtOnce)
{
    routeTree(srv, 60, 30);
    TLinkCheckManager m;
    m.SetBaseURL(srv.url("/t/0.html"));
    for (int round = 0; round < 3; ++round) {
        m.Start();
        ASSERT_TRUE(vx::waitUntil([&] { return m.AnalyzedURLs() >= 5; }, 20000));
        m.Stop();
        EXPECT_FALSE(m.Scanning);
        // Stopped fetches never count as valid links.
        m.PrepareStatistics();
        for (auto it = m.ValidLinks.cbegin(); it != m.ValidLinks.cend(); ++it)
            EXPECT_NE(it.value()->Status, tsAborted);
    }
    m.Start();
    waitEnd(m);
    EXPECT_EQ(m.XMLUrlItems()->Count(), 60);
    EXPECT_EQ(m.AnalyzedURLs(), 60);
    // A manager freed while its workers run lets them go safely.
    auto *m2 = new TLinkCheckManager;
    m2->SetBaseURL(srv.url("/t/0.html"));
    m2->Start();
    vx::waitUntil([&] { return m2->AnalyzedURLs() >= 2; }, 20000);
    delete m2;
    EXPECT_TRUE(vx::waitUntil([] { return LinkCheckThreadsCount.load() == 0; }, 10000));
}

TEST_F(Crawler, CrawlStateRoundTripAndPageRank)
{
    srv.route("/", HttpReply::html(LinkPage({"b.html"})));
    srv.route("/b.html", HttpReply::html(LinkPage({"/"})));
    TLinkCheckManager m;
    m.MaxThreadsCount = 4;
    m.SessionID = QStringLiteral("sid");
    crawl(m, "/");
    ASSERT_EQ(m.XMLUrlItems()->Count(), 2);
    m.CalculatePageRanks(0.85);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(m.XMLUrlItems()->Items(i)->PageRank, 1.0, 1e-3);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    m.SaveToStream(buffer);
    buffer.seek(0);
    TLinkCheckManager copy;
    copy.LoadFromStream(buffer);
    EXPECT_EQ(copy.BaseURL(), m.BaseURL());
    EXPECT_EQ(copy.MaxThreadsCount, 4);
    EXPECT_EQ(copy.SessionID, QStringLiteral("sid"));
    ASSERT_EQ(copy.XMLUrlItems()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TXMLUrlItem *a = m.XMLUrlItems()->Items(i), *b = copy.XMLUrlItems()->Items(i);
        EXPECT_EQ(a->Loc, b->Loc);
        EXPECT_EQ(a->StatusCode, b->StatusCode);
        EXPECT_EQ(a->Status, b->Status);
        EXPECT_EQ(a->OutLinks()->Count(), b->OutLinks()->Count());
        EXPECT_EQ(a->InLinks()->Count(), b->InLinks()->Count());
    }
    // The loaded crawl answers look-ups and statistics like the original.
    EXPECT_EQ(copy.IndexOfURL(srv.url("/b.html") + QLatin1String("  ")), 1);
    copy.PrepareStatistics();
    EXPECT_EQ(copy.ValidLinks.size(), 2);
}

// A page keeps one in-link entry per page linking to it, also when that page
// links to it under both its queued and its final URL, and when the linking
// page is fetched again.
TEST_F(Crawler, OneInLinkEntryPerLinkingPage)
{
    srv.route("/", HttpReply::html(LinkPage({"b.html"})));
    srv.route("/b.html", HttpReply::redirect(301, "/c.html"));
    srv.route("/c.html", HttpReply::html(LinkPage({"q.html"})));
    srv.route("/q.html", HttpReply::html(LinkPage({"b.html", "c.html"})));
    TLinkCheckManager m;
    m.MaxThreadsCount = 1;
    crawl(m, "/");
    ASSERT_EQ(m.XMLUrlItems()->Count(), 3);
    TXMLUrlItem *c = item(m, srv.url("/c.html")), *q = item(m, srv.url("/q.html"));
    ASSERT_TRUE(c && q);
    EXPECT_EQ(item(m, srv.url("/b.html")), c);
    const auto entries = [&] {
        QStringList list;
        for (int i = 0; i < c->InLinks()->Count(); ++i)
            list << c->InLinks()->URLOf(i) + (c->InLinks()->DataOf(i) == m.FindItemByURL(c->InLinks()->URLOf(i)) ? "" : " (wrong item)");
        return list;
    };
    const QStringList want{srv.url("/"), srv.url("/q.html")};
    EXPECT_EQ(entries(), want);
    // The later link's references stand.
    EXPECT_EQ(c->InLinks()->RefCountOf(1), 1);
    m.RescanItem(q);
    m.RescanItem(m.RootItem);
    EXPECT_EQ(entries(), want);

    // A stored crawl goes on the same way.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    m.SaveToStream(buffer);
    buffer.seek(0);
    TLinkCheckManager loaded;
    loaded.LoadFromStream(buffer);
    TXMLUrlItem *q2 = loaded.FindItemByURL(srv.url("/q.html"));
    ASSERT_TRUE(q2);
    loaded.RescanItem(q2);
    EXPECT_EQ(loaded.FindItemByURL(srv.url("/c.html"))->InLinks()->Count(), 2);
}

TEST_F(Crawler, PageRedirectingToAKnownPageIsDropped)
{
    srv.route("/", HttpReply::html(LinkPage({"a.html", "old.html"})));
    srv.route("/a.html", HttpReply::html(LinkPage({})));
    srv.route("/old.html", HttpReply::redirect(301, "/a.html"));
    TLinkCheckManager m;
    crawl(m, "/");
    ASSERT_EQ(m.XMLUrlItems()->Count(), 2);
    EXPECT_EQ(m.XMLUrlItems()->Items(1)->Loc, srv.url("/a.html"));
    EXPECT_EQ(m.IndexOfURL(srv.url("/old.html")), -1);
    EXPECT_EQ(m.Progress(), 100);
}

// The workers check every HTML page while they crawl, at the same time, each
// page's findings landing on its own item; an empty page is marked as such.
TEST_F(Crawler, ValidatesEveryHTMLPageOnItsWorker)
{
    QList<QByteArray> links;
    QHash<QString, QByteArray> pages;
    for (int i = 1; i <= 12; ++i) {
        const QByteArray path = "/v/" + QByteArray::number(i) + ".html";
        QByteArray page = "<html><head><title>p</title></head><body>\n";
        for (int k = 0; k < i; ++k)
            page += "<p><b>x</p><img src=\"i.png\">\n";
        if (i % 3 == 0)
            page += "<foo>unknown</foo>\n";
        links << path;
        pages.insert(QString::fromLatin1(path), page + "</body></html>\n");
        srv.route(QString::fromLatin1(path), HttpReply::html(pages.value(QString::fromLatin1(path))));
    }
    links << "/v/empty.html";
    srv.route("/v/empty.html", HttpReply::html(QByteArray()));
    // Past the checker's bound the page is not checked, and says why.
    links << "/v/huge.html";
    srv.route("/v/huge.html", HttpReply::html("<html><body>" + QByteArray(vx::kMaxCheckedPageSize, 'x') + "</body></html>"));
    pages.insert(QStringLiteral("/v/0.html"), LinkPage(links));
    srv.route("/v/0.html", HttpReply::html(pages.value(QStringLiteral("/v/0.html"))));

    TLinkCheckManager m;
    m.HTMLValidator = true;
    m.MaxThreadsCount = 6;
    crawl(m, "/v/0.html");
    ASSERT_EQ(m.XMLUrlItems()->Count(), 15);
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        TXMLUrlItem *page = item(m, srv.url(it.key()));
        ASSERT_TRUE(page);
        auto *info = qobject_cast<TValidationInfo *>(page->ExtraData());
        ASSERT_TRUE(info) << it.key().toStdString();
        QByteArray findings;
        ASSERT_EQ(vx::checkHtml(it.value(), QStringLiteral("utf8"), findings), 0u);
        TValidationInfo expected;
        int lines = 0;
        ReadValidatorFindings(findings, expected, lines);
        EXPECT_GT(lines, 0) << it.key().toStdString();
        EXPECT_EQ(page->ErrorsCount, lines) << it.key().toStdString();
        EXPECT_EQ(info->ErrorCount(), expected.ErrorCount()) << it.key().toStdString();
        EXPECT_EQ(info->WarningCount(), expected.WarningCount()) << it.key().toStdString();
        EXPECT_EQ(info->Filename, page->Loc);
        EXPECT_FALSE(info->FileIsEmpty);
    }
    auto *empty = qobject_cast<TValidationInfo *>(item(m, srv.url("/v/empty.html"))->ExtraData());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->FileIsEmpty);
    EXPECT_EQ(empty->Details()->Count(), 0);
    EXPECT_TRUE(empty->NotChecked.isEmpty());
    TXMLUrlItem *huge = item(m, srv.url("/v/huge.html"));
    auto *unchecked = qobject_cast<TValidationInfo *>(huge->ExtraData());
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(unchecked->NotChecked, vx::htmlCheckerFailureText(vx::hceTooLarge));
    EXPECT_TRUE(unchecked->NotChecked.contains(QStringLiteral("larger than 4 MB"))) << unchecked->NotChecked.toStdString();
    EXPECT_EQ(huge->ErrorsCount, 0);
}

// Pages beyond the program's download limit fail with the reason in words,
// whether the server announces their size or sends without end, and the
// crawl holds no more of them than the limit.
TEST_F(Crawler, PagesOverTheDownloadLimitFailInBoundedMemory)
{
    const qint64 limit = vx::downloadSizeLimit();
    const QByteArray big = QByteArray::number(2 * limit);
    const QList<QByteArray> pages{"/stream?bytes=" + big, "/stream"};
    srv.route("/", HttpReply::html(LinkPage(pages)));
    const vx::test::PeakMemory peak;
    TLinkCheckManager m;
    crawl(m, "/", 120000);
    ASSERT_EQ(m.XMLUrlItems()->Count(), 1 + pages.size());
    for (const QByteArray &page : pages) {
        const TXMLUrlItem *it = item(m, srv.url(QString::fromLatin1(page)));
        ASSERT_TRUE(it);
        EXPECT_EQ(it->Status, tsFailed) << page.constData();
        EXPECT_EQ(it->StatusDesc, vx::downloadTooLargeText(limit)) << page.constData();
        EXPECT_EQ(it->ErrorDesc, it->StatusDesc) << page.constData();
        EXPECT_TRUE(it->CachedFile.isEmpty()) << page.constData();
        // What the answer said of the page stays with it.
        EXPECT_EQ(it->StatusCode, 200) << page.constData();
        EXPECT_TRUE(it->ContentType.startsWith(QLatin1String("text/html"))) << page.constData();
    }
    EXPECT_EQ(item(m, srv.url(QString::fromLatin1(pages[0])))->DocSize, 2 * limit);
    // Both pages at once, each cut at the limit (room for the buffers'
    // growth and the address checker's quarantine of freed memory).
    EXPECT_LT(peak.taken(), 2 * 2 * limit + 256 * 1024 * 1024);
    // Nothing of the cut pages stays in the cache.
    qint64 cached = 0;
    for (const QFileInfo &f : QDir(CacheFolder()).entryInfoList(QDir::Files))
        cached += f.size();
    EXPECT_LT(cached, 1024 * 1024);
}

// A server that sends a byte a second keeps no crawl going past the time
// limit of a fetch (the HTTP time-out setting).
TEST_F(Crawler, SlowServerFailsAtTheTimeLimit)
{
    const int saved = g_Timeout;
    g_Timeout = 2;
    srv.route("/slow.html", HttpReply::stream("x", -1, 1000));
    // Straight away, and after a redirect (the limit is the whole fetch's).
    srv.route("/", HttpReply::html(LinkPage({"/slow.html", "/redirect/1?to=/slow.html"})));
    TLinkCheckManager m;
    crawl(m, "/", 60000);
    g_Timeout = saved;
    ASSERT_EQ(m.XMLUrlItems()->Count(), 3);
    for (int i = 1; i < 3; ++i) {
        const TXMLUrlItem *it = m.XMLUrlItems()->Items(i);
        EXPECT_EQ(it->Status, tsFailed) << it->Loc.toStdString();
        EXPECT_EQ(it->ErrorCode, vx::ieTimeout) << it->Loc.toStdString();
        EXPECT_EQ(it->StatusDesc, FormatInternetError(vx::ieTimeout)) << it->Loc.toStdString();
    }
}

// A body the server compressed although the crawl did not ask for it is read
// as the text it stands for; one the program cannot unpack fails the page.
TEST_F(Crawler, CompressedBodiesAreUnpackedOrFail)
{
    const QByteArray page = "<html><head><title>Packed page</title></head><body><a href=\"/a.html\">a</a></body></html>";
    const QByteArray gzip = vx::test::gzipped(page);
    srv.route("/", HttpReply::html(LinkPage({"/gzip.html", "/odd.html"})));
    srv.route("/gzip.html", HttpReply::html(gzip).header("Content-Encoding", "gzip"));
    srv.route("/odd.html", HttpReply::html(gzip).header("Content-Encoding", "x-private"));
    srv.route("/a.html", HttpReply::html("<html><title>a</title></html>"));
    TLinkCheckManager m;
    crawl(m, "/");
    const TXMLUrlItem *unpacked = item(m, srv.url("/gzip.html"));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->Status, tsCompleted);
    EXPECT_EQ(unpacked->Title, QStringLiteral("Packed page"));
    EXPECT_GE(m.IndexOfURL(srv.url("/a.html")), 0);
    QFile cached(unpacked->CachedFile);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), page);
    const TXMLUrlItem *odd = item(m, srv.url("/odd.html"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->Status, tsFailed);
    EXPECT_TRUE(odd->CachedFile.isEmpty());
    EXPECT_FALSE(odd->StatusDesc.isEmpty());
}
