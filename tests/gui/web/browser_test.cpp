/*
 * Drives one browser frame against pages from a local test server and checks what the frame
 * reports once a load ends. The fixture routes a normal, an empty, a slow, an endless and a
 * redirecting page, and most tests load one with NavigateAndWait, then compare the source, title
 * or request count. Plain Navigate returns without that wait, so tests using it poll with
 * eventually until the state they need is there. Time limits are judged by elapsed time, and the
 * server's counters tell whether a load was tried again.
 */
#include "BrowserTestSupport.h"

#include "platform/Errors.h"
#include "web/ztBrowserChromium.h"

#include <QSplitter>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// The two meta tags differ in attribute order on purpose: description has name first, keywords has
// content first. The first test expects a value from the one and an empty string from the other.
const QByteArray NormalPage =
    "<html><head><title>Normal page</title>"
    "<meta name=\"description\" content=\"Shop For Shoes\">"
    "<meta content=\"shoes, boots\" name=\"keywords\">"
    "</head><body><p>Hello world</p></body></html>";

using vx::test::HttpReply;

class BrowserFrame : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        server.route("/normal", HttpReply::html(NormalPage));
        server.route("/empty", HttpReply::html(""));
        // The markup stays open and the reply is never completed, so a load of it can end by
        // time-out or cancel but not by success.
        HttpReply hang = HttpReply::html("<html><body>never ends");
        hang.neverFinish = true;
        server.route("/hang", hang);
        HttpReply slow = HttpReply::html("<html><body>Slow page</body></html>");
        // Long enough that a wait which ends on an earlier load is caught: it would return before
        // this page has arrived.
        slow.delayMs = 1500;
        server.route("/slow", slow);
        // The page is complete at once and moves on 300 ms later, so the first load has ended
        // before the second begins.
        server.route("/script-redirect",
                     HttpReply::html("<html><body>First page<script>"
                                     "setTimeout(function(){location.href='/slow'}, 300)"
                                     "</script></body></html>"));
        frame.resize(800, 600);
        frame.show();
    }

    int hits(const char *path) const { return server.requestCount(QString::fromLatin1(path)); }

    TfrmBrowserChromium frame;
};

TEST_F(BrowserFrame, NormalPageGivesSourceTextTitleAndMeta)
{
    frame.NavigateAndWait(server.url("/normal"));
    EXPECT_TRUE(frame.IsReady());
    EXPECT_TRUE(frame.GetDocumentSource().contains("<p>Hello world</p>"));
    EXPECT_EQ(frame.GetDocumentText().trimmed(), "Hello world");
    EXPECT_EQ(frame.GetDocumentTitle(), "Normal page");
    EXPECT_EQ(frame.GetDocumentMetaDescriptionContent(), "Shop For Shoes");
    // Only the name-first spelling is recognised.
    EXPECT_EQ(frame.GetDocumentMetaKeywordsContent(), "");
    // A page with content is taken at the first attempt; a count of 2 would mean a needless
    // reload.
    EXPECT_EQ(hits("/normal"), 1);

    // The same page again still reports its title.
    frame.NavigateAndWait(server.url("/normal"));
    EXPECT_EQ(frame.GetDocumentTitle(), "Normal page");
}

TEST_F(BrowserFrame, EmptyPageIsLoadedSixTimesWithPauses)
{
    QElapsedTimer clock;
    clock.start();
    frame.NavigateAndWait(server.url("/empty"));
    EXPECT_EQ(hits("/empty"), TfrmBrowserChromium::MaxAttempts);
    // The pauses lie between the loads, so n attempts have n - 1 pauses. The check is a lower
    // bound because the loads take time too.
    EXPECT_GE(clock.elapsed(), (TfrmBrowserChromium::MaxAttempts - 1) * TfrmBrowserChromium::RetryPauseMs);
    // The reply had no bytes, yet the engine builds an empty document around it, so the source is
    // not an empty string.
    EXPECT_TRUE(frame.GetDocumentSource().contains("<body></body>"));
}

TEST_F(BrowserFrame, PageThatNeverFinishesTimesOut)
{
    // The limit is in seconds: 2 here matches the lower bound of 2000 ms checked below.
    g_Timeout = 2;
    QElapsedTimer clock;
    clock.start();
    try {
        frame.NavigateAndWait(server.url("/hang"));
        // FAIL records the failure and returns from the test, so it does not end up in the catch
        // block.
        FAIL() << "no time-out";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "Web browser timeout expired!");
    }
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 10000);
    // A time-out is final: unlike an empty page, it brings no second request.
    EXPECT_EQ(hits("/hang"), 1);
}

TEST_F(BrowserFrame, CancelCheckEndsTheWaitWithItsException)
{
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    // The wait calls this again and again. The third call throws, and the exact count of 3 below
    // shows that it is not called once more after that.
    auto cancel = [&] {
        if (++calls == 3)
            throw vx::SilentAbort();
    };
    EXPECT_THROW(frame.NavigateAndWait(server.url("/hang"), cancel), vx::SilentAbort);
    EXPECT_EQ(calls, 3);
    // Well before the time limit, and without a further attempt.
    EXPECT_LT(clock.elapsed(), g_Timeout * 1000);
    EXPECT_LE(hits("/hang"), 1);
}

TEST_F(BrowserFrame, ConnectionFailureIsReportedAsError)
{
    // Listening on port 0 lets the system pick a free port. Once closed, nothing listens there, so
    // connecting to it fails.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    try {
        frame.NavigateAndWait(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        FAIL() << "no error";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains("(Code ")) << e.message().toStdString();
    }
}

TEST_F(BrowserFrame, RequestsAskForUsEnglish)
{
    frame.NavigateAndWait(server.url("/echo/headers"));
    EXPECT_EQ(lastRequestTo(server, "/echo/headers").header("Accept-Language"), "en-US");
}

// The page handed back is always the one asked for, even when another load
// ended just before (its settle delay still running) or the page moves on by
// script within the settle delay.
TEST_F(BrowserFrame, ReadinessBelongsToTheRequestedLoad)
{
    struct Case
    {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"navigation while the last page settles",
         [&] {
             frame.Navigate(server.url("/normal"));
             // This waits for the text and not for IsReady, so the next navigation can begin while
             // the first load is still settling.
             ASSERT_TRUE(eventually([&] { return frame.GetDocumentSource().contains("Hello world"); }));
             frame.NavigateAndWait(server.url("/slow"));
         }},
        {"script redirect within the settle delay",
         [&] { frame.NavigateAndWait(server.url("/script-redirect")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases end on the same text. Without this reset, the second could pass on the page
        // left by the first.
        frame.Navigate(QStringLiteral("about:blank"));
        ASSERT_TRUE(eventually([&] { return frame.IsReady(); }));
        c.run();
        EXPECT_TRUE(frame.GetDocumentSource().contains("Slow page"));
    }
}

// A navigation asked for while a new page loads its first (blank) document
// gets no load events of its own from the browser; it must still end.
TEST_F(BrowserFrame, NavigationDuringTheFirstBlankLoadStillEnds)
{
    auto *page = frame.findChild<QWebEnginePage *>("crmBrowser");
    ASSERT_TRUE(page);
    bool started = false;
    QObject::connect(page, &QWebEnginePage::loadStarted, [&] { started = true; });
    frame.Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(eventually([&] { return started; }));
    frame.NavigateAndWait(server.url("/normal"));
    EXPECT_TRUE(frame.GetDocumentSource().contains("Hello world"));
}

TEST_F(BrowserFrame, ScriptRunsInThePage)
{
    frame.NavigateAndWait(server.url("/normal"));
    frame.ExecuteJavaScript("document.title = 'Changed by script'");
    // The script's effect on the title arrives later through events, so the title is polled
    // instead of read once.
    EXPECT_TRUE(eventually([&] { return frame.GetDocumentTitle() == "Changed by script"; }));
}

TEST_F(BrowserFrame, DeveloperToolsTakeAQuarterAndHideAgain)
{
    auto *tools = frame.findChild<QWebEngineView *>("cwpDevTools");
    ASSERT_TRUE(tools);
    EXPECT_FALSE(tools->isVisible());
    frame.ShowDevTools();
    EXPECT_TRUE(tools->isVisible());
    // For a frame 600 pixels high this means 150, give or take 10.
    EXPECT_NEAR(tools->height(), frame.height() / 4, 10);
    frame.HideDevTools();
    EXPECT_FALSE(tools->isVisible());
}

} // namespace
