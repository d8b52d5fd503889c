// HTTP client routines against the loopback fixture server.
#include "web/ThisAndThatHttp.h"
#include "fixtures/HttpTestServer.h"
#include "support/QtPrinters.h"
#include "platform/DownloadLimit.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Gives each test its own running loopback server. The test framework builds a new fixture object
// for every test, so routes and request counts do not carry over.
class Http : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so a server that did not start is
    // reported once and not as a row of download errors.
    void SetUp() override { ASSERT_TRUE(srv.start()) << srv.errorString().toStdString(); }
    // Short time limits in seconds let a hanging request fail soon; tests about waiting pass their
    // own receive limit.
    static vx::HttpOptions quick(int receiveTimeoutSec = 5)
    {
        vx::HttpOptions o;
        o.connectTimeoutSec = 5;
        o.receiveTimeoutSec = receiveTimeoutSec;
        return o;
    }
    HttpTestServer srv;
};

TEST_F(Http, DownloadJudgesTheStatus)
{
    struct Case
    {
        int status;
        bool ok;
        const char *text;
    };
    // 403 and 5xx count as answers worth reading; other 4xx fail with the status text.
    const Case cases[] = {{200, true, "OK"},      {403, true, "Forbidden"},
                          {404, false, "Not Found"}, {410, false, "Gone"},
                          {500, true, "Internal Server Error"}};
    for (const Case &c : cases) {
        // The old content shows that a failed download clears Data: for 404 the expected value is
        // empty, while 403 delivers "status 403".
        THttpDownload r;
        r.Data = "stale";
        // These are references into r, so they show what the call below writes although they are
        // bound before it.
        const QByteArray &data = r.Data;
        const int &code = r.StatusCode;
        const QString &text = r.StatusText;
        const bool ok = DownloadURL(srv.url("/status/" + QString::number(c.status)), r, quick());
        EXPECT_EQ(ok, c.ok) << c.status;
        EXPECT_EQ(code, c.status);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(data, c.ok ? "status " + QByteArray::number(c.status) : QByteArray()) << c.status;
    }
}

TEST_F(Http, CheckURLFollowsRedirectsByHand)
{
    // The number after /redirect/ is the length of the chain: five steps are followed, the sixth
    // is refused and the status stays 301. For an accepted chain the status is that of the last
    // answer, not of the redirects.
    struct Case
    {
        const char *path;
        bool ok;
        int status;
        const char *finalPath; // nullptr: not checked
    };
    const Case cases[] = {
        {"/redirect/3", true, 200, "/status/200"},
        {"/redirect/3?rel=1", true, 200, "/status/200"},
        {"/redirect/5", true, 200, "/status/200"},
        {"/redirect/6", false, 301, nullptr},                      // too long a chain
        {"/redirect/2?code=302&to=/status/404", false, 404, "/status/404"}, // final status counts
        {"/redirect/1?code=303&to=/page.html", true, 200, "/page.html"},
        {"/redirect/2?code=307&rel=1", true, 200, "/status/200"},
        {"/redirect/1?code=308", true, 200, "/status/200"},
        {"/status/404", false, 404, "/status/404"},
        {"/status/503", false, 503, "/status/503"}, // a broken link, not a page
        {"/status/403", true, 403, "/status/403"},
    };
    for (const Case &c : cases) {
        // CheckURL writes the final address back into its first argument, so every row needs a
        // fresh copy of the start address.
        QString url = srv.url(c.path);
        int code = 0;
        QString text;
        EXPECT_EQ(CheckURL(url, code, text, quick()), c.ok) << c.path << " " << text.toStdString();
        EXPECT_EQ(code, c.status) << c.path;
        if (c.finalPath) {
            EXPECT_EQ(url, srv.url(c.finalPath)) << c.path;
        }
    }
    // The 404 at the end of a chain reports the server's text.
    QString url = srv.url("/redirect/1?code=302&to=/status/404");
    int code = 0;
    QString text;
    CheckURL(url, code, text, quick());
    EXPECT_EQ(text, "Not Found");
    // The over-long chain says why.
    url = srv.url("/redirect/6");
    CheckURL(url, code, text, quick());
    EXPECT_TRUE(text.endsWith("(Code 12156)")) << text.toStdString();
}

// The status arrives but the body does not. A download of the same path runs into its time limit
// in the next test; success here shows that CheckURL is content with the headers.
TEST_F(Http, CheckURLReadsNoBody)
{
    QString url = srv.url("/never");
    int code = 0;
    QString text;
    EXPECT_TRUE(CheckURL(url, code, text, quick(2)));
    EXPECT_EQ(code, 200);
}

TEST_F(Http, TimeoutsAndCancel)
{
    THttpDownload r;
    QString &text = r.StatusText;
    // A server that stops sending.
    EXPECT_FALSE(DownloadURL(srv.url("/never"), r, quick(1)));
    EXPECT_EQ(text, FormatInternetError(vx::ieTimeout));
    // The failure is also kept outside the result object, where later calls can ask for it.
    EXPECT_EQ(vx::lastInternetError(), vx::ieTimeout);

    // A caller that stops waiting.
    vx::HttpOptions o = quick(30);
    QElapsedTimer clock;
    clock.start();
    // The check is called repeatedly while the request waits. It turns true after 300 ms, long
    // before the 30-second receive limit and the 20-second delay of the server, so an early return
    // can only come from cancelling.
    o.cancel = [&] { return clock.elapsed() > 300; };
    EXPECT_FALSE(DownloadURL(srv.url("/delay/20000"), r, o));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(text, "The operation was canceled (Code 12017)");

    // A silent abort from the cancel check reaches the caller.
    o.cancel = []() -> bool { throw vx::SilentAbort(); };
    // The exception must pass through DownloadURL as it is. Turning it into false with a status
    // text, as for an ordinary cancel, would hide the abort.
    EXPECT_THROW(DownloadURL(srv.url("/delay/20000"), r, o), vx::SilentAbort);
}

TEST_F(Http, RefusedConnectionHasItsText)
{
    // The address is taken while the server runs, so it names a port on which nothing listens
    // after stop().
    const QString url = srv.url("/status/200");
    srv.stop();
    THttpDownload r;
    int &code = r.StatusCode;
    QString &text = r.StatusText;
    EXPECT_FALSE(DownloadURL(url, r, quick()));
    EXPECT_EQ(text, "The attempt to connect to the server failed (Code 12029)");
    QString check = url;
    EXPECT_FALSE(CheckURL(check, code, text, quick()));
    EXPECT_EQ(text, "The attempt to connect to the server failed (Code 12029)");
    // Throws from the error remembered by the failed call just before, so no other request may
    // come between them.
    EXPECT_THROW(RaiseLastInternetError(), vx::Error);
}

TEST_F(Http, UserAgentAndChunkedReplies)
{
    THttpDownload r;
    QByteArray &data = r.Data;
    ASSERT_TRUE(DownloadURLAgent(srv.url("/echo/ua"), "VX-Test/1.0", r, quick()));
    EXPECT_EQ(data, "VX-Test/1.0");
    // The same result object is used again, so the new answer has to replace the old data, not
    // follow it.
    ASSERT_TRUE(DownloadURL(srv.url("/echo/ua"), r, quick()));
    EXPECT_EQ(QString::fromUtf8(data), GetSystemUserAgent());
    // The chunks are joined without their framing, as the expected text shows.
    ASSERT_TRUE(DownloadURL(srv.url("/chunked?n=3&gap=20"), r, quick()));
    EXPECT_EQ(data, "chunk 0\nchunk 1\nchunk 2\n");
}

TEST_F(Http, BasicAuthAndNoCredentialsToAnotherHost)
{
    THttpDownload r;
    QByteArray &data = r.Data;
    int &code = r.StatusCode;
    QString &text = r.StatusText;
    EXPECT_TRUE(DownloadURLAuth(srv.url("/auth/basic?user=u1&pass=p1"), data, code, text, "u1",
                                "p1", quick()));
    EXPECT_EQ(data, "authorized");
    // A wrong password makes the call return false, and the 401 tells the caller why.
    EXPECT_FALSE(DownloadURLAuth(srv.url("/auth/basic?user=u1&pass=p1"), data, code, text, "u1",
                                 "bad", quick()));
    EXPECT_EQ(code, 401);

    HttpTestServer other;
    ASSERT_TRUE(other.start());
    // The route sends the client from one server to the other, which records the headers it
    // receives.
    srv.route("/away", HttpReply::redirect(302, other.url("/echo/headers").toUtf8()));
    ASSERT_TRUE(DownloadURLAuth(srv.url("/away"), data, code, text, "u1", "p1", quick()));
    // The first server must have received the credentials, otherwise their absence at the second
    // would prove nothing. The count shows that the redirect was really followed.
    EXPECT_TRUE(srv.lastRequest().hasHeader("Authorization"));
    EXPECT_EQ(other.requestCount("/echo/headers"), 1);
    EXPECT_FALSE(other.lastRequest().hasHeader("Authorization"));
}

TEST_F(Http, TlsIsVerifiedAgainstTheTrustedCa)
{
    HttpTestServer tls(HttpTestServer::Tls::On);
    ASSERT_TRUE(tls.start()) << tls.errorString().toStdString();
    THttpDownload r;
    QByteArray &data = r.Data;
    int &code = r.StatusCode;
    QString &text = r.StatusText;
    // The server's certificate is not known to the client here, so the download must fail before
    // any data is accepted.
    EXPECT_FALSE(DownloadURL(tls.url("/page.html"), r, quick()));
    EXPECT_TRUE(text.endsWith("(Code 12045)")) << text.toStdString();

    vx::HttpOptions o = quick();
    o.caFile = tls.caFile();
    ASSERT_TRUE(DownloadURL(tls.url("/data.json"), r, o)) << text.toStdString();
    EXPECT_EQ(data, "{\"ok\":true,\"n\":42}");
    // The CA file has to apply to every step of the redirect chain, not just to the first request.
    QString url = tls.url("/redirect/2?rel=1");
    EXPECT_TRUE(CheckURL(url, code, text, o)) << text.toStdString();
    EXPECT_EQ(url, tls.url("/status/200"));
}

TEST_F(Http, GetURLInfoReportsWithoutJudging)
{
    int code = 0;
    QString type;
    qint64 length = -1;
    // The return value says that an answer came, not that it was good: a 404 is still true, and
    // the caller must read the code.
    ASSERT_TRUE(GetURLInfo(srv.url("/status/404"), code, type, length, quick()));
    EXPECT_EQ(code, 404);
    ASSERT_TRUE(GetURLInfo(srv.url("/data.json"), code, type, length, quick()));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(type, "application/json");
    // The body {"ok":true,"n":42} has 18 bytes.
    EXPECT_EQ(length, 18);
}

TEST_F(Http, FileUrlsOnlyWhenAskedFor)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("local.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>local</html>");
    f.close();
    const QString url = "file://" + dir.filePath("local.html");
    THttpDownload r;
    // A file has no HTTP status. The 77 is still there after both calls, so callers must not read
    // the code of a file download.
    r.StatusCode = 77;
    QByteArray &data = r.Data;
    QString &text = r.StatusText;
    EXPECT_FALSE(DownloadURL(url, r, quick()));
    EXPECT_EQ(text, "Invalid Protocol");
    vx::HttpOptions o = quick();
    o.allowFile = true;
    ASSERT_TRUE(DownloadURL(url, r, o));
    EXPECT_EQ(data, "<html>local</html>");
    EXPECT_EQ(r.StatusCode, 77);
}

// Nothing larger than the download limit is taken into memory, whether the
// server announces its size or sends it in chunks; a local file neither.
TEST_F(Http, DownloadOverTheSizeLimitFails)
{
    const QByteArray body(3000, 'x');
    srv.route("/sized", HttpReply::text(body));
    HttpReply chunked = HttpReply::text(body);
    // In chunks no total size is sent ahead, so the limit has to be noticed while the data
    // arrives.
    chunked.chunked = true;
    chunked.chunkCount = 6;
    srv.route("/chunked-big", chunked);
    QTemporaryDir dir;
    QFile f(dir.filePath("big.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    vx::HttpOptions o = quick();
    o.allowFile = true;

    // The limit holds for the whole process and must be put back at the end, or later tests would
    // fail. The checks from here on are EXPECT ones, which let the test run on to that line.
    const qint64 saved = vx::downloadSizeLimit();
    EXPECT_EQ(saved, 50 * 1024 * 1024);
    vx::setDownloadSizeLimit(1000);
    for (const QString &url : {srv.url("/sized"), srv.url("/chunked-big"),
                               "file://" + dir.filePath("big.html")}) {
        THttpDownload r;
        r.Data = "stale";
        const QByteArray &data = r.Data;
        const QString &text = r.StatusText;
        EXPECT_FALSE(DownloadURL(url, r, o)) << url.toStdString();
        EXPECT_TRUE(text.contains("larger than the limit of 1000 bytes")) << text.toStdString();
        EXPECT_TRUE(data.isEmpty()) << url.toStdString();
    }
    // The limit equals the size of the body, 3000 bytes, and the download succeeds: the limit
    // itself is still allowed.
    vx::setDownloadSizeLimit(3000);
    THttpDownload r;
    QByteArray &data = r.Data;
    QString &text = r.StatusText;
    EXPECT_TRUE(DownloadURL(srv.url("/chunked-big"), r, o)) << text.toStdString();
    EXPECT_EQ(data, body);
    vx::setDownloadSizeLimit(saved);
}

TEST_F(Http, GuiThreadKeepsRunningDuringADownload)
{
    int ticks = 0;
    QTimer timer;
    // The timer can tick only if events are handled while DownloadURL waits. In 400 ms there is
    // time for about 20 ticks; asking for more than 3 leaves room for a slow machine.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    THttpDownload r;
    ASSERT_TRUE(DownloadURL(srv.url("/delay/400"), r, quick()));
    EXPECT_GT(ticks, 3);
}

TEST_F(Http, ServerCountsConcurrentRequests)
{
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            // Each thread has a result object of its own, as sharing one would let the downloads
            // overwrite each other.
            THttpDownload r;
            DownloadURL(srv.url("/delay/400"), r, quick());
        });
    // The counts are read after all threads have ended; earlier, requests could still be in
    // flight. A peak of 4 means that the delayed requests overlapped.
    for (auto &w : workers)
        w.join();
    EXPECT_EQ(srv.requestCount("/delay/400"), 4);
    EXPECT_EQ(srv.maxInFlight(), 4);
    EXPECT_EQ(srv.inFlight(), 0);
}

TEST(HttpResolve, HostToIPv4)
{
    EXPECT_EQ(ResolveHostIP("127.0.0.1"), "127.0.0.1");
    // The answer is the IPv4 address even where localhost also has an IPv6 one.
    EXPECT_EQ(ResolveHostIP("localhost"), "127.0.0.1");
}

} // namespace
