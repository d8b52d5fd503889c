// The page analyzer's crawl list without a crawl: stored form, statistics,
// PageRank and look-ups.
#include "pagetools/ztSiteCheckerTypes.h"

#include "core/ztGlobals.h"
#include "generalutils/StoredProperties.h"
#include "platform/Wait.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QFile>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// An item for url linked from the given pages (in-links) and linking to the
// given URLs (out-links).
TSiteCheckUrlItem *addPage(TSiteCheckManager &m, const QString &url, const QStringList &from = {},
                           const QStringList &to = {})
{
    // NewNode hands back the existing item for a URL that is already listed, so a second addPage
    // call with the same URL would add its links to that item.
    TSiteCheckUrlItem *it = m.NewNode(url);
    // Only this item's own lists are filled. The page named in "from" gets no out-link, so a test
    // that needs both ends of a link has to state them in two addPage calls.
    for (const QString &f : from)
        it->InLinks()->AddLink(f, false, {{QStringLiteral("A"), QStringLiteral("in"), QString()}});
    for (const QString &t : to)
        it->OutLinks()->AddLink(t, false, {{QStringLiteral("A"), QStringLiteral("out"), QString()}});
    return it;
}

} // namespace

// Compares the defaults declared for the stored properties with the values of newly constructed
// objects. Nothing may be assigned to either object before the check, or the assigned value would
// count as a mismatch. On failure the returned lines are joined into the message.
TEST(SiteCheckStored, DeclaredDefaultsMatchTheConstructors)
{
    TSiteCheckUrlItem item;
    EXPECT_TRUE(vx::stored::defaultMismatches(&item).isEmpty())
        << vx::stored::defaultMismatches(&item).join(QLatin1Char('\n')).toStdString();
    TSiteCheckManager manager;
    EXPECT_TRUE(vx::stored::defaultMismatches(&manager).isEmpty())
        << vx::stored::defaultMismatches(&manager).join(QLatin1Char('\n')).toStdString();
}

// Everything the analyzer keeps of a crawl comes back from "analysis.dat":
// settings, page data, string lists, keywords, the link graph, check values.
TEST(SiteCheckStored, AnalysisFileRoundTrip)
{
    // Declared before both managers, so it is destroyed after them.
    vx::test::TestEnv env;
    const QString file = env.path(QStringLiteral("analysis.dat"));
    {
        // The writing manager lives in an inner block and is gone before the file is read, so the
        // values checked below can only come from the file.
        TSiteCheckManager m;
        m.SetBaseURL(QStringLiteral("http://example.com/"));
        m.MaxThreadsCount = 3;
        // Zero is a real setting here and must come back as 0, not be taken for "not set".
        m.MaxScanLevel = 0;
        m.ShowExternalLinks = true;
        m.ReportLinks = TLinkTags{ltA, ltIMG};
        // 0.25 has an exact binary form, as do 46000.5 and 45000.25 below, so a difference after
        // loading would be a storage error and not rounding.
        m.DefPriority = 0.25f;
        m.DefChangeFreq = cfWeekly;
        m.DefaultPageName.clear(); // a cleared default must not come back as "index.htm"
        m.ValidHTMLExtensions()->SetText(QStringLiteral(".xhtml"));
        m.SessionID = QStringLiteral("sid");
        m.LastAnalyzed = 46000.5;
        // The first item added is the one expected as RootItem after loading. Its only link is the
        // out-link to b.html, which the second item mirrors with an in-link.
        TSiteCheckUrlItem *a = addPage(m, QStringLiteral("http://example.com/"), {},
                                       {QStringLiteral("http://example.com/b.html")});
        // The angle brackets, the ampersand and the line break in the next text are characters a
        // text format would have to escape; they must come back unchanged.
        a->Title = QStringLiteral("Cheap <Flights> & more");
        a->DuplicatedTitle = QStringLiteral("One\nTwo");
        a->Status = tsSkipNOINDEX;
        a->StatusCode = 200;
        a->Level = 0;
        a->Priority = 1.0;
        // 5 * 2^32 = 21474836480 does not fit in 32 bits, so a size cut to an int on the way would
        // show. The cast comes before the shift because shifting a 32-bit int by 32 is undefined.
        a->DocSize = qint64(5) << 32;
        a->H1s = {QStringLiteral("Head one")};
        a->HNs = {QStringLiteral("[H2] - Sub")};
        a->Alts = {QStringLiteral("[a.png] - alt")};
        a->Links = {QStringLiteral("[b.html] - B")};
        a->Bolds = {QStringLiteral("bold")};
        a->Comments = {QStringLiteral("note")};
        // The two entries differ only in letter case. A list that dropped duplicates regardless of
        // case would come back with one entry, which the size check of 2 catches.
        a->DuplicatedMeta = {QStringLiteral("meta name=\"x\""), QStringLiteral("meta name=\"X\"")};
        a->OptimKeywords = {QStringLiteral("cheap flights"), QStringLiteral("online")};
        a->PrimaryKeyword = QStringLiteral("cheap flights");
        a->OptimKeywordsUsed = QStringLiteral("cheap flights, online");
        a->Rating = 73;
        a->PageRank = 1.7;
        a->ImagesArea = 1200;
        a->NoFollowCount = 2;
        a->NoFrames = true;
        a->IsLinkInternal = false;
        a->Lastmod = 45000.25;
        // A factor of the page's check tree keeps its value.
        TsviValueItem *check = a->FindCheck(0x701);
        // A new item already has its check tree, so the factor is found without any page having
        // been analysed. The assertion guards the pointer used on the next line.
        ASSERT_TRUE(check);
        check->SetValue(64);
        // Second item, so index 1 after loading. It covers the failed case: status, code, error
        // text and a level other than 0.
        TSiteCheckUrlItem *b = addPage(m, QStringLiteral("http://example.com/b.html"),
                                       {QStringLiteral("http://example.com/")});
        b->Status = tsFailed;
        b->StatusCode = 404;
        b->ErrorDesc = QStringLiteral("Not Found");
        b->Level = 1;
        // Saved while it was being fetched: no worker runs for it after a load.
        addPage(m, QStringLiteral("http://example.com/c.html"))->Status = tsActive;
        m.SaveToFile(file);
    }
    // A fresh manager with its constructor's settings; LoadFromFile has to replace each setting
    // changed above.
    TSiteCheckManager m;
    m.LoadFromFile(file);
    EXPECT_EQ(m.BaseURL(), QStringLiteral("http://example.com/"));
    EXPECT_EQ(m.MaxThreadsCount, 3);
    EXPECT_EQ(m.MaxScanLevel, 0);
    EXPECT_TRUE(m.ShowExternalLinks);
    EXPECT_TRUE(m.ReportLinks == (TLinkTags{ltA, ltIMG}));
    EXPECT_FLOAT_EQ(m.DefPriority, 0.25f);
    EXPECT_EQ(m.DefChangeFreq, cfWeekly);
    EXPECT_EQ(m.DefaultPageName, QString());
    EXPECT_EQ(m.ValidHTMLExtensions()->List(), QStringList{QStringLiteral(".xhtml")});
    EXPECT_EQ(m.SessionID, QStringLiteral("sid"));
    EXPECT_DOUBLE_EQ(m.LastAnalyzed, 46000.5);
    // The three items are the start page, b.html and c.html. This is an assertion because GetItem
    // throws for an index outside the list, and the checks below use indexes 0 to 2.
    ASSERT_EQ(m.XMLUrlItems()->Count(), 3);
    // Compares pointers: after a load, RootItem must be the first item of this manager's own list.
    EXPECT_EQ(m.RootItem, m.XMLUrlItems()->GetItem(0));
    EXPECT_EQ(m.XMLUrlItems()->GetItem(2)->Status, tsAborted);

    const TSiteCheckUrlItem *a = m.XMLUrlItems()->GetItem(0);
    EXPECT_EQ(a->Title, QStringLiteral("Cheap <Flights> & more"));
    EXPECT_EQ(a->DuplicatedTitle, QStringLiteral("One\nTwo"));
    EXPECT_EQ(a->Status, tsSkipNOINDEX);
    EXPECT_EQ(a->StatusCode, 200);
    EXPECT_DOUBLE_EQ(a->Priority, 1.0);
    EXPECT_EQ(a->DocSize, qint64(5) << 32);
    EXPECT_EQ(a->H1s, QStringList{QStringLiteral("Head one")});
    EXPECT_EQ(a->HNs, QStringList{QStringLiteral("[H2] - Sub")});
    EXPECT_EQ(a->Alts, QStringList{QStringLiteral("[a.png] - alt")});
    EXPECT_EQ(a->Links, QStringList{QStringLiteral("[b.html] - B")});
    EXPECT_EQ(a->Bolds, QStringList{QStringLiteral("bold")});
    EXPECT_EQ(a->Comments, QStringList{QStringLiteral("note")});
    EXPECT_EQ(a->DuplicatedMeta.size(), 2);
    EXPECT_EQ(a->OptimKeywords, (QStringList{QStringLiteral("cheap flights"), QStringLiteral("online")}));
    EXPECT_EQ(a->PrimaryKeyword, QStringLiteral("cheap flights"));
    EXPECT_EQ(a->OptimKeywordsUsed, QStringLiteral("cheap flights, online"));
    EXPECT_EQ(a->Rating, 73);
    EXPECT_DOUBLE_EQ(a->PageRank, 1.7);
    EXPECT_EQ(a->ImagesArea, 1200);
    EXPECT_EQ(a->NoFollowCount, 2);
    EXPECT_TRUE(a->NoFrames);
    EXPECT_FALSE(a->IsLinkInternal);
    EXPECT_DOUBLE_EQ(a->Lastmod, 45000.25);
    // Looked up by the same number as before saving, so both the place in the tree and the value
    // 64 must survive.
    const TsviValueItem *check = a->FindCheck(0x701);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Value(), 64);
    ASSERT_EQ(a->OutLinks()->Count(), 1);
    EXPECT_EQ(a->OutLinks()->URLOf(0), QStringLiteral("http://example.com/b.html"));

    const TSiteCheckUrlItem *b = m.XMLUrlItems()->GetItem(1);
    EXPECT_EQ(b->Status, tsFailed);
    EXPECT_EQ(b->StatusCode, 404);
    EXPECT_EQ(b->ErrorDesc, QStringLiteral("Not Found"));
    EXPECT_EQ(b->Level, 1);
    ASSERT_EQ(b->InLinks()->Count(), 1);
    // One linking page can hold several references. addPage gave this one a single reference, so
    // the count is 1 and first() below has something to return.
    ASSERT_EQ(b->InLinks()->RefCountOf(0), 1);
    EXPECT_EQ(b->InLinks()->RefsOf(0).first().Ancor, QStringLiteral("in"));
    // A loaded list answers look-ups.
    EXPECT_EQ(m.IndexOfURL(QStringLiteral("HTTP://EXAMPLE.COM/b.html")), 1);
}

TEST(SiteCheckStored, DamagedFileKeepsTheProgramRunning)
{
    vx::test::TestEnv env;
    const QString file = env.path(QStringLiteral("analysis.dat"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The \x escapes take in as many hex digits as follow. They end here because T and g are not
    // hex digits; another letter in those places could change the bytes. The text holds no zero
    // byte, at which write() would stop.
    f.write("TPF0\x10TSiteCheckManager\x07garbage\xff\xff\xff");
    // Closing writes out the buffered bytes; without it the load below might see an empty file.
    f.close();
    TSiteCheckManager m;
    // An exception leaving this call would fail the test, so damaged content must be dealt with
    // inside the load.
    m.LoadFromFile(file);
    // How many items survive is left open. What must hold is that RootItem is null exactly when
    // the list is empty.
    EXPECT_EQ(m.RootItem == nullptr, m.XMLUrlItems()->Count() == 0);
    // A file that cannot be found is treated differently from a damaged one: the caller gets an
    // exception.
    EXPECT_THROW(m.LoadFromFile(env.path(QStringLiteral("missing.dat"))), vx::Error);
}

TEST(SiteCheckStatistics, EmptyListAndStatusClasses)
{
    TSiteCheckManager m;
    // With no items the total is still 1, so a division by TotalLinks stays defined, while
    // Progress gives 0.
    m.PrepareStatistics();
    EXPECT_EQ(m.TotalLinks, 1);
    EXPECT_EQ(m.Progress(), 0);
    EXPECT_TRUE(m.ValidLinks.isEmpty() && m.BrokenLinks.isEmpty() && m.BrokenPages.isEmpty());

    // Each row names the list its URL belongs in through a pointer to member, so one loop can
    // check four lists. Codes 204, 302 and 404 go to valid, moved and broken, and 12029 also
    // counts as broken. The two rows with code 0 are told apart by status: pending is listed as
    // valid, external as external.
    const struct
    {
        const char *url;
        int code;
        TThreadStatus status;
        TSiteCheckList TSiteCheckManager::*list;
    } cases[] = {
        {"http://s/pending", 0, tsPending, &TSiteCheckManager::ValidLinks},
        {"http://s/ok", 204, tsCompleted, &TSiteCheckManager::ValidLinks},
        {"http://s/moved", 302, tsCompleted, &TSiteCheckManager::MovedLinks},
        {"http://s/missing", 404, tsFailed, &TSiteCheckManager::BrokenLinks},
        {"http://s/down", 12029, tsFailed, &TSiteCheckManager::BrokenLinks},
        {"http://other/", 0, tsSkipExternal, &TSiteCheckManager::ExternalLinks},
    };
    for (const auto &c : cases) {
        // The same page links to all six items, itself included, which makes it the one page
        // expected in BrokenPages.
        TSiteCheckUrlItem *it = addPage(m, QString::fromLatin1(c.url), {QStringLiteral("http://s/ok")});
        it->StatusCode = c.code;
        it->Status = c.status;
    }
    // Second run on the same manager. The total goes from 1 to 6, not 7, so it is worked out anew
    // rather than added to.
    m.PrepareStatistics();
    EXPECT_EQ(m.TotalLinks, 6);
    // The parentheses around m.*c.list are needed because the member call would otherwise bind
    // first.
    for (const auto &c : cases)
        EXPECT_TRUE((m.*c.list).contains(QString::fromLatin1(c.url))) << c.url;
    // Together with the loop above, the sum of 6 shows that no URL is in two of these lists: six
    // expected entries are present and there is no room for a seventh.
    EXPECT_EQ(m.ValidLinks.size() + m.MovedLinks.size() + m.BrokenLinks.size() + m.ExternalLinks.size(), 6);
    // The pages that link to broken ones, with their items.
    ASSERT_EQ(m.BrokenPages.size(), 1);
    // Two links are broken, but both are linked from the same page, and the map holds that page
    // once. Its value is the item itself, the same pointer a look-up returns.
    EXPECT_EQ(m.BrokenPages.value(QStringLiteral("http://s/ok")), m.FindItemByURL(QStringLiteral("http://s/ok")));
}

// Hub H links to A and B, both link back; a link from outside the crawl and
// one from a page without out-links add nothing.
TEST(SiteCheckStatistics, PageRanksOfASmallSite)
{
    TSiteCheckManager m;
    m.CalculatePageRanks(0.85); // nothing to do, nothing breaks
    const QString h = QStringLiteral("http://s/"), a = QStringLiteral("http://s/a"), b = QStringLiteral("http://s/b"),
                  d = QStringLiteral("http://s/d");
    // In-links and out-links are both given: a page's rank comes from the pages linking to it, and
    // each of those shares its rank among its out-links. Here h passes half of its rank to a and
    // half to b.
    addPage(m, h, {a, b}, {a, b});
    addPage(m, a, {h, QStringLiteral("http://elsewhere/")}, {h});
    // d is in the list but has no out-links, so it has no share to give. If it counted, b would
    // rank above a, yet both are expected to be equal.
    addPage(m, b, {h, d}, {h});
    addPage(m, d, {}, {});
    m.CalculatePageRanks(0.85);
    // x = 0.15 + 0.85 h / 2, h = 0.15 + 0.85 * 2x
    EXPECT_NEAR(m.FindItemByURL(a)->PageRank, 0.21375 / 0.2775, 0.01);
    // Putting h into x gives x = 0.15 + 0.06375 + 0.7225x, so 0.2775x = 0.21375 and x is about
    // 0.770 for a and b alike.
    EXPECT_NEAR(m.FindItemByURL(b)->PageRank, 0.21375 / 0.2775, 0.01);
    // h gets the full rank of both pages: 0.15 + 1.7 * 0.770, about 1.459.
    EXPECT_NEAR(m.FindItemByURL(h)->PageRank, 0.15 + 1.7 * 0.21375 / 0.2775, 0.01);
    // Nothing links to d, so it keeps only the base share 1 - 0.85 and can be checked much more
    // closely than the others.
    EXPECT_NEAR(m.FindItemByURL(d)->PageRank, 0.15, 1e-9);
}

TEST(SiteCheckList, LookUpsAndRemoval)
{
    TSiteCheckManager m;
    QList<TSiteCheckUrlItem *> added, removing;
    int cleared = 0;
    QObject::connect(&m, &TSiteCheckManager::OnItemAdded, [&](TSiteCheckUrlItem *it) { added << it; });
    QObject::connect(&m, &TSiteCheckManager::OnItemRemoving, [&](TSiteCheckUrlItem *it) { removing << it; });
    QObject::connect(&m, &TSiteCheckManager::OnListCleared, [&] { ++cleared; });
    TSiteCheckUrlItem *a = addPage(m, QStringLiteral("http://s/A.html"));
    TSiteCheckUrlItem *b = addPage(m, QStringLiteral("http://s/b.html"), {QStringLiteral("http://s/A.html")});
    // Ties b's in-link directly to the item of a. This is the pointer that has to be cleared when
    // a is deleted below.
    b->InLinks()->SetDataOf(0, a);
    // Gives a an original address that differs from its URL; the item must still be found under
    // its URL.
    a->OriginalURL = QStringLiteral("http://s/old.html");
    // The signal comes once for each new item, in the order of adding.
    EXPECT_EQ(added, (QList<TSiteCheckUrlItem *>{a, b}));
    // A second node for a known URL is the same item.
    EXPECT_EQ(m.NewNode(QStringLiteral("HTTP://S/a.html")), a);
    EXPECT_EQ(m.XMLUrlItems()->Count(), 2);
    // Letter case is ignored in the path too, not just in the host name.
    EXPECT_EQ(m.IndexOfURL(QStringLiteral("http://s/B.HTML")), 1);
    EXPECT_EQ(m.IndexOfURL(QStringLiteral("http://s/none.html")), -1);
    // The list throws for an index equal to Count or below zero, while the URL look-ups report a
    // miss with -1 or a null pointer.
    EXPECT_THROW(m.XMLUrlItems()->GetItem(2), vx::Error);
    EXPECT_THROW(m.XMLUrlItems()->GetItem(-1), vx::Error);

    // A freed item leaves no pointer behind in the other items' links.
    m.DeleteURL(0);
    // Only the pointer value is compared. The item is gone by now, so a must not be dereferenced
    // from here on.
    EXPECT_EQ(removing, QList<TSiteCheckUrlItem *>{a});
    EXPECT_EQ(b->InLinks()->DataOf(0), nullptr);
    EXPECT_EQ(m.FindItemByURL(QStringLiteral("http://s/a.html")), nullptr);
    m.DeleteURL(5); // ignored
    // b is still listed here, so this clears a list that is not empty, and it is announced with a
    // single OnListCleared.
    m.ClearList();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(m.XMLUrlItems()->Count(), 0);
}

TEST(SiteCheckItem, PriorityAndKeywords)
{
    // A priority above 1 is cut to 1, so 7.5 gives 1.0. NaN also has to become 1.0; since each
    // ordered comparison with NaN is false, a plain "greater than 1" test would let it through.
    // The tolerance covers 0.3f, which is not exactly 0.3.
    const struct
    {
        float in;
        double out;
    } cases[] = {{0.3f, 0.3}, {1.0f, 1.0}, {7.5f, 1.0}, {std::numeric_limits<float>::quiet_NaN(), 1.0}};
    for (const auto &c : cases) {
        TSiteCheckUrlItem it;
        it.SetPriority(c.in);
        EXPECT_NEAR(it.Priority, c.out, 1e-6) << c.in;
    }
    TSiteCheckUrlItem it;
    // Blanks and punctuation both split the phrase. The comma followed by a blank and the final
    // "!" must not leave empty words, and the spelling keeps its capitals.
    it.PrimaryKeyword = QStringLiteral("Cheap Flights, Online!");
    EXPECT_EQ(it.AllOptimKeywords(),
              (QStringList{QStringLiteral("Cheap"), QStringLiteral("Flights"), QStringLiteral("Online")}));
}

// Inside the site: same domain (by the sub-domain setting in force when asked)
// and below the base path; for local files below the base file's folder.
TEST(SiteCheckList, InternalTest)
{
    const struct
    {
        const char *base;
        bool subDomains;
        const char *url;
        bool internal;
    } cases[] = {
        {"http://www.example.com/docs/", false, "http://example.com/docs/a.html", true},
        {"http://www.example.com/docs/", false, "http://WWW.EXAMPLE.COM/docs/a.html", true},
        {"http://www.example.com/docs/", false, "http://www.example.com/Docs/a.html", false},
        {"http://www.example.com/docs/", false, "http://www.example.com/other.html", false},
        // A start page stands for its folder.
        {"http://www.example.com/docs/index.html", false, "http://www.example.com/docs/other.html?x=/y", true},
        {"http://www.example.com/docs/", false, "http://blog.example.com/docs/a.html", false},
        {"http://www.example.com/docs/", true, "http://blog.example.com/docs/a.html", true},
        {"http://www.example.com/docs/", true, "http://example.org/docs/a.html", false},
        {"file:///srv/site/index.html", false, "file:///srv/site/sub/page.html", true},
        {"file:///srv/site/index.html", false, "file:///srv/other/page.html", false},
        {"http://www.example.com/", false, "not a url", false},
    };
    for (const auto &c : cases) {
        // A new manager for each row, so no base address or setting carries over from the row
        // before.
        TSiteCheckManager m;
        m.SetBaseURL(QString::fromLatin1(c.base));
        m.ScanSubDomains = c.subDomains; // set after the base URL, as a user may
        EXPECT_EQ(m.IsInternalURL(QString::fromLatin1(c.url)), c.internal) << c.base << " " << c.url;
    }
}

// A site on this computer: pages are read from their files, missing ones
// fail with code 2, and only the site's own folder is crawled.
TEST(SiteCheckLocal, CrawlsAFolder)
{
    vx::test::TestEnv env;
    // DataFolder is a global, so it has to point into the test's folder before the crawl starts.
    DataFolder = env.path(QStringLiteral("data/"));
    // The closing slash matters, since file names are appended to dir directly below.
    const QString dir = env.path(QStringLiteral("site/"));
    // The start page links to a page that exists, one that is never written and one that exists
    // but lies a folder higher. The picture is not written either and is not expected as an item
    // of its own.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("site/index.html"),
         "<html><head><title>Home</title></head><body><a href=\"a.html\">A</a><a href=\"gone.html\">G</a>"
         "<a href=\"../outside.html\">O</a><img src=\"pic.gif\"></body></html>"},
        {QStringLiteral("site/a.html"), "<html><head><title>Page A</title></head><body>text</body></html>"},
        {QStringLiteral("outside.html"), "<html><body>not ours</body></html>"},
    };
    for (const auto &[name, data] : files) {
        // Opening a file for writing does not create its folder, so the folder is made first.
        QDir().mkpath(QFileInfo(env.path(name)).path());
        // f goes out of scope at the end of each round, which closes the file and writes its data
        // before the crawl begins.
        QFile f(env.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    TSiteCheckManager m;
    // The look-ups below build their addresses with the same conversion, so both sides spell and
    // escape the path alike.
    m.SetBaseURL(QUrl::fromLocalFile(dir + QStringLiteral("index.html")).toString());
    m.Start();
    // Start returns before the crawl is over. Waiting for both conditions matters: the scan flag
    // must be off and no request may still be running before the items are read. The limit is 20
    // seconds.
    ASSERT_TRUE(vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; }, 20000));
    ASSERT_TRUE(m.RootItem);
    EXPECT_EQ(m.RootItem->Title, QStringLiteral("Home"));
    EXPECT_EQ(m.RootItem->StatusCode, 200);
    const TSiteCheckUrlItem *a = m.FindItemByURL(QUrl::fromLocalFile(dir + QStringLiteral("a.html")).toString());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Status, tsCompleted);
    EXPECT_EQ(a->Title, QStringLiteral("Page A"));
    EXPECT_EQ(a->ContentType, QStringLiteral("text/html"));
    // A local page is its own cached file: the path is that of the source, not of a copy.
    EXPECT_EQ(a->CachedFile, dir + QStringLiteral("a.html"));
    const TSiteCheckUrlItem *gone = m.FindItemByURL(QUrl::fromLocalFile(dir + QStringLiteral("gone.html")).toString());
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->Status, tsFailed);
    EXPECT_EQ(gone->StatusCode, 2);
    // Outside the start page's folder: listed only with ShowExternalLinks.
    EXPECT_EQ(m.FindItemByURL(QUrl::fromLocalFile(env.path(QStringLiteral("outside.html"))).toString()), nullptr);
    // The three are index.html, a.html and gone.html; a page that cannot be read still keeps its
    // place in the list.
    EXPECT_EQ(m.XMLUrlItems()->Count(), 3);
}
