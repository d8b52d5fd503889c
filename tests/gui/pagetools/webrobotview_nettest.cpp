// The web robot view against a server on 127.0.0.1: the chosen agent is the
// one sent, the other views' browsers keep theirs, and the details pages are
// built from the robot's copy.
#include "pagetools/ztWebRobotView.h"

#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ThisAndThat.h"
#include "web/WebBrowser2.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;

namespace {

// The tests drive a web robot view against a local server: visit() picks a robot and loads a page,
// and the checks then read the view's fields, the server's request log and the details pages,
// which the view writes as files. A page is requested by the embedded browser and again by the
// robot's own fetch, so the log shows whether both sent the same agent. Loading goes on in the
// event loop, so visit() has to succeed before fields or files are read.
const QByteArray kPage =
    "<html><head><meta charset=\"utf-8\"></head><body>Cat dog cat.<img src=\"/pic.png\"></body></html>";
// The first link carries nofollow and escaped markup in its text; the second is relative, so the
// links page has to resolve it to a full address.
const QByteArray kLinks =
    "<html><head><title>Links</title></head><body><a href=\"/next.html\" rel=\"nofollow\">Next &lt;b&gt;</a>"
    "<a href=\"other.html\">Other</a></body></html>";

class WebRobotView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made once and kept until the process ends, so the tests of this suite share its
        // settings. A test that changes one has to put it back.
        static vx::test::TestEnv env; // the browser profiles keep their first home
        TempFolder = GetTempFolder();    // as the program's start-up sets it
    }
    void SetUp() override
    {
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        srv.route(QStringLiteral("/page.html"), HttpReply::html(kPage));
        srv.route(QStringLiteral("/links.html"), HttpReply::html(kLinks));
        view = TZTCustomForm::CreateView<TfrmWebRobotView>();
        view->resize(1200, 700);
        view->show();
    }
    void TearDown() override { TZTCustomForm::FreeView(view); }

    // Shows APath with robot AIndex and waits for the robot's copy.
    bool visit(int AIndex, const QString &APath)
    {
        view->cbRobotName->setCurrentIndex(AIndex);
        view->cbURL->setCurrentText(srv.url(APath));
        view->NavigateToURL();
        const QString url = srv.url(APath);
        // Body() alone could still hold the page of an earlier visit, so the address must also
        // have reached the top of the list. After 30 seconds the wait gives up and the caller's
        // ASSERT fails.
        return vx::waitUntil([this, url] { return view->cbURL->itemText(0) == url && !view->Body().isEmpty(); },
                             30000);
    }
    QList<QByteArray> agentsFor(const QString &APath) const
    {
        QList<QByteArray> agents;
        for (const HttpRequest &r : srv.requests())
            if (r.path == APath)
                agents << r.header("User-Agent");
        return agents;
    }
    // Returns APart itself when the file contains it, otherwise the last 600 characters of the
    // file. Comparing the result with APart thus prints the real content on a failure. A file that
    // does not appear within 10 seconds gives an empty string.
    QString pageFile(int ATag, const QString &APart)
    {
        const QString file = view->PageFile(ATag);
        vx::waitUntil([&] { return QFile::exists(file); }, 10000);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QString text = QString::fromUtf8(f.readAll());
        return text.contains(APart) ? APart : text.right(600);
    }

    vx::test::HttpTestServer srv;
    vx::test::FakeMainForm mainForm;
    TfrmWebRobotView *view = nullptr;
};

} // namespace

TEST_F(WebRobotView, ChosenAgentIsSentAndOtherViewsKeepTheirs)
{
    const QString otherAgent = TWebBrowser2::Profile()->httpUserAgent();
    ASSERT_EQ(view->cbRobotName->count(), 14);
    EXPECT_EQ(view->cbRobotName->currentText(), QStringLiteral("Googlebot"));
    ASSERT_TRUE(visit(9, QStringLiteral("/page.html")));
    const QByteArray bing = "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)";
    EXPECT_EQ(view->edUserAgent->text().toUtf8(), bing);
    const QList<QByteArray> agents = agentsFor(QStringLiteral("/page.html"));
    ASSERT_GE(agents.size(), 2); // the browser's request and the robot's
    for (const QByteArray &agent : agents)
        EXPECT_EQ(agent, bing);
    EXPECT_EQ(TWebBrowser2::Profile()->httpUserAgent(), otherAgent);
    EXPECT_EQ(view->StatusCode(), 200);
    EXPECT_TRUE(view->edSource->text().contains(QStringLiteral("Cat dog cat.")));
    // The robot's copy loads no pictures.
    vx::pumpFor(500);
    // The half second before this count gives a second picture request time to arrive; counting at
    // once could miss it.
    EXPECT_EQ(srv.requestCount(QStringLiteral("/pic.png")), 1); // the main browser's only
}

TEST_F(WebRobotView, EmptyEntryUsesTheBrowsersOwnAgent)
{
    // Entry 0 is the one without an agent text.
    ASSERT_TRUE(visit(0, QStringLiteral("/page.html")));
    EXPECT_TRUE(view->edUserAgent->text().isEmpty());
    const QList<QByteArray> agents = agentsFor(QStringLiteral("/page.html"));
    ASSERT_FALSE(agents.isEmpty());
    EXPECT_FALSE(agents.last().isEmpty());
    // First and last request cover the browser and the robot, which must agree on the agent even
    // when none is chosen.
    EXPECT_EQ(agents.last(), agents.first());
}

TEST_F(WebRobotView, DetailsPagesFromTheRobotsCopy)
{
    ASSERT_TRUE(visit(1, QStringLiteral("/page.html")));
    // The tab index is one above the tag given to PageFile(): tab 3 shows page 2, tab 2 page 1 and
    // tab 4 page 3.
    view->pcDetails->setCurrentIndex(3);
    // Two of the three words in "Cat dog cat." are cat when case is ignored, and 2 / 3 gives 66.67
    // %.
    EXPECT_EQ(pageFile(2, QStringLiteral("<span style=\"font-size:10px\" title=\"Density=66.67 %\"> Cat </span>")),
              QStringLiteral("<span style=\"font-size:10px\" title=\"Density=66.67 %\"> Cat </span>"));
    view->pcDetails->setCurrentIndex(2);
    EXPECT_EQ(pageFile(1, QStringLiteral("Cat dog cat.")), QStringLiteral("Cat dog cat."));
    vx::pumpFor(1000);
    vx::test::saveScreenshot(view, QStringLiteral("webrobotview_content"));
    view->pcDetails->setCurrentIndex(3);
    vx::pumpFor(1000);
    vx::test::saveScreenshot(view, QStringLiteral("webrobotview_keywords"));

    // The links page follows the next page shown.
    view->pcDetails->setCurrentIndex(4);
    // Removing the file of the earlier page keeps pageFile(3) from being satisfied by old content;
    // it waits for the one written for links.html.
    QFile::remove(view->PageFile(3));
    ASSERT_TRUE(visit(1, QStringLiteral("/links.html")));
    const QString links = pageFile(3, QStringLiteral("<td style=\"color:#ff0000\">nofollow</td>"));
    EXPECT_EQ(links, QStringLiteral("<td style=\"color:#ff0000\">nofollow</td>"));
    EXPECT_EQ(pageFile(3, QStringLiteral("Next &lt;b&gt;")), QStringLiteral("Next &lt;b&gt;"));
    EXPECT_EQ(pageFile(3, srv.url(QStringLiteral("/other.html"))), srv.url(QStringLiteral("/other.html")));
    vx::pumpFor(1000);
    vx::test::saveScreenshot(view, QStringLiteral("webrobotview_links"));

    // A failed request leaves the source empty.
    view->cbURL->setCurrentText(srv.url(QStringLiteral("/status/404")));
    // Called directly, without NavigateToURL(), so the result of the robot's request is known on
    // return.
    EXPECT_FALSE(view->FetchAsRobot());
    EXPECT_TRUE(view->edSource->text().isEmpty());
    EXPECT_EQ(view->StatusCode(), 404);
}

TEST_F(WebRobotView, DetailsPaneSettingAndCloseProject)
{
    ASSERT_TRUE(visit(2, QStringLiteral("/page.html")));
    view->acDetails->setChecked(false);
    EXPECT_FALSE(view->pcDetails->isVisible());
    view->CloseProject();
    EXPECT_EQ(view->cbURL->count(), 0);
    EXPECT_TRUE(view->edSource->text().isEmpty());
    EXPECT_TRUE(view->Body().isEmpty());
    EXPECT_EQ(view->pcDetails->currentIndex(), 0);
    TZTCustomForm::FreeView(view); // writes the settings
    // Stored in the member again, because TearDown frees whatever view points to.
    view = TZTCustomForm::CreateView<TfrmWebRobotView>();
    EXPECT_FALSE(view->acDetails->isChecked());
    // Ticked again for the tests that follow: TearDown frees this view, which writes the setting
    // into the shared environment.
    view->acDetails->setChecked(true);
}
