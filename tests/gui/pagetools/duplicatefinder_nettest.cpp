// The duplicate content finder end to end on a site served from 127.0.0.1:
// two near-copies, one unrelated page, a picture; the report, its history,
// the CSV export and Cancel.
#include "pagetools/ztDuplicateFinder.h"

#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztReportSaveDialogs.h"
#include "fixtures/HttpTestServer.h"
#include "pagetools/ztDuplicateCompare.h"
#include "pagetools/ztDuplicateGrid.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QListView>
#include <QTableView>
#include <gtest/gtest.h>

using vx::test::HttpReply;

namespace {

// Neither argument is escaped, so a test can put links into the body as markup for the crawler to
// follow.
QByteArray page(const QByteArray &title, const QByteArray &body)
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Builds repeatable filler text with a linear congruential generator: the same seed gives the same
// words on every run, so the similarity limits in the tests stay stable. Two seeds draw on the
// same vocabulary, so their texts differ in the order and frequency of words and not in the words
// themselves.
QByteArray prose(int seed, int words)
{
    static const char *vocabulary[] = {"search", "engine", "robot", "index", "page", "content", "duplicate",
                                       "site", "crawler", "ranking", "keyword", "title", "meta", "link"};
    QByteArray text;
    // Unsigned arithmetic wraps by definition, where a signed overflow would be undefined. With 32
    // bits, seed 1 starts at 2654435762 and seed 2 wraps round to 1013904227.
    unsigned x = unsigned(seed) * 2654435761u + 1;
    for (int i = 0; i < words; ++i) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the word is picked from
        // the bits above 16. The 14 is the length of the vocabulary and has to change with it, or
        // the index leaves the array or misses words.
        text += vocabulary[(x >> 16) % 14];
        text += ' ';
    }
    return text;
}

// Googletest builds a new fixture for each test, so server, report folder and view are fresh every
// time. The settings and prompt hooks are globals and outlive the fixture, which is why SetUp
// assigns them and TearDown clears the hooks.
class DuplicateFinder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static vx::test::TestEnv env; // the browser profiles keep their first home
    }
    void SetUp() override
    {
        // The routes and the addresses from srv.url() need a running server. A failed ASSERT
        // leaves SetUp at once, and googletest then skips the test body.
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        // Pages a and b share these 200 words and b adds four more, which makes them the
        // near-copies. The text ends in a space, so the added words don't merge with the last one.
        // Page c has another seed and 150 words.
        const QByteArray shared = prose(1, 200);
        srv.route(QStringLiteral("/index.html"),
                  HttpReply::html(page("Home", "<a href=\"a.html\">A</a> <a href=\"b.html\">B</a> "
                                               "<a href=\"c.html\">C</a> <a href=\"pic.png\">P</a> "
                                               "<a href=\"doc.txt\">T</a>")));
        srv.route(QStringLiteral("/a.html"), HttpReply::html(page("A", shared)));
        srv.route(QStringLiteral("/b.html"), HttpReply::html(page("B", shared + "and one more line")));
        srv.route(QStringLiteral("/c.html"), HttpReply::html(page("C", prose(2, 150))));
        // The body is no real picture; the content type alone declares it one.
        srv.route(QStringLiteral("/pic.png"), HttpReply{200, {}, {{"Content-Type", "image/png"}}, "PNG"});
        srv.route(QStringLiteral("/doc.txt"), HttpReply::text("plain text, not a page"));
        g_ReportFolder = reports.path() + QLatin1Char('/');
        // These limits and skip lists are process-wide, so they are set before each view is
        // created and no value from an earlier test can steer the crawl.
        g_CheckerMaxLevel = 10;
        g_CheckerMaxPagesCount = 100;
        g_CheckerDefaultPage = QStringLiteral("index.html");
        g_CheckerFolderToSkip.clear();
        g_CheckerSkipLinksText.clear();
        view = TZTCustomForm::CreateView<TfrmDuplicateFinder>();
        view->resize(1100, 700);
        view->show();
        // Both hooks answer at once: no question waits for a user, and no document is really
        // opened.
        vx::DMUserPrompts::Confirm = [](const QString &) { return true; };
        vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    }
    void TearDown() override
    {
        TZTCustomForm::FreeView(view);
        vx::DMUserPrompts::Confirm = nullptr;
        vx::DMUserPrompts::OpenDocument = nullptr;
        TSaveDialog::Prompt = nullptr;
    }

    // Runs a complete scan from the given path and returns false if it hasn't finished within 60
    // seconds. The spy is connected before StartScan, so even a signal sent during that call is
    // counted. ScanURL is a global and has to be set first.
    bool run(const QString &APath)
    {
        QSignalSpy finished(view, &TfrmDuplicateFinder::RunFinished);
        ScanURL = srv.url(APath);
        view->StartScan(true);
        return vx::waitUntil([&] { return !finished.isEmpty(); }, 60000);
    }
    // The position in the URL list is also the page's index in the matrix and its row in the grid;
    // its column is one higher, because column 0 holds the paths. An address that isn't listed
    // gives -1.
    int pageOf(const QString &APath) const { return int(view->Grid()->URLs().indexOf(srv.url(APath))); }
    // Both paths must be pages of the grid, since a -1 from pageOf would go straight into the
    // matrix as an index.
    double similarity(const QString &A, const QString &B) const
    {
        return view->Grid()->Matrix().At(pageOf(A), pageOf(B));
    }

    vx::test::HttpTestServer srv;
    vx::test::FakeMainForm mainForm;
    QTemporaryDir reports;
    // Released in TearDown, before the server, the main form and the report folder are destroyed
    // along with the fixture.
    TfrmDuplicateFinder *view = nullptr;
};

} // namespace

TEST_F(DuplicateFinder, NearCopiesStandOutInTheGrid)
{
    ASSERT_TRUE(run(QStringLiteral("/index.html")));
    TDuplicateGridModel *grid = view->Grid();
    // The HTML pages only: no picture, no text file.
    ASSERT_EQ(grid->PageCount(), 4) << grid->URLs().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(pageOf(QStringLiteral("/pic.png")), -1);
    EXPECT_EQ(pageOf(QStringLiteral("/doc.txt")), -1);
    // One column for the paths plus one for each of the four pages.
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_GT(similarity(QStringLiteral("/a.html"), QStringLiteral("/b.html")), 90.0)
        << mainForm.status.value(1).toStdString() << " cached: "
        << view->Crawler()->XMLUrlItems()->Items(pageOf(QStringLiteral("/a.html")))->CachedFile.toStdString();
    EXPECT_LT(similarity(QStringLiteral("/a.html"), QStringLiteral("/c.html")), 20.0);
    EXPECT_LT(similarity(QStringLiteral("/index.html"), QStringLiteral("/b.html")), 20.0);
    // Symmetric, the diagonal empty, cells as the grid shows them.
    const int a = pageOf(QStringLiteral("/a.html")), b = pageOf(QStringLiteral("/b.html"));
    // The same pair read from both sides. If a is 1 and b is 2, these are the cells (1, 3) and (2,
    // 2).
    EXPECT_EQ(grid->index(a, b + 1).data().toString(), grid->index(b, a + 1).data().toString());
    EXPECT_TRUE(grid->index(a, b + 1).data().toString().endsWith(QStringLiteral(" %")));
    EXPECT_EQ(grid->index(a, a + 1).data().toString(), QString());
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Original | Similar"));
    EXPECT_EQ(grid->index(a, 0).data().toString(), QStringLiteral("/a.html"));
    // Four pages make six pairs, and a with b is the one critical pair. It counts once although
    // the grid shows it in two cells.
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Compared documents: 4; Critical: 1"));
    // A late message of a finished crawl worker starts nothing again.
    QSignalSpy again(view, &TfrmDuplicateFinder::RunFinished);
    view->Crawler()->CheckPendingTask();
    // A signal that must not come can't be waited for, so the events run for a fixed time before
    // the spy is checked.
    vx::pumpFor(300);
    EXPECT_TRUE(again.isEmpty());
    EXPECT_FALSE(view->Comparing());
    EXPECT_GT(similarity(QStringLiteral("/a.html"), QStringLiteral("/b.html")), 90.0);

    // The selected pair side by side.
    view->sgResults->setCurrentIndex(grid->index(a, b + 1));
    // The row of the selected cell names the original, its column the similar page.
    EXPECT_EQ(view->tsOriginal->tabText(0), QStringLiteral("Original Page: ") + srv.url(QStringLiteral("/a.html")));
    EXPECT_EQ(view->tsSimilar->tabText(0), QStringLiteral("Similar Page: ") + srv.url(QStringLiteral("/b.html")));
    vx::pumpFor(1500);
    vx::test::saveScreenshot(view, QStringLiteral("duplicatefinder_grid"));

    // The report lists the near-copies only.
    const QString report = view->GenerateDuplicatesReport();
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("duplicates_")));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(f.readAll());
    // Links before the table must not be counted, so the text is cut at the marker. Without the
    // marker indexOf gives -1, mid returns the whole text, and the next check stops the test.
    const QString html = all.mid(all.indexOf(QStringLiteral("STATUS_TABLE")));
    ASSERT_NE(html, all);
    // The one critical pair contributes two linked cells, one for each of its pages.
    EXPECT_EQ(html.count(QStringLiteral("<td><a href=")), 2);
    EXPECT_TRUE(html.contains(srv.url(QStringLiteral("/b.html"))));
    EXPECT_FALSE(html.contains(QStringLiteral("<td><a href=\"") + srv.url(QStringLiteral("/c.html"))));
    view->pcMain->setCurrentIndex(1);
    vx::pumpFor(1500);
    vx::test::saveScreenshot(view, QStringLiteral("duplicatefinder_report"));

    // The grid as CSV: one line per grid line, the corner caption first.
    const QString csv = reports.path() + QStringLiteral("/grid.csv");
    // Stands in for the file dialog. The path is captured by value because the hook stays set
    // beyond this statement, until it is replaced below or cleared in TearDown.
    TSaveDialog::Prompt = [csv](const TSaveDialog &) { return csv; };
    view->acExportCSV->trigger();
    QFile c(csv);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(c.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header line and four page lines; the empty part after a final line break has been
    // dropped by the split.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Original | Similar")));
    EXPECT_TRUE(lines[a + 1].startsWith(QStringLiteral("/a.html;")));

    // The workbook is an .xlsx file (a zip archive).
    const QString xlsx = reports.path() + QStringLiteral("/grid.xlsx");
    TSaveDialog::Prompt = [xlsx](const TSaveDialog &) { return xlsx; };
    view->acExportExcel->trigger();
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_TRUE(x.read(2) == "PK");
}

TEST_F(DuplicateFinder, HistoryListsNumberedReportsOnly)
{
    // The files are empty, so the name alone decides. Zero, letters, a negative number and another
    // prefix are all turned down, which leaves one entry of five. Each file is closed at the end
    // of its pass, before the history is read.
    for (const char *name : {"duplicates_0.html", "duplicates_abc.html", "duplicates_66000000.html",
                             "ranking_66000001.html", "duplicates_-5.html"}) {
        QFile f(reports.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    view->LoadHistory();
    ASSERT_EQ(view->History()->rowCount(), 1);
    EXPECT_TRUE(view->HistoryFile(0).endsWith(QStringLiteral("duplicates_66000000.html")));
    view->lvHistory->setCurrentIndex(view->History()->index(0, 0));
    // Acts on the current entry, so the index has to be set first. The Confirm hook from SetUp
    // agrees to the deletion, and both the entry and its file must go.
    view->acDelete->trigger();
    EXPECT_EQ(view->History()->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(reports.path() + QStringLiteral("/duplicates_66000000.html")));
}

TEST_F(DuplicateFinder, CancelWhileCrawlingSkipsTheComparison)
{
    // The start page is held back for 1.5 seconds, so the cancel request sent right after the
    // start meets a crawl that is still running.
    srv.route(QStringLiteral("/slow.html"), [](const vx::test::HttpRequest &) {
        HttpReply r = HttpReply::html(page("Slow", "<a href=\"a.html\">A</a> <a href=\"b.html\">B</a>"));
        r.delayMs = 1500;
        return r;
    });
    // The run() helper can't be used here: it returns only after the scan has finished or timed
    // out, too late to cancel.
    QSignalSpy finished(view, &TfrmDuplicateFinder::RunFinished);
    ScanURL = srv.url(QStringLiteral("/slow.html"));
    view->StartScan(true);
    PostWindowMessage(view, WM_CANCELTASK);
    ASSERT_TRUE(vx::waitUntil([&] { return !finished.isEmpty(); }, 30000));
    EXPECT_FALSE(view->Comparing());
    // With a threshold of 0 even a pair at 0 % would count, so a count of 0 shows that no pair was
    // compared.
    EXPECT_EQ(view->Grid()->Matrix().CountAtLeast(0), 0);
    EXPECT_TRUE(view->isEnabled());
}

// A single page forms no pair, yet the run must still finish, report its status and write a report
// whose table has no linked rows.
TEST_F(DuplicateFinder, OnePageSiteHasNothingToCompare)
{
    srv.route(QStringLiteral("/alone.html"), HttpReply::html(page("Alone", "just one page")));
    ASSERT_TRUE(run(QStringLiteral("/alone.html")));
    EXPECT_EQ(view->Grid()->PageCount(), 1);
    EXPECT_EQ(view->Grid()->columnCount(), 2);
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Compared documents: 1; Critical: 0"));
    const QString report = view->GenerateDuplicatesReport();
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(all.contains(QStringLiteral("STATUS_TABLE")));
    EXPECT_FALSE(all.mid(all.indexOf(QStringLiteral("STATUS_TABLE"))).contains(QStringLiteral("<td><a href=")));
}
