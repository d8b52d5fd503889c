// Crawl manager and worker helpers that need no network: session-ID
// stripping, HTML extensions, URL look-ups and the link statistics.
#include "core/ztGlobals.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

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
        {"sid=1", "sid=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripSessionIDs(QString::fromLatin1(c.in), names), QString::fromLatin1(c.out)) << c.in;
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
    c->Loc = QStringLiteral("http://h.com/c.html");
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://h.com/c.html")), c);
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
