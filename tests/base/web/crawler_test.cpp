// Crawl manager and worker helpers that need no network: session-ID
// stripping, HTML extensions, URL look-ups and the link statistics.
#include "support/TestPaths.h"
#include "core/ztGlobals.h"
#include "platform/DownloadLimit.h"
#include "support/StreamHelpers.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"
#include "web/ztSiteMapThread.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

TEST(CrawlerHelpers, StripSessionIDs)
{
    const QStringList names{QStringLiteral("sid"), QStringLiteral(" PHPSESSID= "), QStringLiteral("")};
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"a.php?sid=1&x=2", "a.php?x=2"},
        {"a.php?x=2&sid=1&y=3", "a.php?x=2&y=3"},
        {"a.php?x=2&sid=1", "a.php?x=2"},
        {"a.php?x=2;sid=1;y=3", "a.php?x=2;y=3"},
        {"a.php?sid=1", "a.php?"},
        {"a.php?PHPSESSID=abc&x=1", "a.php?x=1"},
        // Only a whole parameter name counts.
        {"a.php?xsid=1&y=2", "a.php?xsid=1&y=2"},
        // The name may stand behind a look-alike, and more than once.
        {"a.php?xsid=1&sid=2", "a.php?xsid=1"},
        {"a.php?sid=1&sid=2&x=3", "a.php?x=3"},
        {"a.php?x=1&sid=2;sid=3", "a.php?x=1"},
        {"sid=1", "sid=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripSessionIDs(QString::fromLatin1(c.in), names), QString::fromLatin1(c.out)) << c.in;
}

// Two pages of one URL (or of URLs with one checksum) never share a cache
// file, and the files lie in this process's own folder under the data folder.
TEST(CrawlerHelpers, CacheNamesAreUniquePerPage)
{
    vx::test::TestEnv env;
    DataFolder = env.path(QStringLiteral("data/"));
    const QString url = QStringLiteral("http://example.com/a.html");
    const QString first = CacheFileName(url), second = CacheFileName(url);
    EXPECT_NE(first, second);
    for (const QString &name : {first, second}) {
        EXPECT_TRUE(name.startsWith(CacheFolder())) << name.toStdString();
        EXPECT_TRUE(name.startsWith(DataFolder + QLatin1String("Cache/"))) << name.toStdString();
    }
    EXPECT_NE(CacheFolder(), DataFolder + QLatin1String("Cache/")) << "a folder of this process, not the shared one";
}

// A local page is read whole only within the program's download limit.
TEST(CrawlerHelpers, LocalPageOverTheDownloadLimitFails)
{
    vx::test::TestEnv env;
    const qint64 limit = 64 * 1024;
    vx::setDownloadSizeLimit(limit);
    const QByteArray page = "<html><body>" + QByteArray(limit, 'x') + "</body></html>";
    TPageFetchControl ctl;
    ctl.checkAbort = [](TPageFetch &) {};
    ctl.validExtensions = {QStringLiteral(".html")};
    const struct { const char *name; QByteArray bytes; bool fails; } cases[] = {
        {"over.html", page, true},
        {"within.html", page.left(limit), false},
    };
    for (const auto &c : cases) {
        const QString file = env.writeFile(QString::fromLatin1(c.name), c.bytes);
        TPageFetch r;
        try {
            FetchLocalPage(QStringLiteral("file://") + file, r, ctl);
            EXPECT_FALSE(c.fails) << c.name;
            EXPECT_EQ(r.body.size(), c.bytes.size()) << c.name;
        } catch (const ELinkCheckerException &e) {
            EXPECT_TRUE(c.fails) << c.name;
            EXPECT_EQ(e.message(), vx::downloadTooLargeText(limit)) << c.name;
            EXPECT_TRUE(r.body.isEmpty()) << c.name;
        }
    }
    vx::setDownloadSizeLimit(0);
}

TEST(CrawlerHelpers, ValidHTMLExtension)
{
    TLinkCheckManager m;
    const struct
    {
        const char *url;
        bool valid;
    } cases[] = {
        {"http://h.com/docs/", true},
        {"http://h.com/docs/page", true},
        {"http://h.com/a.html5", true},
        {"http://h.com/a.gif", false},
        {"http://h.com/a.HTML", false}, // compared with letter case
        {"http://h.com", false},        // ".com" is read as the extension
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.IsValidHTMLExtension(QString::fromLatin1(c.url)), c.valid) << c.url;
}

TEST(CrawlerHelpers, LookUpsKeepTheFirstMatch)
{
    vx::test::TestEnv env;
    TLinkCheckManager m;
    TXMLUrlItem *a = m.NewNode(QStringLiteral("http://h.com/A.html"));
    TXMLUrlItem *b = m.NewNode(QStringLiteral("http://h.com/a.html"));
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/a.html")), a);
    EXPECT_EQ(m.IndexOfURL(QStringLiteral("  http://H.com/A.HTML ")), 0);
    EXPECT_EQ(m.IndexOfURL(QStringLiteral("http://h.com/c.html")), -1);
    m.DeleteURL(0);
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/a.html")), b);
    // Items added behind the manager's back are found too.
    TXMLUrlItem *c = m.XMLUrlItems()->Add();
    c->SetLoc(QStringLiteral("http://h.com/c.html"));
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/c.html")), c);
}

TEST(CrawlerHelpers, LookUpsFollowAChangedURL)
{
    vx::test::TestEnv env;
    TLinkCheckManager m;
    TXMLUrlItem *a = m.NewNode(QStringLiteral("http://h.com/a.html"));
    TXMLUrlItem *b = m.NewNode(QStringLiteral("http://h.com/b.html"));
    ASSERT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/a.html")), a);
    // Edited by the user.
    a->SetLoc(QStringLiteral("http://h.com/renamed.html"));
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/renamed.html")), a);
    // Given another item's values.
    TXMLUrlItem copy;
    copy.SetLoc(QStringLiteral("http://h.com/copied.html"));
    b->Assign(&copy);
    EXPECT_EQ(m.IndexOfURL(QStringLiteral("http://h.com/copied.html")), 1);
    // Two items on one address: the first in list order answers, and the
    // other takes over once the first has moved on.
    b->SetLoc(QStringLiteral("http://h.com/renamed.html"));
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/renamed.html")), a);
    a->SetLoc(QStringLiteral("http://h.com/moved.html"));
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/renamed.html")), b);
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/moved.html")), a);
}

TEST(CrawlerHelpers, Statistics)
{
    vx::test::TestEnv env;
    TLinkCheckManager m;
    m.SetBaseURL(QStringLiteral("http://h.com/"));
    const struct
    {
        const char *url;
        TThreadStatus status;
        int code;
        const char *list;
    } cases[] = {
        {"http://h.com/", tsCompleted, 200, "valid"},
        {"http://h.com/local", tsCompleted, 0, "valid"},
        {"http://h.com/moved", tsCompleted, 301, "moved"},
        {"http://h.com/gone", tsFailed, 404, "broken"},
        {"http://h.com/error", tsCompleted, 503, "broken"},
        {"http://h.com/refused", tsFailed, 12029, "broken"},
        {"http://h.com/stopped", tsAborted, 0, ""},
        {"http://h.com/queued", tsPending, 0, ""},
        {"http://x.org/", tsSkipExternal, 0, "external"},
    };
    for (const auto &c : cases) {
        TXMLUrlItem *it = m.NewNode(QString::fromLatin1(c.url));
        it->Status = c.status;
        it->StatusCode = c.code;
    }
    TXMLUrlItem *root = m.XMLUrlItems()->Items(0);
    for (const char *l : {"http://h.com/gone", "http://x.org/", "http://y.org/a"})
        root->OutLinks()->ForceAdd(QString::fromLatin1(l));
    m.FindItemByURL(QStringLiteral("http://h.com/gone"))->InLinks()->ForceAdd(root->Loc)->Data = root;
    m.PrepareStatistics();
    const auto in = [&](const char *list) -> const TLinkList & {
        const QString l = QString::fromLatin1(list);
        return l == u"valid" ? m.ValidLinks : l == u"moved" ? m.MovedLinks : l == u"broken" ? m.BrokenLinks
                                                                                        : m.ExternalLinks;
    };
    for (const auto &c : cases) {
        const QString url = QString::fromLatin1(c.url);
        for (const char *list : {"valid", "moved", "broken", "external"})
            EXPECT_EQ(in(list).contains(url), qstrcmp(list, c.list) == 0) << c.url << " in " << list;
    }
    EXPECT_EQ(m.TotalLinks, 9);
    EXPECT_EQ(m.LinksCount, 3);
    EXPECT_EQ(m.ExternalLinksCount, 2);
    EXPECT_EQ(m.ExternalDomains.keys(), QStringList({QStringLiteral("x.org"), QStringLiteral("y.org")}));
    ASSERT_EQ(m.BrokenPages.size(), 1);
    EXPECT_EQ(m.BrokenPages.first(), root);
}

namespace {

// A crawl state with what its stored form has to carry: settings away from
// their defaults, pages with every kind of text (empty, plain, accented, longer
// than 255 characters), links with several references, nofollow and empty
// parts, in-links that mirror out-links, and an outside page.
void fillCrawlState(TLinkCheckManager &m)
{
    m.SetBaseURL(QStringLiteral("http://127.0.0.1/site/"));
    m.MaxThreadsCount = 4;
    m.CheckExternalLinks = true;
    m.ReportLinks = {ltA, ltIMG, ltLINK};
    m.LastmodCustom = 45000.5;
    m.SessionID = QStringLiteral("sid;PHPSESSID");
    m.ValidHTMLExtensions()->SetList({QStringLiteral(".html"), QStringLiteral(".php")});
    const QString longText = QString(300, QLatin1Char('x'));
    const QString accented = QStringLiteral("Gr\u00fc\u00dfe \u20ac caf\u00e9");
    const char *urls[] = {"http://127.0.0.1/site/", "http://127.0.0.1/site/a.html", "http://elsewhere.invalid/x"};
    for (int i = 0; i < 3; ++i) {
        TXMLUrlItem *it = m.XMLUrlItems()->Add();
        it->SetLoc(QString::fromLatin1(urls[i]));
        it->AddedOn = 45001;
        it->Lastmod = 45000.25 + i;
        it->Level = i;
        it->Status = i == 2 ? tsSkipExternal : tsCompleted;
        it->StatusCode = i == 2 ? 0 : 200;
        it->StatusDesc = QStringLiteral("OK");
        it->ContentType = QStringLiteral("text/html; charset=utf-8");
        it->PageRank = 0.15 + i;
        it->DocSize = 10000000000LL + i;
        it->LinksCount = 3 - i;
    }
    TXMLUrlItem *root = m.XMLUrlItems()->Items(0), *a = m.XMLUrlItems()->Items(1), *x = m.XMLUrlItems()->Items(2);
    root->Title = accented;
    root->Description = longText;
    a->Title = QStringLiteral("A + B");
    a->Robots = QStringLiteral("noindex, follow");
    TLinkItems *out = root->OutLinks();
    out->AddLink(a->Loc, false, {{QStringLiteral("a"), QStringLiteral("Next"), QString()},
                                 {QStringLiteral("A"), accented, QStringLiteral("nofollow")},
                                 {QStringLiteral("a"), QString(), QString()}});
    out->AddLink(x->Loc, true, {{QStringLiteral("img"), longText, QStringLiteral("external")}});
    out->AddLink(QStringLiteral("http://127.0.0.1/site/style.css"), true, {{QStringLiteral("link"), QString(), QStringLiteral("stylesheet")}});
    out->AddLink(QString(), false, {});
    a->OutLinks()->AddLink(root->Loc, false, {{QStringLiteral("a"), QStringLiteral("Home"), QString()}});
    // In-links carry the references of the out-link they mirror.
    for (int k = 0; k < 2; ++k) {
        TXMLUrlItem *target = k == 0 ? a : x;
        const int e = target->InLinks()->AddLink(root->Loc, false, out->RefsOf(k));
        target->InLinks()->SetDataOf(e, root);
    }
    root->InLinks()->AddLink(a->Loc, false, a->OutLinks()->RefsOf(0));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns every link list of the crawl into item objects.
void makeLinkObjects(TLinkCheckManager &m)
{
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
        for (TLinkItems *links : {m.XMLUrlItems()->Items(i)->InLinks(), m.XMLUrlItems()->Items(i)->OutLinks()})
            if (links->Count() > 0)
                links->Items(0);
}

} // namespace

// The crawl state's stored forms, byte for byte as the crawler has always
// written them (the file comes from the crawler as it was before its links
// went into one table of the crawl), from compact links and link objects alike.
TEST(CrawlState, StoredFormsAreUnchanged)
{
    vx::test::TestEnv env;
    const QByteArray stored = fileBytes((vxTestSourceDir() + QStringLiteral("/base/web/data/crawlstate.dat")));
    ASSERT_FALSE(stored.isEmpty());
    TLinkCheckManager built;
    fillCrawlState(built);
    EXPECT_EQ(vx::test::streamOf(built), stored);
    built.ExportToXML(env.path(QStringLiteral("compact.xml")));

    TLinkCheckManager loaded;
    vx::test::loadStream(loaded, stored);
    EXPECT_EQ(vx::test::streamOf(loaded), stored);
    ASSERT_EQ(loaded.XMLUrlItems()->Count(), 3);
    EXPECT_EQ(loaded.XMLUrlItems()->Items(1)->InLinks()->RefsOf(0).at(1).Ancor,
              QStringLiteral("Gr\u00fc\u00dfe \u20ac caf\u00e9"));

    makeLinkObjects(loaded);
    EXPECT_EQ(vx::test::streamOf(loaded), stored);
    makeLinkObjects(built);
    built.ExportToXML(env.path(QStringLiteral("objects.xml")));
    EXPECT_EQ(fileBytes(env.path(QStringLiteral("compact.xml"))), fileBytes(env.path(QStringLiteral("objects.xml"))));
}

// A crawl state of several megabytes, so that the file is read in more than
// one block and values lie across the blocks' ends: saved to a file, loaded
// and saved again it gives the same bytes, and the same as its link objects.
TEST(CrawlState, LargeStateRoundTripsThroughAFile)
{
    vx::test::TestEnv env;
    TLinkCheckManager built;
    built.SetBaseURL(QStringLiteral("http://127.0.0.1/site/"));
    constexpr int pages = 3000;
    const auto urlOf = [](int i) { return QStringLiteral("http://127.0.0.1/site/p%1.html").arg(i); };
    for (int i = 0; i < pages; ++i) {
        TXMLUrlItem *it = built.XMLUrlItems()->Add();
        it->SetLoc(urlOf(i));
        it->Title = QStringLiteral("Page %1 \u20ac").arg(i);
        it->Status = tsCompleted;
        it->StatusCode = 200;
    }
    for (int i = 0; i < pages; ++i) {
        TXMLUrlItem *it = built.XMLUrlItems()->Items(i);
        for (int k = 0; k < 12; ++k) {
            const int to = (i * 7 + k * 13) % pages;
            // Texts shared by many links, some of them longer than 255 characters.
            const QString anchor = k % 5 == 0 ? QString(260 + k, QLatin1Char('a' + k)) : QStringLiteral("to %1").arg(to);
            const QList<TLinkRefRec> refs{{QStringLiteral("a"), anchor, k % 3 ? QString() : QStringLiteral("nofollow")}};
            it->OutLinks()->AddLink(urlOf(to), k == 11, refs);
            TXMLUrlItem *target = built.XMLUrlItems()->Items(to);
            if (target->InLinks()->IndexOfURL(it->Loc) < 0)
                target->InLinks()->SetDataOf(target->InLinks()->AddLink(it->Loc, false, refs), it);
        }
    }
    const QString first = env.path(QStringLiteral("technical.dat")), second = env.path(QStringLiteral("again.dat"));
    built.SaveToFile(first);
    const QByteArray stored = fileBytes(first);
    ASSERT_GT(stored.size(), 3 << 20);

    TLinkCheckManager loaded;
    loaded.LoadFromFile(first);
    ASSERT_EQ(loaded.XMLUrlItems()->Count(), pages);
    EXPECT_EQ(loaded.XMLUrlItems()->Items(pages - 1)->OutLinks()->Count(), 12);
    loaded.SaveToFile(second);
    EXPECT_EQ(fileBytes(second), stored);

    makeLinkObjects(loaded);
    EXPECT_EQ(vx::test::streamOf(loaded), stored);
}

// Values whose constructor gives something other than zero or empty, set to
// zero or empty: they must read back as set, from the stream and from the XML
// form, not as the constructor's value.
TEST(CrawlState, ZeroAndEmptyValuesReadBackAsSet)
{
    vx::test::TestEnv env;
    struct Case
    {
        const char *name;
        std::function<void(TLinkCheckManager &)> clear;
        std::function<bool(const TLinkCheckManager &)> isCleared;
    };
    const auto page = [](const TLinkCheckManager &m) { return m.XMLUrlItems()->Items(0); };
    const Case cases[] = {
        {"DefPriority", [](TLinkCheckManager &m) { m.DefPriority = 0; },
         [](const TLinkCheckManager &m) { return m.DefPriority == 0; }},
        {"LastmodCustom", [](TLinkCheckManager &m) { m.LastmodCustom = 0; },
         [](const TLinkCheckManager &m) { return m.LastmodCustom == 0; }},
        {"ValidHTMLExtensions", [](TLinkCheckManager &m) { m.ValidHTMLExtensions()->Clear(); },
         [](const TLinkCheckManager &m) { return m.ValidHTMLExtensions()->Count() == 0; }},
        {"Priority", [&](TLinkCheckManager &m) { page(m)->Priority = 0; },
         [&](const TLinkCheckManager &m) { return page(m)->Priority == 0; }},
        {"PageRank", [&](TLinkCheckManager &m) { page(m)->PageRank = 0; },
         [&](const TLinkCheckManager &m) { return page(m)->PageRank == 0; }},
        {"AddedOn", [&](TLinkCheckManager &m) { page(m)->AddedOn = 0; },
         [&](const TLinkCheckManager &m) { return page(m)->AddedOn == 0; }},
    };
    for (const Case &c : cases) {
        TLinkCheckManager saved;
        saved.XMLUrlItems()->Add()->SetLoc(QStringLiteral("http://127.0.0.1/site/"));
        c.clear(saved);
        ASSERT_TRUE(c.isCleared(saved)) << c.name;
        const QByteArray stream = vx::test::streamOf(saved);
        const QString xml = env.path(QStringLiteral("state.xml"));
        saved.ExportToXML(xml);

        TLinkCheckManager fromStream, fromXml;
        vx::test::loadStream(fromStream, stream);
        fromXml.ImportFromXML(xml);
        for (const TLinkCheckManager *m : {&fromStream, &fromXml}) {
            ASSERT_EQ(m->XMLUrlItems()->Count(), 1) << c.name;
            EXPECT_TRUE(c.isCleared(*m)) << c.name << (m == &fromStream ? " from the stream" : " from XML");
        }
        EXPECT_EQ(vx::test::streamOf(fromStream), stream) << c.name;
    }
}
