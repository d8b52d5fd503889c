// The connection test's log texts, proxy values and the hand-over of a mail
// to the desktop's mail program.
#include "core/ztConnectionTest.h"
#include "core/ztUtilsExt.h"

#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using vx::test::TestEnv;

TEST(ConnectionTestLog, HeaderHidesUserAndPassword)
{
    vx::ConnectionTestOptions o;
    o.proxy = QStringLiteral("proxy.example");
    o.proxyPort = QStringLiteral("3128");
    o.proxyUser = QStringLiteral("alice");
    o.proxyPassword = QStringLiteral("8letters");
    const QStringList header =
        vx::connectionTestLogHeader(o, QStringLiteral("Log Started - "), QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
    EXPECT_EQ(header, (QStringList{"Log Started - 2024-03-01 09:05:00", "", "Use HTTP Proxy = False",
                                   "HTTP Proxy Server = proxy.example", "HTTP Proxy Port = 3128",
                                   "HTTP Proxy UserName = *****", "HTTP Proxy Password = ********", ""}));
    o.useProxy = true;
    EXPECT_EQ(vx::connectionTestLogHeader(o, QString(), QDateTime::currentDateTime()).at(2), "Use HTTP Proxy = True");
}

TEST(ConnectionTestLog, CredentialsMasked)
{
    struct Case { const char *line; const char *shown; };
    const Case cases[] = {
        {"Proxy-Authorization: Basic Ym9iOnNlY3JldA==", "Proxy-Authorization: **********************"},
        {"authorization:Bearer abc", "authorization:**********"},
        {"GET http://bob:secret@site.example/ HTTP/1.0", "GET http://**********@site.example/ HTTP/1.0"},
        {"Host: site.example", "Host: site.example"},
        {"GET /check?a=b@c HTTP/1.0", "GET /check?a=b@c HTTP/1.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::maskCredentials(QString::fromLatin1(c.line)), QString::fromLatin1(c.shown)) << c.line;
}

TEST(SystemProxy, HostPortAndSchemeForms)
{
    using P = vx::ProxyAddress;
    struct Case { const char *value; int type; const char *host, *port, *user, *password; };
    const Case cases[] = {
        {"proxy.example:3128", P::Http, "proxy.example", "3128", "", ""},
        {"http://proxy.example:8080/", P::Http, "proxy.example", "8080", "", ""},
        {"http://us%40er:p%3Ass@proxy:81", P::Http, "proxy", "81", "us@er", "p:ss"},
        {"socks5://127.0.0.1:1080", P::Socks5, "127.0.0.1", "1080", "", ""},
        {"socks5h://gw:1080", P::Socks5, "gw", "1080", "", ""},
        {"socks4a://gw:1080", P::Socks4a, "gw", "1080", "", ""},
        {"socks4://gw", P::Socks4, "gw", "", "", ""},
        {"[::1]:3128", P::Http, "::1", "3128", "", ""},
        {"proxy", P::Http, "proxy", "", "", ""},
        {"ftp://proxy:21", P::None, "", "", "", ""},
        {"", P::None, "", "", "", ""},
    };
    for (const Case &c : cases) {
        const P p = vx::parseProxyAddress(QString::fromLatin1(c.value));
        EXPECT_EQ(p.type, c.type) << c.value;
        EXPECT_EQ(p.host, QString::fromLatin1(c.host)) << c.value;
        EXPECT_EQ(p.port, QString::fromLatin1(c.port)) << c.value;
        EXPECT_EQ(p.user, QString::fromLatin1(c.user)) << c.value;
        EXPECT_EQ(p.password, QString::fromLatin1(c.password)) << c.value;
    }
}

namespace {

// A mail program that records its arguments, one a line, and ends with code.
QString fakeMailProgram(TestEnv &env, int code)
{
    const QString log = env.path(QStringLiteral("mail-args.txt"));
    const QString script = env.writeFile(
        QStringLiteral("bin/xdg-email"),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
            .arg(log)
            .arg(code)
            .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

QString recorded(TestEnv &env)
{
    QFile f(env.path(QStringLiteral("mail-args.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(MailHandOver, ArgumentListAndResults)
{
    TestEnv env;
    struct Case { int code; vx::MailResult result; };
    for (const Case &c : {Case{0, vx::MailResult::Sent}, Case{3, vx::MailResult::NoMailClient},
                          Case{4, vx::MailResult::Failed}}) {
        QFile::remove(env.path(QStringLiteral("mail-args.txt")));
        vx::setMailProgram(fakeMailProgram(env, c.code));
        EXPECT_EQ(vx::sendMailWithDesktop(QStringLiteral("support@vendor.example"), QStringLiteral("Results [x]"),
                                          QStringLiteral("line 1\n$(touch /tmp/never) `id` \"q\"")),
                  c.result)
            << c.code;
    }
    EXPECT_EQ(recorded(env), QStringLiteral("--utf8\n--subject\nResults [x]\n--body\nline 1\n$(touch /tmp/never) `id` \"q\"\n"
                                            "support@vendor.example\n"));

    vx::setMailProgram(env.path(QStringLiteral("bin/no-such-program")));
    EXPECT_EQ(vx::sendMailWithDesktop(QStringLiteral("support@vendor.example"), "s", "b"), vx::MailResult::NoMailClient);
    vx::setMailProgram(QString());
}

TEST(MailHandOver, OnlyPlainAddresses)
{
    TestEnv env;
    vx::setMailProgram(fakeMailProgram(env, 0));
    for (const char *to : {"", "-x@vendor.example", "a@b.example?attach=/etc/passwd", "a b@vendor.example",
                           "a@b.example&cc=x@y", "--help", "nobody"}) {
        EXPECT_EQ(vx::sendMailWithDesktop(QString::fromLatin1(to), "s", "b"), vx::MailResult::BadAddress) << to;
    }
    EXPECT_TRUE(recorded(env).isEmpty());
    vx::setMailProgram(QString());
}
