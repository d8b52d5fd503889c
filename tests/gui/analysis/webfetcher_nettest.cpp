// The analysis view's hidden browser against the loopback server.
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztWebPageFetcher.h"
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "support/TestEnv.h"

#include <QWidget>

#include <gtest/gtest.h>

using vx::test::HttpReply;

namespace {

// Each test gets a fresh server with three pages and a fetcher that loads them into a hidden
// browser. /home carries a script that would change its title, /slow holds its answer back for
// 4000 ms, and /data.txt is not HTML. LoadPage waits by calling the step function it is given, so
// a test decides what happens during the wait, and may end it by throwing.
class HiddenBrowser : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static vx::test::TestEnv env; // the browser profile keeps its first home
    }
    void SetUp() override
    {
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        srv.route(QStringLiteral("/home"),
                  HttpReply::html("<html><head><title>Home</title></head><body><p>Fresh coffee</p>"
                                  "<script>document.title='changed'</script></body></html>"));
        srv.route(QStringLiteral("/slow"), [](const vx::test::HttpRequest &) {
            HttpReply r = HttpReply::html("<html><body>late</body></html>");
            r.delayMs = 4000;
            return r;
        });
        srv.route(QStringLiteral("/data.txt"), HttpReply::text("plain words"));
    }

    QWidget owner;
    TWebPageFetcher fetcher{&owner};
    vx::test::HttpTestServer srv;
    // Pumping events inside the wait lets the browser make progress while LoadPage has not yet
    // returned.
    const TWaitStep step = [] { vx::pumpFor(10); };
};

} // namespace

TEST_F(HiddenBrowser, LoadsTheDocumentAndGivesItsSource)
{
    fetcher.LoadPage(QStringLiteral("about:blank"), 10, step);
    fetcher.LoadPage(srv.url(QStringLiteral("/home")), 10, step);
    EXPECT_TRUE(fetcher.IsHTMLDocument());
    EXPECT_EQ(fetcher.LocationURL(), srv.url(QStringLiteral("/home")));
    // The script on /home sets the title to "changed", so finding "Home" in the source shows it
    // had no effect.
    const QString source = fetcher.GetBrowserSource(step);
    EXPECT_TRUE(source.contains(QLatin1String("Fresh coffee"))) << source.toStdString();
    EXPECT_TRUE(source.contains(QLatin1String("<title>Home</title>"))) << "scripts of the page do not run";
    EXPECT_FALSE(fetcher.Busy());

    fetcher.LoadPage(srv.url(QStringLiteral("/data.txt")), 10, step);
    EXPECT_FALSE(fetcher.IsHTMLDocument());
}

TEST_F(HiddenBrowser, PageSlowerThanTheTimeLimitRaisesTimeout)
{
    try {
        // The limit of 1 runs out before the 4000 ms reply arrives.
        fetcher.LoadPage(srv.url(QStringLiteral("/slow")), 1, step);
        FAIL() << "no timeout";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), AnalysisText(QStringLiteral("IDS_140")));
    }
    // A load that ended by exception must not leave the fetcher marked as busy.
    EXPECT_FALSE(fetcher.Busy());
}

TEST_F(HiddenBrowser, StopRequestEndsTheWait)
{
    int steps = 0;
    const TWaitStep stopping = [&] {
        vx::pumpFor(10);
        // The fifth step throws long before /slow answers, so the exception can only come out
        // through LoadPage's wait.
        if (++steps == 5)
            throw vx::SilentAbort();
    };
    EXPECT_THROW(fetcher.LoadPage(srv.url(QStringLiteral("/slow")), 10, stopping), vx::SilentAbort);
}

TEST_F(HiddenBrowser, UnreachableServerFailsTheLoad)
{
    // Built while the server still runs, so the address was a working one until stop().
    const QString url = srv.url(QStringLiteral("/home"));
    srv.stop();
    EXPECT_THROW(fetcher.LoadPage(url, 10, step), vx::Error);
}
