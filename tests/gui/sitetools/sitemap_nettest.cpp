// The site map generator view against a loopback site: a crawl turned into
// a sitemap that reads back through the sitemaps binding and passes the
// schema, the HTML site map, the list saved with the project (and not after
// a crawl of another site), added and imported URLs, the previews' links,
// and the two settings dialogs.
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztToolRegistry.h"
#include "SiteToolsViewFixture.h"
#include "fixtures/HttpTestServer.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "sitetools/ztRegisterSiteMap.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "sitetools/ztSiteMapCustomize.h"
#include "sitetools/ztSiteMapDefSettings.h"
#include "sitetools/ztSiteMapWnd.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "support/TestPaths.h"
#include "web/ztSiteMapManager.h"
#include "web/ztSiteMapURLSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <tuple>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Crawls a small site served over loopback and follows its pages from the link check manager
// through the view's list into the XML and HTML site maps, the saved project list and the
// previews. The fixture serves the pages, creates the view and replaces the static hooks that
// would otherwise ask the user or open a browser. A test calls createView first, then crawls or
// adds items, and calls waitIdle before it reads results that come from fetching. freeView may
// come early, to check what disappears with the view or to reopen the saved list. The settings
// dialogs are tested on their own, against a manager or the global display options.
QByteArray sitemapPage(const QByteArray &title, const QList<QByteArray> &links)
{
    QByteArray body = "<html><head><title>" + title + "</title><meta name=\"description\" content=\"About "
                      + title + "\"></head><body>";
    for (const QByteArray &l : links)
        body += "<a href=\"" + l + "\">link</a>\n";
    return body + "</body></html>";
}

// A control of a dialog by its name.
template <class T>
T *ctl(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    // A missing control is recorded by name as a failure. The ASSERT macros can't be used here,
    // because they return without a value and this function has to return a pointer.
    EXPECT_TRUE(w) << name;
    return w;
}

// Tests share the server, project, main form and warnings of the base fixture. This class adds the
// view, the links it tried to open and the saved hooks.
class SiteMapView : public SiteToolsViewTest
{
protected:
    void SetUp() override
    {
        SiteToolsViewTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested for
        // here before the server and project are used.
        if (HasFatalFailure())
            return;
        serve(srv, "Home");
        project.URL = srv.url("/").chopped(1); // the canonical form adds the "/"
        // The angle brackets are there to show that the title is escaped in the HTML site map.
        project.Title = QStringLiteral("Test <Site>");
        RegisterSiteMapTools();
        // The hooks are static, and tests replace them with lambdas that refer to their own local
        // variables. The saved set lets TearDown put them back before the next test could call a
        // dead one.
        m_hooks = {TfrmSiteMap::AskURL, TfrmSiteMap::AskOpenFiles, TfrmSiteMap::AskSaveFile, TfrmSiteMap::OpenOutside};
        // Records the link instead of launching a browser, so tests can count and inspect what
        // would have been opened.
        TfrmSiteMap::OpenOutside = [this](const QUrl &u) {
            opened << u;
            return true;
        };
    }
    void TearDown() override
    {
        // The view goes first, while the hooks and the base fixture it works with are still in
        // place.
        freeView();
        std::tie(TfrmSiteMap::AskURL, TfrmSiteMap::AskOpenFiles, TfrmSiteMap::AskSaveFile, TfrmSiteMap::OpenOutside) =
            m_hooks;
        SiteToolsViewTest::TearDown();
    }
    // index -> a, b/, doc.pdf, missing; a -> index; b/ -> a.
    void serve(HttpTestServer &server, const QByteArray &homeTitle)
    {
        // The prefix matches each path, so the handler itself decides what exists. The title is
        // captured by value because the handler runs long after serve() has returned.
        server.routePrefix("/", [homeTitle](const HttpRequest &r) {
            if (r.path == "/" || r.path == "/index.html")
                return HttpReply::html(sitemapPage(homeTitle, {"/a.html", "/b/", "/doc.pdf", "/missing.html"}));
            if (r.path == "/a.html")
                return HttpReply::html(sitemapPage("A", {"/"}));
            if (r.path == "/b/")
                return HttpReply::html(sitemapPage("B", {"/a.html"}));
            if (r.path == "/doc.pdf") {
                HttpReply reply = HttpReply::text("%PDF-1.4", 200);
                // Assigning the whole list drops the headers text() set, leaving the PDF content
                // type as the one that counts. The body is no complete document, and the tests
                // look only at how the type is treated.
                reply.headers = {{"Content-Type", "application/pdf"}};
                return reply;
            }
            // /missing.html ends here as well: an HTML body with an error status, so it's the
            // status and not the type that keeps it out of the site map.
            return HttpReply::html("not here", 404);
        });
    }
    void createView()
    {
        view = TZTCustomForm::CreateView<TfrmSiteMap>();
        view->resize(1100, 750);
        ASSERT_TRUE(view->Attach(TfrmSiteMap::kView));
        view->show();
        QApplication::processEvents();
    }
    void freeView()
    {
        // Tests may free the view themselves and TearDown calls this again, so the pointer is
        // cleared below and a null one is skipped.
        if (view)
            TZTCustomForm::FreeView(view);
        view = nullptr;
    }
    void waitIdle()
    {
        TLinkCheckManager *m = view->LinkCheckManager;
        // Both conditions are needed: no scan in progress, and no request still running on the
        // channel. Waiting gives up after 30 seconds, which fails the test.
        ASSERT_TRUE(vx::waitUntil([m] { return !m->Scanning && m->Window()->Channel()->Running() == 0; }, 30000));
        // Lets events still queued after the last reply be handled, so the rows and the status
        // line are up to date for the caller.
        QApplication::processEvents();
    }
    void crawl()
    {
        view->StartAnalysis();
        waitIdle();
    }
    // Looks the path up under the loopback server's address. The tests assert the pointer before
    // they use it where a page might not have been found.
    TXMLUrlItem *item(const char *path) { return view->LinkCheckManager->FindItemByURL(srv.url(path)); }
    QStringList locs(const QList<TXMLUrlItem *> &items)
    {
        QStringList out;
        for (const TXMLUrlItem *i : items)
            out << i->Loc;
        return out;
    }
    void expectValid(const QString &file)
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // A machine without the tool fails the test instead of skipping it, so the schema check
        // can't go missing unnoticed.
        ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is needed";
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"),
                          vxTestSourceDir() + QStringLiteral("/base/sitetools/data/sitemap/sitemap-0.9.xsd"), file});
        ASSERT_TRUE(p.waitForFinished(30000));
        // xmllint exits with 0 only if the file is well formed and matches the schema; its error
        // output explains any other code.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    TfrmSiteMap *view = nullptr;
    QList<QUrl> opened;
    // The types are taken from the hooks themselves. The order has to match both the list in SetUp
    // and the tie in TearDown, or a hook would be restored into the wrong place.
    std::tuple<decltype(TfrmSiteMap::AskURL), decltype(TfrmSiteMap::AskOpenFiles), decltype(TfrmSiteMap::AskSaveFile),
               decltype(TfrmSiteMap::OpenOutside)>
        m_hooks;
};

} // namespace

TEST_F(SiteMapView, CrawlGenerateAndReadBack)
{
    createView();
    crawl();
    EXPECT_EQ(view->LinkCheckManager->BaseURL(), srv.url("/"));
    // HTML pages answered with success are checked; a PDF and a 404 are not.
    ASSERT_TRUE(item("/") && item("/a.html") && item("/b/") && item("/doc.pdf") && item("/missing.html"));
    EXPECT_TRUE(view->IsChecked(item("/")));
    EXPECT_TRUE(view->IsChecked(item("/a.html")));
    EXPECT_TRUE(view->IsChecked(item("/b/")));
    EXPECT_FALSE(view->IsChecked(item("/doc.pdf")));
    EXPECT_FALSE(view->IsChecked(item("/missing.html")));
    // Five URLs are the home page, a, b, the PDF and the missing page. The three ticked ones are
    // the HTML pages that answered with success.
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total URLs: 5; Selected for Sitemap: 3"));
    const QStringList checked = locs(view->CollectItems());
    EXPECT_EQ(checked.size(), 3);

    // The XML page: generated when shown, read back through the binding.
    view->pcOutput->setCurrentIndex(TfrmSiteMap::opXML);
    QApplication::processEvents();
    const QString xml = view->GoogleMapFile();
    ASSERT_TRUE(QFileInfo::exists(xml));
    EXPECT_TRUE(xml.startsWith(TempFolder)) << xml.toStdString();
    EXPECT_TRUE(QFileInfo(xml).fileName().startsWith(QStringLiteral("smp")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral(".xml")));
    expectValid(xml);
    const TXMLUrlset set = LoadUrlset(xml);
    ASSERT_EQ(set.Count(), 3);
    QStringList back;
    for (int i = 0; i < set.Count(); ++i) {
        back << set.GetUrl(i).GetLoc();
        EXPECT_TRUE(set.GetUrl(i).GetPriority().isEmpty());   // 0.5 by default
        EXPECT_TRUE(set.GetUrl(i).GetChangefreq().isEmpty()); // none by default
        // A full date and time with a numeric zone offset has 25 characters: 10 for the date, 1
        // for the T, 8 for the time and 6 for an offset such as +02:00. A bare date would have 10.
        EXPECT_EQ(set.GetUrl(i).GetLastmod().size(), 25) << set.GetUrl(i).GetLastmod().toStdString();
    }
    // Compares the order too: the file lists the addresses just as CollectItems returned them.
    EXPECT_EQ(back, checked);
    EXPECT_TRUE(view->wbXML->toPlainText().contains(srv.url("/a.html")));
    EXPECT_TRUE(view->acSaveAsHTML->isEnabled());
    vx::test::saveScreenshot(view, QStringLiteral("sitemap_xml"));

    // Descending order, then the HTML page.
    view->acSortDesc->trigger();
    // The expected order is sorted here from the first list, so it doesn't rely on the view's own
    // sorting.
    QStringList reversed = checked;
    std::sort(reversed.begin(), reversed.end(), std::greater<QString>());
    EXPECT_EQ(locs(view->CollectItems()), reversed);
    view->pcOutput->setCurrentIndex(TfrmSiteMap::opHTML);
    QApplication::processEvents();
    const QString html = QString::fromUtf8(vx::test::readFile(view->SiteMapFile()));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Test &lt;Site&gt;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"%1\">A</a>").arg(srv.url("/a.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("About Home")));
    // The home page links to the PDF, but it's unticked, so it must not appear in the map either.
    EXPECT_FALSE(html.contains(QStringLiteral("doc.pdf")));
    EXPECT_TRUE(view->wbHTML->toPlainText().contains(QStringLiteral("About A")));
    vx::test::saveScreenshot(view, QStringLiteral("sitemap_html"));

    // Save As copies the page; Open in Browser opens an ".html" copy.
    const QString target = env.path(QStringLiteral("out/sitemap.html"));
    QDir().mkpath(QFileInfo(target).path());
    // Stands in for the save dialog, and checks the suggested name on the way. Capturing by
    // reference is fine because SaveAs calls it while this test is still running.
    TfrmSiteMap::AskSaveFile = [&](QWidget *, const QString &start, const QString &) {
        EXPECT_EQ(start, QStringLiteral("sitemap.html"));
        return target;
    };
    view->SaveAs();
    EXPECT_EQ(vx::test::readFile(target), vx::test::readFile(view->SiteMapFile()));
    view->OpenInBrowser();
    ASSERT_EQ(opened.size(), 1);
    const QString copy = opened.first().toLocalFile();
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".html")));
    EXPECT_TRUE(QFileInfo::exists(copy));

    // The temporary outputs go with the view.
    const QString htmlFile = view->SiteMapFile();
    freeView();
    EXPECT_FALSE(QFileInfo::exists(xml));
    EXPECT_FALSE(QFileInfo::exists(htmlFile));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The file saved by the user isn't a temporary output and must outlive the view.
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SiteMapView, PreviewOpensOnlyWebLinks)
{
    createView();
    // The signals are emitted directly, so no page has to be generated or clicked. Of the three
    // links only the http one may reach the OpenOutside hook; the file and script links are
    // dropped.
    emit view->wbHTML->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit view->wbHTML->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit view->wbHTML->anchorClicked(QUrl(srv.url("/a.html")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), srv.url("/a.html"));
}

TEST_F(SiteMapView, PreviewReadsOnlyTheFilesBesideTheSiteMap)
{
    const QString css = env.path(QStringLiteral("style/map.css"));
    const QString secret = env.path(QStringLiteral("style/secret.txt"));
    QDir().mkpath(QFileInfo(css).path());
    // Both files lie in one folder and hold the same text, so a difference in what the preview
    // returns can't come from their content.
    for (const QString &name : {css, secret}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(".sm_title { color: red; }");
    }
    SiteMapCSSFile = css;
    createView();
    // One node is enough to generate a map, and adding it directly avoids a crawl.
    view->LinkCheckManager->NewNode(srv.url("/"));
    view->Generate();
    // The sheet is a global setting. It's needed only while the map is generated and is cleared at
    // once so later tests start without one.
    SiteMapCSSFile.clear();
    const QString html = QString::fromUtf8(vx::test::readFile(view->SiteMapFile()));
    // The page names the sheet without a folder, which works because a copy is placed beside the
    // generated file.
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"map.css\""))) << html.toStdString();
    QTextDocument *doc = view->wbHTML->document();
    EXPECT_EQ(doc->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("map.css"))).toString(),
              QStringLiteral(".sm_title { color: red; }"));
    // A full file address outside the map's folder gives nothing, though the file exists and is
    // readable.
    EXPECT_TRUE(doc->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(secret)).toString().isEmpty());
    // The copy of the sheet goes with the view.
    const QString copy = QFileInfo(view->SiteMapFile()).absolutePath() + QStringLiteral("/map.css");
    EXPECT_TRUE(QFileInfo::exists(copy));
    freeView();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(css));
}

TEST_F(SiteMapView, ListIsSavedWithTheProjectButNotAfterAnotherSite)
{
    createView();
    crawl();
    const QString file = SiteMapListFile(&project);
    RunProjectSavers(&project);
    ASSERT_TRUE(QFileInfo::exists(file));
    // The bytes are kept for comparison after the other site's crawl.
    const QByteArray saved = vx::test::readFile(file);

    // A custom analysis of another host: the project's list stays.
    HttpTestServer other;
    ASSERT_TRUE(other.start());
    serve(other, "Other");
    // Plays the part of an accepted custom scan dialog: it leaves the address in ScanURL and
    // returns true.
    ToolProviders().ShowCustomScan = [&] {
        ScanURL = other.url("/");
        return true;
    };
    view->StartCustomAnalysis();
    waitIdle();
    // Proves that the list now belongs to the other site. Without this, an unchanged file below
    // could simply mean that the second crawl never ran.
    ASSERT_TRUE(view->LinkCheckManager->FindItemByURL(other.url("/")));
    RunProjectSavers(&project);
    EXPECT_EQ(vx::test::readFile(file), saved);

    // Reopened: the project's own list, with its check marks.
    freeView();
    createView();
    // No crawl follows the reopening, so the five rows and their ticks can only come from the
    // saved file.
    EXPECT_EQ(view->Model->rowCount(), 5);
    EXPECT_TRUE(item("/a.html"));
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total URLs: 5; Selected for Sitemap: 3"));

    // Every URL deleted and saved: reopened empty.
    view->vtTransfer->selectAll();
    view->DeleteSelected();
    EXPECT_EQ(view->Model->rowCount(), 0);
    EXPECT_TRUE(project.Modified);
    // An emptied list of the project's own site has to be written, unlike the other site's list
    // above. If saving skipped it, the five old rows would return on reopening.
    RunProjectSavers(&project);
    freeView();
    createView();
    EXPECT_EQ(view->Model->rowCount(), 0);
}

// Unticked pages stay out of the next site map after the project is saved
// and opened again, and ticked ones stay in.
TEST_F(SiteMapView, ChecksSurviveSaveAndReopen)
{
    createView();
    crawl();
    ASSERT_TRUE(item("/a.html") && item("/doc.pdf"));
    // The user's own choice against the crawl's.
    view->Model->setData(view->Model->IndexOf(item("/a.html")), int(Qt::Unchecked), Qt::CheckStateRole);
    view->Model->setData(view->Model->IndexOf(item("/doc.pdf")), int(Qt::Checked), Qt::CheckStateRole);
    RunProjectSavers(&project);
    freeView();
    createView();
    ASSERT_EQ(view->Model->rowCount(), 5);
    const struct
    {
        const char *path;
        bool checked;
    } cases[] = {{"/", true}, {"/a.html", false}, {"/b/", true}, {"/doc.pdf", true}, {"/missing.html", false}};
    for (const auto &c : cases)
        EXPECT_EQ(view->IsChecked(item(c.path)), c.checked) << c.path;
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total URLs: 5; Selected for Sitemap: 3"));
    view->pcOutput->setCurrentIndex(TfrmSiteMap::opXML);
    QApplication::processEvents();
    const TXMLUrlset set = LoadUrlset(view->GoogleMapFile());
    QStringList back;
    for (int i = 0; i < set.Count(); ++i)
        back << set.GetUrl(i).GetLoc();
    // The expected list is in parentheses because the preprocessor would otherwise split it at its
    // commas into extra macro arguments.
    EXPECT_EQ(back, (QStringList{srv.url("/"), srv.url("/b/"), srv.url("/doc.pdf")}));
    vx::test::saveScreenshot(view, QStringLiteral("sitemap_reopened"));
}

TEST_F(SiteMapView, DamagedListIsReportedAndKept)
{
    // The bad file has to exist before the view is created, since that is when the list is read
    // and the single warning appears.
    const QString file = SiteMapListFile(&project);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TPF0\x10garbage");
    f.close();
    createView();
    EXPECT_EQ(warnings.size(), 1);
    // After a failed load the view's list is empty. Saving it would wipe out a file that might
    // still be recovered, so the saver must leave those bytes alone.
    RunProjectSavers(&project);
    EXPECT_EQ(vx::test::readFile(file), QByteArray("TPF0\x10garbage"));
}

TEST_F(SiteMapView, LocalProjectIsRefused)
{
    project.URL = QUrl::fromLocalFile(env.path(QStringLiteral("site/"))).toString();
    createView();
    // The refusal happens within this call, so the test can check straight away and has nothing to
    // wait for.
    view->StartAnalysis();
    EXPECT_FALSE(view->LinkCheckManager->Scanning);
    EXPECT_EQ(view->Model->rowCount(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("local project"))) << warnings.first().toStdString();
}

TEST_F(SiteMapView, AddedAndImportedURLsAreFetchedAndKeepTheirValues)
{
    createView();
    QString offered;
    QString answer = srv.url("/a.html");
    // The hook shares both locals with the test: it notes the text offered to the user and answers
    // with whatever "answer" holds at that moment, so one hook serves all three calls.
    TfrmSiteMap::AskURL = [&](QWidget *, QString &url) {
        offered = url;
        url = answer;
        return true;
    };
    view->AddURL();
    EXPECT_EQ(offered, QStringLiteral("http://"));
    view->AddURL(); // the same again: nothing
    answer = QStringLiteral("not a url");
    view->AddURL();
    waitIdle();
    // Three calls leave one row: the first address is added, its repeat is ignored and the text
    // that is no URL is refused.
    ASSERT_EQ(view->Model->rowCount(), 1);
    TXMLUrlItem *a = item("/a.html");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Level, kAddedURLLevel);
    EXPECT_EQ(a->Title, QStringLiteral("A")); // fetched for its data
    EXPECT_TRUE(view->IsChecked(a));

    const QString sitemap = env.path(QStringLiteral("import.xml"));
    QFile f(sitemap);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second entry repeats an address already listed, so the import ends with two rows, not
    // three. Both entries also carry a bad value: "fortnightly" is no sitemap frequency and is
    // read as cfAlways, and "high" is no number. Neither stops the import.
    f.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
 <url><loc>%1</loc><lastmod>2024-05-01</lastmod><changefreq>fortnightly</changefreq><priority>0.8</priority></url>
 <url><loc>%2</loc><priority>high</priority></url>
</urlset>)")
                .arg(srv.url("/b/"), srv.url("/a.html"))
                .toUtf8());
    f.close();
    TfrmSiteMap::AskOpenFiles = [&](QWidget *, const QString &, bool) { return QStringList{sitemap}; };
    view->ImportXML();
    waitIdle();
    ASSERT_EQ(view->Model->rowCount(), 2);
    TXMLUrlItem *b = item("/b/");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Status, tsCompleted);
    EXPECT_EQ(b->Title, QStringLiteral("B"));
    EXPECT_EQ(b->Changefreq, cfAlways);
    EXPECT_DOUBLE_EQ(b->Priority, 0.8);
    // The fetch did not replace the sitemap's own date.
    EXPECT_DOUBLE_EQ(b->Lastmod, vx::toTDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0))));

    // Edit goes through the URL properties dialog with the sitemap group.
    bool sitemapGroup = false, additional = true;
    ToolProviders().EditURLProperties = [&](const QList<TXMLUrlItem *> &items, bool s, bool add) {
        sitemapGroup = s;
        additional = add;
        // A priority of 2 lies outside the sitemap range of 0 to 1 and marks the automatic
        // setting. The list then shows a computed figure followed by "(Auto)".
        items.first()->Priority = 2;
        return true;
    };
    view->vtTransfer->setCurrentIndex(view->vtTransfer->model()->index(1, 0));
    view->EditSelected();
    EXPECT_TRUE(sitemapGroup);
    EXPECT_FALSE(additional);
    EXPECT_EQ(view->vtTransfer->model()->index(1, 1).data().toString(), QStringLiteral("0.10 (Auto)"));

    // A broken sitemap: a warning, nothing lost.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<urlset><url>");
    f.close();
    warnings.clear();
    view->ImportXML();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Error loading XML Sitemap")));
    EXPECT_EQ(view->Model->rowCount(), 2);

    // A text list: entries that are no valid address are named, the rest imports.
    const QString list = env.path(QStringLiteral("import.txt"));
    QFile t(list);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The first address is in the list already and the second isn't valid, so the row count stays
    // at 2. The warning must end with the bad address alone, directly after its introduction.
    t.write((srv.url("/a.html") + QStringLiteral("\nhttp://user@`/\n")).toUtf8());
    t.close();
    TfrmSiteMap::AskOpenFiles = [&](QWidget *, const QString &, bool) { return QStringList{list}; };
    warnings.clear();
    view->ImportTXT();
    waitIdle();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().endsWith(QStringLiteral("web addresses:\n\nhttp://user@`/"))) << warnings.first().toStdString();
    EXPECT_EQ(view->Model->rowCount(), 2);

    // Check marks and the status line.
    view->ChangeChecks(TfrmSiteMap::ccInvert);
    // Both rows were ticked, so inverting leaves none.
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total URLs: 2; Selected for Sitemap: 0"));
    view->ChangeChecks(TfrmSiteMap::ccCheck);
    EXPECT_EQ(view->CollectItems().size(), 2);
}

TEST_F(SiteMapView, OpenWithOnlyForPagesOfTheProjectsSite)
{
    createView();
    TLinkCheckManager *m = view->LinkCheckManager;
    m->NewNode(srv.url("/a.html"));
    m->NewNode(QStringLiteral("http://other.test/a.html"));
    view->Model->FlushPending(); // added items become rows in batches
    // Rows 0 and 2 of the table use the same page and differ only in NoAccess, so the last case
    // shows that this flag alone turns the menu off. The middle one does the same for a foreign
    // site.
    const struct
    {
        int row;
        bool noAccess, enabled;
    } cases[] = {{0, false, true}, {1, false, false}, {0, true, false}};
    for (const auto &c : cases) {
        project.NoAccess = c.noAccess;
        view->vtTransfer->setCurrentIndex(view->vtTransfer->model()->index(c.row, 0));
        // The menu updates its entries when it is about to open; emitting the signal does this
        // without showing it.
        emit view->pmList->aboutToShow();
        EXPECT_EQ(view->pmOpenWith->isEnabled(), c.enabled) << c.row << " " << c.noAccess;
    }
}

TEST_F(SiteMapView, TooManyURLsForOneFileAreReported)
{
    createView();
    TLinkCheckManager *m = view->LinkCheckManager;
    // The "<=" adds one more than the limit: numbers 0 to 50000 make 50001 items.
    for (int i = 0; i <= kMaxSitemapURLs; ++i)
        m->NewNode(srv.url("/p") + QString::number(i) + QStringLiteral(".html"));
    view->pcOutput->setCurrentIndex(TfrmSiteMap::opXML);
    QApplication::processEvents();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("50001"))) << warnings.first().toStdString();
    // The limit brings a warning but cuts nothing: the file still holds all 50001 addresses.
    EXPECT_EQ(LoadUrlset(view->GoogleMapFile()).Count(), kMaxSitemapURLs + 1);
}

TEST_F(SiteMapView, ShownByTheRegistry)
{
    // No view is created here. The test looks only at the navigation request that the fake main
    // form records.
    EXPECT_TRUE(Tools::ShowSiteMapGenerator());
    ASSERT_EQ(mainForm.navigations.size(), 1);
    EXPECT_EQ(mainForm.navigations.first(), qMakePair(6, 5));
}

// ---- the settings dialogs --------------------------------------------------------------------

TEST_F(SiteMapView, DefaultsDialogRoundTrip)
{
    // The manager stands alone, without a view or crawl, since the dialog only reads and writes
    // its default values.
    TLinkCheckManager m;
    {
        TfrmDefSiteMapSettings dialog(&m);
        // Defaults: none, server response, 0.5.
        EXPECT_EQ(ctl<QComboBox>(&dialog, "cbChangeFreq")->currentText(), QStringLiteral("<None>"));
        EXPECT_TRUE(ctl<QRadioButton>(&dialog, "rbLastmodServer")->isChecked());
        EXPECT_FALSE(ctl<QDateEdit>(&dialog, "dtLastmod")->isEnabled());
        EXPECT_TRUE(ctl<QRadioButton>(&dialog, "rbPriorityValue")->isChecked());
        // The slider counts tenths, so 5 means 0.5 and the 7 set next means 0.7.
        EXPECT_EQ(ctl<QSlider>(&dialog, "tbPriority")->value(), 5);
        ctl<QSlider>(&dialog, "tbPriority")->setValue(7);
        // The label follows the user's locale, so the expected text is formatted the same way;
        // some locales write 0,7.
        EXPECT_TRUE(ctl<QRadioButton>(&dialog, "rbPriorityValue")->text().contains(QLocale().toString(0.7, 'f', 1)));
        ctl<QRadioButton>(&dialog, "rbLastmodValue")->setChecked(true);
        EXPECT_TRUE(ctl<QDateEdit>(&dialog, "dtLastmod")->isEnabled());
        ctl<QDateEdit>(&dialog, "dtLastmod")->setDate(QDate(2024, 5, 1));
        // The enum value doubles as the index in the box, so the order of the entries has to match
        // the enum.
        ctl<QComboBox>(&dialog, "cbChangeFreq")->setCurrentIndex(int(cfWeekly));
        dialog.show();
        vx::test::saveScreenshot(&dialog, QStringLiteral("sitemap_defsettings"));
        dialog.accept();
    }
    EXPECT_EQ(m.DefChangeFreq, cfWeekly);
    EXPECT_FLOAT_EQ(m.DefPriority, 0.7f);
    // Mode 2 takes the date from the dialog. Mode 0, checked further down, uses the server's
    // response.
    EXPECT_EQ(m.LastmodMode, 2);
    EXPECT_DOUBLE_EQ(m.LastmodCustom, vx::toTDateTime(QDate(2024, 5, 1).startOfDay()));
    // Items that exist keep their values; new ones get the defaults.
    TXMLUrlItem *fresh = m.NewNode(QStringLiteral("http://127.0.0.1/x"));
    // The default is kept in single precision, so the new item gets 0.7f widened to a double,
    // which differs from a plain 0.7.
    EXPECT_DOUBLE_EQ(fresh->Priority, double(0.7f));
    {
        TfrmDefSiteMapSettings dialog(&m);
        EXPECT_TRUE(ctl<QRadioButton>(&dialog, "rbLastmodValue")->isChecked());
        EXPECT_EQ(ctl<QDateEdit>(&dialog, "dtLastmod")->date(), QDate(2024, 5, 1));
        // Ten times the stored 0.7f is slightly below 7 in double precision; merely cutting off
        // the fraction would move the slider back to 6.
        EXPECT_EQ(ctl<QSlider>(&dialog, "tbPriority")->value(), 7) << "a single-precision 0.7 keeps its step";
        ctl<QRadioButton>(&dialog, "rbLastmodServer")->setChecked(true);
        ctl<QRadioButton>(&dialog, "rbPriorityAuto")->setChecked(true);
        dialog.accept();
    }
    EXPECT_EQ(m.LastmodMode, 0);
    // The automatic choice is stored as the number 2, and the reopened dialog below turns it back
    // into the ticked button and a disabled slider.
    EXPECT_FLOAT_EQ(m.DefPriority, 2.0f);
    TfrmDefSiteMapSettings dialog(&m);
    EXPECT_TRUE(ctl<QRadioButton>(&dialog, "rbLastmodServer")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(&dialog, "rbPriorityAuto")->isChecked());
    EXPECT_FALSE(ctl<QSlider>(&dialog, "tbPriority")->isEnabled());
    dialog.reject();
    // The default has since become automatic, but the item made earlier keeps the value it was
    // given.
    EXPECT_DOUBLE_EQ(fresh->Priority, double(0.7f));
}

TEST_F(SiteMapView, CustomizeDialogLinksFollowTheDisplay)
{
    TfrmSiteMapSettings dialog;
    EXPECT_TRUE(ctl<QCheckBox>(&dialog, "chbLinkTitle")->isChecked());
    EXPECT_FALSE(ctl<QSpinBox>(&dialog, "seContentLength")->isEnabled()) << "no sample shown";
    // A title that isn't shown can't be a link, so hiding it also clears the link box. The next
    // check relies on that happening without another click.
    ctl<QCheckBox>(&dialog, "chbShowTitle")->setChecked(false);
    EXPECT_FALSE(ctl<QCheckBox>(&dialog, "chbLinkTitle")->isChecked());
    ctl<QCheckBox>(&dialog, "chbShowContent")->setChecked(true);
    EXPECT_TRUE(ctl<QSpinBox>(&dialog, "seContentLength")->isEnabled());
    ctl<QCheckBox>(&dialog, "chbLinkContent")->setChecked(true);
    // The length can be set because showing the content has enabled the field.
    ctl<QSpinBox>(&dialog, "seContentLength")->setValue(100);
    dialog.show();
    vx::test::saveScreenshot(&dialog, QStringLiteral("sitemap_customize"));
    dialog.accept();
    EXPECT_FALSE(SiteMapShowTitle);
    EXPECT_FALSE(SiteMapLinkTitle);
    EXPECT_TRUE(SiteMapShowContent);
    EXPECT_TRUE(SiteMapLinkContent);
    EXPECT_EQ(SiteMapContentLength, 100);
    // accept() wrote to global options, so they're put back by hand for later tests. The checks
    // above are EXPECTs, which carry on after a failure and still let these lines run.
    SiteMapShowTitle = SiteMapLinkTitle = true;
    SiteMapShowContent = SiteMapLinkContent = false;
    SiteMapContentLength = 200;
}
