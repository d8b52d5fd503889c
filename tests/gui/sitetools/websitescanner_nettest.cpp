// The site scanner and the PageRank calculator against loopback sites with a
// known link graph: rows, nofollow marks, PageRank values in the list and the
// report, the link lists, report history, and closing during a crawl.
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztReportHistory.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsText.h"
#include "fixtures/HttpTestServer.h"
#include "SiteToolsViewFixture.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "sitetools/ztPageRankCalc.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "sitetools/ztWebsiteScanner.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// An aggregate, so {"/a.html"} is an ordinary link and {"/a.html", true} a nofollow one.
struct Link
{
    QByteArray href;
    bool nofollow = false;
};

// Title and addresses are inserted as they are, so a test passes entities such as &amp; itself to
// get special characters into a title.
QByteArray scannerPage(const QByteArray &title, const QList<Link> &links)
{
    QByteArray body = "<html><head><title>" + title + "</title></head><body>";
    for (const Link &l : links)
        body += "<a href=\"" + l.href + "\"" + (l.nofollow ? " rel=\"nofollow\"" : "") + ">link</a>\n";
    return body + "</body></html>";
}

// A test fills pages, creates one view and crawls. The server's handler and the helpers work on
// these shared members, so pages must hold the site before the crawl starts.
class ScannerViews : public SiteToolsViewTest
{
protected:
    void SetUp() override
    {
        SiteToolsViewTest::SetUp();
        if (HasFatalFailure())
            return;
        // Reads pages and delayMs through this at each request, so values set after SetUp take
        // effect. The delay applies to known pages only; the 404 is returned before it is set.
        srv.routePrefix("/", [this](const HttpRequest &r) {
            const QByteArray path = r.path.toUtf8();
            if (!pages.contains(path))
                return HttpReply::html("not here", 404);
            HttpReply reply = HttpReply::html(pages.value(path));
            reply.delayMs = delayMs;
            return reply;
        });
    }
    // Frees the view before the base class takes down what it was built on. A test that frees the
    // view itself must set the pointer to null, or it would be freed twice here.
    void TearDown() override
    {
        if (view)
            TZTCustomForm::FreeView(view);
        SiteToolsViewTest::TearDown();
    }
    // Keeps the view in the base-class pointer for the helpers and TearDown, and returns the
    // concrete type for tests that need its own models.
    template <class T> T *createView(int AView)
    {
        T *v = TZTCustomForm::CreateView<T>();
        view = v;
        v->resize(1100, 700);
        EXPECT_TRUE(v->Attach(AView));
        v->show();
        QApplication::processEvents();
        return v;
    }
    // Waits until the scan is over and the channel has no request running. The ASSERT leaves only
    // this helper, so a timeout is recorded while the calling test goes on.
    void crawl()
    {
        view->StartScan();
        TLinkCheckManager *m = view->Manager;
        ASSERT_TRUE(vx::waitUntil([m] { return !m->Scanning && m->Window()->Channel()->Running() == 0; }, 30000));
        QApplication::processEvents();
    }
    // Searches top-level rows only, not the link rows beneath them. A missing page is recorded as
    // a failure and gives an invalid index, which callers test before using where they need to.
    QModelIndex topRowOf(const QString &url)
    {
        QAbstractItemModel *m = view->List->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (CrawlRowAt(view->List, m->index(r, 0)).Item->Loc == url)
                return m->index(r, 0);
        ADD_FAILURE() << "no row " << url.toStdString();
        return {};
    }
    // A file that cannot be opened is recorded as a failure and read as empty text.
    QString readFile(const QString &name)
    {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    // Keyed by the path with its leading slash; a path not in here is answered with 404.
    QHash<QByteArray, QByteArray> pages;
    // Milliseconds each known page is held back, used to keep a crawl running while a view is
    // closed or freed.
    int delayMs = 0;
    // Owned by the fixture from createView until TearDown, unless a test frees it first.
    TScanReportView *view = nullptr;
};

} // namespace

TEST_F(ScannerViews, ScannerShowsOutLinksWithNofollowRowsRed)
{
    QList<Link> links;
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "/p" + QByteArray::number(i) + ".html";
        // Links 3 and 7 are the two nofollow ones counted in the list, the report and the CSV file
        // below.
        links << Link{name, i == 3 || i == 7};
        pages.insert(name, scannerPage("Page " + QByteArray::number(i), {}));
    }
    // The title reads "Fish & Chips <b>" once decoded. The report has to escape it again, so a
    // missing or a doubled escape would both show there.
    pages.insert("/", scannerPage("Fish &amp; Chips &lt;b&gt;", links));
    createView<TfrmWebsiteScanner>(2);
    crawl();
    const QModelIndex home = topRowOf(srv.url("/"));
    ASSERT_TRUE(home.isValid());
    QAbstractItemModel *m = view->List->model();
    // The children of the page's row are its outgoing links, one for each of the twelve.
    ASSERT_EQ(m->rowCount(home), 12);
    int red = 0;
    for (int r = 0; r < 12; ++r) {
        const QModelIndex status = m->index(r, 1, home);
        const bool nofollow = status.data().toString() == QLatin1String("<nofollow>");
        // The status text is in column 1, but the colour is read from column 0 of the same row.
        const bool isRed = status.siblingAtColumn(0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
        EXPECT_EQ(nofollow, isRed) << r;
        red += isRed;
        EXPECT_EQ(m->index(r, 2, home).data().toString(), QString()); // a link row shows its URL only
    }
    // Without this count the loop would also pass if no row were marked and none were red.
    EXPECT_EQ(red, 2);
    // The start page and its twelve links make 13, so this view also visits the targets of
    // nofollow links; the PageRank calculator below does not.
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Analyzed URLs: 13"));
    view->List->expand(home);
    vx::test::saveScreenshot(view, QStringLiteral("websitescanner_list"));

    const QString file = view->GenerateReport();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("sitescanner_")));
    const QString html = readFile(file);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Fish &amp; Chips &lt;b&gt;</td>"))) << html.toStdString();
    // In the HTML report the mark has to be escaped, while the CSV file further down holds it as
    // plain text.
    EXPECT_EQ(html.count(QStringLiteral("&lt;nofollow&gt;")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"spalteName\">Total URLs:</td><td>13</td>")));
    EXPECT_EQ(view->HistoryModel->rowCount(), 1);
    view->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("websitescanner_report"));

    // CSV takes the link rows too.
    const QString csv = env.path(QStringLiteral("scan.csv"));
    vx::crawlkit::AskSaveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return csv; };
    view->ExportTo(int(vx::crawlkit::TExportKind::CSV));
    EXPECT_EQ(readFile(csv).count(QStringLiteral("<nofollow>")), 2);
    // The PDF is made from a fresh report.
    const QString pdf = env.path(QStringLiteral("scan.pdf"));
    vx::crawlkit::AskSaveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
    // Reports success without starting a PDF viewer on the test machine.
    vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    view->ExportTo(int(vx::crawlkit::TExportKind::PDF));
    vx::DMUserPrompts::OpenDocument = nullptr;
    // Only rules out an empty or broken-off file; the content is not looked at here.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    if (!qEnvironmentVariableIsEmpty("VX_SCREENSHOT_DIR"))
        QFile::copy(pdf, qEnvironmentVariable("VX_SCREENSHOT_DIR") + QStringLiteral("/websitescanner.pdf"));
    // Covers the whole test: neither the crawl, the report nor the exports may have warned the
    // user.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScannerViews, PageRankColumnMatchesTheAnalyticValues)
{
    // "/" -> a, b; a -> "/"; b -> a.
    pages.insert("/", scannerPage("Home", {{"/a.html"}, {"/b.html"}}));
    pages.insert("/a.html", scannerPage("A", {{"/"}}));
    pages.insert("/b.html", scannerPage("B", {{"/a.html"}}));
    auto *calc = createView<TfrmPageRankCalc>(4);
    crawl();
    // X = .15 + .85 Y; Y = .15 + .85 (X / 2 + Z); Z = .15 + .85 X / 2, so
    // Y = .2775 + .78625 X.
    const double X = (0.15 + 0.85 * 0.2775) / (1.0 - 0.85 * 0.78625);
    const double Y = 0.2775 + 0.78625 * X;
    const double Z = 0.15 + 0.425 * X;
    const QHash<QString, double> expected{{srv.url("/"), X}, {srv.url("/a.html"), Y}, {srv.url("/b.html"), Z}};
    // Comes to about 0.0057, the greatest distance from the exact value that the stopping rule
    // allows.
    const double kStopBound = 0.001 * 0.85 / 0.15;
    ASSERT_EQ(view->List->model()->rowCount(), 3);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QModelIndex row = topRowOf(it.key());
        ASSERT_TRUE(row.isValid());
        const TXMLUrlItem *item = CrawlRowAt(view->List, row).Item;
        // The calculation stops once no page changes by more than 0.001; with
        // d = 0.85 that leaves at most 0.001 * d / (1 - d) to go.
        EXPECT_NEAR(item->PageRank, it.value(), kStopBound) << it.key().toStdString();
        // The cell is compared with the item's own value, not the analytic one, so that rounding
        // to two decimals cannot make the check fail.
        EXPECT_EQ(row.siblingAtColumn(3).data().toString(), vx::formatFloat(QStringLiteral("#0.00"), item->PageRank));
    }
    // Column 4 counts inbound links, here from the start page and from b. Column 5 counts outbound
    // links, two for the start page.
    EXPECT_EQ(topRowOf(srv.url("/a.html")).siblingAtColumn(4).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(topRowOf(srv.url("/")).siblingAtColumn(5).data().toString(), QStringLiteral("2"));

    // The selected page's links, each with the linked page's values.
    view->List->setCurrentIndex(topRowOf(srv.url("/a.html")));
    // The link lists follow the current row, so pending events are handled before they are read.
    QApplication::processEvents();
    ASSERT_EQ(calc->InboundModel->rowCount(), 2);
    ASSERT_EQ(calc->OutboundModel->rowCount(), 1);
    EXPECT_EQ(calc->OutboundModel->index(0, 0).data().toString(), srv.url("/"));
    EXPECT_EQ(calc->OutboundModel->index(0, 3).data().toString(),
              vx::formatFloat(QStringLiteral("#0.00"), view->Manager->FindItemByURL(srv.url("/"))->PageRank));
    EXPECT_EQ(mainForm.status.value(1),
              QStringLiteral("Analyzed URLs: 3; Selected URL: Inbound links: 2; Outbound links: 1"));
    vx::test::saveScreenshot(view, QStringLiteral("pagerank_list"));

    // The report's PageRank column: the fourth cell of each page's row.
    const QString file = view->GenerateReport();
    ASSERT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("pagerank_")));
    const QString html = readFile(file);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The address is escaped because its dots would otherwise match any character. The two
        // cells after it are skipped and the next one is captured.
        const QRegularExpression re(QStringLiteral("<td>%1</td><td>[^<]*</td><td>[^<]*</td><td>([^<]*)</td>")
                                        .arg(QRegularExpression::escape(it.key())));
        const QRegularExpressionMatch match = re.match(html);
        ASSERT_TRUE(match.hasMatch()) << it.key().toStdString();
        const TXMLUrlItem *item = view->Manager->FindItemByURL(it.key());
        EXPECT_EQ(match.captured(1), vx::formatFloat(QStringLiteral("#0.00"), item->PageRank)) << it.key().toStdString();
        // The report's figure is rounded to two decimals, which may add 0.005 to the distance
        // allowed for the calculation itself.
        EXPECT_NEAR(match.captured(1).toDouble(), it.value(), 0.005 + kStopBound) << it.key().toStdString();
    }
    view->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("pagerank_report"));

    // The properties dialog shows the page, but what it changes is not used:
    // the crawl's item keeps its address, title and links.
    view->PageControl1->setCurrentIndex(0);
    view->List->setCurrentIndex(topRowOf(srv.url("/a.html")));
    // Kept to show later that the manager still holds the same object, not merely one with equal
    // values.
    TXMLUrlItem *a = CrawlRowAt(view->List, topRowOf(srv.url("/a.html"))).Item;
    // Stays at -1 if the dialog's hook is never called, so that case cannot pass for a count.
    int shownLinks = -1;
    // Plays a user who changes everything and accepts. The item handed over must have its links
    // for display, yet changing it must leave the crawl's own item alone.
    ToolProviders().EditURLProperties = [&](const QList<TXMLUrlItem *> &items, bool, bool) {
        EXPECT_EQ(items.size(), 1);
        EXPECT_EQ(items.first()->Loc, srv.url("/a.html"));
        shownLinks = items.first()->InLinks()->Count();
        items.first()->SetLoc(QStringLiteral("http://rewritten.test/"));
        items.first()->Title = QStringLiteral("Rewritten");
        items.first()->OutLinks()->Clear();
        return true;
    };
    view->EditProperties();
    EXPECT_EQ(shownLinks, 2);
    EXPECT_EQ(a->Loc, srv.url("/a.html"));
    EXPECT_EQ(a->Title, QStringLiteral("A"));
    EXPECT_EQ(a->OutLinks()->Count(), 1);
    // The lookup by address must still lead to the same item, so the rewritten address has not
    // reached the manager's index either.
    EXPECT_EQ(view->Manager->FindItemByURL(srv.url("/a.html")), a);

    // Find: only the start row holds the text, so it is not found.
    view->List->setCurrentIndex(topRowOf(srv.url("/b.html")));
    // The letter case differs from the page's address on purpose: the search ignores it. The only
    // match is the row the search starts from, so a warning is expected and the selection stays.
    QString answer = QStringLiteral("B.HTML");
    const TAskFind ask = TScanReportView::AskFind;
    // Takes answer by reference, so the second search only needs a new value in it. The hook is
    // static and outlives the test, which is why the saved one is put back at the end.
    TScanReportView::AskFind = [&](QWidget *, QString &text, bool &, bool &) {
        text = answer;
        return true;
    };
    warnings.clear();
    view->FindURL();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Could not find \"B.HTML\".")});
    EXPECT_EQ(CrawlRowAt(view->List, view->List->currentIndex()).Item->Loc, srv.url("/b.html"));
    view->List->setCurrentIndex(topRowOf(srv.url("/")));
    answer = QStringLiteral("a.HTML");
    view->FindURL();
    EXPECT_EQ(CrawlRowAt(view->List, view->List->currentIndex()).Item, a);
    TScanReportView::AskFind = ask;
}

TEST_F(ScannerViews, PageRankSkipsNofollowAndShowsUncrawledLinksByURL)
{
    // A star: the start page links to four leaves; nobody links back. The
    // last leaf links to a file the crawl of HTML pages leaves out.
    pages.insert("/", scannerPage("Home", {{"/1.html"}, {"/2.html"}, {"/3.html"}, {"/4.html"}, {"/hidden.html", true}}));
    for (const char *leaf : {"/1.html", "/2.html", "/3.html"})
        pages.insert(leaf, scannerPage("Leaf", {}));
    pages.insert("/4.html", scannerPage("Leaf", {{"/files/manual.pdf"}, {"/1.html"}}));
    pages.insert("/hidden.html", scannerPage("Hidden", {}));
    auto *calc = createView<TfrmPageRankCalc>(4);
    crawl();
    EXPECT_EQ(view->List->model()->rowCount(), 5); // the nofollow page is not crawled
    // With no page linking to it, the start page keeps just the base share, 0.15 + 0.85 * 0.
    EXPECT_NEAR(CrawlRowAt(view->List, topRowOf(srv.url("/"))).Item->PageRank, 0.15, 0.001);

    view->List->setCurrentIndex(topRowOf(srv.url("/4.html")));
    QApplication::processEvents();
    ASSERT_EQ(calc->OutboundModel->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The order of the links is not assumed; each row is recognised by its address.
        const QString url = calc->OutboundModel->index(r, 0).data().toString();
        const bool crawled = url == srv.url("/1.html");
        EXPECT_TRUE(crawled || url == srv.url("/files/manual.pdf")) << url.toStdString();
        // A link to nothing crawled shows its URL only.
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(calc->OutboundModel->index(r, c).data().toString().isEmpty(), !crawled) << url.toStdString() << c;
    }
}

TEST_F(ScannerViews, DeletingThreeHistoryRowsDeletesThreeFiles)
{
    pages.insert("/", scannerPage("Home", {}));
    createView<TfrmPageRankCalc>(4);
    const QString folder = ReportFolder(&project);
    QDir().mkpath(folder);
    QStringList files;
    // The names carry the calculator's own report prefix, "pagerank_", so that its history takes
    // them up.
    for (qint64 n : {60000000, 60000001, 60000002, 60000003}) {
        files << folder + QStringLiteral("pagerank_%1.html").arg(n);
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    // The files were written without the view's knowledge, so the history has to be read again.
    view->LoadHistory();
    ASSERT_EQ(view->HistoryModel->rowCount(), 4);
    QItemSelectionModel *sel = view->History->selectionModel();
    for (int r = 0; r < 3; ++r)
        sel->select(view->HistoryModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Removing a row moves the ones below it up, so a deletion that kept using the old row numbers
    // would miss files or take the wrong ones.
    view->DeleteHistory();
    EXPECT_EQ(view->HistoryModel->rowCount(), 1);
    int left = 0;
    for (const QString &f : files)
        left += QFileInfo::exists(f);
    // Only the number of files is checked, together with the rows, because which report the
    // history lists last is not assumed.
    EXPECT_EQ(left, 1);
}

TEST_F(ScannerViews, ClosingDuringACrawlWaitsForTheCrawler)
{
    QList<Link> links;
    for (int i = 0; i < 30; ++i) {
        const QByteArray name = "/slow" + QByteArray::number(i) + ".html";
        links << Link{name};
        pages.insert(name, scannerPage("Slow", {}));
    }
    pages.insert("/", scannerPage("Home", links));
    // With 30 pages held back 200 ms each, the crawl is still busy when the view is closed.
    delayMs = 200;
    createView<TfrmWebsiteScanner>(2);
    view->StartScan();
    TLinkCheckManager *m = view->Manager;
    // More than five items means the start page has been read and its links taken up, so there is
    // real work to interrupt.
    ASSERT_TRUE(vx::waitUntil([m] { return m->XMLUrlItems()->Count() > 5; }, 10000));
    ASSERT_TRUE(m->Scanning);
    // Closing stops the crawl and returns once it has ended; the view then
    // goes with its crawler and nothing left behind touches their items.
    EXPECT_TRUE(view->close());
    // The manager may still be read here because closing does not free the view. After FreeView
    // this pointer must not be used.
    EXPECT_FALSE(m->Scanning);
    EXPECT_EQ(m->Window()->Channel()->Running(), 0);
    TZTCustomForm::FreeView(view);
    view = nullptr;
    // Longer than the 200 ms delay, so an event or reply still on its way would arrive now and
    // show itself.
    vx::pumpFor(300);
}

TEST_F(ScannerViews, FreeingTheCalculatorDuringACrawlLeavesNothingBehind)
{
    QList<Link> links;
    for (int i = 0; i < 30; ++i) {
        const QByteArray name = "/slow" + QByteArray::number(i) + ".html";
        links << Link{name};
        // Each slow page links back to the start page, so the items refer to each other while the
        // crawl is cut off.
        pages.insert(name, scannerPage("Slow", {{"/"}}));
    }
    pages.insert("/", scannerPage("Home", links));
    delayMs = 200;
    createView<TfrmPageRankCalc>(4);
    view->StartScan();
    TLinkCheckManager *m = view->Manager;
    ASSERT_TRUE(vx::waitUntil([m] { return m->XMLUrlItems()->Count() > 5; }, 10000));
    // Freed without closing first (the program ending): the crawl is stopped
    // and waited for, and late replies reach nothing.
    TZTCustomForm::FreeView(view);
    view = nullptr;
    // There is nothing left to compare once the view is gone; the test passes if replies arriving
    // in this half second do not crash it.
    vx::pumpFor(500);
}
