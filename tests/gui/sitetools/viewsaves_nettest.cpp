// The saves of the site and page tools' views, each with its write made to
// fail as a full disk (or a folder in the file's place) makes it fail: the
// user is told in words, and a file the save would have replaced is still
// there as it was. The views work on a small site served on 127.0.0.1.
#include "SiteToolsViewFixture.h"

#include "core/ztCrawlViewKit.h"
#include "offpage/ztRating.h"
#include "offpage/ztSVIDocument.h"
#include "pagetools/ztAnalyzer2.h"
#include "pagetools/ztRegisterPageTools.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "platform/DateTime.h"
#include "platform/TempFiles.h"
#include "platform/Wait.h"
#include "sitetools/ztRegisterSiteMap.h"
#include "sitetools/ztSiteChecker.h"
#include "sitetools/ztSiteMapWnd.h"
#include "support/NearlyFullDisk.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::NearlyFullDisk;

namespace {

// The title and links go into the markup unescaped, so callers pass text that is already fit for
// HTML. The title appears twice, in the head and as a heading.
QByteArray savesPage(const QByteArray &title, const QList<QByteArray> &links)
{
    QByteArray body = "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>";
    for (const QByteArray &l : links)
        body += "<p><a href=\"" + l + "\">" + l + "</a></p>\n";
    return body + "</body></html>";
}

// ASSERT_TRUE needs a void function, and on failure it leaves only this helper, so the calling
// case goes on. The file is closed, and its three bytes flushed, when f goes out of scope on
// return.
void writeOld(const QString &AFile)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << AFile.toStdString();
    f.write("old");
}

// Holds what the cases share: a two-page site whose pages link to each other, and the helpers that
// open a view and wait for its crawl to end.
class ViewSaves : public SiteToolsViewTest
{
protected:
    void SetUp() override
    {
        SiteToolsViewTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before building on it.
        if (HasFatalFailure())
            return;
        TempFolder = GetTempFolder();
        RegisterSiteMapTools();
        RegisterPageToolsTools();
        // The start page answers under two addresses and links to /a.html, which links back. Other
        // paths get a 404.
        srv.routePrefix(QStringLiteral("/"), [](const HttpRequest &r) {
            if (r.path == QLatin1String("/") || r.path == QLatin1String("/index.html"))
                return HttpReply::html(savesPage("Home", {"/a.html"}));
            if (r.path == QLatin1String("/a.html"))
                return HttpReply::html(savesPage("A", {"/"}));
            return HttpReply::html("not here", 404);
        });
    }

    // The caller owns the view and hands it to FreeView, which the cases do with a scope guard. A
    // failed Attach is recorded but the view is still returned, since a function with a return
    // value cannot use ASSERT.
    template <class T>
    T *makeView(int APage)
    {
        T *view = TZTCustomForm::CreateView<T>();
        view->resize(1100, 700);
        EXPECT_TRUE(view->Attach(APage));
        view->show();
        QApplication::processEvents();
        return view;
    }
    // Scanning alone is not enough: the channel must also have no request running. Returns false
    // when that takes more than 30 seconds.
    static bool waitFor(TLinkCheckManager *AManager)
    {
        const bool done = vx::waitUntil(
            [AManager] { return !AManager->Scanning && AManager->Window()->Channel()->Running() == 0; }, 30000);
        // Lets the view handle what the end of the crawl queued before a case reads its rows.
        QApplication::processEvents();
        return done;
    }
};

TEST_F(ViewSaves, AWriteThatFailsIsToldAndTheOldFileStays)
{
    struct Case
    {
        const char *what;
        // Brings its view to the save, makes the write fail, saves as the user
        // does and checks the files; returns what the user must be told.
        std::function<QString()> run;
    };
    // The order within a case matters: old files are written and crawls run while the disk has
    // room, and the room is taken away just before the save under test.
    const Case cases[] = {
        {"site checker: Save of a compressed page",
         [this] {
             const auto hook = TfrmSiteChecker::AskSaveFile;
             // Guards run in reverse order of declaration: here the view is freed first, then the
             // disk goes, and the hook is put back last.
             const auto restore = qScopeGuard([hook] { TfrmSiteChecker::AskSaveFile = hook; });
             NearlyFullDisk disk(env.path(QStringLiteral("out/checker")));
             // Offered under the page's own name, over an older copy.
             const QString target = disk.folder() + QStringLiteral("/index.html");
             writeOld(target);
             auto *view = makeView<TfrmSiteChecker>(8);
             const auto free = qScopeGuard([view] { TZTCustomForm::FreeView(view); });
             view->StartAnalysis();
             EXPECT_TRUE(waitFor(view->Visible().Manager));
             QTreeView *list = view->Visible().List;
             // Row order depends on the crawl, so the start page is found by its address. The save
             // works on the current row.
             for (int r = 0; r < list->model()->rowCount(); ++r)
                 if (CrawlRowAt(list, list->model()->index(r, 0)).Item->Loc == srv.url(QStringLiteral("/")))
                     list->setCurrentIndex(list->model()->index(r, 0));
             // Stands in for the file dialog. The path is captured by value, so the hook does not
             // depend on the local variable.
             TfrmSiteChecker::AskSaveFile = [target](QWidget *, const QString &, const QString &, const QString &) {
                 return target;
             };
             disk.leaveRoom(0);
             view->SaveCompressed();
             EXPECT_EQ(vx::test::readFile(target), "old");
             // The text is fetched while the disk object still exists; the destructors run after
             // the return value has been made.
             return disk.errorText();
         }},
        {"site checker: a page of a local site copied for editing",
         [this] {
             // Nine bytes repeated 2000 times make 18000, far more than the 4096 left below, so
             // this copy can start but not finish. The cases that leave 0 fail from the first
             // byte.
             const QString source = env.writeFile(QStringLiteral("site/a.html"), QByteArray("<p>a</p>\n").repeated(2000));
             NearlyFullDisk disk(env.path(QStringLiteral("out/edit")));
             const QString copy = disk.folder() + QStringLiteral("/a.html");
             writeOld(copy);
             disk.leaveRoom(4096);
             // The source is a local path, so neither the server nor a view takes part; the
             // failure must also show in the return value.
             EXPECT_FALSE(Tools::GetRemoteFile(copy, source, false));
             EXPECT_EQ(vx::test::readFile(copy), "old");
             return disk.errorText();
         }},
        {"site map: Save As",
         [this] {
             const auto hook = TfrmSiteMap::AskSaveFile;
             const auto restore = qScopeGuard([hook] { TfrmSiteMap::AskSaveFile = hook; });
             NearlyFullDisk disk(env.path(QStringLiteral("out/sitemap")));
             const QString target = disk.folder() + QStringLiteral("/sitemap.xml");
             writeOld(target);
             auto *view = makeView<TfrmSiteMap>(TfrmSiteMap::kView);
             const auto free = qScopeGuard([view] { TZTCustomForm::FreeView(view); });
             view->StartAnalysis();
             EXPECT_TRUE(waitFor(view->LinkCheckManager));
             view->pcOutput->setCurrentIndex(TfrmSiteMap::opXML);
             QApplication::processEvents();
             // The map must already exist in the view's own file. Otherwise the failure below
             // could come from making the map and not from saving it.
             EXPECT_TRUE(QFile::exists(view->GoogleMapFile()));
             TfrmSiteMap::AskSaveFile = [target](QWidget *, const QString &, const QString &) { return target; };
             disk.leaveRoom(0);
             view->SaveAs();
             EXPECT_EQ(vx::test::readFile(target), "old");
             return disk.errorText();
         }},
        {"site map: the HTML site map",
         [this] {
             auto *view = makeView<TfrmSiteMap>(TfrmSiteMap::kView);
             const auto free = qScopeGuard([view] { TZTCustomForm::FreeView(view); });
             view->StartAnalysis();
             EXPECT_TRUE(waitFor(view->LinkCheckManager));
             // The site map is written into the private temporary folder first.
             QString temp = vx::privateTempFolder();
             // Takes off the closing separator, as the disk is given a folder path without one.
             temp.chop(1);
             // Set up after the crawl, so only the making of the HTML map meets the full disk.
             // Being declared after the view's guard, it is gone before the view is freed.
             NearlyFullDisk disk(temp);
             disk.leaveRoom(0);
             view->pcOutput->setCurrentIndex(TfrmSiteMap::opHTML);
             view->Generate();
             EXPECT_TRUE(view->SiteMapFile().isEmpty()) << "no half-written site map to save or open";
             return disk.errorText();
         }},
        {"SEO analyzer: the crawl kept in \"analysis.dat\"",
         [this] {
             project.NoAccess = true;
             auto *view = makeView<TfrmAnalyzer2>(TfrmAnalyzer2::pgWebsite);
             const auto free = qScopeGuard([view] { TZTCustomForm::FreeView(view); });
             QString folder = view->GetDataFolder();
             folder.chop(1);
             // Placed on the data folder before the analysis starts, so that the first
             // "analysis.dat" is written there while there is still room.
             NearlyFullDisk disk(folder);
             view->StartAnalysis();
             EXPECT_TRUE(
                 vx::waitUntil([view] { return !view->Running() && !view->SiteCheckManager()->Scanning; }, 30000));
             const QString file = folder + QStringLiteral("/analysis.dat");
             // The content to be preserved is the view's own earlier save, not the text from
             // writeOld. It must not be empty, or the comparison after hiding would prove nothing.
             const QByteArray old = vx::test::readFile(file);
             EXPECT_FALSE(old.isEmpty());
             disk.leaveRoom(0);
             view->hide(); // another view is chosen: the crawl is kept
             QApplication::processEvents();
             EXPECT_EQ(vx::test::readFile(file), old);
             return disk.errorText();
         }},
        {"site rating: to HTML File and to PDF File",
         [this] {
             // make_tuple copies the hooks and std::tie assigns them back, so both lists must name
             // them in the same order.
             const auto hooks = std::make_tuple(TfrmRating::CheckAddress, TfrmRating::RateSiteProc,
                                                TfrmRating::AskSaveFileName);
             const auto restore = qScopeGuard([hooks] {
                 std::tie(TfrmRating::CheckAddress, TfrmRating::RateSiteProc, TfrmRating::AskSaveFileName) = hooks;
                 vx::DMUserPrompts::OpenDocument = nullptr;
             });
             NearlyFullDisk disk(env.path(QStringLiteral("out/rating")));
             const QString page = disk.folder() + QStringLiteral("/rating.html");
             // The HTML export has a picture beside the page, so that file too must survive a
             // failed export.
             const QString picture = disk.folder() + QStringLiteral("/svi_index.jpg");
             const QString pdf = disk.folder() + QStringLiteral("/rating.pdf");
             for (const QString &f : {page, picture, pdf})
                 writeOld(f);
             TfrmRating::CheckAddress = [](QString &, QString &) { return true; };
             // Supplies a fixed rating in place of a real request, so the exports have something
             // to write.
             TfrmRating::RateSiteProc = [](TsviProject *ADoc, QString &) {
                 ADoc->Rating = 455500;
                 ADoc->LastUpdated = vx::Now() - 2;
                 return true;
             };
             QString target;
             // Captures target by reference, so this one hook answers for both exports as target
             // changes between them.
             TfrmRating::AskSaveFileName = [&target](QWidget *, const QString &, const QString &, const QString &) {
                 return target;
             };
             bool opened = false;
             // The assignment both notes the call and gives the true that the hook returns. A
             // failed export must not open its file.
             vx::DMUserPrompts::OpenDocument = [&opened](const QString &) { return opened = true; };
             auto *view = makeView<TfrmRating>(0);
             const auto free = qScopeGuard([view] { TZTCustomForm::FreeView(view); });
             view->edtSiteURL->setEditText(QStringLiteral("http://example.test/"));
             view->acEstimate->trigger();
             disk.leaveRoom(0);
             target = page;
             view->acExportHTML->trigger();
             EXPECT_EQ(warnings.size(), 1);
             target = pdf;
             view->acExportPDF->trigger();
             EXPECT_EQ(warnings.size(), 2);
             // The check after the loop joins the warnings, so the HTML export's message alone
             // would satisfy it. The PDF's message is therefore checked by itself; value(1) gives
             // an empty string if there is none.
             EXPECT_TRUE(warnings.value(1).contains(disk.errorText())) << warnings.value(1).toStdString();
             for (const QString &f : {page, picture, pdf})
                 EXPECT_EQ(vx::test::readFile(f), "old") << f.toStdString();
             EXPECT_FALSE(opened);
             return disk.errorText();
         }},
        {"site rating: the compared sites' files",
         [this] {
             const auto hooks = std::make_tuple(TfrmRating::CheckAddress, TfrmRating::RateSitesProc);
             const auto restore = qScopeGuard(
                 [hooks] { std::tie(TfrmRating::CheckAddress, TfrmRating::RateSitesProc) = hooks; });
             TfrmRating::CheckAddress = [](QString &, QString &) { return true; };
             // Both compared sites arrive in one call, and each document must be filled in.
             TfrmRating::RateSitesProc = [](const TsviProjectsArray &ADocs, QString &) {
                 for (TsviProject *doc : ADocs) {
                     doc->Rating = 455500;
                     doc->LastUpdated = vx::Now() - 2;
                 }
                 return true;
             };
             auto *view = makeView<TfrmRating>(1);
             const auto free = qScopeGuard([view] { TZTCustomForm::FreeView(view); });
             // A folder where the second site's file belongs.
             const QString blocked = SVIFileName(view->SVIFolder(), QStringLiteral("http://two.test/"));
             // The inner folder keeps the blocking folder from being empty, so it cannot simply be
             // removed to make way for the file.
             EXPECT_TRUE(QDir().mkpath(blocked + QStringLiteral("/keep")));
             view->cbURL1->setEditText(QStringLiteral("one.test"));
             view->cbURL2->setEditText(QStringLiteral("two.test"));
             view->acCompare->trigger();
             // A failure on the second site must not cost the first one its file.
             EXPECT_TRUE(QFile::exists(SVIFileName(view->SVIFolder(), QStringLiteral("http://one.test/"))));
             EXPECT_TRUE(QFile::exists(blocked + QStringLiteral("/keep")));
             // No disk is full here, so the user must be told the blocked path, written the way
             // the platform writes it.
             return QDir::toNativeSeparators(blocked);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one list of warnings. Clearing it keeps an earlier message from
        // satisfying a later case, and lets the rating case count from zero.
        warnings.clear();
        const QString told = c.run();
        // Only part of the message is compared, so its wording may vary. A case must return a
        // non-empty text, because an empty one is contained in any string.
        EXPECT_TRUE(warnings.join(QLatin1Char('\n')).contains(told))
            << "told: " << warnings.join(QLatin1Char('\n')).toStdString() << "\nexpected: " << told.toStdString();
    }
}

} // namespace
