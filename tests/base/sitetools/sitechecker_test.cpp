// The site checker's tools without their window: crawl settings, list texts,
// child rows, project totals, report escaping and the sitemap value choices.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "sitetools/ztSiteCheckerTools.h"
#include "sitetools/ztURLProperties.h"
#include "support/TestEnv.h"
#include "web/ztHTMLCompress.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteFiles.h"
#include "web/ztSiteMapManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Makes the row of a page itself. Tests turn it into a child row by setting Depth to 1, and Tag
// where the row stands for one of several messages.
TCrawlRow top(TXMLUrlItem *item)
{
    TCrawlRow r;
    r.Item = item;
    return r;
}

// Gives each test a fresh environment and crawl manager, with the global crawl settings set to
// known values first. ApplySiteToolSettings carries these globals over into the manager, so a test
// that needs them there has to call it.
class SiteCheckerTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests expect these numbers again: 3 as the depth told in the summary, 500 as the
        // page limit, and "sid=" as the session mark of each tool.
        g_CheckerMaxLevel = 3;
        g_CheckerMaxPagesCount = 500;
        g_CheckerDefaultPage = QStringLiteral("index.html");
        ScanExternalLinks = true;
        ScanSessionIDs = QStringLiteral("sid=");
    }
    vx::test::TestEnv env;
    TLinkCheckManager m;
};

} // namespace

// One manager goes through all four tools in turn, so each call must also switch off what the tool
// before it switched on. HTMLPagesOnly, for example, is true for the HTML validator and has to be
// false again for the load-time checker.
TEST_F(SiteCheckerTools, EachToolSetsItsCrawler)
{
    struct Case
    {
        TSiteTool tool;
        int level;
        const char *defaultPage;
        bool checkExternal, showExternal, htmlOnly, validator, loadTime, compress;
        // The link validator adds ltLINK to the default tags and has no default page name. The
        // load-time checker follows all tags and goes to level 4, one more than the global 3.
        TLinkTags tags;
    } cases[] = {
        {stLinkValidator, 3, "", true, true, false, false, false, false, DefaultLinkTags + TLinkTags{ltLINK}},
        {stHTMLValidator, 3, "index.html", false, false, true, true, false, false, DefaultLinkTags},
        {stLoadTime, 4, "index.html", true, true, false, false, true, false, AllLinkTags},
        {stShrinker, 3, "index.html", false, false, true, false, false, true, DefaultLinkTags},
    };
    for (const Case &c : cases) {
        ApplySiteToolSettings(&m, c.tool, QStringLiteral("http://site.test/"));
        SCOPED_TRACE(int(c.tool));
        EXPECT_EQ(m.MaxScanLevel, c.level);
        EXPECT_EQ(m.DefaultPageName, QString::fromLatin1(c.defaultPage));
        EXPECT_EQ(m.CheckExternalLinks, c.checkExternal);
        EXPECT_EQ(m.ShowExternalLinks, c.showExternal);
        EXPECT_EQ(m.HTMLPagesOnly, c.htmlOnly);
        EXPECT_EQ(m.HTMLValidator, c.validator);
        EXPECT_EQ(m.LoadTimeChecker, c.loadTime);
        EXPECT_EQ(m.AutoCompress, c.compress);
        EXPECT_TRUE(m.ReportLinks == c.tags);
        EXPECT_EQ(m.SessionID, QStringLiteral("sid="));
        EXPECT_EQ(m.MaxPagesCount, 500);
    }
}

TEST_F(SiteCheckerTools, ShrinkerFlagsSwitchTheCompression)
{
    // The character at position i switches option i, so this text turns on only the first and the
    // last of the eight.
    ApplyShrinkerOptionFlags(QStringLiteral("10000001"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(HTMLCompressOptions[std::size_t(i)].load(), i == 0 || i == 7) << i;
    // The tool set-up applies the flags held in the global ShrinkerOptionFlags. With that one
    // empty, all eight options must be off, including the two left on by the call above.
    ShrinkerOptionFlags.clear();
    ApplySiteToolSettings(&m, stShrinker, QStringLiteral("http://site.test/"));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(HTMLCompressOptions[std::size_t(i)].load()) << i;
}

// A stored text counts only if it has exactly eight characters, each "0" or "1". Empty, too short,
// too long or with another character in it, it is replaced as a whole by 11001101; it is not
// filled up or cut. All zeros is a valid choice and is kept.
TEST_F(SiteCheckerTools, StoredShrinkerFlagsOrTheDefault)
{
    struct Case { const char *stored, *read; } cases[] = {
        {"10000001", "10000001"}, {"00000000", "00000000"},
        {"", "11001101"}, {"1100", "11001101"}, {"1100110x", "11001101"}, {"110011011", "11001101"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShrinkerOptionFlagsSetting(QString::fromLatin1(c.stored)), QString::fromLatin1(c.read)) << c.stored;
    // By default every switch the compression reads is on.
    ApplyShrinkerOptionFlags(ShrinkerOptionFlagsSetting(QString()));
    // The default 11001101 has its zeros at positions 2, 3 and 6, counted from 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(HTMLCompressOptions[std::size_t(i)].load(), i != 2 && i != 3 && i != 6) << i;
    // The options are globals, so they are switched off again for whatever test runs next.
    ApplyShrinkerOptionFlags(QString());
}

TEST_F(SiteCheckerTools, ListTextsOfTheTools)
{
    TXMLUrlItem *page = m.NewNode(QStringLiteral("http://site.test/a.html"));
    page->Status = tsCompleted;
    page->StatusCode = 200;
    page->ContentType = QStringLiteral("text/html");
    // The size is chosen for a round result: 65536 bytes in 8.00 seconds are 8192 bytes per second
    // in column 5. Column 9 stands for a much faster line, where the time rounds to 0.01.
    page->DocSize = 65536;
    EXPECT_EQ(SiteToolCellText(stLoadTime, top(page), 5), QStringLiteral("8.00 s"));
    EXPECT_EQ(SiteToolCellText(stLoadTime, top(page), 9), QStringLiteral("0.01 s"));

    page->DocSize = 10000;
    // The ratio is the part saved, not the part left: (10000 - 8000) / 10000 is 20.0 %.
    page->CompressedFileSize = 8000;
    EXPECT_EQ(SiteToolCellText(stShrinker, top(page), 4), QStringLiteral("20.0 %"));
    // A failed row has no sizes and no ratio, and leaves the averages alone.
    TXMLUrlItem *failed = m.NewNode(QStringLiteral("http://site.test/b.html"));
    // The failed page gets a type and a size on purpose, so the empty cells come from its status
    // and not from missing values.
    failed->Status = tsFailed;
    failed->StatusCode = 404;
    failed->ContentType = QStringLiteral("text/html");
    failed->DocSize = 300;
    for (int c = 2; c <= 4; ++c)
        EXPECT_TRUE(SiteToolCellText(stShrinker, top(failed), c).isEmpty()) << c;
    // The average is 10000 / 1024 = 9.77 KB, from the completed page alone. With the 300 bytes of
    // the failed page it would be 5150 bytes, or 5.03 KB.
    const QString line = SiteToolStatusLine(stShrinker, &m, {page, failed});
    EXPECT_TRUE(line.contains(QStringLiteral("Average original document size: 9.77 KB"))) << line.toStdString();

    // Validation: 2 errors and 5 warnings, seven message rows.
    auto *info = new TValidationInfo;
    // Indexes 0 and 1 become errors and 2 to 6 warnings; the line number is 10 plus the index, so
    // each message can be told from the others.
    for (int i = 0; i < 7; ++i) {
        auto *d = new TValidationDetail;
        d->DetailType = i < 2 ? vtError : vtWarning;
        d->LineNum = 10 + i;
        d->ColNum = 3;
        info->Details()->Add(d);
    }
    // The page keeps this very object, not a copy: the test changes info further down and expects
    // the page's cell to follow.
    page->SetExtraData(info);
    // The list words are one step milder than the types: vtError is shown as a warning and
    // vtWarning as a hint.
    EXPECT_EQ(SiteToolCellText(stHTMLValidator, top(page), 2), QStringLiteral("2 Warnings; 5 Hints"));
    const QList<TCrawlChild> messages = ValidatorChildren(page);
    ASSERT_EQ(messages.size(), 7);
    TCrawlRow message = top(page);
    message.Depth = 1;
    message.Tag = 6;
    EXPECT_EQ(SiteToolCellText(stHTMLValidator, message, 0), QStringLiteral("Line: 16; Col: 3"));
    EXPECT_EQ(SiteToolCellText(stHTMLValidator, message, 1), QStringLiteral("Hint"));
    // A page the checker did not take says why instead of counting nothing.
    info->NotChecked = QStringLiteral("The page was not checked.");
    EXPECT_EQ(SiteToolCellText(stHTMLValidator, top(page), 2), info->NotChecked);
}

TEST_F(SiteCheckerTools, ReferrersOfABrokenLinkInReverseOrder)
{
    TXMLUrlItem *broken = m.NewNode(QStringLiteral("http://site.test/missing.html"));
    QList<TXMLUrlItem *> pages;
    for (const char *p : {"http://site.test/1.html", "http://site.test/2.html", "http://site.test/3.html"}) {
        pages << m.NewNode(QString::fromLatin1(p));
        // AddLink gives the index of the new link, and the linking page is attached at that index.
        // The child rows hand out this attached item, so without it they could not point to the
        // page.
        const int k = broken->InLinks()->AddLink(pages.last()->Loc, false, {});
        broken->InLinks()->SetDataOf(k, pages.last());
    }
    EXPECT_TRUE(LinkValidatorChildren(broken).isEmpty()); // not failed yet
    // Only the status changes between the two calls, so it alone decides whether the referrers are
    // listed.
    broken->Status = tsFailed;
    const QList<TCrawlChild> rows = LinkValidatorChildren(broken);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).Item, pages.at(2));
    EXPECT_EQ(rows.at(2).Item, pages.at(0));
    // The child row holds the page that links, not the broken one, and its text is built from that
    // page's address.
    TCrawlRow child = top(pages.at(2));
    child.Depth = 1;
    EXPECT_EQ(SiteToolCellText(stLinkValidator, child, 0), QStringLiteral("Linked from: http://site.test/3.html"));
}

TEST_F(SiteCheckerTools, TotalsOnlyAfterACompleteCrawlOfTheProjectAddress)
{
    TZTProject project;
    // The set-up must come before the root node, because it gives the manager the base address
    // that BaseURL() returns below.
    ApplySiteToolSettings(&m, stLinkValidator, QStringLiteral("http://site.test/"));
    TXMLUrlItem *root = m.NewNode(m.BaseURL());
    // One link leads to another host and one stays on the site, which gives the 2 total and 1
    // external links expected below.
    root->OutLinks()->AddLink(QStringLiteral("http://other.test/"), false, {});
    root->OutLinks()->AddLink(QStringLiteral("http://site.test/a.html"), false, {});
    struct Case
    {
        const char *projectURL;
        bool stopped;
        bool stored;
    } cases[] = {
        {"http://site.test/", false, true},
        {"http://site.test", false, true}, // without the closing "/"
        {"http://site.test/", true, false},
        {"http://other.test/", false, false},
    };
    // Total and Modified are reset for each case. Otherwise the values stored by an earlier case
    // would still be there when a later one must store nothing.
    for (const Case &c : cases) {
        project.URL = QString::fromLatin1(c.projectURL);
        project.Summary()->TotalLinks = 0;
        project.Modified = false;
        m.Stopped = c.stopped;
        // The return value, the totals and the Modified mark have to agree: a refused crawl leaves
        // the project unmodified.
        EXPECT_EQ(StoreLinkTotals(&project, &m), c.stored) << c.projectURL;
        EXPECT_EQ(project.Summary()->TotalLinks, c.stored ? 2 : 0);
        EXPECT_EQ(project.Summary()->ExternalLinks, c.stored ? 1 : project.Summary()->ExternalLinks);
        EXPECT_EQ(project.Modified, c.stored);
    }
}

TEST_F(SiteCheckerTools, ReportsEscapeWhatThePagesSaid)
{
    ApplySiteToolSettings(&m, stLinkValidator, QStringLiteral("http://site.test/"));
    TXMLUrlItem *root = m.NewNode(m.BaseURL());
    root->Status = tsCompleted;
    root->StatusCode = 200;
    // Each text that comes from a page or a server carries markup: title, content type, address
    // and status text. The quote in the address of the broken page would end an attribute if it
    // were written as it is.
    root->Title = QStringLiteral("<script>alert('t')</script>");
    root->ContentType = QStringLiteral("text/html<b>");
    TXMLUrlItem *broken = m.NewNode(QStringLiteral("http://site.test/x\"onmouseover=\"alert(1).html"));
    broken->Status = tsFailed;
    broken->StatusCode = 404;
    broken->StatusDesc = QStringLiteral("<img src=x onerror=alert(2)> <#FOOTER>");
    // The link is stored under a javascript: address while its attached page is the root. The
    // report may name such an address but must not make it the target of a link.
    const int k = broken->InLinks()->AddLink(QStringLiteral("javascript:alert(3)"), false, {});
    broken->InLinks()->SetDataOf(k, root);
    m.PrepareStatistics();
    const QString folder = env.path(QStringLiteral("Reports/"));
    QDir().mkpath(folder);
    const QString file = GenerateSiteToolReport(stLinkValidator, &m, {root, broken}, folder, vx::Now());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(html.contains(QStringLiteral("<img src=x")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>alert")));
    EXPECT_FALSE(html.contains(QStringLiteral("\"onmouseover=")));
    EXPECT_FALSE(html.contains(QStringLiteral("href=\"javascript")));
    // Together with the checks above, this shows that the text is escaped and still readable, not
    // just left out.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=alert(2)&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("text/html&lt;b&gt;")));
    // The general report takes this division out of a stored report and finds the file by the
    // "linkchecker_" prefix, so both are fixed points between the two reports.
    EXPECT_EQ(html.count(QStringLiteral("id=\"report_content\"")), 1);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".html")));
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("linkchecker_")));
}

TEST_F(SiteCheckerTools, SummarySaysWhichLimitCutTheCrawl)
{
    // The depth is told as the user set it: the load-time checker crawls one
    // level deeper for the files of its last pages.
    const struct
    {
        TSiteTool tool;
        bool pages, levels;
    } cases[] = {{stLinkValidator, false, false}, {stLinkValidator, true, false},
                 {stLoadTime, false, true},       {stShrinker, true, true}};
    for (const auto &c : cases) {
        // Packs the case into one number for the failure message: the last digit is 0 to 3, with 2
        // for the page limit and 1 for the level limit, and the tool stands before it.
        SCOPED_TRACE(int(c.tool) * 10 + c.pages * 2 + c.levels);
        ApplySiteToolSettings(&m, c.tool, QStringLiteral("http://site.test/"));
        // Both marks are set in each case, after the tool set-up, because the manager is shared by
        // all cases.
        m.PageLimitReached = c.pages;
        m.LevelLimitReached = c.levels;
        EXPECT_EQ(SiteToolLimitNotices(c.tool, &m).size(), int(c.pages) + int(c.levels));
        // Asks for the text of a single template tag, so no report file has to be written.
        const QString summary = SiteToolReportTag(c.tool, QStringLiteral("SUMMARYDETAILS"), &m, {}, vx::Now());
        EXPECT_EQ(summary.contains(QStringLiteral("the limit of 500 pages")), c.pages);
        EXPECT_EQ(summary.contains(QStringLiteral("more than 3 links away")), c.levels);
        EXPECT_EQ(summary.contains(QStringLiteral("Crawl limits:")), c.pages || c.levels);
    }
}

// A stored priority is read into a choice and written back. From 0 to 1 it is a value cut down to
// tenths, so 0.25 gives index 2 and is written as 0.2. From 2 up it means automatic and is written
// as 2, so 3.5 comes back as 2. The others here, -1 and 1.5, mean none and are written as -1.
TEST(URLProperties, PriorityChoices)
{
    struct Case
    {
        double priority;
        TSitemapChoice choice;
        int index;
        // The single-precision cases need some tolerance before the cut: 0.7f is about 0.69999999
        // as a double, and plain cutting would give index 6 instead of 7.
        double written;
    } cases[] = {
        {0.25, TSitemapChoice::Value, 2, 0.2},
        {0.35, TSitemapChoice::Value, 3, 0.3},
        {double(0.7f), TSitemapChoice::Value, 7, 0.7}, // kept in single precision
        {double(0.3f), TSitemapChoice::Value, 3, 0.3},
        {double(0.6f), TSitemapChoice::Value, 6, 0.6},
        {1.0, TSitemapChoice::Value, 10, 1.0},
        {0.0, TSitemapChoice::Value, 0, 0.0},
        {1.5, TSitemapChoice::None, 5, -1},
        {-1, TSitemapChoice::None, 5, -1},
        {2, TSitemapChoice::Auto, 5, 2},
        {3.5, TSitemapChoice::Auto, 5, 2},
    };
    for (const Case &c : cases) {
        const TPriorityChoice p = PriorityChoiceOf(c.priority);
        EXPECT_EQ(p.Choice, c.choice) << c.priority;
        // The index matters only for a value; for the other choices the 5 in the table is not
        // compared.
        if (c.choice == TSitemapChoice::Value) {
            EXPECT_EQ(p.Index, c.index) << c.priority;
        }
        EXPECT_DOUBLE_EQ(PriorityOf(p), c.written) << c.priority;
    }
    EXPECT_EQ(LastmodChoiceOf(-1), TSitemapChoice::None);
    EXPECT_EQ(LastmodChoiceOf(2), TSitemapChoice::Value);
    // Reading and writing need not give the same number: 5 is read as automatic, but automatic is
    // written as 0.
    EXPECT_EQ(LastmodChoiceOf(5), TSitemapChoice::Auto);
    EXPECT_EQ(LastmodModeOf(TSitemapChoice::Auto), 0);
}

TEST(SiteFiles, SaveAllNamesStayPlainAndNeverCollide)
{
    vx::test::TestEnv env;
    const QString folder = env.path(QStringLiteral("out"));
    // The test itself adds nothing to this list. UniqueFileName has to enter each name it gives
    // out, or the second default page would get index_2.html again instead of index_3.html.
    QStringList used{QStringLiteral("index.html")}; // already in the folder
    struct Case
    {
        // The name is taken after decoding: "..%2F..%2Fetc%2Fpasswd" turns into a path of which
        // only "passwd" is kept, and ".htm" is added as it has no extension. The query after "?"
        // is dropped, and the decoded control characters %0A and %01 become "_".
        const char *url;
        const char *name;
    } cases[] = {
        {"http://site.test/", "index_2.html"},          // the default page, taken already
        {"http://site.test/docs/", "index_3.html"},
        {"http://site.test/a/..%2F..%2Fetc%2Fpasswd", "passwd.htm"},
        {"http://site.test/b.php?x=1", "b.php"},
        {"http://site.test/B.PHP", "B_2.PHP"},          // differs only in case
        {"http://site.test/%0Aevil%01.html", "_evil_.html"},
    };
    for (const Case &c : cases) {
        // Two steps: the address first gives a plain name, then that name is made unique in the
        // folder. "B.PHP" passes the first step unchanged and gets its "_2" in the second, because
        // names are compared without regard to case.
        const QString plain = QFileInfo(LocalCopyFileName(folder, QString::fromLatin1(c.url), QStringLiteral("index.html"))).fileName();
        const QString path = UniqueFileName(folder, plain, used);
        // Whatever the address contains, the file must lie directly in the chosen folder, neither
        // above it nor in a subfolder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath()) << c.url;
        EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char('/')));
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(QLatin1Char('.')));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.name)) << c.url;
    }
}
