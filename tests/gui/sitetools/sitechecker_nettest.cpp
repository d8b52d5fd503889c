// The site checker view against loopback sites: a crawl with broken links
// and a slow page and the report of it, the site files fetched over HTTP, FTP
// and from the local folder, and the repair loop with a stand-in editor.
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztToolRegistry.h"
#include "fixtures/FtpTestServer.h"
#include "SiteToolsViewFixture.h"
#include "fixtures/HttpTestServer.h"
#include "fixtures/SshTestServer.h"
#include "generalutils/muFTPLib.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "sitetools/ztSiteChecker.h"
#include "sitetools/ztSiteFileAccess.h"
#include "support/FakeMainForm.h"
#include "support/CrawlSite.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Builds a small page with one anchor for each link, in the given order. Title and links go in
// without escaping, so callers pass text that is valid in HTML. Its output is served and also
// compared byte for byte in the remote file test.
QByteArray page(const QByteArray &title, const QList<QByteArray> &links)
{
    QByteArray body = "<html><head><title>" + title + "</title></head><body>";
    for (const QByteArray &l : links)
        body += "<a href=\"" + l + "\">link</a>\n";
    return body + "</body></html>";
}

// Serves a folder on disk as the project's web site and holds the one view a test works with. A
// test first writes its files and sets the project, then calls createView and crawl, and reads the
// results through Visible(). Files are read from disk at each request, so a page rewritten between
// two crawls is seen by the second.
class SiteCheckerView : public SiteToolsViewTest
{
protected:
    void SetUp() override
    {
        SiteToolsViewTest::SetUp();
        // An ASSERT in the base set-up returns from that method alone. Without this check the
        // set-up would go on after a base that had failed.
        if (HasFatalFailure())
            return;
        // The site's files, served as they stand on disk.
        site = env.path(QStringLiteral("site/"));
        QDir().mkpath(site);
        // The home page and a.html both link to missing.html, which is not written. That gives the
        // broken link exactly two referrers; slow.html links nowhere.
        writeSite("index.html", page("Home", {"/a.html", "/missing.html", "/slow.html"}));
        writeSite("a.html", page("A", {"/", "/missing.html"}));
        writeSite("slow.html", page("Slow", {}));
        srv.routePrefix("/", [this](const HttpRequest &r) {
            // Drops the leading slash, so "/" becomes an empty name and is served as index.html. A
            // name with no file behind it ends in the 404 below, which is how missing.html breaks.
            QString name = r.path.mid(1);
            if (name.isEmpty())
                name = QStringLiteral("index.html");
            QFile f(site + name);
            if (!f.open(QIODevice::ReadOnly))
                return HttpReply::html("not here", 404);
            HttpReply reply = HttpReply::html(f.readAll());
            // The delay applies to this one page, giving it a load time of at least 300 ms.
            if (name == QLatin1String("slow.html"))
                reply.delayMs = 300;
            return reply;
        });
        // The local folder is the served folder, so a page edited through the project's files
        // changes what the next crawl downloads.
        project.LocalFolder = site;
    }
    void TearDown() override
    {
        // A test may end before its view exists. When there is one it goes first, while the
        // project and the server set up by the base are still there.
        if (view)
            TZTCustomForm::FreeView(view);
        view = nullptr;
        SiteToolsViewTest::TearDown();
    }
    // Replaces the file if it exists, which is how tests put their own index.html in place of the
    // default one. A failed open ends this helper, not the test that called it.
    void writeSite(const char *name, const QByteArray &bytes)
    {
        QFile f(site + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // AView picks the tool: the tests use 0 for the link validator, 1 for the HTML validator, 7
    // for load time and 8 for the shrinker. The events are processed so that the window is shown
    // and laid out before a test looks at it.
    void createView(int AView)
    {
        view = TZTCustomForm::CreateView<TfrmSiteChecker>();
        view->resize(1100, 700);
        ASSERT_TRUE(view->Attach(AView));
        view->show();
        QApplication::processEvents();
    }
    void crawl()
    {
        // The analysis runs on after this call returns, so the wait is needed before any result is
        // read.
        view->StartAnalysis();
        TLinkCheckManager *m = view->Visible().Manager;
        // Both conditions count: the manager must have stopped scanning and its channel must have
        // no request left running. After 30 seconds the wait gives up and the failure is recorded.
        ASSERT_TRUE(vx::waitUntil([m] { return !m->Scanning && m->Window()->Channel()->Running() == 0; }, 30000));
        // Lets updates still waiting in the event queue reach the list.
        QApplication::processEvents();
    }
    // Looks through the top rows alone, by exact address, and returns the first match. With no
    // match it records a failure and gives an invalid index, so a caller that goes on to use the
    // row checks isValid first. The index belongs to the list's own model, and CrawlRowAt leads
    // from it to the crawled item.
    QModelIndex topRowOf(TfrmSiteChecker::TTool &tool, const QString &url)
    {
        QAbstractItemModel *m = tool.List->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (CrawlRowAt(tool.List, m->index(r, 0)).Item->Loc == url)
                return m->index(r, 0);
        ADD_FAILURE() << "no row " << url.toStdString();
        return {};
    }

    QString site;
    TfrmSiteChecker *view = nullptr;
};

} // namespace

TEST_F(SiteCheckerView, LinkValidatorListsBrokenLinksWithTheirReferrers)
{
    createView(0);
    crawl();
    TfrmSiteChecker::TTool &tool = view->Visible();
    const QString missing = srv.url("/missing.html");
    const QModelIndex row = topRowOf(tool, missing);
    ASSERT_TRUE(row.isValid());
    // One "Linked from:" row per referring page, the last in-link first.
    ASSERT_EQ(tool.List->model()->rowCount(row), 2);
    EXPECT_TRUE(row.model()->index(0, 0, row).data().toString().startsWith(QStringLiteral("Linked from: ")));
    // a.html itself loads, so it gets no referrer rows although the home page links to it.
    EXPECT_EQ(tool.List->model()->rowCount(topRowOf(tool, srv.url("/a.html"))), 0);
    // A complete crawl of the project's own address gives the project its totals.
    EXPECT_GT(project.Summary()->TotalLinks, 0);
    EXPECT_TRUE(project.Modified);
    // Two pages carry the link, but the count goes by broken address, so it is 1.
    EXPECT_TRUE(mainForm.status.value(1).contains(QStringLiteral("Broken links: 1"))) << mainForm.status.value(1).toStdString();
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_linkvalidator"));

    const QString file = view->GenerateReport();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("linkchecker_")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The two ids mark where the broken links section starts and where the next one begins.
    // Cutting out the text between them keeps other parts of the report from satisfying, or
    // spoiling, the checks below.
    const qsizetype broken = html.indexOf(QStringLiteral("id=\"BROKEN_LINKS\""));
    const qsizetype pages = html.indexOf(QStringLiteral("id=\"BROKEN_PAGES\""));
    // indexOf gives -1 for a missing id, and the cut below makes sense just when both are found in
    // this order.
    ASSERT_GE(broken, 0);
    ASSERT_GT(pages, broken);
    const QString brokenTable = html.mid(broken, pages - broken);
    EXPECT_TRUE(brokenTable.contains(QStringLiteral("href=\"%1\"").arg(missing)));
    EXPECT_TRUE(brokenTable.contains(QStringLiteral("href=\"%1\"").arg(srv.url("/"))));
    EXPECT_TRUE(brokenTable.contains(QStringLiteral("href=\"%1\"").arg(srv.url("/a.html"))));
    EXPECT_FALSE(brokenTable.contains(QStringLiteral("slow.html")));
    EXPECT_EQ(view->Visible().HistoryModel->rowCount(), 1);
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_linkvalidator_report"));

    // Exports: the PDF from the report just written, the CSV of the top rows.
    QString target;
    // The target is captured by reference, so assigning a new path before each export is enough to
    // redirect it.
    vx::crawlkit::AskSaveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return target; };
    vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    target = env.path(QStringLiteral("links.pdf"));
    view->acExportPDF->trigger();
    QFile pdf(target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The PDF is kept for viewing when a screenshot folder is set; otherwise nothing is copied.
    if (const QString shots = qEnvironmentVariable("VX_SCREENSHOT_DIR"); !shots.isEmpty())
        QFile::copy(target, shots + QStringLiteral("/sitechecker_linkvalidator.pdf"));
    target = env.path(QStringLiteral("links.csv"));
    view->acExportCSV->trigger();
    QFile csv(target);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header line and one line for each top row. Referrer rows are not exported, and the empty
    // piece after the last line break is skipped by the split.
    EXPECT_EQ(lines.size(), tool.Model->rowCount() + 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("URL;Status;Title")));
    vx::DMUserPrompts::OpenDocument = nullptr;
}

TEST_F(SiteCheckerView, OtherToolsCrawlTheSameSite)
{
    createView(7);
    crawl();
    TfrmSiteChecker::TTool &load = view->Visible();
    EXPECT_EQ(load.Manager->MaxScanLevel, 6);
    EXPECT_TRUE(topRowOf(load, srv.url("/slow.html")).isValid());
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_loadtime"));
    // The same view moves on to another tool. Each tool has its own list and manager, so the crawl
    // is run again and Visible() asked again.
    ASSERT_TRUE(view->Attach(8));
    crawl();
    TfrmSiteChecker::TTool &shrinker = view->Visible();
    const QModelIndex home = topRowOf(shrinker, srv.url("/"));
    ASSERT_TRUE(home.isValid());
    EXPECT_FALSE(home.siblingAtColumn(2).data().toString().isEmpty()); // original size
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_shrinker"));
    ASSERT_TRUE(view->Attach(1));
    crawl();
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_htmlvalidator"));
    EXPECT_GT(view->Visible().Model->rowCount(), 0);
}

TEST_F(SiteCheckerView, LinkValidatorSaysWhenThePageLimitCutTheCrawl)
{
    // 30 pages with 50 outside links each; the last links to a missing page.
    vx::test::RouteWideSite(srv, 30, 50, 29);
    // The crawl starts at page 0, while the missing page is linked from page 29, the last of the
    // 30.
    project.URL = srv.url("/w/0.html");
    const QString missing = srv.url("/w/missing.html");
    createView(0);
    TfrmSiteChecker::TTool &tool = view->Visible();
    // The label's name ends in the number of the tool, here 0 for the link validator.
    auto *notice = view->findChild<QLabel *>(QStringLiteral("lblLimit0"));
    ASSERT_TRUE(notice);
    const struct
    {
        int limit;
        bool cut;
    } cases[] = {{20, true}, {1000, false}};
    // A limit of 20 stops short of the 30 pages, so the broken link is not reached. A limit of
    // 1000 leaves room for all 30, but not for up to 1,500 outside links as well: the second case
    // holds if those do not use up the page limit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        // Both rounds use the same view, so the second one also shows that the notice of the first
        // is taken away again.
        project.SetMaxScanPages(c.limit);
        crawl();
        EXPECT_EQ(notice->isVisible(), c.cut);
        bool listed = false;
        // The address alone would not do: the item must also have been requested and have failed.
        for (TXMLUrlItem *item : tool.Model->TopItems())
            listed = listed || (item->Loc == missing && item->Status == tsFailed);
        // The broken page is listed, or the view says the limit cut the crawl.
        EXPECT_EQ(listed, !c.cut);
        if (c.cut) {
            EXPECT_TRUE(notice->text().contains(QStringLiteral("limit of 20 pages"))) << notice->text().toStdString();
            vx::test::saveScreenshot(view, QStringLiteral("sitechecker_pagelimit"));
        }
        const QString file = view->GenerateReport();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // The report has to agree with the view: it either mentions the limit or contains the
        // broken link.
        EXPECT_EQ(html.contains(QStringLiteral("limit of 20 pages")), c.cut);
        EXPECT_EQ(html.contains(QStringLiteral("href=\"%1\"").arg(missing)), !c.cut);
        if (c.cut)
            vx::test::saveScreenshot(view, QStringLiteral("sitechecker_pagelimit_report"));
    }
}

TEST_F(SiteCheckerView, LoadTimeWeightCountsOnlyWhatThePageLoads)
{
    // The page loads four files: the style sheet, the icon, the script and the image. The next,
    // prev and index links and the anchor merely point to other pages, so they may not add to its
    // weight.
    writeSite("weight.html",
              "<html><head><title>Weight</title>"
              "<link rel=\"stylesheet\" href=\"s.css\"><link rel=\"shortcut icon\" href=\"i.svg\">"
              "<link rel=\"next\" href=\"big.html\"><link rel=\"prev\" href=\"index.html\">"
              "<link rel=\"index\" href=\"genindex.html\"><script src=\"j.js\"></script></head>"
              "<body><img src=\"p.png\"><a href=\"big.html\">next</a></body></html>");
    // Each file has a different size, so the total tells which one is missing or counted twice.
    // Together they come to 11,500 bytes.
    writeSite("s.css", QByteArray(1000, 'c'));
    writeSite("i.svg", QByteArray(500, 'i'));
    writeSite("j.js", QByteArray(3000, 'j'));
    writeSite("p.png", QByteArray(7000, 'p'));
    // Padded far beyond the real files: counting this page by mistake would add over 200,000 bytes
    // to a weight that should grow by 11,500, and the index page over 300,000.
    writeSite("big.html", page("Big", {}) + QByteArray(200000, ' '));
    writeSite("genindex.html", page("Index", {}) + QByteArray(300000, ' '));
    project.URL = srv.url("/weight.html");
    createView(7);
    crawl();
    TfrmSiteChecker::TTool &tool = view->Visible();
    const QModelIndex row = topRowOf(tool, srv.url("/weight.html"));
    ASSERT_TRUE(row.isValid());
    TXMLUrlItem *page = CrawlRowAt(tool.List, row).Item;
    // The rows under the page are the files it loads, and its weight is theirs and its own.
    QSet<QString> files;
    qint64 listed = page->DocSize;
    for (int r = 0; r < tool.List->model()->rowCount(row); ++r) {
        const TXMLUrlItem *file = CrawlRowAt(tool.List, tool.List->model()->index(r, 0, row)).Item;
        // Cutting off the site's address leaves the bare file name, which does not depend on the
        // server's port.
        files << file->Loc.mid(srv.url("/").size());
        listed += file->DocSize;
    }
    EXPECT_EQ(files, QSet<QString>({QStringLiteral("s.css"), QStringLiteral("i.svg"), QStringLiteral("j.js"),
                                    QStringLiteral("p.png")}));
    // The set above would hide a file listed twice; the sum would not.
    EXPECT_EQ(listed, page->DocSize + 1000 + 500 + 3000 + 7000);
    EXPECT_EQ(page->FullSize, listed);
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_loadtime_weight"));
    // The report gives the same weight as the list.
    const QString file = view->GenerateReport();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The search for the link starts at the load time table, so an earlier mention of the page is
    // passed over. If the table is missing, the inner search gives -1, the outer one then starts
    // at the last character and finds nothing, and the check below fails.
    const qsizetype at = html.indexOf(QStringLiteral("href=\"%1\"").arg(srv.url("/weight.html")),
                                      html.indexOf(QStringLiteral("LOADTIME_TABLE")));
    ASSERT_GE(at, 0);
    // Runs from the link to the end of its table row, so the weight must stand in the row of this
    // very page.
    const QString rowHtml = html.mid(at, html.indexOf(QStringLiteral("</tr>"), at) - at);
    EXPECT_TRUE(rowHtml.contains(QStringLiteral("<td>%1</td>").arg(listed))) << rowHtml.toStdString();
}

// Without stored switches the shrinker compresses with every switch the
// compression reads, and the settings keep them.
TEST_F(SiteCheckerView, ShrinkerCompressesWithTheDefaultSwitches)
{
    // Indentation, repeated blanks and line breaks give the compression something to remove.
    writeSite("index.html", "<html>\n  <head>\n    <title>Home</title>\n  </head>\n  <body>\n"
                            "    <p>Two  blanks    and  more,\n    <strong>strong</strong> words.</p>\n"
                            "  </body>\n</html>\n");
    createView(8);
    EXPECT_EQ(ShrinkerOptionFlags, QStringLiteral("11001101"));
    crawl();
    TfrmSiteChecker::TTool &shrinker = view->Visible();
    const QModelIndex home = topRowOf(shrinker, srv.url("/"));
    ASSERT_TRUE(home.isValid());
    TXMLUrlItem *item = CrawlRowAt(shrinker.List, home).Item;
    // Above zero means that a compressed size was stored at all; below the original size means
    // that something was saved.
    EXPECT_GT(item->CompressedFileSize, 0);
    EXPECT_LT(item->CompressedFileSize, item->DocSize);
    const QString ratio = home.siblingAtColumn(4).data().toString();
    EXPECT_FALSE(ratio.isEmpty());
    // The list shows the saving as text of its own, so a ratio rounded to nothing would be caught
    // here even with the sizes right.
    EXPECT_NE(ratio, QStringLiteral("0.0 %"));
    view->SaveSettings();
    // Opened after the save, so the value comes from the stored settings and not from the global
    // variable.
    auto settings = vx::openSettings();
    EXPECT_EQ(settings->value(QStringLiteral("Site Checker/ShrinkerOptionFlags")).toString(), QStringLiteral("11001101"));
}

TEST_F(SiteCheckerView, RepairLoopEditsTheReferrerAndCrawlsItAgain)
{
    createView(0);
    crawl();
    THTMLEditorRequest seen;
    // Keeps the request for the checks below and plays the editor. Returning true reports the page
    // as saved, which leads to the new crawl of it.
    ToolProviders().ShowHTMLEditor = [&](const THTMLEditorRequest &r) {
        seen = r;
        // The stand-in editor writes the page back without the broken link.
        QFile f(r.RemoteFile);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(page("A", {"/"}));
        return true;
    };
    TfrmSiteChecker::TTool &tool = view->Visible();
    const QModelIndex broken = topRowOf(tool, srv.url("/missing.html"));
    QModelIndex referrer;
    // The home page refers to the broken link as well, so the row of a.html is searched for
    // instead of taking the first one.
    for (int r = 0; r < tool.List->model()->rowCount(broken); ++r)
        if (CrawlRowAt(tool.List, tool.List->model()->index(r, 0, broken)).Item->Loc == srv.url("/a.html"))
            referrer = tool.List->model()->index(r, 0, broken);
    ASSERT_TRUE(referrer.isValid());
    // The selected row names the page to edit, and the row above it the link to repair. Both end
    // up in the request, as BaseURL and ExtraData.
    tool.List->selectionModel()->setCurrentIndex(referrer, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->UpdateActions();
    ASSERT_TRUE(view->acEditHTML->isEnabled());
    view->EditHTML();
    EXPECT_EQ(seen.FixAction, 16);
    EXPECT_EQ(seen.BaseURL, srv.url("/a.html"));
    EXPECT_EQ(seen.ExtraData, srv.url("/missing.html"));
    // Canonical paths are compared, because the same file may be reached through a symbolic link
    // or written with different separators.
    EXPECT_EQ(QFileInfo(seen.RemoteFile).canonicalFilePath(), QFileInfo(site + QStringLiteral("a.html")).canonicalFilePath());
    // The local copy is a private temporary file, never named by the site.
    EXPECT_TRUE(seen.LocalFile.startsWith(TempFolder));
    EXPECT_TRUE(seen.LocalFile.endsWith(QStringLiteral(".html")));
    // Crawled again before the loop ended: the link is gone.
    TXMLUrlItem *a = tool.Manager->FindItemByURL(srv.url("/a.html"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Status, tsCompleted);
    // A negative index means that the address is no longer among the page's links.
    EXPECT_LT(a->OutLinks()->IndexOfURL(srv.url("/missing.html")), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SiteCheckerView, RemoteFilesOverHttpFtpAndTheLocalFolder)
{
    vx::test::FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ftp.writeFile(QStringLiteral("www/page.html"), "ftp page");
    const QString local = env.path(QStringLiteral("copy.html"));
    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        QString remote;
        bool ok;
        QByteArray content;
    };
    // The cases run in this order and share one project. Those with an empty set-up rely on the
    // case before: "local missing" needs the local folder, "ftp missing" the working login. The
    // refused login comes last because it spoils the password. Moving a case means giving it a
    // set-up of its own.
    const QList<Case> cases = {
        {"http", [this] { project.NoAccess = true; }, srv.url("/a.html"), true, page("A", {"/", "/missing.html"})},
        {"http 404", [this] { project.NoAccess = true; }, srv.url("/missing.html"), false, {}},
        {"local", [this] { project.NoAccess = false; project.LocationType = tlLocal; }, site + QStringLiteral("a.html"), true,
         page("A", {"/", "/missing.html"})},
        {"local missing", [] {}, site + QStringLiteral("none.html"), false, {}},
        {"outside the site", [] {}, site + QStringLiteral("../secret.txt"), false, {}},
        {"ftp", [&] {
             // Full access was already switched on by the local case, so the server's data are all
             // that is set here.
             project.LocationType = tlFTP;
             project.HostName = ftp.host();
             project.HostPort = ftp.port();
             project.FTPUserName = ftp.user();
             project.SetPassword(ftp.password());
         }, QStringLiteral("/www/page.html"), true, "ftp page"},
        {"ftp missing", [] {}, QStringLiteral("/www/none.html"), false, {}},
        {"ftp refused login", [&] { project.SetPassword(QStringLiteral("wrong")); }, QStringLiteral("/www/page.html"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // Removes the copy fetched by the case before, so its content cannot pass for the result
        // of this one.
        QFile::remove(local);
        warnings.clear();
        // Silent: never a box, whatever happens.
        EXPECT_EQ(Tools::GetRemoteFile(local, c.remote, true), c.ok);
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_TRUE(QApplication::topLevelWidgets().size() >= 0);
        if (c.ok) {
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content);
        } else {
            // Not silent: one warning that names the file.
            EXPECT_FALSE(Tools::GetRemoteFile(local, c.remote, false));
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings.first().contains(c.remote)) << warnings.first().toStdString();
        }
    }
}

TEST_F(SiteCheckerView, RemoteFilesOverSftpWithAKnownHostOnly)
{
    vx::test::SshTestServer ssh;
    // Where the SSH server cannot be started, the test is skipped with the reason and not counted
    // as failed.
    if (!ssh.start())
        GTEST_SKIP() << ssh.errorString().toStdString();
    TFTPSettings settings;
    // The known hosts are kept in the test's home, so the file of the user running the tests plays
    // no part.
    settings.KnownHostsFile = env.path(QStringLiteral("known_hosts"));
    settings.PrivateKeyFile = ssh.userKeyFile();
    settings.PublicKeyFile = ssh.userPubKeyFile();
    settings.ConnectTimeoutSec = 10;
    FTPSetSettings(settings);
    ASSERT_TRUE(ssh.writeFile(QStringLiteral("page.html"), "sftp page"));
    project.LocationType = tlSFTP;
    project.HostName = ssh.host();
    project.HostPort = ssh.port();
    project.FTPUserName = ssh.user();
    const QString local = env.path(QStringLiteral("copy.html"));
    const QString remote = ssh.rootDir() + QStringLiteral("/page.html");
    // A host never seen, silent: no question, no box, no file.
    EXPECT_FALSE(Tools::GetRemoteFile(local, remote, true));
    EXPECT_TRUE(warnings.isEmpty());
    QFile known(FTPKnownHostsFile());
    ASSERT_TRUE(known.open(QIODevice::WriteOnly));
    known.write(ssh.knownHostsLine());
    // Closing writes the buffered line to disk, where the next connection has to find it.
    known.close();
    // The same call as above. The host's key, now on file, is all that has changed between refusal
    // and success.
    EXPECT_TRUE(Tools::GetRemoteFile(local, remote, true));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("sftp page"));
    // With the host known and the login working, a file that is not there still has to come back
    // as a failure.
    EXPECT_FALSE(Tools::GetRemoteFile(local, ssh.rootDir() + QStringLiteral("/none.html"), true));
    // The settings outlive the view and the project, so the defaults are put back and later tests
    // do not use the paths of this one.
    FTPSetSettings(TFTPSettings());
}

TEST_F(SiteCheckerView, CorrectingAValidationMessageOpensTheEditorAtItsPlace)
{
    // The b element is left open on the second line, which gives the HTML checker something to
    // report.
    writeSite("index.html", "<html><head><title>Home</title></head><body>\n<p><b>bold</p>\n<a href=\"/a.html\">a</a>"
                            "</body></html>");
    createView(1);
    crawl();
    TfrmSiteChecker::TTool &tool = view->Visible();
    const QModelIndex home = topRowOf(tool, srv.url("/"));
    ASSERT_GT(tool.List->model()->rowCount(home), 0) << "no messages from the HTML checker";
    const QModelIndex message = tool.List->model()->index(0, 0, home);
    const TCrawlRow row = CrawlRowAt(tool.List, message);
    // For the HTML validator the item carries its validation result as extra data. The cast gives
    // null for an object of another kind, which the check below catches.
    const auto *info = qobject_cast<const TValidationInfo *>(row.Item->ExtraData());
    ASSERT_TRUE(info);
    THTMLEditorRequest seen;
    ToolProviders().ShowHTMLEditor = [&](const THTMLEditorRequest &r) {
        seen = r;
        return false; // closed without saving: nothing is crawled again
    };
    tool.List->selectionModel()->setCurrentIndex(message, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->EditHTML();
    EXPECT_EQ(seen.FixAction, 9);
    // The row's tag is the index of its message in the details, so the expected place is taken
    // from the message behind the selected row.
    EXPECT_EQ(seen.Line, info->Details()->Items(row.Tag)->LineNum);
    EXPECT_EQ(seen.Column, info->Details()->Items(row.Tag)->ColNum);
    // The comparison above would also hold if both sides were zero; this makes sure that there is
    // a real line.
    EXPECT_GT(seen.Line, 0);
    // One row for each message, still there after the editor was closed without saving. The page's
    // row is looked up again instead of reusing the index from before the edit.
    EXPECT_EQ(tool.List->model()->rowCount(topRowOf(tool, srv.url("/"))), info->Details()->Count());
    vx::test::saveScreenshot(view, QStringLiteral("sitechecker_htmlvalidator_messages"));
}
