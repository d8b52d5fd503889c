/*
 * Checks how a browser frame deals with a captcha page: it opens a window for the user, and loads
 * the query again once that is solved. The fixture's server answers /search with the captcha until
 * a cookie set by /solve comes back. Since NavigateAndWait blocks, a User object on a timer plays
 * the person at the window meanwhile, so it has to exist before the navigation starts. The last
 * test opens the window directly and scripts its steps from a single-shot timer.
 */
#include "BrowserTestSupport.h"

#include "platform/Errors.h"
#include "web/ztBrowserChromium.h"
#include "web/ztGoogleCaptchaChromium.h"

#include <QApplication>
#include <atomic>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The captcha page also names the marker in lower case: markers count only as
// written, so that alone must not close the window.
const QByteArray CaptchaPage =
    "<html><body><form id=\"captcha-form\" action=\"/solve\" method=\"post\">"
    "<input name=\"answer\" value=\"42\"><input type=\"submit\" value=\"Go\"></form>"
    "<p>after solving: searchresultspage</p></body></html>";
// The id carries the marker in the exact spelling that counts, in contrast to the lower-case text
// on the captcha page.
const QByteArray ResultPage =
    "<html><body><div id=\"SearchResultsPage\"><a href=\"http://example.test/\">One</a></div></body></html>";

// Gives the first visible captcha window or null. Hidden ones are passed over, so a window that is
// closed but not yet deleted does not count as open.
TfrmGoogleCaptchaChromium *openCaptchaWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TfrmGoogleCaptchaChromium *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// Plays the user: whenever a captcha window has loaded its page, does what is
// asked (submit the form or press Cancel) and counts the windows seen.
class User : public QObject
{
public:
    enum Action { Solve, CancelAfterTwoChecks, Nothing };
    explicit User(Action action) : m_action(action)
    {
        // The timer fires inside the event loop that runs while the test's own call is waiting.
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, &User::look);
        m_timer.start();
    }
    int windowsSeen() const { return m_windows; }

private:
    void look()
    {
        TfrmGoogleCaptchaChromium *window = openCaptchaWindow();
        // A window already submitted or cancelled is left alone, so each gets one action even if
        // it takes several ticks to close.
        if (!window || window == m_handled)
            return;
        // A window not seen before is counted and gets a fresh clock; the waits below are measured
        // from this moment.
        if (window != m_current) {
            m_current = window;
            ++m_windows;
            m_clock.start();
        }
        auto *frame = window->findChild<TfrmBrowserChromium *>("frmBrowserChromium");
        // Besides a ready frame, this asks for a full second since the window was first seen.
        if (!frame || !frame->IsReady() || m_clock.elapsed() < 1000)
            return;
        // Solving happens at once. Cancelling waits for two check intervals plus 1.5 seconds, so
        // that the window's own checks have had time to run and leave it open.
        if (m_action == Solve) {
            m_handled = window;
            frame->ExecuteJavaScript("document.forms[0].submit()");
        } else if (m_action == CancelAfterTwoChecks &&
                   m_clock.elapsed() > 2 * TfrmGoogleCaptchaChromium::CheckIntervalMs + 1500) {
            m_handled = window;
            window->findChild<QPushButton *>("btnCancel")->click();
        }
    }

    Action m_action;
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Guarded: the next window may take the place of the last one.
    QPointer<TfrmGoogleCaptchaChromium> m_current;
    // Both pointers turn null when their window is deleted, so a later window at the same address
    // is still taken as new.
    QPointer<TfrmGoogleCaptchaChromium> m_handled;
    int m_windows = 0;
};

using vx::test::HttpReply;
using vx::test::HttpRequest;

class Captcha : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The engine answers with its captcha until the solved form set a cookie.
        server.route("/search", [this](const HttpRequest &req) {
            // When stubborn is set the cookie is ignored, and the engine keeps asking however
            // often the form is solved.
            const bool solved = !stubborn && req.header("Cookie").contains(cookie + "=1");
            return HttpReply::html(solved ? ResultPage : CaptchaPage);
        });
        server.route("/solve", [this](const HttpRequest &) {
            // The redirect carries the cookie, so the request for /search that follows already
            // counts as solved.
            return HttpReply::redirect(302, "/search").header("Set-Cookie", cookie + "=1; Path=/");
        });
        frame.resize(800, 600);
        frame.show();
    }

    // The counter makes each address differ: the first query ends in n=1, the next in n=2.
    QString query() { return server.url("/search?q=shoes&n=" + QString::number(++queries)); }
    int hits(const char *path) const { return server.requestCount(QString::fromLatin1(path)); }

    TfrmBrowserChromium frame;
    // Read by the server's thread; set before the first request.
    std::atomic<bool> stubborn = false;
    int queries = 0;
    // Cases share the browser profile: each has a cookie of its own.
    const QByteArray cookie = "solved" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
};

TEST_F(Captcha, SolvedCaptchaClosesWindowAndQueryIsLoadedAgain)
{
    User user(User::Solve);
    frame.NavigateAndWait(query());
    EXPECT_EQ(user.windowsSeen(), 1);
    EXPECT_TRUE(frame.GetDocumentSource().contains("SearchResultsPage"));
    EXPECT_FALSE(openCaptchaWindow());
    // One submit was enough. The results then came from the frame's own new load of the query, not
    // from the captcha window.
    EXPECT_EQ(hits("/solve"), 1);
}

TEST_F(Captcha, CancelledCaptchaLeavesTheCaptchaPage)
{
    User user(User::CancelAfterTwoChecks);
    frame.NavigateAndWait(query());
    EXPECT_EQ(user.windowsSeen(), 1);
    // Cancelling is not an error here: the call returns normally and the frame still holds the
    // captcha.
    EXPECT_TRUE(frame.GetDocumentSource().contains("captcha-form"));
    EXPECT_FALSE(openCaptchaWindow());
}

TEST_F(Captcha, CaptchaAfterCaptchaIsAskedABoundedNumberOfTimes)
{
    stubborn = true;
    // In the captcha window, solving now leads to a results page, so that window closes. The main
    // frame's query still meets the captcha, and a new round begins.
    server.route("/solved", HttpReply::html(ResultPage));
    server.route("/solve", HttpReply::redirect(302, "/solved"));
    User user(User::Solve);
    frame.NavigateAndWait(query());
    // With an engine that never gives in, this limit is what ends the rounds.
    EXPECT_EQ(user.windowsSeen(), TfrmBrowserChromium::MaxCaptchaRounds);
    EXPECT_TRUE(frame.GetDocumentSource().contains("captcha-form"));
}

TEST_F(Captcha, UnattendedRunFailsTheQueryInsteadOfWaitingForEver)
{
    ScheduledMode = true;
    // Four seconds keep the test short. The upper bound of 30 seconds below leaves room for
    // starting and closing the window.
    g_Timeout = 4;
    User user(User::Nothing);
    QElapsedTimer clock;
    clock.start();
    try {
        frame.NavigateAndWait(query());
        FAIL() << "no failure";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), TfrmGoogleCaptchaChromium::UnsolvedMessage);
    }
    EXPECT_EQ(user.windowsSeen(), 1);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(openCaptchaWindow());
}

// Switching to another program and back must not throw away a captcha the
// user is solving; only when the frame shows another page is it loaded again.
TEST_F(Captcha, ReactivatedWindowKeepsTheCaptchaItShows)
{
    QWidget other;
    other.resize(200, 100);
    // Starts at -1, so the later check for 0 also fails if the steps in the timer never ran.
    int reloadsWhileShown = -1;
    bool typedKept = false, reloadedElsewhere = false;
    // Execute blocks until the window closes, so these steps are queued beforehand and run from
    // its event loop, when the window is already open.
    QTimer::singleShot(0, [&] {
        TfrmGoogleCaptchaChromium *window = openCaptchaWindow();
        auto *frame = window->findChild<TfrmBrowserChromium *>("frmBrowserChromium");
        eventually([&] { return hits("/search") >= 1 && frame->IsReady(); });
        // The attribute is changed, not the value property, because typed values do not show up in
        // the page's source while attributes do.
        frame->ExecuteJavaScript("document.forms[0].answer.setAttribute('value', 'typed')");
        eventually([&] { return frame->GetDocumentSource().contains("typed"); });
        const int before = hits("/search");
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(window);
        // Waits past the load delay, so a reload set off by the activation would have reached the
        // server and been counted.
        vx::pumpFor(TfrmGoogleCaptchaChromium::LoadDelayMs + 1500);
        reloadsWhileShown = hits("/search") - before;
        typedKept = frame->GetDocumentSource().contains("typed");

        // Now the frame shows a page other than the captcha, and the same switch away and back has
        // to load the query again.
        frame->Navigate(server.url("/page.html"));
        eventually([&] { return frame->IsReady() && frame->GetDocumentSource().contains("Test page"); });
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(window);
        reloadedElsewhere = eventually([&] { return hits("/search") > before; });
        window->findChild<QPushButton *>("btnCancel")->click();
    });
    // False because the last step presses Cancel. That click is also what lets this call return.
    EXPECT_FALSE(TfrmGoogleCaptchaChromium::Execute(query(), {"SearchResultsPage"}));
    EXPECT_EQ(reloadsWhileShown, 0);
    EXPECT_TRUE(typedKept);
    EXPECT_TRUE(reloadedElsewhere);
}

} // namespace
