// The crawler against the loopback fixture server: redirects, status
// handling, link collection, limits, concurrency, stop and restart, storage.
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QBuffer>
#include <QFile>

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
        ASSERT_TRUE(vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; },
                                  timeoutMs));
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

QByteArray page(const QList<QByteArray> &links, const QByteArray &head = {})
{
    QByteArray body = "<html><head><title>T</title>" + head + "</head><body>";
    for (const QByteArray &l : links)
        body += "<a href=\"" + l + "\">link</a>\n";
    return body + "</body></html>";
}

} // namespace

TEST_F(Crawler, RedirectsAndStatusCodes)
{
    srv.route("/forbidden", HttpReply::html(page({"/status/200"}), 403));
    srv.route("/error", HttpReply::html(page({"/status/200"}), 500));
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
        if (c.status == tsFailed)
            EXPECT_EQ(root->StatusDesc, QStringLiteral("Not Found"));
    }
}

TEST_F(Crawler, CollectsLinksAndQueuesThem)
{
    srv.route("/", HttpReply::html(page({"a.html", "a.html#top", "#top", "b.html?sid=77&x=2", "file:///etc/passwd",
                                         "http://elsewhere.invalid/x.html", "/out/c.html"},
                                        "<meta name=\"robots\" content=\"noindex, follow\">")));
    srv.route("/a.html", HttpReply::html(page({"/"})));
    srv.route("/b.html", HttpReply::html(page({})));
    srv.route("/out/c.html", HttpReply::html(page({})));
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
    // The cached copy is named by the URL's checksum.
    EXPECT_EQ(a->CachedFile, CacheFileName(a->Loc));
    EXPECT_TRUE(QFile::exists(a->CachedFile));
    EXPECT_TRUE(a->CachedFile.startsWith(DataFolder + QLatin1String("Cache/")));
}

TEST_F(Crawler, LooseHeadersDoNotFailThePage)
{
    HttpReply reply = HttpReply::html(page({}));
    reply.chunked = true; // no Content-Length
    reply.chunkCount = 3;
    reply.header("Last-Modified", "not a date");
    srv.route("/loose", reply);
    TLinkCheckManager m;
    crawl(m, "/loose");
    const TXMLUrlItem *root = m.XMLUrlItems()->Items(0);
    EXPECT_EQ(root->Status, tsCompleted);
    EXPECT_EQ(root->DocSize, page({}).size());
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
        HttpReply reply = HttpReply::html(page(links));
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
        m.MaxPagesCount = 5;
        crawl(m, "/t/0.html");
        EXPECT_EQ(m.XMLUrlItems()->Count(), 5);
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
    srv.route("/", HttpReply::html(page({"b.html"})));
    srv.route("/b.html", HttpReply::html(page({"/"})));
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

TEST_F(Crawler, PageRedirectingToAKnownPageIsDropped)
{
    srv.route("/", HttpReply::html(page({"a.html", "old.html"})));
    srv.route("/a.html", HttpReply::html(page({})));
    srv.route("/old.html", HttpReply::redirect(301, "/a.html"));
    TLinkCheckManager m;
    crawl(m, "/");
    ASSERT_EQ(m.XMLUrlItems()->Count(), 2);
    EXPECT_EQ(m.XMLUrlItems()->Items(1)->Loc, srv.url("/a.html"));
    EXPECT_EQ(m.IndexOfURL(srv.url("/old.html")), -1);
    EXPECT_EQ(m.Progress(), 100);
}
