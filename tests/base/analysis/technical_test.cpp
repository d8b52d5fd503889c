// The technical crawl's settings, the pages its checks skip, the stored crawl,
// the history files and the item HTML of the reports.
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisHistory.h"
#include "analysis/ztHomePage.h"
#include "analysis/ztItemAnalysis.h"
#include "analysis/ztTechnicalData.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "generalutils/muClasses.h"
#include "platform/DateTime.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

TEST(TechnicalData, CrawlLimitsAreClampedAndTheValidatorFollowsItem257)
{
    // The first three fields are the project's settings, the last two the limits the crawl must
    // end up with.
    struct Case
    {
        int scanPages, scanLevel;
        bool validationChecked;
        int pages, level;
    };
    // The first row exceeds both limits and is cut to 1000 pages and 5 levels, the second lies
    // below and passes unchanged, and the third sits exactly on them.
    const Case cases[] = {
        {5000, 10, true, 1000, 5},
        {300, 2, false, 300, 2},
        {1000, 5, true, 1000, 5},
    };
    for (const Case &c : cases) {
        TZTProject project;
        project.URL = QStringLiteral("http://127.0.0.1:1/");
        project.SetMaxScanPages(c.scanPages);
        project.SetMaxScanLevel(c.scanLevel);
        project.ScanSubdomains = true;
        project.AnalysisItem()->FindItem(257)->Checked = c.validationChecked;
        TLinkCheckManager manager;
        // Only settings are copied to the manager; the crawl is not started, so the address need
        // not answer. The last argument is the number of threads.
        SetupTechnicalCrawl(&manager, &project, project.AnalysisItem(), 7);
        EXPECT_EQ(manager.MaxPagesCount, c.pages);
        EXPECT_EQ(manager.MaxScanLevel, c.level);
        EXPECT_EQ(manager.HTMLValidator, c.validationChecked);
        EXPECT_EQ(manager.MaxThreadsCount, 7);
        // Load times are measured and outside links left alone whichever row is used; subdomains
        // are on because the project asks for them.
        EXPECT_TRUE(manager.LoadTimeChecker);
        EXPECT_FALSE(manager.CheckExternalLinks);
        EXPECT_TRUE(manager.ScanSubDomains);
        EXPECT_TRUE(manager.ReportLinks.Contains(ltScript) && manager.ReportLinks.Contains(ltIMG));
    }
}

TEST(TechnicalData, PagesTheChecksSkip)
{
    TLinkCheckManager manager;
    // Level 3 is the deepest that still counts: the first row is kept at 3, the second skipped at
    // 4.
    manager.MaxScanLevel = 3;
    const QString site = QStringLiteral("https://www.site.example/");
    struct Case
    {
        const char *loc;
        int level;
        const char *contentType;
        int status;
        bool skip;
    };
    // The first row also shows that a charset after the type does not stop a page from counting as
    // HTML.
    const Case cases[] = {
        {"https://www.site.example/a.html", 3, "text/html; charset=utf-8", 200, false},
        {"https://www.site.example/b.html", 4, "text/html", 200, true},          // too deep
        {"https://www.site.example/c.pdf", 1, "application/pdf", 200, true},     // no HTML
        {"https://www.site.example/d.html", 1, "TEXT/HTML", 200, false},         // any case
        {"https://www.site.example/e.html", 1, "text/html", 404, true},          // failed
        {"https://www.site.example/f.html", 1, "text/html", 403, false},         // 403 counts as answered
        {"https://other.example/g.html", 1, "text/html", 200, true},             // another host
    };
    for (const Case &c : cases) {
        TXMLUrlItem page;
        page.SetLoc(QString::fromLatin1(c.loc));
        page.Level = c.level;
        page.ContentType = QString::fromLatin1(c.contentType);
        page.StatusCode = c.status;
        // The site address supplies the host to compare with, and the manager the level limit.
        EXPECT_EQ(IsXMLItemToSkip(&manager, &page, site), c.skip) << c.loc;
    }
}

TEST(TechnicalData, DamagedStoredCrawlIsDeletedAndTheListCleared)
{
    vx::test::TestEnv env;
    const QString file = TechnicalDataFileName(env.path(QStringLiteral("Analysis")));
    TLinkCheckManager stored;
    stored.SetBaseURL(QStringLiteral("https://site.example/"));
    stored.NewNode(QStringLiteral("https://site.example/a.html"));
    stored.NewNode(QStringLiteral("https://site.example/b.html"));
    // The folder must exist before the crawl is saved into it.
    QDir().mkpath(env.path(QStringLiteral("Analysis")));
    stored.SaveToFile(file);

    TLinkCheckManager back;
    LoadTechnicalData(&back, file);
    EXPECT_EQ(back.XMLUrlItems()->Count(), 2);

    // Cutting the file to half its size keeps a valid beginning but loses the rest, like a write
    // that broke off.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray data = f.readAll();
    f.resize(data.size() / 2);
    // Closed first, so that the shortened file can be read and deleted by the load.
    f.close();
    // The same manager still holds the two pages from the good load, so a count of 0 shows that a
    // failed load empties the list and keeps no old pages.
    LoadTechnicalData(&back, file);
    EXPECT_EQ(back.XMLUrlItems()->Count(), 0);
    EXPECT_FALSE(QFile::exists(file));
}

// ---------------------------------------------------------------------------

TEST(AnalysisHistory, NameGivesTheTimeOfTheAnalysis)
{
    // The name is read as year, month, day, hour and minute: 2015 02 28 13 05. The folder and the
    // extension play no part.
    const QDateTime when = HistoryNameTime(QStringLiteral("/p/Analysis/201502281305.adb"));
    EXPECT_EQ(when, QDateTime(QDate(2015, 2, 28), QTime(13, 5)));
    // The date follows the user's locale and is therefore built the same way here; the time has a
    // fixed form.
    EXPECT_EQ(HistoryCaption(when), QLocale().toString(QDate(2015, 2, 28), QLocale::ShortFormat) + " 13:05");
    // The number after the underscore only separates files of the same minute and does not change
    // the time.
    EXPECT_EQ(HistoryNameTime(QStringLiteral("201502281305_2.adb")), when);
    vx::test::TestEnv env;
    // Empty files are enough, as the list is made from the names without reading the contents.
    env.writeFile(QStringLiteral("Analysis/201502281305.adb"), "");
    env.writeFile(QStringLiteral("Analysis/201502281305_2.adb"), "");
    const QList<TAnalysisHistoryEntry> two = ListAnalysisHistory(env.path(QStringLiteral("Analysis")));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].Caption, HistoryCaption(when) + " (2)") << "the two of one minute are told apart";
    EXPECT_FALSE(HistoryNameTime(QStringLiteral("notes.adb")).isValid());
    // Month 13 has the right number of digits but is no date, so the result is invalid and not
    // moved into the next year.
    EXPECT_FALSE(HistoryNameTime(QStringLiteral("201513281305.adb")).isValid());
}

TEST(AnalysisHistory, RatingHistoryFromReadableFilesInTimeOrder)
{
    vx::test::TestEnv env;
    const QString folder = env.path(QStringLiteral("Analysis"));
    QDir().mkpath(folder);
    TZTProject project;
    // The later analysis is saved first, so a list in the order of writing would fail the test.
    const struct
    {
        QDateTime when;
        double rating;
    } runs[] = {{QDateTime(QDate(2024, 1, 2), QTime(9, 30)), 71.5},
                {QDateTime(QDate(2023, 12, 31), QTime(23, 59)), 42.25}};
    for (const auto &r : runs) {
        // The clock is frozen at the time of the analysis, so that the saved file gets a known
        // name such as 202312312359.adb.
        vx::setFixedNow(r.when);
        project.AnalysisItem()->Date = vx::Now();
        project.AnalysisItem()->Rating = r.rating;
        project.SaveCurrentAnalysis(folder);
    }
    // The frozen clock is shared by the whole program and would otherwise carry over into later
    // tests.
    vx::resetClock();
    // The name is valid but the content is not: the file is listed by name, giving 3 entries, and
    // dropped when the ratings are read, leaving 2.
    env.writeFile(QStringLiteral("Analysis/202402020000.adb"), "not a stream");

    const QList<TAnalysisHistoryEntry> listed = ListAnalysisHistory(folder);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].FileName.endsWith(QLatin1String("202312312359.adb")));

    const QList<TAnalysisHistoryEntry> read = LoadRatingHistory(&project, folder);
    EXPECT_EQ(read.size(), 2);
    ASSERT_EQ(project.RatingHistory()->Count(), 2);
    QDateTime when;
    double rating = 0;
    // The time and the rating come back through the last two arguments and are used only if the
    // line could be parsed.
    ASSERT_TRUE(ParseRatingLine(project.RatingHistory()->Strings(0), when, rating));
    EXPECT_EQ(when, QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
    EXPECT_DOUBLE_EQ(rating, 42.25);
}

// ---------------------------------------------------------------------------

TEST(HomePageFiles, PathsStayBelowTheDataFolder)
{
    const QString base = QStringLiteral("/data/Analysis");
    struct Case
    {
        const char *path;
        const char *expected; // nullptr: refused
    };
    // A path ending in a slash gets index.html, and query and fragment are dropped. Refused are
    // paths that leave the folder, also with encoded dots or backslashes:
    // "css/%2e%2e/%2e%2e/x.css" enters one folder and climbs two, which would end at /data/x.css.
    // Another host or a drive letter is refused as well.
    const Case cases[] = {
        {"/", "/data/Analysis/index.html"},
        {"/shop/", "/data/Analysis/shop/index.html"},
        {"/shop/item.php?id=3#top", "/data/Analysis/shop/item.php"},
        {"css/site.css", "/data/Analysis/css/site.css"},
        {"/css/site.css", "/data/Analysis/css/site.css"},
        {"../../etc/passwd", nullptr},
        {"css/../../../x.css", nullptr},
        {"css/%2e%2e/%2e%2e/x.css", nullptr},
        {"//evil.example/x.css", nullptr},
        {"C:/Windows/x.css", nullptr},
        {"css\\..\\..\\x.css", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> path = SiteFilePath(base, QString::fromLatin1(c.path));
        // For an expected path, value_or turns a refusal into readable text for the comparison. In
        // the other branch the path is read only when the expectation fails, and then it has a
        // value.
        if (c.expected)
            EXPECT_EQ(path.value_or(QStringLiteral("<refused>")), QString::fromLatin1(c.expected)) << c.path;
        else
            EXPECT_FALSE(path) << c.path << " gave " << path->toStdString();
    }
    // The third argument replaces index.html as the file name for a path that ends in a slash.
    EXPECT_EQ(SiteFilePath(base, QStringLiteral("/"), QStringLiteral("default.htm")),
              QStringLiteral("/data/Analysis/default.htm"));
}

TEST(HomePageFiles, StyleSheetsOfTheDocument)
{
    // Tags and attributes are matched in any case, and "stylesheet" may be one of several words in
    // rel. The icon is no style sheet, and the empty href names no file, so two links remain, in
    // document order.
    const QString html = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" href=\"css/a.css\"><LINK REL=\"Alternate StyleSheet\" "
        "HREF=\"/b.css\"><link rel=\"icon\" href=\"fav.ico\"><link rel=\"stylesheet\" href=\"\"></head></html>");
    EXPECT_EQ(StyleSheetLinks(html), (QStringList{QStringLiteral("css/a.css"), QStringLiteral("/b.css")}));
}

// ---------------------------------------------------------------------------

namespace {

// Gives each test one finished item of value 40, an error, and a project with two keywords. The
// wiki address and the language are program-wide, so they are saved before being set and put back
// afterwards.
class ItemHtml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wiki = g_WikiURL;
        m_language = g_Language;
        g_WikiURL = QStringLiteral("https://wiki.example");
        g_Language = 1;
        // One of the two words is also the name of the tag used for highlighting, which the first
        // test relies on.
        project.SetPrimaryKeyword(QStringLiteral("strong seo"));
        CurrentProject = &project;
        item.ID = 1793;
        item.Ready = true;
        item.Title = QStringLiteral("Title");
        // Markup characters in the item's own texts let the tests see whether these are escaped
        // too, not just the data.
        item.Description = QStringLiteral("Checks <title> & more");
        item.SetValue(40);
        item.OptimizationStatus = osNotoptimized;
        item.Recommendation = QStringLiteral("Use <b>");
        // The case adds a letter to the wiki page of the recommendation: case 1 of item 1793 leads
        // to "1793a".
        item.RecCase = 1;
    }
    void TearDown() override
    {
        // The project is a member of the fixture and goes away with it, so the global pointer must
        // not outlast the test.
        CurrentProject = nullptr;
        g_WikiURL = m_wiki;
        g_Language = m_language;
    }

    TZTProject project;
    TsviValueItem item;
    QString m_wiki;
    int m_language = 1;
};

} // namespace

TEST_F(ItemHtml, OutsideTextIsEscapedAndKeywordsHighlightedOnlyInText)
{
    item.Data = QStringLiteral("<script>alert(1)</script> SEO strong words");
    const QString html = GetItemAnalysis(&item, &project);
    EXPECT_FALSE(html.contains(QLatin1String("<script>")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("<strong>seo</strong>"))) << html.toStdString();
    // "strong" is a keyword too, yet the tags inserted for "seo" stay whole.
    EXPECT_FALSE(html.contains(QLatin1String("<<strong>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("Checks &lt;title&gt; &amp; more")));
    EXPECT_TRUE(html.contains(QLatin1String("Use &lt;b&gt;")));
    // Six rows with a wiki address set; a later test without one expects five.
    EXPECT_TRUE(html.contains(QLatin1String("rowspan=\"6\"")));
    EXPECT_TRUE(html.contains(QLatin1String("<img src=\"error.png\">")));
    EXPECT_TRUE(html.contains(QLatin1String("https://wiki.example/doku.php?id=1793a")));
    // The closing quote belongs to the search, since "id=1793" alone would also match the "1793a"
    // link above.
    EXPECT_TRUE(html.contains(QLatin1String("https://wiki.example/doku.php?id=1793\"")));
}

TEST_F(ItemHtml, CompetitorRowsEscapeTheirURLs)
{
    project.IncludeCompetitorsDetails = true;
    project.InitTop10();
    // Unescaped, the quote and the bracket would end the title attribute and start a script tag.
    project.Top10Items()->Add()->URL = QStringLiteral("https://a.example/?q=\"><script>");
    TsviValueItem *first = item.Top10Items()->Add();
    first->SetValue(80);
    first->Data = QStringLiteral("<i>found</i>");
    // The item now has more competitor values than the project has records for; its row must still
    // appear, numbered C2 with an empty title.
    item.Top10Items()->Add()->SetValue(10); // no competitor record: empty URL
    const QString html = GetItemAnalysis(&item, &project);
    EXPECT_TRUE(html.contains(QLatin1String("title=\"https://a.example/?q=&quot;&gt;&lt;script&gt;\"")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("&lt;i&gt;found&lt;/i&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("<tr class=\"odd\"><td align=\"right\" valign=\"top\"><a href=\"#C2\" title=\"\">")));
}

TEST_F(ItemHtml, WikiLinksOnlyWhereTheWikiHasAPage)
{
    struct Case
    {
        int id, recCase, language;
        bool page;
    };
    // The page can depend on item, case and language: 257 has none for case 1 but one for case 2,
    // and 259 with case 1 has one only in language 2.
    const Case cases[] = {
        {257, 1, 1, false}, {257, 1, 2, false}, {257, 2, 1, true},  {259, 1, 1, false},
        {259, 1, 2, true},  {263, 0, 1, false}, {2148, 0, 2, false}, {1793, 0, 1, true},
    };
    g_WikiURLGerman = QStringLiteral("https://wiki.example/de");
    for (const Case &c : cases)
        EXPECT_EQ(!WikiAddress(c.id, c.recCase, c.language).isEmpty(), c.page)
            << c.id << "/" << c.recCase << "/" << c.language;
    // Without a base address even item 1793, which has a page in the table above, gets no link,
    // and the report leaves out the wiki row: rowspan falls from 6 to 5.
    g_WikiURL.clear();
    EXPECT_TRUE(WikiAddress(1793, 0, 1).isEmpty());
    const QString html = GetItemAnalysis(&item, &project);
    EXPECT_TRUE(html.contains(QLatin1String("rowspan=\"5\"")));
    EXPECT_FALSE(html.contains(QLatin1String("doku.php")));
}

TEST_F(ItemHtml, ItemNotReadyShowsOnlyDescriptionAndImportance)
{
    // SetUp has already filled in a value and a recommendation, so the item looks finished but for
    // this flag.
    item.Ready = false;
    item.Data = QStringLiteral("secret data");
    const QString html = GetItemAnalysis(&item, &project);
    EXPECT_FALSE(html.contains(QLatin1String("secret data")));
    EXPECT_TRUE(html.contains(QLatin1String("<tr class=\"disabled\"><td class=\"spalteName\">Description:")));
}

TEST(TechnicalCrawl, ProgressNeverFullWhileTheCrawlGoesOn)
{
    struct Case
    {
        // The first three fields are what the crawl has reached, the last two the bar that must
        // come of it; a maxPages of 0 means no limit.
        int processed, found, maxPages;
        int position, max;
    } cases[] = {
        {1, 40, 1000, 1, 40},  // many links found early: far from full
        {40, 40, 1000, 40, 41}, // every page found is done, more may come
        {10, 500, 20, 10, 20},  // the page limit caps the bar
        {20, 500, 20, 20, 21},  // at the limit the crawl is still finishing
        {3, 8, 0, 3, 8},        // no limit
    };
    for (const Case &c : cases) {
        // The bar's end is the smaller of found and maxPages, and one more than the position once
        // that is reached. With 10 of 500 pages and a limit of 20 it shows 10 of 20; at 20 pages
        // it shows 20 of 21.
        const TCrawlProgress bar = CrawlProgress(c.processed, c.found, c.maxPages);
        EXPECT_EQ(bar.Position, c.position) << c.processed << "/" << c.found;
        EXPECT_EQ(bar.Max, c.max) << c.processed << "/" << c.found;
        // Holds for each row: a full bar would tell the user that the crawl is over.
        EXPECT_LT(bar.Position, bar.Max);
    }
}
