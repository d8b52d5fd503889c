// The SEO analyzer view against loopback sites: a site analysed and rated
// page by page as the factors rate it, the site report, a single page handed
// over by another tool, the crawl kept for the project only, and keywords
// the user edited surviving a new analysis of the same site.
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztGlobals.h"
#include "core/ztReportBrowser.h"
#include "web/ThisAndThat.h"
#include "core/ztToolRegistry.h"
#include "fixtures/HttpTestServer.h"
#include "gui/sitetools/SiteToolsViewFixture.h"
#include "pagetools/ztAnalyzer2.h"
#include "pagetools/ztAnalyzerCompare.h"
#include "pagetools/ztAnalyzerSiteModel.h"
#include "pagetools/ztRegisterPageTools.h"
#include "pagetools/ztSeoFactors.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "shell/ztToolSetup.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>
#include <QWebEngineView>
#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Builds small HTML pages, serves them from loopback HTTP servers and drives one TfrmAnalyzer2
// view over them. The fixture puts site "one" on the base fixture's server and creates the view;
// tests start crawls through crawl(), which waits until the view and its site check manager are
// both idle, and look pages up by address with item(). Tests that need a foreign site start a
// second server. Within a test the page list, the typed keywords and the analysis.dat file carry
// over from step to step, so the order of the steps matters.
QByteArray page(const QByteArray &title, const QByteArray &keywords, const QList<QByteArray> &links)
{
    QByteArray body = "<html><head><title>" + title + "</title><meta name=\"keywords\" content=\"" + keywords
                      + "\"><meta name=\"description\" content=\"Cheap flights online to every city of Europe, "
                        "booked in minutes with no fees at all.\"></head><body><h1>"
                      + title + "</h1><p>Cheap flights online for everyone. Book cheap flights today.</p>";
    // Each link becomes an anchor whose text is its own address. This is how a crawl finds further
    // pages, and nothing is escaped, so callers pass text that is valid in HTML.
    for (const QByteArray &l : links)
        body += "<a href=\"" + l + "\">" + l + "</a>\n";
    return body + "</body></html>";
}

// A small site: a home page, a page beside it, one in a folder and a
// broken link.
void serveSite(HttpTestServer &server, const QByteArray &name)
{
    // The links lead from the home page to /a.html, /shop/c.html and /missing.html, and from there
    // only back to pages already known. A full crawl therefore finds four addresses, one of them
    // failing.
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("/"), page("Cheap Flights Online " + name, "flights, cheap, online",
                                   {"/a.html", "/shop/c.html", "/missing.html"})},
        {QStringLiteral("/a.html"), page("About " + name, "about", {"/"})},
        {QStringLiteral("/shop/c.html"), page("Shop " + name, "", {"/a.html"})},
    };
    // The map is captured by value because the handler runs long after this function has returned.
    // /index.html is an alias of the home page; a path not in the map gets a 404, which is what
    // makes /missing.html a broken link.
    server.routePrefix(QStringLiteral("/"), [files](const HttpRequest &r) {
        const auto it = files.find(r.path == QLatin1String("/index.html") ? QStringLiteral("/") : r.path);
        return it == files.end() ? HttpReply::html("not here", 404) : HttpReply::html(*it);
    });
}

// Holds the view under test, attached to the Website page of a project that allows a few levels of
// crawling. Tests may free and recreate the view, but must then keep the member pointer in step
// with it.
class AnalyzerView : public SiteToolsViewTest
{
protected:
    void SetUp() override
    {
        SiteToolsViewTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before its server and project are used.
        if (HasFatalFailure())
            return;
        TempFolder = GetTempFolder();
        RegisterPageToolsTools();
        serveSite(srv, "one");
        project.SetMaxScanLevel(5);
        project.NoAccess = true;
        view = TZTCustomForm::CreateView<TfrmAnalyzer2>();
        view->resize(1200, 800);
        ASSERT_TRUE(view->Attach(TfrmAnalyzer2::pgWebsite));
        view->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Goes by the global pointer and not by the member, since a test may have freed the view
        // itself and set the member to null.
        if (frmAnalyzer2)
            TZTCustomForm::FreeView(frmAnalyzer2);
        view = nullptr;
        SiteToolsViewTest::TearDown();
    }
    // Runs a command that crawls and waits for its end.
    void crawl(const std::function<void()> &ACommand)
    {
        ACommand();
        // The commands return while the crawl is still going on. Both flags are awaited, as the
        // view and the manager each keep their own, and the events processed afterwards let queued
        // updates reach the list. On a timeout the ASSERT leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(vx::waitUntil([this] { return !view->Running() && !view->SiteCheckManager()->Scanning; }, 30000));
        QApplication::processEvents();
    }
    // Returns null for an unknown address after recording the failure; ASSERT_NE cannot be used in
    // a function that returns a value.
    TSiteCheckUrlItem *item(const QString &AURL) const
    {
        TSiteCheckUrlItem *found = view->SiteCheckManager()->FindItemByURL(AURL);
        EXPECT_NE(found, nullptr) << AURL.toStdString();
        return found;
    }
    QByteArray crawlFile() const
    {
        QFile f(view->GetDataFolder() + QStringLiteral("analysis.dat"));
        // A missing file gives an empty array. Two missing files would compare as equal, so tests
        // assert that the first reading is not empty before they compare a later one with it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TfrmAnalyzer2 *view = nullptr;
};

} // namespace

TEST_F(AnalyzerView, RatesEveryPageAsTheFactorsDoAndReportsIt)
{
    crawl([this] { view->StartAnalysis(); });
    TSiteCheckManager *m = view->SiteCheckManager();
    // The home page, /a.html, /shop/c.html and the broken /missing.html.
    ASSERT_GE(m->XMLUrlItems()->Count(), 4);
    EXPECT_EQ(item(srv.url("/missing.html"))->Status, tsFailed); // linked to, so it stays

    // Each fetched page rated as a fresh analysis of the same data rates it.
    int rated = 0;
    for (int i = 0; i < m->XMLUrlItems()->Count(); ++i) {
        TSiteCheckUrlItem *page = m->XMLUrlItems()->GetItem(i);
        if (page->Status != tsCompleted)
            continue;
        TsviValueItems tree;
        InitializeSeoChecks(&tree);
        // Copies just the page data out of the item, so the second analysis writes its rating and
        // used keywords into the copy and leaves the crawled values to compare with.
        TSeoPageData copy = *page;
        AnalyseSeoPage(&tree, copy);
        EXPECT_EQ(page->Rating, copy.Rating) << page->Loc.toStdString();
        EXPECT_EQ(page->OptimKeywordsUsed, copy.OptimKeywordsUsed) << page->Loc.toStdString();
        rated += page->Rating > 0;
    }
    // Guards against a loop that passes because it skipped every page or compared zeros: the three
    // pages that exist must each have a rating above zero.
    EXPECT_GE(rated, 3);

    // The list: the site's root at the top, the folder between it and its page.
    TAnalyzerSiteModel *model = view->SiteModel();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->ItemAt(root), m->XMLUrlItems()->GetItem(0));
    QModelIndex shop;
    // The folder is looked up by its caption, so the test does not depend on the order of the rows
    // under the root.
    for (int r = 0; r < model->rowCount(root); ++r)
        if (model->CaptionAt(model->index(r, 0, root)) == QLatin1String("shop"))
            shop = model->index(r, 0, root);
    ASSERT_TRUE(shop.isValid());
    ASSERT_EQ(model->rowCount(shop), 1);
    EXPECT_EQ(model->ItemAt(model->index(0, 0, shop)), item(srv.url("/shop/c.html")));
    // The lone percent sign survives arg() because no digit follows it; a rating of 57 gives "57
    // %".
    EXPECT_EQ(model->index(0, TAnalyzerSiteModel::colRating, shop).data().toString(),
              QStringLiteral("%1 %").arg(item(srv.url("/shop/c.html"))->Rating));
    EXPECT_TRUE(mainForm.status.value(1).startsWith(QStringLiteral("Analyzed documents: %1;").arg(m->XMLUrlItems()->Count())))
        << mainForm.status.value(1).toStdString();

    // Selecting a page starts loading its report into the browser, which finishes later, hence the
    // wait for HasReport.
    view->SelectItem(item(srv.url("/")));
    ASSERT_TRUE(vx::waitUntil([this] { return view->wbAnalysis->HasReport(); }, 10000));
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("analyzer_website"));

    // A contents link steers the report beside it to its anchor.
    ASSERT_TRUE(vx::waitUntil([this] { return view->wbTOC->HasReport(); }, 10000));
    // Loads the contents page's own address with only the fragment changed, as a click on one of
    // its links would. The report beside it must take over the fragment and still show
    // analysis.html, not the contents file.
    QUrl anchor = view->wbTOC->url();
    anchor.setFragment(QStringLiteral("seo3"));
    view->wbTOC->load(anchor);
    EXPECT_TRUE(vx::waitUntil([this] { return view->wbAnalysis->url().fragment() == QLatin1String("seo3"); }, 10000))
        << view->wbAnalysis->url().toString().toStdString();
    EXPECT_TRUE(view->wbAnalysis->url().toLocalFile().endsWith(QLatin1String("analysis.html")));
    // The source and the preview of the same page.
    view->pcDetails->setCurrentIndex(1);
    EXPECT_TRUE(view->edSource->text().contains(QLatin1String("<title>Cheap Flights Online one</title>")));
    view->pcDetails->setCurrentIndex(2);
    EXPECT_TRUE(vx::waitUntil([this] { return view->wbPreview->url().toString() == srv.url("/"); }, 10000))
        << view->wbPreview->url().toString().toStdString();
    view->pcDetails->setCurrentIndex(0);

    // The site report: one row per page with the page's rating.
    view->SetActiveView(TfrmAnalyzer2::pgReport);
    // Switching to the Report page may already have produced a report; one is generated only when
    // no file is shown yet.
    const QString report = view->wbReport->CurrentFile().isEmpty() ? view->GenerateReport() : view->wbReport->CurrentFile();
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << report.toStdString();
    const QString html = QString::fromUtf8(f.readAll());
    for (int i = 0; i < m->XMLUrlItems()->Count(); ++i) {
        const TSiteCheckUrlItem *page = m->XMLUrlItems()->GetItem(i);
        // The search starts at the status table, because the same link may also occur earlier in
        // the report. The text from the link up to the next closing row tag is that page's row, so
        // a rating found in it cannot belong to another page.
        const qsizetype at = html.indexOf(QStringLiteral("<a href=\"%1\"").arg(page->Loc), html.indexOf(QStringLiteral("STATUS_TABLE")));
        ASSERT_GE(at, 0) << page->Loc.toStdString();
        const QString row = html.mid(at, html.indexOf(QStringLiteral("</tr>"), at) - at);
        EXPECT_TRUE(row.contains(QStringLiteral("<td>%1&nbsp;%</td>").arg(page->Rating))) << row.toStdString();
    }
    EXPECT_EQ(view->lvHistory->model()->rowCount(), 1);
    ASSERT_TRUE(vx::waitUntil([this] { return view->wbReport->HasReport(); }, 10000));
    vx::test::saveScreenshot(view, QStringLiteral("analyzer_report"));
    EXPECT_EQ(view->ExportTitle(), QStringLiteral("Report"));

    // Exports of the Report page: the list as CSV (one line per node) and the report as PDF.
    QString proposed;
    // The save prompt is replaced by one that records the proposed name and answers with a path in
    // the test's own folder. The replacement refers to a local variable, so the former hook is put
    // back after the last export.
    const auto askSave = vx::crawlkit::AskSaveFileName;
    vx::crawlkit::AskSaveFileName = [this, &proposed](QWidget *, const QString &, const QString &name, const QString &) {
        proposed = name;
        return env.path(QStringLiteral("out/") + name);
    };
    QDir().mkpath(env.path(QStringLiteral("out")));
    ASSERT_TRUE(view->acExportCSV->isEnabled());
    view->acExportCSV->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Report.csv"));
    QFile csv(env.path(QStringLiteral("out/Report.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Lines end in CR LF, and the empty piece after the last one is dropped. With four pages six
    // lines remain, and the line after the captions is the root page.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + m->XMLUrlItems()->Count() + 1); // captions, the pages, the "shop" folder
    EXPECT_TRUE(lines.at(1).contains(srv.url("/"))) << lines.at(1).toStdString();
    view->acExportPDF->trigger();
    EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("out/Report.pdf"))).size() > 0);
    if (!qEnvironmentVariable("VX_SCREENSHOT_DIR").isEmpty())
        QFile::copy(env.path(QStringLiteral("out/Report.pdf")), qEnvironmentVariable("VX_SCREENSHOT_DIR") + QStringLiteral("/analyzer_report.pdf"));

    // The Website page exports the page report shown.
    view->SetActiveView(TfrmAnalyzer2::pgWebsite);
    EXPECT_EQ(view->ExportTitle(), QStringLiteral("Website Report"));
    EXPECT_FALSE(view->acExportCSV->isEnabled());
    view->acExportPDF->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Website Report.pdf"));
    EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("out/Website Report.pdf"))).size() > 0);
    if (!qEnvironmentVariable("VX_SCREENSHOT_DIR").isEmpty())
        QFile::copy(env.path(QStringLiteral("out/Website Report.pdf")), qEnvironmentVariable("VX_SCREENSHOT_DIR") + QStringLiteral("/analyzer_page.pdf"));
    vx::crawlkit::AskSaveFileName = askSave;

    // Deleting the report shown takes its file and its history entry.
    view->SetActiveView(TfrmAnalyzer2::pgReport);
    ASSERT_TRUE(vx::waitUntil([this] { return view->wbReport->HasReport(); }, 10000));
    // The path is kept before the deletion, as the browser need not name that file any more
    // afterwards.
    const QString shown = view->wbReport->CurrentFile();
    ASSERT_TRUE(QFileInfo::exists(shown));
    // The delete command works on the history's selection, so exactly the one entry is selected as
    // a whole row.
    view->lvHistory->selectionModel()->select(view->lvHistory->model()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->acDelete->trigger();
    EXPECT_FALSE(QFileInfo::exists(shown));
    EXPECT_EQ(view->lvHistory->model()->rowCount(), 0);
}

// Crawls the site, stores typed keywords, then has a single page analysed through the tool table.
// The list must shrink to that page in the same view, while the saved crawl stays unchanged byte
// for byte and later brings the site back.
TEST_F(AnalyzerView, AnalyseURLFromAnotherToolListsThatOnePage)
{
    // The site analysed before, with keywords the user typed for a page.
    crawl([this] { view->StartAnalysis(); });
    view->SelectItem(item(srv.url("/a.html")));
    view->mmKeywords->setPlainText(QStringLiteral("typed by hand"));
    view->StoreKeywords();
    // Hiding and showing the view after the keywords are stored lets them reach the crawl file
    // before its bytes are taken as the reference.
    view->hide();
    view->show();
    const QByteArray saved = crawlFile();
    ASSERT_FALSE(saved.isEmpty());

    // As the program starts: every tool registers its calls.
    ToolProviders() = TToolProviders{};
    RegisterAllTools();
    const QString url = srv.url("/a.html");
    crawl([&] { EXPECT_TRUE(Tools::AnalyseURL(url, QStringLiteral("cheap flights"))); });
    EXPECT_EQ(frmAnalyzer2, view);
    EXPECT_TRUE(mainForm.navigations.contains(qMakePair(2, 0)));
    TAnalyzerSiteModel *model = view->SiteModel();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex only = model->index(0, 0);
    EXPECT_EQ(model->rowCount(only), 0);
    ASSERT_NE(model->ItemAt(only), nullptr);
    EXPECT_EQ(model->ItemAt(only)->Loc, url);
    EXPECT_EQ(model->ItemAt(only)->PrimaryKeyword, QStringLiteral("cheap flights"));
    EXPECT_EQ(model->ItemAt(only)->Status, tsCompleted);
    EXPECT_EQ(view->SiteCheckManager()->XMLUrlItems()->Count(), 1);
    EXPECT_EQ(view->GetActiveView(), int(TfrmAnalyzer2::pgWebsite));
    EXPECT_EQ(view->SelectedItem(), model->ItemAt(only));
    EXPECT_EQ(ToolProviders().AnalyzerCrawledURLs(), QStringList{url});
    // One page looked at for a keyword is not the site's analysis: the
    // site's crawl stays as it was, and analysing the site again brings it
    // back with the typed keywords.
    view->hide();
    EXPECT_EQ(crawlFile(), saved);
    view->show();
    crawl([this] { view->StartAnalysis(); });
    ASSERT_NE(view->SiteCheckManager()->FindItemByURL(srv.url("/shop/c.html")), nullptr);
    EXPECT_EQ(item(srv.url("/a.html"))->OptimKeywords, QStringList{QStringLiteral("typed by hand")});
}

// Compares the bytes of the crawl file after the custom crawl and again after hiding the view, as
// either moment could write it. Closing and reopening the project then has to find a page that
// only the first site's crawl can supply.
TEST_F(AnalyzerView, CustomCrawlOfAnotherSiteIsNeverKeptAsTheProjects)
{
    crawl([this] { view->StartAnalysis(); });
    const QByteArray saved = crawlFile();
    ASSERT_FALSE(saved.isEmpty());

    HttpTestServer other;
    ASSERT_TRUE(other.start());
    serveSite(other, "two");
    // Stands in for the scan dialog: the address is passed in the global ScanURL, and true means
    // the user accepted.
    ToolProviders().ShowCustomScan = [&other] {
        ScanURL = other.url("/");
        return true;
    };
    crawl([this] { view->CustomAnalysis(); });
    EXPECT_NE(view->SiteCheckManager()->FindItemByURL(other.url("/a.html")), nullptr);
    EXPECT_EQ(crawlFile(), saved);
    view->hide();
    EXPECT_EQ(crawlFile(), saved);

    // The project's own site again: its crawl comes back from the file.
    view->CloseProject();
    view->InitProject(&project);
    EXPECT_NE(view->SiteCheckManager()->FindItemByURL(srv.url("/shop/c.html")), nullptr);
}

TEST_F(AnalyzerView, AnalysingTheSameSiteAgainKeepsEditedKeywords)
{
    const QString home = srv.url("/");
    struct TCase
    {
        const char *Name;
        QString ProjectURL;
    };
    // Three spellings of one address. chopped(1) removes the final slash, and mid(4) drops "http"
    // so that "HTTP" can take its place in front of "://".
    const TCase cases[] = {
        {"as before", home},
        {"without the trailing slash", home.chopped(1)},
        {"scheme in capitals", QStringLiteral("HTTP") + home.mid(4)},
    };
    crawl([this] { view->StartAnalysis(); });
    const int pages = view->SiteCheckManager()->XMLUrlItems()->Count();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        view->SelectItem(item(srv.url("/a.html")));
        // Surrounding blanks are trimmed and empty lines dropped, so this text is stored as
        // "edited one" and "edited two".
        view->mmKeywords->setPlainText(QStringLiteral(" edited one \n\nedited two\n"));
        view->cbPrimaryKeyword->setEditText(QStringLiteral("edited one"));
        view->SelectItem(item(srv.url("/shop/c.html"))); // leaving the page stores them
        project.URL = c.ProjectURL;
        view->hide(); // shown again: the root page is the project's once more
        view->show();
        crawl([this] { view->StartAnalysis(); });
        // Looked up afresh, since the new crawl may have replaced the items of the previous one.
        TSiteCheckUrlItem *a = item(srv.url("/a.html"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->OptimKeywords, (QStringList{QStringLiteral("edited one"), QStringLiteral("edited two")}));
        EXPECT_EQ(a->PrimaryKeyword, QStringLiteral("edited one"));
        EXPECT_TRUE(a->OptimKeywordsUsed.contains(QStringLiteral("edited one")));
        // An address taken for a different site, or a page listed twice under two spellings, would
        // change the number of pages or add a second root.
        EXPECT_EQ(view->SiteCheckManager()->XMLUrlItems()->Count(), pages);
        EXPECT_EQ(view->SiteModel()->rowCount(), 1);
    }

    // Another site in the project: a fresh crawl, nothing of the old one.
    HttpTestServer other;
    ASSERT_TRUE(other.start());
    serveSite(other, "two");
    // The second server has another port, which is enough to make it another site. The same path
    // /a.html exists on both, so finding only the new address shows that the old list is gone.
    project.URL = other.url("/");
    crawl([this] { view->StartAnalysis(); });
    EXPECT_EQ(view->SiteCheckManager()->FindItemByURL(srv.url("/a.html")), nullptr);
    EXPECT_NE(view->SiteCheckManager()->FindItemByURL(other.url("/a.html")), nullptr);
}

// Works without a crawl: one page is added by hand next to the root, and the same edits are made
// on both. Only the root's keywords go to the project and mark it modified, which is why the flag
// is cleared first and the other page is edited before the root.
TEST_F(AnalyzerView, RootPageKeywordsAreTheProjectsAndMarkItModified)
{
    // Before any crawl the list holds the project's root page only.
    TSiteCheckManager *m = view->SiteCheckManager();
    ASSERT_EQ(m->XMLUrlItems()->Count(), 1);
    TSiteCheckUrlItem *root = m->XMLUrlItems()->GetItem(0);
    // NewNode adds the page to the manager; UpdateItem then brings it into the tree, so that it
    // can be selected.
    TSiteCheckUrlItem *other = m->NewNode(srv.url("/a.html"));
    view->SiteModel()->UpdateItem(other);
    project.Modified = false;

    view->SelectItem(other);
    view->mmKeywords->setPlainText(QStringLiteral("page only"));
    view->StoreKeywords();
    EXPECT_EQ(other->OptimKeywords, QStringList{QStringLiteral("page only")});
    EXPECT_FALSE(project.Modified);
    EXPECT_TRUE(project.Keywords()->List().isEmpty());

    view->SelectItem(root);
    // Trimmed and without repeats, in order of first appearance: the second "flights" is dropped
    // and two keywords remain.
    view->mmKeywords->setPlainText(QStringLiteral("flights\n  cheap flights  \nflights"));
    view->StoreKeywords();
    EXPECT_EQ(project.Keywords()->List(), (QStringList{QStringLiteral("flights"), QStringLiteral("cheap flights")}));
    EXPECT_TRUE(project.Modified);

    // Reset: the page's meta keywords replace what was typed.
    root->Keywords = QStringLiteral("alpha, beta,,alpha");
    view->ResetPageKeywords();
    EXPECT_EQ(view->mmKeywords->toPlainText(), QStringLiteral("alpha\nbeta"));
    EXPECT_TRUE(view->KeywordsEdited());

    // Reset Keywords: every page's keywords from its meta tag, nothing typed kept.
    other->Keywords = QStringLiteral(" gamma ,delta");
    view->ResetKeywords();
    EXPECT_EQ(root->OptimKeywords, (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(other->OptimKeywords, (QStringList{QStringLiteral("gamma"), QStringLiteral("delta")}));
    EXPECT_FALSE(view->KeywordsEdited());
    EXPECT_EQ(view->mmKeywords->toPlainText(), QStringLiteral("alpha\nbeta"));
}

TEST_F(AnalyzerView, OnePageCrawlOffersThePageAndTheHintInTheURLCombos)
{
    // Level 0 keeps the crawl to the home page although it links to others.
    project.SetMaxScanLevel(0);
    crawl([this] { view->StartAnalysis(); });
    ASSERT_EQ(view->SiteCheckManager()->XMLUrlItems()->Count(), 1);
    const QString home = view->SiteCheckManager()->XMLUrlItems()->GetItem(0)->Loc;
    // With one page there is little to choose from, so both address lists add this hint below the
    // page, while the page stays the current entry. The list of pages to compare with holds the
    // page alone.
    const QString hint = QStringLiteral("<Please run first a SEO Analysis>");
    for (QComboBox *combo : {view->tsCompare->URLCombo(), view->tsTop10->URLCombo()}) {
        ASSERT_EQ(combo->count(), 2) << combo->objectName().toStdString();
        EXPECT_EQ(combo->itemText(0), home);
        EXPECT_EQ(combo->itemText(1), hint);
        EXPECT_EQ(combo->currentIndex(), 0);
    }
    QComboBox *to = view->tsCompare->CompareToCombo();
    ASSERT_EQ(to->count(), 1);
    EXPECT_EQ(to->itemText(0), home);
}

TEST_F(AnalyzerView, FindWalksTheListFromTheSelectedNode)
{
    crawl([this] { view->StartAnalysis(); });
    struct TCase
    {
        const char *Start; // path of the page selected first
        const char *Text;
        bool Down;
        bool MatchCase;
        const char *Found; // path of the page selected after, empty: not found
    };
    // In the upward case the text occurs in every address, so the hit is simply the nearest page
    // above /a.html. That is /shop/c.html, because the list places the folder before the page.
    const TCase cases[] = {
        {"/", "c.html", true, false, "/shop/c.html"},
        {"/", "C.HTML", true, false, "/shop/c.html"},
        {"/", "C.HTML", true, true, ""},
        {"/shop/c.html", "c.html", true, false, ""}, // the start node does not count
        {"/a.html", "127.0.0.1", false, false, "/shop/c.html"},
        {"/", "nowhere", true, false, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        view->SelectItem(item(srv.url(QString::fromLatin1(c.Start))));
        TfrmAnalyzer2::AskFind = [&c](QWidget *, QString &text, bool &down, bool &matchCase) {
            text = QString::fromLatin1(c.Text);
            down = c.Down;
            matchCase = c.MatchCase;
            return true;
        };
        warnings.clear();
        view->FindURL();
        // An empty Found means no match: the selection has to stay on the start page and exactly
        // one warning is shown.
        const QString expected = srv.url(QString::fromLatin1(*c.Found ? c.Found : c.Start));
        ASSERT_NE(view->SelectedItem(), nullptr);
        EXPECT_EQ(view->SelectedItem()->Loc, expected);
        EXPECT_EQ(warnings.size(), *c.Found ? 0 : 1);
    }
}

TEST_F(AnalyzerView, EditHTMLFetchesOnlyFilesInsideTheAnalysisFolder)
{
    project.NoAccess = false;
    project.LocalFolder = env.path(QStringLiteral("site/"));
    QStringList fetched;
    QList<THTMLEditorRequest> edited;
    // Records the request and creates the local file as a real download would, returning true only
    // if something was written.
    ToolProviders().GetRemoteFile = [&fetched](const QString &local, const QString &remote, bool) {
        fetched << local + QLatin1Char('|') + remote;
        QFile f(local);
        return f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0;
    };
    ToolProviders().ShowHTMLEditor = [&edited](const THTMLEditorRequest &r) {
        edited << r;
        return true;
    };
    TSiteCheckManager *m = view->SiteCheckManager();
    TSiteCheckUrlItem *page = m->NewNode(srv.url("/shop/c.html"));
    TSiteCheckUrlItem *hostile = m->NewNode(srv.url("/x.html"));
    // The address is set after the node exists. Each %2f decodes to a slash, so the path becomes
    // /../../../evil.html and would climb out of the analysis folder.
    hostile->Loc = srv.url("/..%2f..%2f..%2fevil.html");
    view->SiteModel()->UpdateItem(page);
    view->SiteModel()->UpdateItem(hostile);
    project.Modified = false;

    view->SelectItem(page);
    view->EditHTML();
    ASSERT_EQ(edited.size(), 1);
    // The page's path on the site is repeated below the data folder, so /shop/c.html becomes
    // shop/c.html there.
    EXPECT_EQ(edited.first().LocalFile, view->GetDataFolder() + QStringLiteral("shop/c.html"));
    EXPECT_EQ(edited.first().RemoteFile, project.GetFileNameOnServer(page->Loc));
    EXPECT_TRUE(project.Modified);

    view->SelectItem(hostile);
    view->EditHTML();
    // Both counts still stand at one from the first page: the second address was neither fetched
    // nor opened, and the user got a warning instead.
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(AnalyzerView, AProjectWithoutAValidAddressIsNotCrawled)
{
    // An empty address and one that cannot be parsed as a site must each give one warning and
    // start nothing; the warnings are cleared in each round so that they count separately.
    for (const QString &url : {QString(), QStringLiteral("not an address")}) {
        warnings.clear();
        project.URL = url;
        view->StartAnalysis();
        EXPECT_FALSE(view->Running());
        EXPECT_EQ(warnings.size(), 1) << url.toStdString();
    }
}

TEST_F(AnalyzerView, StopEndsTheCrawlAndMarksUnfinishedPagesAborted)
{
    HttpTestServer slow;
    ASSERT_TRUE(slow.start());
    // The home page answers at once and names four more pages, which each take three seconds. The
    // list thus reaches five entries while those requests are still open, and the stop comes in
    // the middle of the crawl.
    slow.route(QStringLiteral("/"), HttpReply::html(page("Slow", "", {"/1.html", "/2.html", "/3.html", "/4.html"})));
    slow.routePrefix(QStringLiteral("/"), [](const HttpRequest &) {
        HttpReply reply = HttpReply::html(page("Later", "", {}));
        reply.delayMs = 3000;
        return reply;
    });
    project.URL = slow.url("/");
    view->StartAnalysis();
    TSiteCheckManager *m = view->SiteCheckManager();
    ASSERT_TRUE(vx::waitUntil([m] { return m->XMLUrlItems()->Count() >= 5; }, 10000));
    EXPECT_TRUE(view->Running());
    // A view that is still crawling refuses to be detached; once stopped it agrees.
    EXPECT_FALSE(view->Deattach());
    view->StopScan();
    EXPECT_FALSE(view->Running());
    EXPECT_TRUE(view->Deattach());
    EXPECT_TRUE(view->acStartAnalysis->isEnabled());
    EXPECT_TRUE(view->isEnabled());
    for (int i = 0; i < m->XMLUrlItems()->Count(); ++i) {
        const TThreadStatus status = m->XMLUrlItems()->GetItem(i)->Status;
        // Checked straight after StopScan: no page may be left waiting or in progress, although
        // the manager itself may need a little longer.
        EXPECT_NE(status, tsPending) << i;
        EXPECT_NE(status, tsActive) << i;
    }
    // Waits for the manager to finish before the local server goes out of scope.
    EXPECT_TRUE(vx::waitUntil([m] { return !m->Scanning; }, 10000));
}

TEST_F(AnalyzerView, CompareCommandsDriveTheComparisonPage)
{
    crawl([this] { view->StartAnalysis(); });
    view->SetActiveView(TfrmAnalyzer2::pgCompare);
    EXPECT_TRUE(view->acCompare->isVisible());
    EXPECT_FALSE(view->acAnalyzeTop10->isVisible());
    EXPECT_FALSE(view->acExportHTML->isEnabled());
    view->tsCompare->URLCombo()->setCurrentText(srv.url("/"));
    view->tsCompare->CompareToCombo()->setCurrentText(srv.url("/a.html"));
    view->tsCompare->KeywordCombo()->setCurrentText(QStringLiteral("cheap flights"));
    // Refreshes the enabled states by hand, as the test does not wait for the program to do so. It
    // is called again after the comparison, when the export depends on the finished report.
    view->UpdateActions();
    ASSERT_TRUE(view->acCompare->isEnabled());
    view->acCompare->trigger();
    ASSERT_TRUE(vx::waitUntil([this] { return !view->tsCompare->Running(); }, 30000));
    view->UpdateActions();
    EXPECT_TRUE(QFileInfo::exists(view->tsCompare->ReportFile()));
    EXPECT_TRUE(view->acExportHTML->isEnabled());
    EXPECT_TRUE(view->acGenerate->isEnabled());
    EXPECT_FALSE(view->acExportCSV->isEnabled());
    vx::test::saveScreenshot(view, QStringLiteral("analyzer_compare"));

    view->SetActiveView(TfrmAnalyzer2::pgTop10);
    EXPECT_TRUE(view->acAnalyzeTop10->isVisible());
    EXPECT_FALSE(view->acCompare->isVisible());
    EXPECT_EQ(view->ExportTitle(), QStringLiteral("Top 10 Compare Report"));
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("analyzer_top10"));
}

TEST_F(AnalyzerView, ReanalyzeFetchesAndRatesTheSelectedPageAgain)
{
    crawl([this] { view->StartAnalysis(); });
    const int pages = view->SiteCheckManager()->XMLUrlItems()->Count();
    // The exact route takes the place of the prefix handler for this one path, so the second fetch
    // gets a different page. It has no links, so it cannot add pages to the list.
    srv.route(QStringLiteral("/a.html"), HttpReply::html(page("Changed page about cheap flights", "cheap flights", {})));
    TSiteCheckUrlItem *a = item(srv.url("/a.html"));
    a->PrimaryKeyword = QStringLiteral("cheap flights");
    view->SelectItem(a);
    view->Reanalyze();
    ASSERT_TRUE(vx::waitUntil([this] { return !view->Running(); }, 30000));
    EXPECT_TRUE(view->isEnabled());
    // The item is updated in place: the pointer taken before the new fetch still shows the page,
    // stays selected, and the number of pages does not change.
    EXPECT_EQ(a->Title, QStringLiteral("Changed page about cheap flights"));
    TsviValueItems tree;
    InitializeSeoChecks(&tree);
    TSeoPageData copy = *a;
    AnalyseSeoPage(&tree, copy);
    EXPECT_EQ(a->Rating, copy.Rating);
    EXPECT_EQ(view->SiteCheckManager()->XMLUrlItems()->Count(), pages);
    EXPECT_EQ(view->SelectedItem(), a);
}

TEST_F(AnalyzerView, ColumnWidthsOutOfRangeComeBackAsTwoHundred)
{
    // Freed before the settings are changed, otherwise its own widths would be written over the
    // values below.
    TZTCustomForm::FreeView(view); // writes the widths it had
    vx::updateSettings([](QSettings &s) {
        s.beginGroup(QStringLiteral("SEO Analyzer"));
        s.setValue(QStringLiteral("Col_0"), 5);
        s.setValue(QStringLiteral("Col_1"), 150);
        s.setValue(QStringLiteral("Col_2"), 5000);
        s.setValue(QStringLiteral("acViewHistory"), false);
        s.endGroup();
    });
    view = TZTCustomForm::CreateView<TfrmAnalyzer2>();
    // 5 is too narrow and 5000 too wide, so both become 200, while 150 is taken as it is.
    EXPECT_EQ(view->vtSite->header()->sectionSize(0), 200);
    EXPECT_EQ(view->vtSite->header()->sectionSize(1), 150);
    EXPECT_EQ(view->vtSite->header()->sectionSize(2), 200);
    EXPECT_FALSE(view->acViewHistory->isChecked());
    view->vtSite->header()->resizeSection(3, 321);
    // Freeing the view writes its widths, so the resized column can be read back from freshly
    // opened settings.
    TZTCustomForm::FreeView(view);
    view = nullptr;
    auto settings = vx::openSettings();
    EXPECT_EQ(settings->value(QStringLiteral("SEO Analyzer/Col_3")).toInt(), 321);
}
