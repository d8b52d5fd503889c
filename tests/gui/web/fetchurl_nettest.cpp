// The page and site-data fetcher against pages served on 127.0.0.1: the
// picture, the page data, the site metrics from the two services, Cancel,
// a page that cannot be loaded, and the bulk import's log.
#include "BrowserTestSupport.h"

#include "core/ztClasses.h"
#include "support/Screenshots.h"
#include "web/ztFetchURL.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using vx::test::HttpReply;

// Each part serves a check: the entity in the title must be decoded, the blank keywords dropped,
// and the description cut after its first sentence. The white heading, 800 pixels wide on red,
// shows at what width the page was laid out.
const QByteArray SitePage =
    "<html><head><title>Red &amp; Co</title>"
    "<meta name=\"keywords\" content=\"red, ,paint,, colours\">"
    "<meta name=\"description\" content=\"Paint in red. Since 1990!\">"
    "</head><body style=\"margin:0;background:#ff0000\">"
    "<h1 style=\"background:#fff;width:800px\">Red &amp; Co</h1></body></html>";

// Gives each test an owner window, a temporary folder and short pauses. The calls under test
// block, so a test looks at the fetch window, or presses its Cancel, through whileFetching.
class FetchURL : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        TfrmFetchURL::SettlePauseMs = 100;
        server.route("/site.html", HttpReply::html(SitePage));
        // Slow in the browser; the address check beforehand gets its answer at once.
        server.route("/slow.html", [](const vx::test::HttpRequest &r) {
            HttpReply slow = HttpReply::html("<html><body>late</body></html>");
            // The engine names itself in its User-Agent, which tells its request from that of the
            // address check.
            if (r.header("User-Agent").contains("QtWebEngine"))
                slow.delayMs = 4000;
            return slow;
        });
        owner.show();
    }
    void TearDown() override
    {
        // The pause goes back to a fixed value, whereas the two service addresses go back to what
        // they were when the fixture was built.
        TfrmFetchURL::SettlePauseMs = 3000;
        g_WebArchiveURL = m_archive;
        g_TrafficRankURL = m_traffic;
        BrowserTest::TearDown();
    }

    // Runs check once the fetch window is up.
    void whileFetching(int ms, std::function<void()> check)
    {
        // The timer fires once the blocking call runs its event loop. If the fetch window is
        // already gone the check is skipped, so tests set a flag or text in it and verify that
        // afterwards.
        QTimer::singleShot(ms, &owner, [check] {
            if (frmFetchURL)
                check();
        });
    }

    QTemporaryDir dir;
    QWidget owner;

private:
    // Initialised when the fixture is built, before a test can change the globals, so TearDown has
    // the former values.
    QString m_archive = g_WebArchiveURL;
    QString m_traffic = g_TrafficRankURL;
};

TEST_F(FetchURL, PictureOfThePage)
{
    const QString file = dir.filePath(QStringLiteral("site.jpg"));
    // Filled beforehand to show that success clears the text.
    QString error = QStringLiteral("stale");
    bool ownerDisabled = false;
    QString status;
    whileFetching(200, [&] {
        ownerDisabled = !owner.isEnabled();
        status = frmFetchURL->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
        vx::test::saveScreenshot(frmFetchURL, QStringLiteral("fetch_window"));
    });
    ASSERT_TRUE(TakeURLScreenshot(&owner, server.url("/site.html"), file, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(status, QStringLiteral("Opening %1...").arg(server.url("/site.html")));
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(frmFetchURL, nullptr);

    // With the variable set, the picture is also kept as a PNG in that folder for viewing.
    if (!qEnvironmentVariableIsEmpty("VX_SCREENSHOT_DIR"))
        QImage(file).save(qEnvironmentVariable("VX_SCREENSHOT_DIR") + QStringLiteral("/page_picture.png"));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage picture = reader.read();
    ASSERT_EQ(picture.size(), QSize(1600, 1200));
    // This point lies below the heading, on the red body. JPEG alters colours slightly, so ranges
    // are checked instead of exact values.
    const QColor middle = picture.pixelColor(800, 900);
    EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 60) << middle.name().toStdString();
    // The page as laid out at 1600 pixels: its white heading at the top left.
    EXPECT_GT(picture.pixelColor(100, 20).green(), 200);
    // At x = 1200 the 800-pixel heading has ended and the red shows. Had the page been laid out at
    // 800 pixels and enlarged, white would reach across the whole picture.
    EXPECT_LT(picture.pixelColor(1200, 20).green(), 60);
}

TEST_F(FetchURL, NewProjectDataPageAndMetrics)
{
    // The archive's first day is month first: 04/01/2003 is expected as 1 April 2003.
    server.routePrefix("/web/", [](const vx::test::HttpRequest &) {
        return HttpReply::html("<div class=\"js-tvsearch\" data-x='{\"minday\":\"04/01/2003\"}'></div>");
    });
    // The rank has a thousands separator, so 4,321 must be read as 4321 and not as 4.
    server.routePrefix("/rank/siteinfo/", [](const vx::test::HttpRequest &) {
        return HttpReply::html("<p class=\"metrics-data align-vmiddle\">4,321</p>");
    });
    g_WebArchiveURL = server.url("/");
    g_TrafficRankURL = server.url("/rank");
    TZTProject project;
    project.Country = 3;
    QString error;
    const QString file = dir.filePath(QStringLiteral("new.jpg"));
    ASSERT_TRUE(ImportNewProjectData(&owner, &project, server.url("/site.html"), file, error))
        << error.toStdString();
    EXPECT_EQ(project.Title, QStringLiteral("Red & Co"));
    // Of the five pieces between commas, one is a blank and one is empty; three remain, trimmed
    // and in page order.
    EXPECT_EQ(project.Keywords()->List(), (QStringList{"red", "paint", "colours"}));
    EXPECT_EQ(project.DescriptionLong, QStringLiteral("Paint in red. Since 1990!"));
    EXPECT_EQ(project.DescriptionShort, QStringLiteral("Paint in red."));
    EXPECT_EQ(project.Country, 3); // no data module here: nothing to look up, nothing changed
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(project.Summary()->AlexaRank, 4321);
    EXPECT_EQ(vx::toQDateTime(project.Summary()->SiteAge).date(), QDate(2003, 4, 1));
    // The archive is asked for the host alone: neither the port nor /site.html is part of the
    // request.
    EXPECT_EQ(lastRequestTo(server, "/web/*/127.0.0.1").method, "GET");

    // The metrics alone: the archive without a first day gives False.
    server.routePrefix("/web/", [](const vx::test::HttpRequest &) { return HttpReply::html("<p>none</p>"); });
    // This route takes the place of the earlier one for /web/, while the rank service still
    // answers as before.
    EXPECT_FALSE(ImportSiteMetrics(&owner, &project, server.url("/site.html"), error));
    // A lookup without a date leaves the stored one as it was.
    EXPECT_EQ(vx::toQDateTime(project.Summary()->SiteAge).date(), QDate(2003, 4, 1));
}

TEST_F(FetchURL, CancelEndsTheFetch)
{
    TZTProject project;
    project.Title = QStringLiteral("kept");
    QString error;
    // After 500 ms the page is still held back by its 4-second delay, so the click falls within
    // the load.
    whileFetching(500, [] {
        QTest::mouseClick(frmFetchURL->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ImportPageData(&owner, &project, server.url("/slow.html"), error));
    // Below the server's 4000 ms, so the fetch cannot have waited for the page.
    EXPECT_LT(clock.elapsed(), 3500);
    EXPECT_EQ(error, qt_error_string(ECANCELED));
    // A cancelled fetch must not write half of its data into the project.
    EXPECT_EQ(project.Title, QStringLiteral("kept"));
    EXPECT_EQ(frmFetchURL, nullptr);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(FetchURL, PageThatCannotBeLoaded)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    QString error;
    EXPECT_FALSE(TakeURLScreenshot(&owner, url, dir.filePath(QStringLiteral("x.jpg")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("(Code "))) << error.toStdString();
    // A failed load leaves no picture file, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.jpg"))));
}

TEST_F(FetchURL, BulkImportLogsEachProject)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    TZTProject good, bad;
    good.URL = server.url("/site.html");
    bad.URL = unreachable;
    QStringList log;
    // The bad project comes first to show that the run goes on after a failure. The result is true
    // all the same: it tells that the run was completed, and the log tells how each project fared.
    EXPECT_TRUE(ImportProjectsData(&owner, {&bad, &good}, log));
    // This is the address check's message, not the browser's text with a code: the address was
    // turned down before a page load.
    EXPECT_EQ(log, (QStringList{unreachable + QStringLiteral(" - Error: The application cannot validate this URL."),
                                good.URL + QStringLiteral(" - OK")}));
    EXPECT_EQ(good.Title, QStringLiteral("Red & Co"));
    EXPECT_EQ(good.PrimaryKeyword(), QStringLiteral("red"));
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(FetchURL, BulkImportStopsOnCancel)
{
    TZTProject first, second;
    first.URL = server.url("/slow.html");
    second.URL = server.url("/site.html");
    whileFetching(800, [] {
        QTest::mouseClick(frmFetchURL->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QStringList log;
    EXPECT_FALSE(ImportProjectsData(&owner, {&first, &second}, log));
    // A single line means that the second project was never begun; its title stays empty for the
    // same reason.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first(), first.URL + QStringLiteral(" - Error: ") + qt_error_string(ECANCELED));
    EXPECT_TRUE(second.Title.isEmpty());
}

} // namespace
