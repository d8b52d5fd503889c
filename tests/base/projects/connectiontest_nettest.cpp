// The connection test against loopback servers: a check address, a proxy
// that demands credentials, and a SOCKS setting that must not be used as an
// HTTP proxy.
#include "core/ztConnectionTest.h"
#include "core/ztUtilsExt.h"
#include "web/ztFailureText.h"

#include "fixtures/HttpTestServer.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

const QString kUser = QStringLiteral("proxyuser");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.start()) << site.errorString().toStdString();
        site.route("/check", HttpReply::text("OK"));
        site.route("/other", HttpReply::text("something else"));
        options.url = site.url("/check");
        options.expectedAnswer = QStringLiteral("OK");
        options.timeoutSec = 10;
    }

    // A proxy that forwards nothing: it answers for the site itself once the
    // credentials are right, else 407.
    void startProxy()
    {
        ASSERT_TRUE(proxy.start()) << proxy.errorString().toStdString();
        proxy.routePrefix("/", [](const HttpRequest &r) {
            const QByteArray expected = "Basic " + (kUser + ':' + kPassword).toUtf8().toBase64();
            if (r.header("Proxy-Authorization") != expected)
                return HttpReply::text("auth needed", 407).header("Proxy-Authenticate", "Basic realm=\"proxy\"");
            return HttpReply::text("OK");
        });
        options.useProxy = true;
        options.proxyType = vx::ProxyAddress::Http;
        options.proxy = QStringLiteral("127.0.0.1");
        options.proxyPort = QString::number(proxy.port());
        options.proxyUser = kUser;
        options.proxyPassword = kPassword;
    }

    // Nothing of the credentials in any readable form.
    static void expectNoCredentials(const QStringList &log)
    {
        const QString text = log.join(QLatin1Char('\n'));
        for (const QString &secret : {kPassword, QString::fromLatin1((kUser + ':' + kPassword).toUtf8().toBase64()),
                                      QString::fromLatin1(kPassword.toUtf8().toBase64()), kUser})
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << "\n" << text.toStdString();
    }

    HttpTestServer site, proxy;
    vx::ConnectionTestOptions options;
    QStringList log;
    QString error;
};

QStringList eventsNamed(const QStringList &log, const QString &event)
{
    return log.filter(QRegularExpression(QStringLiteral("^%1 \\(\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\): ").arg(event)));
}

} // namespace

TEST_F(ConnectionTest, DirectRequestLogsItsEvents)
{
    ASSERT_TRUE(vx::runConnectionTest(options, log, error)) << error.toStdString();
    EXPECT_EQ(eventsNamed(log, "HttpCli1BeforeHeaderSend").size(), 1);
    EXPECT_TRUE(eventsNamed(log, "HttpCli1BeforeHeaderSend").first().endsWith(" GET"));
    const QStringList commands = eventsNamed(log, "HttpCli1Command");
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_TRUE(commands.first().endsWith(" GET /check HTTP/1.0")) << commands.first().toStdString();
    EXPECT_FALSE(commands.filter("User-Agent: Mozilla/3.0 (compatible)").isEmpty());
    EXPECT_FALSE(commands.filter("Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*").isEmpty());
    EXPECT_EQ(eventsNamed(log, "HttpCli1DocBegin").size(), 1);
    // The response line appears once the client has it.
    EXPECT_TRUE(eventsNamed(log, "HttpCli1DocBegin").first().contains(" 200 "));
    EXPECT_TRUE(log.last().startsWith("HttpCli1RequestDone") && log.last().endsWith("ErrorCode=0"));
    EXPECT_EQ(site.lastRequest().header("User-Agent"), "Mozilla/3.0 (compatible)");
}

TEST_F(ConnectionTest, WrongAnswerOrNoServerFails)
{
    options.url = site.url("/other");
    EXPECT_FALSE(vx::runConnectionTest(options, log, error));
    EXPECT_FALSE(error.isEmpty());

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    log.clear();
    options.url = QStringLiteral("http://127.0.0.1:%1/check").arg(port);
    EXPECT_FALSE(vx::runConnectionTest(options, log, error));
    EXPECT_TRUE(error.contains("(Code 12029)")) << error.toStdString();
    EXPECT_TRUE(log.last().endsWith("ErrorCode=12029")) << log.last().toStdString();

    options.url.clear();
    EXPECT_FALSE(vx::runConnectionTest(options, log, error));
    // The user reads what to do; the setting's name is for the details only.
    const vx::TFailureText words = vx::DescribeFailure(error);
    EXPECT_TRUE(words.Text.startsWith("The connection cannot be tested")) << error.toStdString();
    EXPECT_FALSE(words.Text.contains("g_")) << error.toStdString();
    EXPECT_TRUE(words.Details.contains("g_ConnectionCheckURL")) << error.toStdString();
}

TEST_F(ConnectionTest, UntickedProxyMeansNoProxyAtAll)
{
    vx::test::TestEnv env;
    env.setEnv("http_proxy", QByteArray("http://127.0.0.1:1/"));
    env.setEnv("HTTP_PROXY", QByteArray("http://127.0.0.1:1/"));
    options.useProxy = false;
    options.proxy = QStringLiteral("127.0.0.1");
    options.proxyPort = QStringLiteral("1");
    EXPECT_TRUE(vx::runConnectionTest(options, log, error)) << error.toStdString();
}

TEST_F(ConnectionTest, ProxyCredentialsNeverReadable)
{
    startProxy();
    ASSERT_TRUE(vx::runConnectionTest(options, log, error)) << error.toStdString();
    EXPECT_TRUE(proxy.lastRequest().target.startsWith("http://127.0.0.1:")) << proxy.lastRequest().target.toStdString();
    EXPECT_EQ(site.requestCount(), 0);
    EXPECT_FALSE(log.filter(QRegularExpression("Proxy-Authorization: \\*+$")).isEmpty());
    expectNoCredentials(log);

    log = vx::connectionTestLogHeader(options, QString(), QDateTime::currentDateTime());
    options.proxyPassword = QStringLiteral("wrong");
    EXPECT_FALSE(vx::runConnectionTest(options, log, error));
    EXPECT_TRUE(error.contains("407")) << error.toStdString();
    options.proxyPassword = kPassword; // the header above was made with it
    expectNoCredentials(log);
}

TEST_F(ConnectionTest, SocksProxyIsNotAskedAsAnHttpProxy)
{
    startProxy();
    options.proxyType = vx::ProxyAddress::Socks5;
    options.timeoutSec = 3; // the HTTP server never answers a SOCKS greeting
    EXPECT_FALSE(vx::runConnectionTest(options, log, error));
    EXPECT_FALSE(eventsNamed(log, "HttpCli1SocksError").isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(eventsNamed(log, "HttpCli1Command").isEmpty());
    for (const HttpRequest &r : proxy.requests())
        EXPECT_NE(r.method, "GET") << r.target.toStdString();
    expectNoCredentials(log);
}
