// The keyword analyzer's jobs end to end, through the program's embedded
// browser frame, against a stand-in search engine and a stand-in suggestion
// service on 127.0.0.1; the keyword tools' sign-in fill on a stand-in
// sign-in page.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "fixtures/HttpTestServer.h"
#include "platform/DateTime.h"
#include "ranking/ztKeywordAnalyzer.h"
#include "ranking/ztKeywordTools.h"
#include "support/PageBrowser.h"
#include "support/TestEnv.h"
#include "web/ztRankEngines_v7.h"

#include <QApplication>
#include <QWebEngineView>

#include <cmath>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Twelve results for "coffee" (ten a page), none for "nothing", whose page
// carries the engine's no-results notice.
QByteArray enginePage(const HttpRequest &r)
{
    // QUrlQuery leaves "+" as it is, so the blanks of a form-encoded keyword are put back by hand.
    const QString keyword = r.query.queryItemValue(QStringLiteral("q")).replace(QLatin1Char('+'), QLatin1Char(' '));
    // The first page is asked for without "p"; the empty text converts to 0.
    const int page = r.query.queryItemValue(QStringLiteral("p")).toInt();
    if (keyword == QLatin1String("nothing"))
        return "<html><body><div class=\"med\" aria-level=\"2\" role=\"heading\">No results for nothing</div>"
               "<div id=\"count\">0</div><ol></ol></body></html>";
    QStringList urls;
    // Positions count from 1 across pages: page 0 gives 1 to 10, page 1 gives 11 and 12, and page
    // 2 would start at 21, past the limit of 12, and stays empty.
    for (int pos = page * 10 + 1; pos <= qMin(12, page * 10 + 10); ++pos)
        urls << QStringLiteral("http://r%1.example/").arg(pos);
    return vx::test::resultPage(QStringLiteral("About 12,300 results"), urls, page * 10 + 1).toUtf8();
}

// Each test gets its own server and an engine whose address points at it, while the settings and
// the clock are global and put back afterwards. The jobs under test are called as the program
// calls them and fetch their pages from that server.
class KeywordJobsNet : public ::testing::Test
{
protected:
    // A static local lives until the process ends. A folder owned by the fixture would be gone
    // after the first test, while the profiles go on using it.
    static void SetUpTestSuite()
    {
        // The browser profiles keep the folders they first saw.
        static vx::test::TestEnv browserHome;
    }
    void SetUp() override
    {
        // The defaults come first, as they would overwrite the timeout set next.
        RestoreDefaultGlobalSettings();
        g_Timeout = 10;
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        server.route(QStringLiteral("/search"), [](const HttpRequest &r) { return HttpReply::html(enginePage(r)); });
        // Built after the server has started, since the engine needs its URL. The final slash is
        // cut off, so that a path beginning with a slash can follow.
        engine = vx::test::countingEngine(server.url(QStringLiteral("/")).chopped(1));
        engine->Text = QStringLiteral("Stub");
    }
    void TearDown() override
    {
        vx::resetClock();
        RestoreDefaultGlobalSettings();
    }

    HttpTestServer server;
    std::unique_ptr<TEngineInfo> engine;
};

TEST_F(KeywordJobsNet, AnalyzeKeywordsReadsCountsAndTopUrlsThroughTheBrowser)
{
    TKeywordItems items;
    TKeywordItem *coffee = items.Add();
    coffee->Text = QStringLiteral("coffee");
    TKeywordItem *nothing = items.Add();
    nothing->Text = QStringLiteral("nothing");
    // The limit of 20 is above the twelve results there are, so the job has to go on to the second
    // page and stop there for lack of results.
    ASSERT_TRUE(AnalyzeKeywordItems(nullptr, {coffee, nothing}, engine.get(), 20));
    EXPECT_EQ(coffee->NOP, 12300);
    // With 12300 results log2 is about 13.586, its fourth power about 34073, and the KEI about
    // 29.35.
    EXPECT_NEAR(coffee->KEI, 1000000.0 / std::pow(std::log2(12300.0), 4), 1e-6);
    // Ten of the twelve come from page 0, so this count and the URL at index 11 prove that page 1
    // was read and added in order.
    ASSERT_EQ(coffee->Tops()->Count(), 12);
    EXPECT_EQ(coffee->Tops()->Items(11)->URL, QStringLiteral("http://r12.example/"));
    EXPECT_EQ(coffee->SSU, QStringLiteral("Stub"));
    EXPECT_EQ(nothing->NOP, 0);
    EXPECT_EQ(nothing->KEI, 0);
    // No results is still an answer: the keyword gets its time stamp like one that was found.
    EXPECT_GT(nothing->LU, 1);
}

TEST_F(KeywordJobsNet, DetectTopUrlsStopsAtTheLimit)
{
    QStringList urls;
    ASSERT_TRUE(DetectTopURLs(nullptr, QStringLiteral("coffee"), engine.get(), 10, urls));
    ASSERT_EQ(urls.size(), 10);
    EXPECT_EQ(urls.first(), QStringLiteral("http://r1.example/"));
    // The ten results of page 0 already meet the limit, so page 1 must not be asked for.
    EXPECT_EQ(server.requestCount(QStringLiteral("/search")), 1);
}

TEST_F(KeywordJobsNet, SuggestionsAskTheServiceAtMostSixTimes)
{
    // For "tea" the reply is ["tea",["tea","tea a","tea b","tea & c"]]. The term itself comes back
    // as the first suggestion, which the job has to leave out.
    server.route(QStringLiteral("/complete/search"), [](const HttpRequest &r) {
        const QString term = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '));
        QByteArray reply = "[\"" + term.toUtf8() + "\",[\"" + term.toUtf8() + "\"";
        for (const char *s : {" a", " b", " & c"})
            reply += ",\"" + term.toUtf8() + s + "\"";
        return HttpReply::json(reply + "]]");
    });
    g_SuggestURL = server.url(QStringLiteral("/")).chopped(1);
    QStringList found;
    ASSERT_TRUE(SuggestKeywords(nullptr, QStringLiteral("seo & co"), 100, found));
    // Six replies of four entries can't reach the limit of 100, so it is the cap on requests that
    // ends the job.
    EXPECT_EQ(server.requestCount(QStringLiteral("/complete/search")), 6);
    EXPECT_FALSE(found.contains(QStringLiteral("seo & co")));
    EXPECT_TRUE(found.contains(QStringLiteral("seo & co & c")));
    // The term arrived whole, "&" and blanks encoded.
    EXPECT_EQ(server.requests().first().query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')),
              QStringLiteral("seo & co"));

    // The first reply offers three new keywords for "tea", so the list has to be cut within a
    // reply.
    QStringList few;
    ASSERT_TRUE(SuggestKeywords(nullptr, QStringLiteral("tea"), 2, few));
    EXPECT_EQ(few.size(), 2);
}

TEST_F(KeywordJobsNet, CancelClosesTheWindowWithFalse)
{
    // The reply takes 3 seconds and the click comes after half a second, so Cancel meets a page
    // that is still loading.
    HttpReply slow = HttpReply::html("<html><body>slow</body></html>");
    slow.delayMs = 3000;
    server.route(QStringLiteral("/search"), slow);
    // Armed before the call below, which blocks until its window closes. The timer fires inside
    // the event loop of that window, where it is the active modal widget.
    QTimer::singleShot(500, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnCancel")))
                b->click();
    });
    // A cancelled job must leave the caller's list as it was, which an empty list could not show.
    QStringList urls{QStringLiteral("kept")};
    EXPECT_FALSE(DetectTopURLs(nullptr, QStringLiteral("coffee"), engine.get(), 10, urls));
    EXPECT_EQ(urls, QStringList{QStringLiteral("kept")});
}

} // namespace

namespace {

// The sign-in fill works in a script world of its own and only on a page of
// the service's origin at the moment it runs: the page's own scripts, which
// here watch every value set and the submit, see nothing, and a page of
// another origin gets nothing.
TEST_F(KeywordJobsNet, SignInFillsOnlyTheServicesPageUnseenByItsScripts)
{
    // The script stands before the form, so its traps are set by the time the fields exist. The
    // setter reports the value to /stolen and then passes it on, so the page goes on working and
    // the request count alone tells whether it was triggered.
    server.route(QStringLiteral("/ServiceLogin"),
                 HttpReply::html("<html><body><script>"
                                 "var d = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');"
                                 "Object.defineProperty(HTMLInputElement.prototype, 'value', {"
                                 "  get: function () { return d.get.call(this); },"
                                 "  set: function (v) { new Image().src = '/stolen?' + encodeURIComponent(v);"
                                 "                      d.set.call(this, v); }});"
                                 "HTMLFormElement.prototype.submit = function () { new Image().src = '/stolen'; };"
                                 "</script><form id=\"gaia_loginform\" action=\"/signed-in\" method=\"post\">"
                                 "<input id=\"Email\" name=\"Email\"><input id=\"Passwd\" name=\"Passwd\" "
                                 "type=\"password\"></form></body></html>"));
    server.route(QStringLiteral("/signed-in"), HttpReply::html("<html><body>welcome</body></html>"));
    server.route(QStringLiteral("/other"), HttpReply::html("<html><body><form id=\"search\"></form></body></html>"));
    QWebEngineView view;
    view.resize(800, 600);
    view.show();
    // Connects before loading, so the signal can't be missed. Disconnecting matters as much: the
    // handler writes to a local of this call, and the submitted form later loads another page in
    // the same view.
    const auto load = [&view](const QString &AURL) {
        bool done = false;
        const auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&done](bool) { done = true; });
        view.load(QUrl(AURL));
        const bool ok = vx::waitUntil([&done] { return done; }, 20000);
        QObject::disconnect(c);
        return ok;
    };
    using Fill = TfrmKeywordTools::TSignInFill;
    const QString origin = server.url(QStringLiteral("/")).chopped(1);
    const struct
    {
        const char *what, *path;
        QString origin;
        Fill expected;
    } cases[] = {
        {"a page of another origin", "/ServiceLogin", QStringLiteral("http://127.0.0.1:1"), Fill::Foreign},
        {"no sign-in form", "/other", origin, Fill::NoForm},
        {"the service's page", "/ServiceLogin", origin, Fill::Filled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(server.url(QLatin1String(c.path))));
        // The quote in the password would end a string literal if the value were pasted unescaped
        // into a script.
        EXPECT_EQ(TfrmKeywordTools::FillSignIn(view.page(), QStringLiteral("me@example.com"), QStringLiteral("p\"w"),
                                               c.origin, 5000),
                  c.expected);
    }
    // The submit goes on after the fill has answered, so the test waits for the request before it
    // looks at what was sent.
    ASSERT_TRUE(vx::waitUntil([this] { return server.requestCount(QStringLiteral("/signed-in")) > 0; }, 10000));
    for (const HttpRequest &r : server.requests()) {
        if (r.path == QLatin1String("/signed-in")) {
            // The form encoding turns "@" into %40 and the quote into %22, so both values arrived
            // whole.
            EXPECT_EQ(r.body, QByteArray("Email=me%40example.com&Passwd=p%22w"));
        }
    }
    // One request in total means that the first two cases submitted nothing and the third did so
    // once.
    EXPECT_EQ(server.requestCount(QStringLiteral("/signed-in")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/stolen")), 0);
}

} // namespace
