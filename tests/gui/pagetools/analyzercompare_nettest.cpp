// The analyzer's Compare and Top 10 Compare pages against pages served on
// 127.0.0.1: what is fetched, in which order the pages stand, what the
// reports name, and that the progress and the commands stay in bounds.
#include "pagetools/ztAnalyzerCompare.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztReportBrowser.h"
#include "fixtures/HttpTestServer.h"
#include "gui/sitetools/SiteToolsViewFixture.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ThisAndThat.h"
#include "web/ztFetchURL.h"
#include "web/ztRankEngines_v7.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using vx::test::HttpReply;

namespace {

// Puts the title into the title tag, the description and the heading, so Page("Cheap Flights",
// ...) also gives the description "Cheap Flights page". Both arguments are joined in as they are,
// without escaping, so they have to be valid inside HTML.
QByteArray Page(const QByteArray &ATitle, const QByteArray &ABody)
{
    return "<html><head><title>" + ATitle + "</title><meta name=\"description\" content=\"" + ATitle
           + " page\"></head><body><h1>" + ATitle + "</h1><p>" + ABody + "</p></body></html>";
}

QString ReadText(const QString &AFile)
{
    return QString::fromUtf8(vx::test::readFile(AFile));
}

// The report as a PDF beside the screenshots, for a person to look at (the
// browser's picture is not part of a widget grab).
void SaveReportPicture(const QString &AReport, const QString &AName)
{
    // Without this variable the function ends here, and an ordinary run writes no PDF.
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The hook is replaced just around the conversion, so a request to open the document ends in
    // this lambda and starts no viewer. Afterwards it is set to null, not to an earlier value.
    vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    HTML2PDF(AReport, dir + QLatin1Char('/') + AName + QStringLiteral(".pdf"));
    vx::DMUserPrompts::OpenDocument = nullptr;
}

// The site tools' project fixture (folders, data module, loopback server, an
// open project, prompts collected) with the pages to compare.
class AnalyzerCompareTest : public SiteToolsViewTest
{
protected:
    // Google Test calls this once before the first test of the suite. The static is built on that
    // call and lives until the program ends, so it outlasts the fixture of each single test.
    static void SetUpTestSuite()
    {
        static vx::test::TestEnv suiteEnv; // the browser profiles keep their first home
        TempFolder = GetTempFolder();
    }
    void SetUp() override
    {
        // The base fixture goes first: the environment, the server and the project used below are
        // inherited from it.
        SiteToolsViewTest::SetUp();
        g_ReportFolder = env.path(QStringLiteral("reports/"));
        srv.route(QStringLiteral("/mine.html"), HttpReply::html(Page("Cheap Flights", "cheap flights online")));
        srv.route(QStringLiteral("/theirs.html"), HttpReply::html(Page("Other", "nothing about it")));
        // One handler serves every path that begins with /c, so a test can ask for as many
        // competitors as it likes without routes of its own. The path goes into the title, which
        // tells the pages apart.
        srv.routePrefix(QStringLiteral("/c"), [](const vx::test::HttpRequest &r) {
            return HttpReply::html(Page("Competitor " + r.path.toUtf8(), "cheap flights"));
        });
        project.URL = srv.url("/mine.html");
        // An address that fails the check is not taken anyway.
        vx::DMUserPrompts::Confirm = [](const QString &) { return false; };
        // The hook is static and outlives the test, while the new lambda holds this fixture's
        // pointer. The old value is therefore kept here and put back in TearDown.
        m_openExternal = TReportBrowser::OpenExternal;
        TReportBrowser::OpenExternal = [this](const QUrl &u) { opened << u.toString(); };
    }
    void TearDown() override
    {
        // Put back before the fixture goes, or a later call would write into the list of a
        // destroyed test.
        TReportBrowser::OpenExternal = m_openExternal;
        SiteToolsViewTest::TearDown();
    }

    // A Top 10 page with the user's page and the keyword typed in.
    std::unique_ptr<TAnalyzerTop10Page> top10Page(const QString &AKeyword = QStringLiteral("cheap flights"))
    {
        // The engine box is left unfilled: a test that needs a search engine calls
        // RefillEngineCombo and picks an entry itself. An empty keyword argument gives a page on
        // which the keyword is still missing.
        auto page = std::make_unique<TAnalyzerTop10Page>();
        page->resize(1100, 600);
        page->URLCombo()->setEditText(srv.url("/mine.html"));
        page->KeywordCombo()->setEditText(AKeyword);
        return page;
    }
    QStringList competitors(int ACount) const
    {
        // Counting starts at 1: competitors(3) gives /c1.html, /c2.html and /c3.html on the
        // loopback server, and competitors(0) an empty list.
        QStringList urls;
        for (int i = 1; i <= ACount; ++i)
            urls << srv.url(QStringLiteral("/c%1.html").arg(i));
        return urls;
    }

    // Addresses handed to the external browser, collected instead of being opened.
    QStringList opened;
    std::function<void(const QUrl &)> m_openExternal;
};

// ---- Compare -------------------------------------------------------------------

TEST_F(AnalyzerCompareTest, ComparesTwoPagesAndNamesBothInTheReport)
{
    TAnalyzerComparePage page;
    page.resize(1200, 700);
    page.show();
    page.URLCombo()->setEditText(srv.url("/mine.html"));
    page.CompareToCombo()->setEditText(srv.url("/theirs.html"));
    // Raw text goes in; the report shows it as text, escaped once.
    page.KeywordCombo()->setEditText(QStringLiteral("cheap <b>flights</b> & more"));
    ASSERT_TRUE(page.CanCompare());

    page.Compare();

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    TSiteCheckUrlItems *items = page.Manager()->XMLUrlItems();
    // An ASSERT, since the loop below reads items 0 and 1 and must not run on a shorter list.
    ASSERT_EQ(items->Count(), 2);
    const QStringList expected{srv.url("/mine.html"), srv.url("/theirs.html")};
    // The user's page has to be item 0 and the page compared with it item 1. Just the paths are
    // matched, so a different spelling of scheme or host would not fail the test.
    for (int i = 0; i < 2; ++i) {
        const TSiteCheckUrlItem *item = items->GetItem(i);
        EXPECT_EQ(QUrl(item->Loc).path(), QUrl(expected[i]).path());
        EXPECT_EQ(item->PrimaryKeyword, QStringLiteral("cheap <b>flights</b> & more"));
        EXPECT_EQ(item->Status, tsCompleted) << item->Loc.toStdString();
        EXPECT_GT(item->Rating, 0);
    }
    // A single request means that the first address gets no online check of its own; the one hit
    // is the analysis fetching the page.
    EXPECT_EQ(srv.requestCount(QStringLiteral("/mine.html")), 1);
    EXPECT_EQ(srv.requestCount(QStringLiteral("/theirs.html")), 2); // the online check, then the page

    const QString file = page.ReportFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("compare_docs.html"));
    // The "x" is a dummy file name. It makes absolutePath() drop the last part and return the
    // report folder without its closing slash, the same form as on the left side.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(g_ReportFolder + "x").absolutePath());
    const QString report = ReadText(file);
    EXPECT_TRUE(report.contains(QStringLiteral("/mine.html")));
    EXPECT_TRUE(report.contains(QStringLiteral("/theirs.html")));
    // Three checks pin down one level of escaping. The keyword's "<b>" must appear as "&lt;b&gt;",
    // must not appear raw, and must not have become "&amp;lt;b&amp;gt;", which a second pass would
    // make of it.
    EXPECT_TRUE(report.contains(QStringLiteral("cheap &lt;b&gt;flights&lt;/b&gt; &amp; more")));
    EXPECT_FALSE(report.contains(QStringLiteral("<b>flights</b>")));
    EXPECT_FALSE(report.contains(QStringLiteral("&amp;lt;")));
    EXPECT_TRUE(page.HasItems());

    vx::test::saveScreenshot(&page, QStringLiteral("analyzer_compare"));
    SaveReportPicture(file, QStringLiteral("analyzer_compare_report"));

    // Closing the project has to leave the page as if nothing had run: no items, no report name
    // and an empty base address.
    page.CloseProject();
    EXPECT_FALSE(page.HasItems());
    EXPECT_TRUE(page.ReportFile().isEmpty());
    EXPECT_EQ(page.Manager()->BaseURL(), QString());
}

TEST_F(AnalyzerCompareTest, InvalidSecondURLStopsBeforeAnythingIsFetched)
{
    struct Case
    {
        const char *name;
        QString target;
    };
    // Port 1 on the loopback address normally has no listener, so the connection is refused at
    // once and the online check fails without leaving the machine.
    const QString closedPort = QStringLiteral("http://127.0.0.1:1/");
    const QList<Case> cases{
        {"not an address", QStringLiteral("http://exa mple^^.com/x y")},
        {"nobody answers", closedPort},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's warnings and the server's log. Without clearing them the
        // second case would find two warnings where one is expected.
        warnings.clear();
        srv.clearLog();
        TAnalyzerComparePage page;
        page.URLCombo()->setEditText(srv.url("/mine.html"));
        page.CompareToCombo()->setEditText(c.target);
        page.KeywordCombo()->setEditText(QStringLiteral("flights"));

        page.Compare();

        // Called without a path this counts the requests for all pages, so it also shows that the
        // user's valid page was not loaded before the second address was checked.
        EXPECT_EQ(srv.requestCount(), 0);
        EXPECT_FALSE(page.HasItems());
        EXPECT_TRUE(page.ReportFile().isEmpty());
        // Exactly one warning, and an ASSERT because the next checks read warnings[0].
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Could not validate URL: "))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(c.target.trimmed()));
    }
}

TEST_F(AnalyzerCompareTest, CompareIsOfferedOnlyForTwoDifferentAddressesAndAKeyword)
{
    // A blocked comparison names the box the user has to fill.
    struct Case
    {
        const char *name;
        QString first, second, keyword;
        const char *missing; // the box named, empty when the comparison can start
    };
    const QString a = QStringLiteral("http://127.0.0.1/a.html");
    const QString b = QStringLiteral("http://127.0.0.1/b.html");
    // Each incomplete row breaks one condition and leaves the others met, so the text can name
    // just that box. The keyword of two blanks has to count as no keyword.
    const QList<Case> cases{
        {"complete", a, b, QStringLiteral("k"), ""},
        {"same page twice", a, a, QStringLiteral("k"), "another page"},
        {"no second page", a, QString(), QStringLiteral("k"), "\"Compare to:\""},
        {"no keyword", a, b, QStringLiteral("  "), "\"Keyword:\""},
        {"first is not an address", QStringLiteral("nonsense"), b, QStringLiteral("k"), "\"URL:\""},
    };
    TAnalyzerComparePage page;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page.URLCombo()->setEditText(c.first);
        page.CompareToCombo()->setEditText(c.second);
        page.KeywordCombo()->setEditText(c.keyword);
        const QString missing = page.MissingForCompare();
        // The first character of "" is the terminating zero, so !*c.missing is true for the
        // complete row and false for the others.
        EXPECT_EQ(page.CanCompare(), !*c.missing);
        EXPECT_EQ(missing.isEmpty(), !*c.missing) << missing.toStdString();
        // contains() is true for an empty search text, so this line proves nothing for the
        // complete row; the check above covers it by asking for an empty message.
        EXPECT_TRUE(missing.contains(QString::fromUtf8(c.missing))) << missing.toStdString();
    }
}

TEST_F(AnalyzerCompareTest, TopTenCommandsNameWhatIsMissing)
{
    // Keyword and engine are both missing at first, and the message has to name the engine. Once
    // an engine is chosen it moves on to the keyword. The argument false asks about a run from
    // search results, true about one from the competitors list.
    auto page = top10Page(QString());
    EXPECT_FALSE(page->CanAnalyseFromSERP());
    EXPECT_TRUE(page->MissingForTop10(false).contains(QStringLiteral("\"Engine:\"")));
    page->RefillEngineCombo();
    // With an empty list setCurrentIndex(0) would select nothing, and the keyword checks below
    // would fail for a reason that has nothing to do with them.
    ASSERT_GT(page->EngineCombo()->count(), 0);
    page->EngineCombo()->setCurrentIndex(0);
    EXPECT_TRUE(page->MissingForTop10(false).contains(QStringLiteral("\"Keyword:\"")));
    page->KeywordCombo()->setEditText(QStringLiteral("cheap flights"));
    EXPECT_TRUE(page->CanAnalyseFromSERP());
    EXPECT_EQ(page->MissingForTop10(false), QString());

    // Competitors can come from the manual list or from the summary's top ten, so both are emptied
    // before the command is expected to be off. A single address is enough to bring it back.
    project.CompetitorURLs()->Clear();
    project.Summary()->Top10()->Clear();
    EXPECT_FALSE(page->CanAnalyseCompetitors());
    EXPECT_TRUE(page->MissingForTop10(true).contains(QStringLiteral("competitors")));
    project.CompetitorURLs()->SetList(competitors(1));
    EXPECT_TRUE(page->CanAnalyseCompetitors());
}

// ---- URL and keyword combos ------------------------------------------------------

TEST_F(AnalyzerCompareTest, URLCombosListTheCrawledPagesAndFillTheKeywords)
{
    // A manager of its own stands for the site crawl. It is separate from the managers inside the
    // two pages, which hold the items of their comparisons.
    TSiteCheckManager site;
    TSiteCheckUrlItem *root = site.XMLUrlItems()->Add();
    root->Loc = QStringLiteral("http://127.0.0.1/");
    root->OptimKeywords = QStringList{QStringLiteral("cheap flights"), QStringLiteral("flights")};
    // With no primary keyword the Compare page has to fall back on the first entry of
    // OptimKeywords, here "cheap flights".
    root->PrimaryKeyword = QString();

    TAnalyzerComparePage compare;
    TAnalyzerTop10Page top10;
    compare.RefillURLCombos(&site);
    top10.RefillURLCombos(&site);

    // A crawl of the start page alone asks for a site analysis first.
    for (QComboBox *combo : {compare.URLCombo(), top10.URLCombo()}) {
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), root->Loc);
        EXPECT_EQ(combo->itemText(1), QStringLiteral("<Please run first a SEO Analysis>"));
        EXPECT_EQ(combo->currentIndex(), 0);
    }
    // The second box gets the page without the hint entry, so it has one row where the URL boxes
    // have two.
    ASSERT_EQ(compare.CompareToCombo()->count(), 1);
    EXPECT_EQ(compare.CompareToCombo()->itemText(0), root->Loc);

    // Choosing the page: the Compare keyword becomes the page's first
    // keyword (no primary one); the Top 10 keyword typed stays.
    top10.KeywordCombo()->setEditText(QStringLiteral("typed"));
    // Qt emits activated() when the user picks an entry, not when code changes the index, so the
    // test sends the signal itself.
    emit compare.URLCombo()->activated(0);
    emit top10.URLCombo()->activated(0);
    EXPECT_EQ(compare.KeywordCombo()->count(), 2);
    EXPECT_EQ(compare.KeywordCombo()->currentText(), QStringLiteral("cheap flights"));
    EXPECT_EQ(top10.KeywordCombo()->count(), 2);
    EXPECT_EQ(top10.KeywordCombo()->currentText(), QStringLiteral("typed"));

    // "flights" is the second of the optimised keywords, so finding it chosen shows that the
    // primary keyword goes before the order of the list.
    root->PrimaryKeyword = QStringLiteral("flights");
    emit compare.URLCombo()->activated(1); // the hint entry is bound to the page too
    EXPECT_EQ(compare.KeywordCombo()->currentText(), QStringLiteral("flights"));

    // With more pages the lists hold the pages only; a typed address stays.
    site.XMLUrlItems()->Add()->Loc = QStringLiteral("http://127.0.0.1/b.html");
    // The box now holds text that matches no entry. Refilling must replace the entries, two pages
    // and no hint, without touching that text.
    compare.URLCombo()->setEditText(QStringLiteral("http://127.0.0.1/typed.html"));
    compare.RefillURLCombos(&site);
    EXPECT_EQ(compare.URLCombo()->count(), 2);
    EXPECT_EQ(compare.URLCombo()->currentText(), QStringLiteral("http://127.0.0.1/typed.html"));
}

// ---- Top 10 Compare ------------------------------------------------------------

TEST_F(AnalyzerCompareTest, UserPageStandsFirstAndOnceWhicheverListTheCompetitorsComeFrom)
{
    struct Case
    {
        const char *name;
        TCompetitorMode mode;
        QString userSpelling; // how the list spells the user's page
    };
    const QList<Case> cases{
        {"manual list, same spelling", cmManual, srv.url("/mine.html")},
        {"manual list with entries that are no web pages", cmManual, QStringLiteral("file:///etc/hostname")},
        {"manual list, other letter case", cmManual, srv.url("/mine.html").toUpper()},
        {"summary's top ten", cmAuto, srv.url("/mine.html")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user's page goes into the middle: c1, user, c2, c3 must come out as user, c1, c2,
        // c3. In the row with a file address the list becomes c1, file, c2, c3, mailto, user, and
        // the two entries that are no web pages have to drop out, which leaves the same four.
        QStringList list = competitors(3);
        list.insert(1, c.userSpelling);
        if (c.userSpelling.startsWith(QStringLiteral("file:")))
            list << QStringLiteral("mailto:someone@127.0.0.1") << srv.url("/mine.html");
        // Just the list that the mode selects is filled. A run that read the other one would find
        // no competitors and show the user's page alone.
        project.CompetitorMode = c.mode;
        project.CompetitorURLs()->Clear();
        project.Summary()->Top10()->Clear();
        (c.mode == cmManual ? project.CompetitorURLs() : project.Summary()->Top10())->SetList(list);

        auto page = top10Page();
        page->AnalyseTop10(true);

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        const QStringList captions = page->GridModel()->Captions();
        // Five columns are the "Element" column and four pages; mid(1) below skips the first to
        // compare the pages by themselves.
        ASSERT_EQ(captions.size(), 5);
        EXPECT_EQ(captions.mid(1), QStringList{srv.url("/mine.html")} + competitors(3));
        EXPECT_EQ(page->Manager()->XMLUrlItems()->Count(), 4);
        EXPECT_EQ(srv.requestCount(), 4) << "each page is fetched once";
        // One row per factor, each cell a value in percent.
        ASSERT_GT(page->GridModel()->rowCount(), 30);
        for (const QStringList &row : page->GridModel()->Rows()) {
            ASSERT_EQ(row.size(), 5);
            EXPECT_TRUE(row[0].contains(QStringLiteral(": "))) << row[0].toStdString();
            for (int k = 1; k < 5; ++k)
                EXPECT_TRUE(row[k].endsWith(QStringLiteral(" %"))) << row[k].toStdString();
        }
        EXPECT_GT(page->LastTop10Time(), 0);
        // Cleared at the end of each round, so that the count of four requests starts from zero
        // for the next list.
        srv.clearLog();
    }
}

TEST_F(AnalyzerCompareTest, SearchResultsOfTheChosenEngineAreComparedWithTheUserPageFirst)
{
    // A result page that lists the user's page third, and a page of no results.
    QByteArray results = "<html><body><ol>";
    // The hits are listed as c1, c2, user, c3, so the expected order differs from the one found
    // and the move to the front can be seen.
    for (const QString &url : {srv.url("/c1.html"), srv.url("/c2.html"), srv.url("/mine.html"), srv.url("/c3.html")})
        results += "<li class=\"r\"><a href=\"" + url.toUtf8() + "\">result</a></li>";
    results += "</ol></body></html>";
    // The results are captured by value, because the server keeps the handler and may call it
    // independently of the local variable. The search text "nothing" selects the empty result
    // page.
    srv.route(QStringLiteral("/search"), [results](const vx::test::HttpRequest &r) {
        return HttpReply::html(r.query.queryItemValue(QStringLiteral("q")) == QStringLiteral("nothing")
                                   ? QByteArray("<html><body><ol></ol></body></html>")
                                   : results);
    });
    TEngineInfo *engine = DM->RankEngines->Engines()->Add();
    engine->Text = QStringLiteral("Loopback Search");
    // $SEARCHTERM is where the keyword goes, and it reaches the handler above as the query value
    // q. TitleBegin has to match the markup written before each hit in the result page.
    engine->URL = srv.url("/search?q=$SEARCHTERM");
    engine->TitleBegin = QStringLiteral("<li class=\"r\">");
    // exchange() sets the pause to zero and returns the old value. The setting is static and
    // shared with other tests, so it is put back after the loop.
    const int settle = std::exchange(TfrmFetchURL::SettlePauseMs, 0);

    struct Case
    {
        QString keyword;
        QStringList pages;
    };
    // The second case shows that a search without hits is no error: the run goes on with the
    // user's page alone and gives no warning.
    const QList<Case> cases{
        {QStringLiteral("cheap flights"), QStringList{srv.url("/mine.html"), srv.url("/c1.html"), srv.url("/c2.html"),
                                                      srv.url("/c3.html")}},
        {QStringLiteral("nothing"), QStringList{srv.url("/mine.html")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        auto page = top10Page(c.keyword);
        page->RefillEngineCombo();
        page->EngineCombo()->setCurrentIndex(page->EngineCombo()->findText(engine->Text));
        ASSERT_TRUE(page->CanAnalyseFromSERP());

        page->AnalyseTop10(false);

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(page->GridModel()->Captions().mid(1), c.pages);
        EXPECT_GT(page->GridModel()->rowCount(), 0);
        EXPECT_EQ(frmFetchURL, nullptr) << "the progress window stays open";
    }
    TfrmFetchURL::SettlePauseMs = settle;
    // Objects released with deleteLater() are destroyed when the event loop handles that event,
    // and no loop runs here. Delivering the events by hand removes the windows before the fixture
    // is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed fetch windows
}

TEST_F(AnalyzerCompareTest, WithoutAnEngineTheRunFailsBeforeAnythingIsFetched)
{
    // RefillEngineCombo is not called, so no engine is chosen, though address and keyword are
    // complete.
    auto page = top10Page();
    page->AnalyseTop10(false);

    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Engine:"))) << warnings[0].toStdString();
    EXPECT_EQ(srv.requestCount(), 0);
    EXPECT_FALSE(page->HasItems());
    // Zero stands for no completed run; the same value is expected after a stop and after closing
    // the project.
    EXPECT_EQ(page->LastTop10Time(), 0);
    EXPECT_EQ(frmFetchURL, nullptr);
}

TEST_F(AnalyzerCompareTest, EmptyCompetitorListGivesTheElementAndUserColumnsOnly)
{
    // The manual mode is set but its list is left empty, so the grid must still rate the user's
    // page and show it beside the element names.
    project.CompetitorMode = cmManual;
    auto page = top10Page();
    page->AnalyseTop10(true);

    EXPECT_EQ(page->GridModel()->Captions(), (QStringList{QStringLiteral("Element"), srv.url("/mine.html")}));
    EXPECT_EQ(page->Grid()->header()->count(), 2);
    EXPECT_GT(page->GridModel()->rowCount(), 0);
    EXPECT_EQ(page->Grid()->header()->sectionSize(0), 200);
}

TEST_F(AnalyzerCompareTest, ProgressStaysWithinTheBarForAnyNumberOfPages)
{
    project.CompetitorMode = cmManual;
    for (int count : {0, 3, 10, 14}) {
        SCOPED_TRACE(count);
        project.CompetitorURLs()->SetList(competitors(count));
        auto page = top10Page();
        page->AnalyseTop10(true);
        const QList<int> positions = page->ProgressPositions();
        // One position per page, the user's page included: no competitors give a single step that
        // is already 100, and 14 give 15 steps. Strictly rising values that end at 100 cannot pass
        // the end of the bar. The 14 also show that the list is not cut at ten.
        ASSERT_EQ(positions.size(), count + 1);
        for (int i = 1; i < positions.size(); ++i)
            EXPECT_GT(positions[i], positions[i - 1]);
        EXPECT_EQ(positions.last(), 100);
    }
}

// The ways a run is ended while the first page comes in.
struct StopWay
{
    const char *name;
    // Receives the page under test. The two ways through the progress window ignore it and act on
    // the global frmFetchURL, which has to exist at that moment.
    std::function<void(TAnalyzerPageBase *)> stop;
};
const QList<StopWay> &StopWays()
{
    static const QList<StopWay> ways{
        {"the view's Stop", [](TAnalyzerPageBase *APage) { APage->Stop(); }},
        {"Cancel in the progress window",
         [](TAnalyzerPageBase *) {
             // A failed ASSERT leaves just this lambda, not the test. That is enough to keep the
             // next line from using a null window.
             ASSERT_NE(frmFetchURL, nullptr);
             frmFetchURL->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
         }},
        {"Escape in the progress window",
         [](TAnalyzerPageBase *) {
             ASSERT_NE(frmFetchURL, nullptr);
             frmFetchURL->reject();
         }},
    };
    return ways;
}

void StopOnFirstPage(TAnalyzerPageBase *APage, const StopWay &AWay)
{
    // Has to be connected before the run starts. The stop is called from inside the signal, when
    // item 0, the user's page, is completed and the run has not yet moved on. With APage as
    // context the connection ends together with the page.
    QObject::connect(APage->Manager(), &TSiteCheckManager::OnUpdateTreeNode, APage,
                     [APage, AWay](TSiteCheckUrlItem *AItem) {
                         if (AItem->Status == tsCompleted && AItem->Index() == 0)
                             AWay.stop(APage);
                     });
}

TEST_F(AnalyzerCompareTest, StoppingEndsTheTopTenRunBeforeTheNextPageWithColumnsButNoRows)
{
    project.CompetitorMode = cmManual;
    project.CompetitorURLs()->SetList(competitors(4));
    for (const StopWay &way : StopWays()) {
        SCOPED_TRACE(way.name);
        srv.clearLog();
        auto page = top10Page();
        StopOnFirstPage(page.get(), way);
        page->AnalyseTop10(true);

        // Six columns are "Element", the user's page and four competitors. They are in place
        // although just one page was fetched, while the rows are left out because the run did not
        // finish.
        EXPECT_EQ(page->GridModel()->columnCount(), 6);
        EXPECT_EQ(page->GridModel()->rowCount(), 0);
        EXPECT_EQ(page->LastTop10Time(), 0);
        EXPECT_EQ(srv.requestCount(), 1) << "pages after the stop were fetched";
        EXPECT_EQ(frmFetchURL, nullptr) << "the progress window stays open";
        EXPECT_FALSE(page->Running());
    }
}

TEST_F(AnalyzerCompareTest, StoppingAComparisonSkipsTheSecondPageButStillGivesTheReport)
{
    for (const StopWay &way : StopWays()) {
        SCOPED_TRACE(way.name);
        TAnalyzerComparePage page;
        page.URLCombo()->setEditText(srv.url("/mine.html"));
        page.CompareToCombo()->setEditText(srv.url("/theirs.html"));
        page.KeywordCombo()->setEditText(QStringLiteral("flights"));
        StopOnFirstPage(&page, way);
        // Cleared after the boxes are filled and right before the run, so the counts below belong
        // to this way of stopping alone.
        srv.clearLog();
        page.Compare();

        // A full comparison asks for this page twice, once for the online check and once for its
        // content. One request means that the check came before the stop and the content was not
        // fetched.
        EXPECT_EQ(srv.requestCount(QStringLiteral("/theirs.html")), 1) << "only its online check";
        ASSERT_EQ(page.Manager()->XMLUrlItems()->Count(), 2);
        EXPECT_NE(page.Manager()->XMLUrlItems()->GetItem(1)->Status, tsCompleted);
        EXPECT_FALSE(page.ReportFile().isEmpty());
        EXPECT_EQ(frmFetchURL, nullptr);
    }
}

TEST_F(AnalyzerCompareTest, TopTenReportListsThePagesWithTheUserFirst)
{
    project.CompetitorMode = cmManual;
    // An address from outside goes into the table as text.
    const QString hostile = srv.url("/c9.html?x=\"><b>bold</b>");
    project.CompetitorURLs()->SetList(competitors(2) + QStringList{hostile});
    project.UserURLs()->SetList({srv.url("/mine.html")});
    auto page = top10Page(QStringLiteral("cheap \"flights\""));
    page->show();
    page->AnalyseTop10(true);
    ASSERT_TRUE(page->HasItems());

    const QString file = page->GenerateReport();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("top10compare.html"));
    // This report goes to the Reports folder of the project, while the two-page comparison writes
    // to g_ReportFolder.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(GetProjectFolder(&project) + "Reports").absolutePath());
    const QString report = ReadText(file);
    const qsizetype user = report.indexOf(QStringLiteral("/mine.html"));
    const qsizetype first = report.indexOf(QStringLiteral("/c1.html"));
    // indexOf() returns -1 for text not found, and -1 would pass the "user before first"
    // comparison, so both positions are checked beforehand.
    ASSERT_GE(user, 0);
    ASSERT_GE(first, 0);
    EXPECT_LT(user, first);
    EXPECT_TRUE(report.contains(QStringLiteral("/c2.html")));
    EXPECT_FALSE(report.contains(QStringLiteral("<b>bold</b>")));
    EXPECT_TRUE(report.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
    EXPECT_EQ(page->ReportFile(), file);

    vx::test::saveScreenshot(page.get(), QStringLiteral("analyzer_top10"));
    SaveReportPicture(file, QStringLiteral("analyzer_top10_report"));

    page->CloseProject();
    // The column left over is the "Element" column; the pages' columns go with the project.
    EXPECT_EQ(page->GridModel()->columnCount(), 1);
    EXPECT_EQ(page->LastTop10Time(), 0);
    EXPECT_FALSE(page->HasItems());
}

TEST_F(AnalyzerCompareTest, HeaderCommandsOpenOnlyWebAddresses)
{
    struct Case
    {
        QString caption;
        bool opens;
    };
    // The scheme decides, in either letter case: HTTPS in capitals opens, while file, javascript
    // and an address without a scheme are refused with a warning.
    const QList<Case> cases{
        {QStringLiteral("http://127.0.0.1/a.html"), true},
        {QStringLiteral("HTTPS://127.0.0.1/b.html"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("/relative/page.html"), false},
    };
    // No run is needed, as the captions go straight into the grid model. Column 0 is the element
    // column, so the first address added becomes column 1 and case k - 1 belongs to column k.
    auto page = top10Page();
    for (const Case &c : cases)
        page->GridModel()->AddColumn(c.caption);
    for (int k = 1; k <= cases.size(); ++k) {
        const Case &c = cases[k - 1];
        SCOPED_TRACE(c.caption.toStdString());
        opened.clear();
        warnings.clear();
        page->OpenURL(k);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        EXPECT_EQ(warnings.size(), c.opens ? 0 : 1);
        // Copying is not limited to web addresses: the caption lands on the clipboard unchanged
        // for the refused ones too.
        page->CopyURL(k);
        EXPECT_EQ(QApplication::clipboard()->text(), c.caption);
    }
    // The last case opened nothing, so the list is empty before this call and has to stay empty.
    page->OpenURL(0); // the element column names no page
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
