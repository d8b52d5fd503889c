// The page analyzer's crawler against the loopback fixture server: page data,
// link rules, redirects, limits, NOINDEX, rescans and freed items.
#include "pagetools/ztSiteCheckerTypes.h"

#include "core/ztGlobals.h"
#include "pagetools/ztSeoFactors.h"
#include "fixtures/HttpTestServer.h"
#include "platform/DownloadLimit.h"
#include "platform/Wait.h"
#include "support/CrawlSite.h"
#include "support/TestEnv.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztSiteMapThread.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <memory>
#include <tuple>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpTestServer;

namespace {

class SiteCheckCrawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = env.path(QStringLiteral("data/"));
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    }

    void crawl(TSiteCheckManager &m, const QString &path)
    {
        m.SetBaseURL(srv.url(path));
        m.Start();
        waitEnd(m);
    }
    static void waitEnd(TSiteCheckManager &m)
    {
        ASSERT_TRUE(vx::test::WaitCrawlEnd(m));
    }
    QSet<QString> outLinks(const TSiteCheckUrlItem *it) const
    {
        // URLs of this server without its address.
        const QString own = srv.url(QString());
        QSet<QString> out;
        for (int i = 0; i < it->OutLinks()->Count(); ++i) {
            const QString url = it->OutLinks()->URLOf(i);
            out << (url.startsWith(own) ? url.mid(own.size()) : url);
        }
        return out;
    }

    vx::test::TestEnv env;
    HttpTestServer srv;
};

using vx::test::LinkPage;

} // namespace

TEST_F(SiteCheckCrawl, PageData)
{
    srv.route("/", HttpReply::html(
                       "<html><head><title>First &amp; best</title><title>Second</title>"
                       "<meta name=\"description\" content=\"Cheap flights online\">"
                       "<meta name=\"keywords\" content=\" cheap flights , online,, \">"
                       "<meta http-equiv=\"refresh\" content=\"5; url=/x\">"
                       "<meta name=\"robots\" content=\"index\"><meta name=\"ROBOTS\" content=\"follow\">"
                       "<meta name=\"robots\" content=\"all\">"
                       "<link rel=\"Stylesheet\" href=\"s.css\"><style>p{}</style>"
                       "<script src=\"a.js\"></script><script>var x;</script></head>"
                       "<body><!-- note --><!--  --><h1>Main head</h1><h1>x</h1><h2>Sub</h2><h4>Deep</h4>"
                       "<b>bold</b><strong>strong</strong><b>b</b>"
                       "<img src=\"a.png\" alt=\"A\" width=\"10\" height=\"20\"><img src=\"a.png\" alt=\"A\">"
                       "<img src=\"b.png\" width=\"x\" height=\"5\"><img src=\" \">"
                       "<a href=\"p.html?x=1\">query</a><a href=\"n.html\" rel=\"NoFollow\">nf</a>"
                       "<a href=\"http://elsewhere.invalid/\" rel=\"nofollow\">ext</a>"
                       "<noframes>none</noframes><frameset><frame src=\"f.html\"></frameset>"
                       "</body></html>"));
    TSiteCheckManager m;
    m.MaxScanLevel = 0;
    crawl(m, QStringLiteral("/"));
    ASSERT_EQ(m.XMLUrlItems()->Count(), 1);
    const TSiteCheckUrlItem *p = m.RootItem;
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Status, tsCompleted);
    EXPECT_EQ(p->StatusCode, 200);
    EXPECT_EQ(p->Title, QStringLiteral("First & best"));
    EXPECT_EQ(p->DuplicatedTitle, QStringLiteral("First & best\nSecond"));
    EXPECT_EQ(p->Description, QStringLiteral("Cheap flights online"));
    EXPECT_EQ(p->Refresh, QStringLiteral("5"));
    // The last of the repeated ROBOTS wins; each repeat lists the first and itself.
    EXPECT_EQ(p->Robots, QStringLiteral("all"));
    ASSERT_EQ(p->DuplicatedMeta.size(), 4);
    EXPECT_TRUE(p->DuplicatedMeta[0].contains(QLatin1String("index")));
    EXPECT_TRUE(p->DuplicatedMeta[1].contains(QLatin1String("follow")));
    EXPECT_TRUE(p->DuplicatedMeta[2].contains(QLatin1String("index")));
    EXPECT_TRUE(p->DuplicatedMeta[3].contains(QLatin1String("all")));
    // Keywords become the page's keywords when it has none.
    EXPECT_EQ(p->OptimKeywords, (QStringList{QStringLiteral("cheap flights"), QStringLiteral("online")}));
    EXPECT_EQ(p->PrimaryKeyword, QStringLiteral("cheap flights"));
    EXPECT_EQ(p->H1, 2);
    EXPECT_EQ(p->H1s, QStringList{QStringLiteral("Main head")});
    EXPECT_EQ(p->H2, 1);
    EXPECT_EQ(p->HNs, (QStringList{QStringLiteral("[H2] - Sub"), QStringLiteral("[H4] - Deep")}));
    EXPECT_EQ(p->Bolds, (QStringList{QStringLiteral("bold"), QStringLiteral("strong")}));
    EXPECT_EQ(p->Alts, (QStringList{QStringLiteral("[a.png] - A"), QStringLiteral("[b.png] - ")}));
    EXPECT_EQ(p->ImagesArea, 200);
    EXPECT_EQ(p->Comments, QStringList{QStringLiteral("note")});
    EXPECT_EQ(p->ScriptsCount, 2);
    EXPECT_EQ(p->ExternalScripts, 1);
    EXPECT_EQ(p->EmbeddedScripts, 1);
    EXPECT_EQ(p->EmbeddedCSSs, 1);
    EXPECT_EQ(p->ExternalCSS, 1);
    EXPECT_EQ(p->SessionIDCount, 1);
    EXPECT_EQ(p->Links.size(), 3);
    EXPECT_EQ(p->FramesCount, 1);
    EXPECT_TRUE(p->NoFrames);
    // Only the internal NOFOLLOW link counts.
    EXPECT_EQ(p->NoFollowCount, 1);
    // Each followed link to the crawled host leaves its text (the frame has none).
    EXPECT_EQ(p->AncorText, QStringLiteral("query\u0001nf\u0001\u0001"));
    EXPECT_TRUE(p->Body.contains(QLatin1String("Main head")));
    EXPECT_TRUE(p->HasPage());
    EXPECT_TRUE(QFile::exists(p->CachedFile));
    EXPECT_GT(p->DocSize, 0);
}

// Texts as a browser shows them: every reference resolved once (an invalid
// one as the replacement character), a "%" left as text; addresses keep
// their own decoding.
TEST_F(SiteCheckCrawl, TextsAsTheBrowserShowsThem)
{
    srv.route("/", HttpReply::html("<html><head><meta charset=\"utf-8\">"
                                   "<title>Index &#8212; &quot;Docs&quot;&hellip; &#x2192; &#0;</title>"
                                   "<meta name=\"description\" content=\"caf&eacute; &amp;amp; 50%\"></head>"
                                   "<body><h1>printf(&quot;%04d&quot;)</h1><p>x&#8212;y %41</p>"
                                   "<a href=\"a%41.html?q=1&amp;r=2\">Next &rarr;</a></body></html>"));
    TSiteCheckManager m;
    m.MaxScanLevel = 0;
    crawl(m, QStringLiteral("/"));
    const TSiteCheckUrlItem *p = m.RootItem;
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Title, QStringLiteral("Index \u2014 \"Docs\"\u2026 \u2192 \ufffd"));
    EXPECT_EQ(p->Description, QStringLiteral("caf\u00e9 &amp; 50%"));
    EXPECT_EQ(p->H1s, QStringList{QStringLiteral("printf(\"%04d\")")});
    EXPECT_EQ(p->Body, QStringLiteral("printf(\"%04d\") x\u2014y %41 Next \u2192"));
    ASSERT_EQ(p->Links.size(), 1);
    EXPECT_EQ(p->Links[0], QStringLiteral("[aA.html?q=1&r=2] - Next \u2192"));
}

TEST_F(SiteCheckCrawl, LinkRules)
{
    srv.route("/", HttpReply::html(LinkPage({
                       "page.html?sid=12&a=1",       // session id first
                       "page2.html?a=1&sid=12&b=2",  // in the middle
                       "page3.html?a=1&xsid=3&sid=12", // behind a look-alike
                       "dir/index.htm",              // default page
                       "pic.gif", "Page.HTML", "new.php5", "folder/", "doc.pdf?x=a.html", "list.php?img=a.gif",
                       "#top", "frag.html#part",
                       "file:///etc/passwd",
                       "http://elsewhere.invalid/x.html",
                   }) + "<iframe src=\"http://elsewhere.invalid/frame.html\"></iframe>"));
    srv.route("/based/", HttpReply::html(LinkPage({"rel.html"}, "<base href=\"" + srv.url("/other/").toUtf8() + "\">")));
    TSiteCheckManager m;
    m.MaxScanLevel = 0;
    m.SessionID = QStringLiteral("sid");
    crawl(m, QStringLiteral("/"));
    ASSERT_TRUE(m.RootItem);
    EXPECT_EQ(outLinks(m.RootItem),
              (QSet<QString>{
                  QStringLiteral("/page.html?a=1"), QStringLiteral("/page2.html?a=1&b=2"),
                  QStringLiteral("/page3.html?a=1&xsid=3"), QStringLiteral("/dir/"), QStringLiteral("/Page.HTML"),
                  QStringLiteral("/new.php5"), QStringLiteral("/folder/"), QStringLiteral("/list.php?img=a.gif"),
                  QStringLiteral("/frag.html"),
                  // Outside the site only what the page embeds.
                  QStringLiteral("http://elsewhere.invalid/frame.html"),
              }));

    TSiteCheckManager based;
    based.MaxScanLevel = 0;
    crawl(based, QStringLiteral("/based/"));
    ASSERT_TRUE(based.RootItem);
    EXPECT_EQ(outLinks(based.RootItem), QSet<QString>{QStringLiteral("/other/rel.html")});
}

TEST_F(SiteCheckCrawl, AnchorTextComesFromEachSpellingOfALink)
{
    // Both spellings are one link, but only a lower-case "www." is the
    // crawled host's: the upper-case one first must not decide for the other.
    const QString port = QString::number(QUrl(srv.url()).port());
    const QByteArray upper = ("http://WWW.127.0.0.1:" + port + "/a.html").toUtf8();
    const QByteArray lower = ("http://www.127.0.0.1:" + port + "/a.html").toUtf8();
    srv.route("/", HttpReply::html("<html><body><a href=\"" + upper + "\">upper</a><a href=\"" + lower
                                   + "\">lower</a><a href=\"b.html\" rel=\"nofollow\">own</a></body></html>"));
    TSiteCheckManager m;
    m.MaxScanLevel = 0;
    crawl(m, QStringLiteral("/"));
    ASSERT_TRUE(m.RootItem);
    EXPECT_EQ(m.RootItem->OutLinks()->Count(), 2);
    EXPECT_EQ(m.RootItem->AncorText, QStringLiteral("lower\u0001own\u0001"));
    EXPECT_EQ(m.RootItem->NoFollowCount, 1);
}

TEST_F(SiteCheckCrawl, Redirects)
{
    srv.route("/to-file", HttpReply::redirect(301, "file:///etc/passwd"));
    const struct
    {
        const char *path;
        int code;
        TThreadStatus status;
        const char *loc; // where Loc ends
        bool redirected;
    } cases[] = {
        {"/redirect/2?code=301", 200, tsCompleted, "/status/200", true},
        {"/redirect/1?code=302", 302, tsCompleted, "/redirect/1?code=302", false},
        // Never to a file of this computer: the redirect's own answer stands.
        {"/to-file", 301, tsCompleted, "/to-file", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        TSiteCheckManager m;
        m.MaxScanLevel = 0;
        crawl(m, QString::fromLatin1(c.path));
        ASSERT_EQ(m.XMLUrlItems()->Count(), 1);
        const TSiteCheckUrlItem *it = m.XMLUrlItems()->GetItem(0);
        EXPECT_EQ(it->StatusCode, c.code);
        EXPECT_EQ(it->Status, c.status);
        EXPECT_TRUE(it->Loc.endsWith(QLatin1String(c.loc))) << it->Loc.toStdString();
        EXPECT_EQ(it->WasRedirected, c.redirected);
        EXPECT_EQ(it->OriginalURL, m.BaseURL());
        EXPECT_TRUE(it->CachedFile.isEmpty() || !QFile(it->CachedFile).readAll().contains("root:"));
    }
}

// A body sent without Content-Length is read to its end and parsed.
TEST_F(SiteCheckCrawl, ChunkedPage)
{
    HttpReply reply = HttpReply::html(LinkPage({"a.html", "b.html"}));
    reply.chunked = true;
    reply.chunkCount = 3;
    srv.route("/", reply);
    TSiteCheckManager m;
    m.MaxScanLevel = 0;
    crawl(m, QStringLiteral("/"));
    ASSERT_TRUE(m.RootItem);
    EXPECT_EQ(m.RootItem->DocSize, LinkPage({"a.html", "b.html"}).size());
    EXPECT_EQ(outLinks(m.RootItem), (QSet<QString>{QStringLiteral("/a.html"), QStringLiteral("/b.html")}));
}

// A page past the download limit and one that drips a byte a second past the
// fetch's time limit (the HTTP time-out setting) both fail with their reason.
TEST_F(SiteCheckCrawl, HostilePagesFailWithTheirReason)
{
    const int saved = g_Timeout;
    g_Timeout = 2;
    srv.route("/slow.html", HttpReply::stream("x", -1, 1000));
    srv.route("/", HttpReply::html(LinkPage({"slow.html", "stream"})));
    TSiteCheckManager m;
    m.MaxScanLevel = 1;
    crawl(m, QStringLiteral("/"));
    g_Timeout = saved;
    const struct { const char *path; QString text; } cases[] = {
        {"/slow.html", FormatInternetError(vx::ieTimeout)},
        {"/stream", vx::downloadTooLargeText(vx::downloadSizeLimit())},
    };
    for (const auto &c : cases) {
        const TSiteCheckUrlItem *it = m.FindItemByURL(srv.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(it) << c.path;
        EXPECT_EQ(it->Status, tsFailed) << c.path;
        EXPECT_EQ(it->StatusDesc, c.text) << c.path;
    }
}

// The level and page limits stop new items, never the in-links to known ones;
// a NOINDEX page is marked yet its links are followed.
TEST_F(SiteCheckCrawl, LimitsAndNoIndex)
{
    srv.route("/", HttpReply::html(LinkPage({"a.html", "b.html", "c.html"})));
    srv.route("/a.html", HttpReply::html(LinkPage({"/", "b.html", "deep.html"},
                                              "<meta name=\"robots\" content=\"NOINDEX, follow\">")));
    srv.route("/b.html", HttpReply::html(LinkPage({"a.html", "c.html"})));
    srv.route("/c.html", HttpReply::html(LinkPage({"a.html"})));
    srv.route("/deep.html", HttpReply::html(LinkPage({"deeper.html"})));
    srv.route("/deeper.html", HttpReply::html(LinkPage({})));

    const struct
    {
        int maxLevel, maxPages;
        QSet<QString> pages;
        int inLinksOfA; // the listed pages that link to a.html
    } cases[] = {
        {10, 1000, {"/", "/a.html", "/b.html", "/c.html", "/deep.html", "/deeper.html"}, 3},
        {1, 1000, {"/", "/a.html", "/b.html", "/c.html"}, 3},
        {10, 3, {"/", "/a.html", "/b.html"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxLevel * 10000 + c.maxPages);
        TSiteCheckManager m;
        m.MaxScanLevel = c.maxLevel;
        m.MaxPagesCount = c.maxPages;
        m.MaxThreadsCount = 2;
        crawl(m, QStringLiteral("/"));
        QSet<QString> pages;
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
            pages << m.XMLUrlItems()->GetItem(i)->Loc.mid(srv.url(QString()).size());
        EXPECT_EQ(pages, c.pages);
        const TSiteCheckUrlItem *a = m.FindItemByURL(srv.url("/a.html"));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Status, tsSkipNOINDEX);
        // Every listed page that links to a.html is recorded, whatever the limits.
        EXPECT_EQ(a->InLinks()->Count(), c.inLinksOfA);
        const TSiteCheckUrlItem *b = m.FindItemByURL(srv.url("/b.html"));
        ASSERT_TRUE(b);
        EXPECT_GE(b->InLinks()->IndexOfURL(srv.url("/a.html")), 0);
        EXPECT_EQ(m.Progress(), 100);
        EXPECT_GT(m.LastAnalyzed, 0);
    }
}

// Re-analysing keeps the user's keywords; a rescan of one page waits for it.
TEST_F(SiteCheckCrawl, ReanalyzeAndRescan)
{
    srv.route("/", HttpReply::html(LinkPage({"a.html"})));
    srv.route("/a.html", HttpReply::html(LinkPage({})));
    TSiteCheckManager m;
    int started = 0, completed = 0;
    QObject::connect(&m, &TSiteCheckManager::OnScanStarted, [&] { ++started; });
    QObject::connect(&m, &TSiteCheckManager::OnScanCompleted, [&] { ++completed; });
    crawl(m, QStringLiteral("/"));
    ASSERT_EQ(m.XMLUrlItems()->Count(), 2);
    // Workers' end messages after the last page must not announce the crawl again.
    vx::pumpFor(100);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    TSiteCheckUrlItem *a = m.FindItemByURL(srv.url("/a.html"));
    a->PrimaryKeyword = QStringLiteral("my words");
    a->OptimKeywords = {QStringLiteral("my words")};
    srv.clearLog();
    m.Reanalyze();
    waitEnd(m);
    EXPECT_EQ(srv.requestCount(QStringLiteral("/a.html")), 1);
    ASSERT_EQ(m.XMLUrlItems()->Count(), 2);
    EXPECT_EQ(m.FindItemByURL(srv.url("/a.html")), a);
    EXPECT_EQ(a->PrimaryKeyword, QStringLiteral("my words"));
    EXPECT_EQ(a->InLinks()->Count(), 1);

    srv.route("/a.html", HttpReply::html(LinkPage({}, "<meta name=\"description\" content=\"changed\">")));
    started = completed = 0;
    m.RescanItem(a);
    EXPECT_EQ(a->Description, QStringLiteral("changed"));
    EXPECT_NE(a->Status, tsActive);
    EXPECT_FALSE(m.Scanning);
    // The page's worker ends after RescanItem returned: no crawl is announced.
    ASSERT_TRUE(vx::waitUntil([&] { return m.Window()->Channel()->Running() == 0; }, 10000));
    vx::pumpFor(100);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(completed, 0);
}

// Clearing the list or freeing the manager while pages are still being fetched
// leaves the workers writing nowhere.
TEST_F(SiteCheckCrawl, FreedWhileFetching)
{
    srv.route("/", HttpReply::html(LinkPage({"/delay/300", "/delay/400", "/delay/500"})));
    for (int round = 0; round < 2; ++round) {
        auto m = std::make_unique<TSiteCheckManager>();
        m->SetBaseURL(srv.url("/"));
        m->Start();
        ASSERT_TRUE(vx::waitUntil([&] { return m->XMLUrlItems()->Count() == 4; }, 10000));
        if (round == 0) {
            m->ClearList();
            EXPECT_EQ(m->XMLUrlItems()->Count(), 0);
            EXPECT_TRUE(vx::waitUntil([&] { return m->Window()->Channel()->Running() == 0; }, 10000));
            EXPECT_EQ(m->XMLUrlItems()->Count(), 0);
        } else {
            m.reset();
            vx::pumpFor(700);
        }
    }
    EXPECT_TRUE(vx::waitUntil([] { return SiteCheckThreadsCount.load() == 0; }, 10000));
}

TEST_F(SiteCheckCrawl, StopEndsTheCrawl)
{
    srv.route("/", HttpReply::html(LinkPage({"/delay/2000", "/delay/2001", "/delay/2002"})));
    TSiteCheckManager m;
    int completed = 0;
    QObject::connect(&m, &TSiteCheckManager::OnScanCompleted, [&] { ++completed; });
    m.SetBaseURL(srv.url("/"));
    m.Start();
    ASSERT_TRUE(vx::waitUntil([&] { return m.XMLUrlItems()->Count() == 4; }, 10000));
    m.Stop();
    EXPECT_TRUE(m.Stopped);
    EXPECT_FALSE(m.Scanning);
    EXPECT_EQ(completed, 1);
    EXPECT_DOUBLE_EQ(m.LastAnalyzed, 0);
    ASSERT_TRUE(vx::waitUntil([&] { return m.Window()->Channel()->Running() == 0; }, 10000));
    for (int i = 1; i < m.XMLUrlItems()->Count(); ++i)
        EXPECT_EQ(m.XMLUrlItems()->GetItem(i)->Status, tsAborted);
}

// HTTPS pages are fetched only from servers whose certificate the program
// trusts, redirects among them included.
TEST_F(SiteCheckCrawl, TlsIsVerified)
{
    HttpTestServer tls(HttpTestServer::Tls::On);
    ASSERT_TRUE(tls.start()) << tls.errorString().toStdString();
    tls.route("/", HttpReply::redirect(301, tls.url("/page.html").toUtf8()));
    const vx::HttpOptions saved = vx::httpDefaults();
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        vx::HttpOptions o = saved;
        if (trusted)
            o.caFile = tls.caFile();
        vx::setHttpDefaults(o);
        TSiteCheckManager m;
        m.MaxScanLevel = 0;
        m.SetBaseURL(tls.url("/"));
        m.Start();
        ASSERT_TRUE(vx::test::WaitCrawlEnd(m));
        ASSERT_TRUE(m.RootItem);
        EXPECT_EQ(m.RootItem->Status, trusted ? tsCompleted : tsFailed);
        EXPECT_EQ(m.RootItem->Loc.endsWith(QLatin1String("/page.html")), trusted);
        EXPECT_EQ(m.RootItem->HasPage(), trusted);
    }
    vx::setHttpDefaults(saved);
}

// All crawls of the page analyzer share one worker budget: a crawl that finds
// every worker taken by another one still runs once they are free.
TEST_F(SiteCheckCrawl, SharedWorkerBudget)
{
    srv.route("/slow.html", [](const vx::test::HttpRequest &) {
        HttpReply r = HttpReply::html(LinkPage({}));
        r.delayMs = 600;
        return r;
    });
    srv.route("/", HttpReply::html(LinkPage({"a.html"})));
    srv.route("/a.html", HttpReply::html(LinkPage({})));
    TSiteCheckManager busy, waiting;
    busy.MaxThreadsCount = 1;
    waiting.MaxThreadsCount = 1;
    busy.SetBaseURL(srv.url("/slow.html"));
    busy.Start();
    waiting.SetBaseURL(srv.url("/"));
    waiting.Start();
    ASSERT_TRUE(vx::test::WaitCrawlEnd(busy));
    ASSERT_TRUE(vx::test::WaitCrawlEnd(waiting, 5000));
    EXPECT_EQ(waiting.XMLUrlItems()->Count(), 2);
    EXPECT_EQ(waiting.XMLUrlItems()->GetItem(1)->Status, tsCompleted);
}

namespace {

// What a page's rating left in its tree, factor by factor.
struct RatedFactor
{
    int ID, Value;
    QString Data, Recommendation;
    bool Ready, Failed;
    TsviValueItemStatus Status;
    TOptimizationStatus OptimizationStatus;
};

struct RatedPage
{
    bool seoRated = false;
    int Rating = 0;
    QString OptimKeywordsUsed;
    std::vector<RatedFactor> factors;
};

RatedPage ratedPage(const TSiteCheckUrlItem *it)
{
    RatedPage page{it->SeoRated, it->Rating, it->OptimKeywordsUsed, {}};
    const TsviValueItems *tree = it->OptimizationItems();
    for (int i = 0; i < tree->Count(); ++i)
        for (int j = 0; j < tree->Items(i)->SubItems()->Count(); ++j) {
            const TsviValueItem *f = tree->Items(i)->SubItems()->Items(j);
            page.factors.push_back({f->ID, f->OwnValue(), f->Data, f->Recommendation, f->Ready, f->Failed, f->Status,
                                    f->OptimizationStatus});
        }
    return page;
}

void expectSameRating(const RatedPage &a, const RatedPage &b)
{
    EXPECT_EQ(a.Rating, b.Rating);
    EXPECT_EQ(a.OptimKeywordsUsed, b.OptimKeywordsUsed);
    ASSERT_EQ(a.factors.size(), b.factors.size());
    // ID, Value, Data, Recommendation, Ready, Failed, Status, OptimizationStatus
    const auto fields = [](const RatedFactor &f) {
        return std::tuple(f.ID, f.Value, f.Data.toStdString(), f.Recommendation.toStdString(), f.Ready, f.Failed,
                          int(f.Status), int(f.OptimizationStatus));
    };
    for (std::size_t i = 0; i < a.factors.size(); ++i)
        EXPECT_EQ(fields(a.factors[i]), fields(b.factors[i]));
}

} // namespace

// The workers rate the pages they fetch: what the hand-over puts into a page's
// tree equals a fresh analysis of the same item, unless the keywords changed
// while the page was fetched, when the hand-over leaves the rating alone.
TEST_F(SiteCheckCrawl, WorkerRatingEqualsFreshAnalysis)
{
    srv.route("/", HttpReply::html(LinkPage({"a.html", "r.html", "n.html", "e.html", "x.html", "gone.html"},
                                            "<meta name=\"description\" content=\"Cheap flights online\">")));
    srv.route("/a.html",
              HttpReply::html("<html><head><title>Cheap Flights Online &amp; more</title>"
                              "<meta name=\"keywords\" content=\"cheap flights, online, cheap flights\">"
                              "<script>var x;</script><style>p{}</style></head><body><!-- cheap -->"
                              "<h1>Cheap flights</h1><h3>deep</h3><b>flights</b>"
                              "<img src=\"i.png\" alt=\"cheap\" width=\"40\" height=\"40\">"
                              "<a href=\"/?sid=1\" rel=\"nofollow\">cheap flights</a>"
                              "<p>Cheap flights to anywhere. Book online now.</p></body></html>"));
    srv.route("/r.html", HttpReply::redirect(301, "/b.html?a=1&b=2"));
    srv.route("/b.html", HttpReply::html(LinkPage({}, "<meta name=\"keywords\" content=\"moved\">")));
    srv.route("/n.html", HttpReply::html(LinkPage({}, "<meta name=\"robots\" content=\"noindex\">")));
    srv.route("/e.html", HttpReply::html(LinkPage({}, "<meta name=\"keywords\" content=\"meta words\">")));
    srv.route("/x.html", HttpReply::html("<html><body><frameset><frame src=\"f.html\"></frameset></body></html>"));

    TSiteCheckManager m;
    m.RatePages = true;
    m.MaxScanLevel = 1;
    QHash<QString, RatedPage> handed; // page -> its tree when its message arrived
    QObject::connect(&m, &TSiteCheckManager::OnUpdateTreeNode, [&](TSiteCheckUrlItem *it) {
        // The user edits a page's keywords while it is being fetched.
        if (it->Status == tsActive && it->Loc.endsWith(QLatin1String("/e.html")))
            it->OptimKeywords = {QStringLiteral("edited words")};
        if (it->Status == tsCompleted || it->Status == tsSkipNOINDEX)
            handed.insert(it->Loc.mid(it->Loc.lastIndexOf(QLatin1Char('/')) + 1), ratedPage(it));
    });
    const auto fresh = [&](const QString &page) {
        TSiteCheckUrlItem *it = nullptr;
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
            if (m.XMLUrlItems()->GetItem(i)->Loc.endsWith(QLatin1Char('/') + page))
                it = m.XMLUrlItems()->GetItem(i);
        EXPECT_TRUE(it) << page.toStdString();
        if (!it)
            return RatedPage{};
        AnalyseSeoPage(it->OptimizationItems(), *it);
        it->UpdateRating();
        return ratedPage(it);
    };
    const struct
    {
        const char *page; // as Loc ends
        bool seoRated;    // the worker's rating was used
    } cases[] = {
        {"", true},
        {"a.html", true},
        {"b.html?a=1&b=2", true}, // redirected: rated for the final URL
        {"n.html", true},         // NOINDEX pages are rated too
        {"e.html", false},
        {"x.html", true},
    };

    QString excludedData;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 0) {
            crawl(m, QStringLiteral("/"));
        } else {
            // Again with keywords of the user's and an excluded factor, which
            // keeps its old data.
            TSiteCheckUrlItem *a = m.FindItemByURL(srv.url("/a.html"));
            ASSERT_TRUE(a);
            a->OptimKeywords = {QStringLiteral("online booking"), QStringLiteral("cheap")};
            a->PrimaryKeyword = QStringLiteral("online booking");
            a->FindCheck(0x715)->OptimizationStatus = osExcluded;
            excludedData = a->FindCheck(0x715)->Data;
            handed.clear();
            m.Reanalyze();
            waitEnd(m);
        }
        for (const auto &c : cases) {
            const QString page = QString::fromLatin1(c.page);
            SCOPED_TRACE(c.page);
            ASSERT_TRUE(handed.contains(page));
            const RatedPage atHandOver = handed.value(page);
            // The edit of the first pass stays: the second pass rates it on the worker.
            EXPECT_EQ(atHandOver.seoRated, c.seoRated || pass == 1);
            if (atHandOver.seoRated)
                expectSameRating(atHandOver, fresh(page));
        }
    }
    TSiteCheckUrlItem *a = m.FindItemByURL(srv.url("/a.html"));
    EXPECT_EQ(a->FindCheck(0x715)->OptimizationStatus, osExcluded);
    EXPECT_EQ(a->FindCheck(0x715)->Value(), 100);
    EXPECT_FALSE(excludedData.isEmpty());
    EXPECT_EQ(a->FindCheck(0x715)->Data, excludedData);
    // The page gone from the server failed: nothing was rated for it.
    EXPECT_FALSE(handed.contains(QStringLiteral("gone.html")));
}
