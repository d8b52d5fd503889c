#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"

#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/Wait.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QUrl>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <zlib.h>

namespace {

// Restores the checker options a test changed.
struct CheckerOptionsGuard
{
    vx::HtmlCheckerOptions saved = vx::htmlCheckerOptions();
    ~CheckerOptionsGuard() { vx::setHtmlCheckerOptions(saved); }
};

class ExternalTools : public ::testing::Test
{
protected:
    void SetUp() override { ReinitializeGlobals(); }
    void TearDown() override
    {
        g_HTMLBrowser.clear();
        ReinitializeGlobals();
    }

    // An executable shell script standing in for a program.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = env.writeFile(name, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    vx::test::TestEnv env;
    CheckerOptionsGuard guard;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray gzipped(const QByteArray &data)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

TEST_F(ExternalTools, TidyFindingsAreASuccessAndGoToTheErrorFile)
{
    const QString page = env.writeFile(QStringLiteral("pages/my page.html"),
                                       "<html><head><title>t</title></head>\n"
                                       "<body><foo>x</foo><img src=a.png></body></html>\n");
    const QString clean = env.writeFile(QStringLiteral("pages/clean.html"),
                                        "<!DOCTYPE html>\n<html><head><title>t</title></head>"
                                        "<body><p>fine</p></body></html>\n");
    // A stale findings file must not survive into the next run.
    env.writeFile(QStringLiteral("errors.txt"), "stale\n");

    const QString errors = TempFolder + QLatin1String(kTidyErrorFileName);
    EXPECT_EQ(RunHTMLTidy(page, QString(), QStringLiteral("utf8")), 0u) << "exit code 2";
    const QByteArray found = readAll(errors);
    EXPECT_TRUE(found.contains("line 2 column 7 - Error: <foo> is not recognized!")) << found.constData();
    EXPECT_TRUE(found.contains("Warning: <img> lacks \"alt\" attribute")) << found.constData();

    EXPECT_EQ(RunHTMLTidy(clean, QString(), QStringLiteral("latin1")), 0u);
    EXPECT_FALSE(readAll(errors).contains("Warning")) << "the file holds this run's findings only";
}

TEST_F(ExternalTools, CheckerResultsByExitAndStart)
{
    const QString page = env.writeFile(QStringLiteral("p.html"), "<p>x");
    const QString errors = env.path(QStringLiteral("errors1.txt"));
    const QString notExecutable = env.writeFile(QStringLiteral("plain"), "#!/bin/sh\nexit 0\n");
    struct Case { const char *name; QString program; quint32 expected; };
    const Case cases[] = {
        {"exit 0", script(QStringLiteral("ok"), "exit 0"), 0},
        {"exit 1: warnings", script(QStringLiteral("w"), "exit 1"), 0},
        {"exit 2: errors", script(QStringLiteral("e"), "exit 2"), 0},
        {"exit 3", script(QStringLiteral("three"), "exit 3"), vx::hceProcessAborted},
        {"crash", script(QStringLiteral("crash"), "kill -SEGV $$"), vx::hceProcessAborted},
        {"missing", env.path(QStringLiteral("nothing/here")), vx::hceFileNotFound},
        {"not executable", notExecutable, vx::hceAccessDenied},
    };
    for (const Case &c : cases) {
        vx::setHtmlCheckerOptions({c.program, 10000});
        EXPECT_EQ(vx::runHtmlChecker(page, errors, QStringLiteral("utf8")), c.expected) << c.name;
    }
}

TEST_F(ExternalTools, CheckerGetsPlainArgumentsWithoutAShell)
{
    const QString log = env.path(QStringLiteral("args.txt"));
    const QString fake = script(QStringLiteral("fake"),
                                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + log.toUtf8()
                                    + "\"");
    vx::setHtmlCheckerOptions({fake, 10000});
    const QString page = env.writeFile(QStringLiteral("a \"b\" $(c);.html"), "<p>");
    const QString errors = env.path(QStringLiteral("err out.txt"));
    ASSERT_EQ(vx::runHtmlChecker(page, errors, QStringLiteral("latin1")), 0u);
    const QStringList args = QString::fromUtf8(readAll(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected = {"-language", "en", "--gnu-emacs", "no", "--show-warnings", "yes",
                                  "--markup", "no", "-quiet", "--input-encoding", "latin1",
                                  "-file", errors, page};
    EXPECT_EQ(args, expected);
}

TEST_F(ExternalTools, CheckerPastTheTimeLimitIsKilledAndFails)
{
    const QString pidFile = env.path(QStringLiteral("pid"));
    const QString slow = script(QStringLiteral("slow"),
                                "echo $$ > \"" + pidFile.toUtf8() + "\"\nexec sleep 30");
    vx::setHtmlCheckerOptions({slow, 300});
    const QString page = env.writeFile(QStringLiteral("p.html"), "<p>");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(vx::runHtmlChecker(page, env.path(QStringLiteral("e.txt")), QStringLiteral("utf8")),
              vx::hceTimeout);
    EXPECT_LT(t.elapsed(), 10000);
    const pid_t pid = readAll(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "the checker still runs";
}

TEST(GUnzip, UnpacksMembersAndRefusesBadOrOversizedInput)
{
    vx::test::TestEnv env;
    const QByteArray text = QByteArray("<urlset>").repeated(1000);
    const QString dest = env.path(QStringLiteral("out.xml"));

    const QString one = env.writeFile(QStringLiteral("one.gz"), gzipped(text));
    ASSERT_TRUE(GUnzipFile(one, dest));
    EXPECT_EQ(readAll(dest), text);

    const QString two = env.writeFile(QStringLiteral("two.gz"), gzipped("abc") + gzipped("def"));
    ASSERT_TRUE(GUnzipFile(two, dest));
    EXPECT_EQ(readAll(dest), "abcdef");

    struct Case { const char *name; QByteArray data; qint64 cap; };
    const QByteArray packed = gzipped(text);
    const Case bad[] = {
        {"not gzip", "plain text, not packed", vx::kMaxGUnzipSize},
        {"empty", "", vx::kMaxGUnzipSize},
        {"truncated", packed.left(packed.size() / 2), vx::kMaxGUnzipSize},
        {"corrupt", packed.left(10) + QByteArray(packed.size() - 10, 'x'), vx::kMaxGUnzipSize},
        {"trailing junk", packed + "junk!", vx::kMaxGUnzipSize},
        {"over the cap", packed, text.size() - 1},
        // 64 MiB of zeros packs to about 64 KiB: more than the default cap.
        {"bomb", gzipped(QByteArray(64 << 20, '\0')), vx::kMaxGUnzipSize},
    };
    for (const Case &c : bad) {
        env.writeFile(QStringLiteral("out.xml"), "kept");
        const QString src = env.writeFile(QStringLiteral("bad.gz"), c.data);
        EXPECT_FALSE(GUnzipFile(src, dest, c.cap)) << c.name;
        EXPECT_EQ(readAll(dest), "kept") << c.name << ": the old file stays";
    }
    EXPECT_FALSE(GUnzipFile(env.path(QStringLiteral("missing.gz")), dest));
    EXPECT_FALSE(GUnzipFile(one, env.path(QStringLiteral("no/such/folder/x"))));
}

TEST(Proxy, ProxyServerValues)
{
    struct Case { const char *protocol; const char *value; const char *host; const char *port; };
    const Case cases[] = {
        {"http", "proxy:8080", "proxy", "8080"},
        {"http", "http=a:1;ftp=b:2", "a", "1"},
        {"ftp", "http=a:1;ftp=b:2", "b", "2"},
        {"http", "proxy", "proxy", ""},
        {"http", "", "", ""},
    };
    for (const Case &c : cases) {
        QString host = "x", port = "y";
        vx::ParseProxyServer(QString::fromLatin1(c.protocol), QString::fromLatin1(c.value), host, port);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.value;
        EXPECT_EQ(port, QString::fromLatin1(c.port)) << c.value;
    }
}

TEST(Proxy, SystemProxyFromTheEnvironment)
{
    vx::test::TestEnv env;
    for (const char *n : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY"})
        env.setEnv(n, std::nullopt);
    QString host = "x", port = "y";
    GetIEProxy(QStringLiteral("http"), host, port);
    EXPECT_TRUE(host.isEmpty() && port.isEmpty()) << "no proxy enabled";

    env.setEnv("http_proxy", QByteArray("http://user:pw@proxy.example:3128/"));
    env.setEnv("FTP_PROXY", QByteArray("ftpproxy:21"));
    GetIEProxy(QStringLiteral("http"), host, port);
    EXPECT_EQ(host, "proxy.example");
    EXPECT_EQ(port, "3128");
    GetIEProxy(QStringLiteral("ftp"), host, port);
    EXPECT_EQ(host, "ftpproxy");
    EXPECT_EQ(port, "21");
}

TEST(Proxy, BrowserProxySetAndCleared)
{
    EXPECT_TRUE(SetBrowserProxy(QStringLiteral("10.0.0.1:8080")));
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), "10.0.0.1");
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), 8080);
    EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());

    EXPECT_FALSE(SetBrowserProxy(QStringLiteral("host:notaport")));
    EXPECT_FALSE(SetBrowserProxy(QStringLiteral(":8080")));
    EXPECT_FALSE(SetBrowserProxy(QStringLiteral("host:70000")));

    EXPECT_TRUE(ClearBrowserProxy());
    EXPECT_NE(QNetworkProxy::applicationProxy().hostName(), "10.0.0.1");
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());
}

TEST(SystemServices, NoRestartRegistrationOnThisSystem)
{
    EXPECT_EQ(RegisterRestart(QString(), 3), 0u);
    SetBrowserEmulation(); // nothing to write; must simply return
}

TEST(Passwords, ProtectedRoundTripAndUnreadableValues)
{
    vx::test::TestEnv env;
    EXPECT_EQ(DecryptPassword(QString()), QString());
    EXPECT_EQ(EncryptPassword(QString()), QString());

    const QString secret = QStringLiteral("pä55 word");
    const QString stored = EncryptPassword(secret);
    EXPECT_TRUE(vx::isProtectedValue(stored));
    EXPECT_FALSE(stored.contains(secret));
    EXPECT_EQ(DecryptPassword(stored), secret);

    QString tampered = stored;
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == 'A' ? 'B' : 'A';
    EXPECT_EQ(DecryptPassword(tampered), QString());
    // The older encoding's key cannot be derived: such values read as empty.
    EXPECT_EQ(DecryptPassword(QStringLiteral("q83vEjRWeJq8Xw==")), QString());
}

TEST_F(ExternalTools, BrowserSettingGetsTheAddressAsItsOnlyArgument)
{
    const QString log = env.path(QStringLiteral("browser.txt"));
    g_HTMLBrowser = script(QStringLiteral("my browser"),
                           "printf '%s\\n' \"$#\" \"$1\" > \"" + log.toUtf8() + ".part\"; mv \""
                               + log.toUtf8() + ".part\" \"" + log.toUtf8() + "\"");
    const QString url = QStringLiteral("http://127.0.0.1/a b?x=\"1\"&y=$(id)");
    ASSERT_TRUE(OpenInHTMLBrowser(url));
    ASSERT_TRUE(vx::waitUntil([&] { return QFile::exists(log); }, 10000));
    EXPECT_EQ(QString::fromUtf8(readAll(log)), QStringLiteral("1\n") + url + QLatin1Char('\n'));

    EXPECT_FALSE(OpenInHTMLBrowser(QStringLiteral("--new-instance")));
}

TEST(SaveBrowserPage, CopiesThePageWithItsFilesIntoItsOwnFolder)
{
    vx::test::TestEnv env;
    env.writeFile("site/my pages/img/logo.png", "PNG");
    env.writeFile("site/my pages/css/style.css", "body{}");
    env.writeFile("site/my pages/a.png", "A");
    const QString page = env.writeFile(
        "site/my pages/index.html",
        "<html><head><link rel=stylesheet href=\"css/style.css?v=2\">"
        "<script src=\"http://127.0.0.1/x.js\"></script></head><body>\n"
        "<img src=\"img/logo.png\"><IMG SRC='IMG/LOGO.PNG'><img src=\"missing.png\">\n"
        "<img src=\"a.png\"><p>banana.png stays</p><img src=\"..\"><img src=\"../\">\n"
        "<p>Gr\xFC\xDF" "e</p></body></html>");
    const QString target = env.path("out/saved.html");
    QDir().mkpath(env.path("out"));
    const QString location = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(location.contains("%20"));

    const QStringList rewritten = SaveBrowserPageFiles(location + "#top", target);
    EXPECT_EQ(rewritten, (QStringList{"css/style.css?v=2", "img/logo.png", "a.png"}));
    const QString folder = env.path("out/saved_files/");
    EXPECT_EQ(readAll(folder + "style.css"), "body{}");
    EXPECT_EQ(readAll(folder + "logo.png"), "PNG");
    EXPECT_EQ(readAll(folder + "a.png"), "A");

    const QByteArray saved = readAll(target);
    for (const char *now : {"href=\"saved_files/style.css\"", "src=\"saved_files/logo.png\"",
                            "SRC='saved_files/logo.png'", "src=\"saved_files/a.png\"",
                            "banana.png stays", "src=\"http://127.0.0.1/x.js\"",
                            "src=\"missing.png\"", "src=\"..\"", "Gr\xFC\xDF" "e"})
        EXPECT_TRUE(saved.contains(now)) << now << "\n" << saved.constData();

    // Nothing was written outside the target's folder and its "_files" folder.
    QStringList outside;
    QDirIterator it(env.home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.startsWith(env.path("site/")) && !f.startsWith(env.path(".")) && f != target
            && !f.startsWith(folder))
            outside << f;
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();

    QString error;
    EXPECT_FALSE(SaveBrowserPage(QStringLiteral("http://127.0.0.1/page.html"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_THROW(SaveBrowserPageFiles(env.path("site/none.html"), target), vx::Error);
}

// A page may name any file on the disk; only files in its own folder (and
// below) go into the saved copy, and files of one name from different
// folders each keep their own copy.
TEST(SaveBrowserPage, CopiesOnlyFilesOfThePagesFolderUnderUniqueNames)
{
    vx::test::TestEnv env;
    env.writeFile("secret/hostname", "HOST");
    env.writeFile("site/css/site.css", "outside the page's folder");
    env.writeFile("site/pages/img/a.png", "IMG-A");
    env.writeFile("site/pages/icons/a.png", "ICON-A");
    env.writeFile("site/pages/a.png", "TOP-A");
    const QString secret = env.path("secret/hostname");
    const QString page = env.writeFile(
        "site/pages/index.html",
        ("<img src=\"" + secret + "\"><img src=\"file://" + secret + "\">"
         "<img src=\"../../secret/hostname\"><img src=\"%2e%2e/%2E%2E/secret/hostname\">"
         "<img src=\"img/../../../secret/hostname\"><link href=\"../css/site.css\">"
         "<img src=\"img/a.png\"><img src=\"icons/a.png\"><img src=\"a.png\">"
         "<img src=\"./img/a.png\">").toUtf8());
    const QString target = env.path("out/saved.html");
    QDir().mkpath(env.path("out"));

    const QStringList rewritten = SaveBrowserPageFiles(page, target);
    EXPECT_EQ(rewritten, (QStringList{"img/a.png", "icons/a.png", "a.png", "./img/a.png"}));

    const QString folder = env.path("out/saved_files/");
    QStringList copied = QDir(folder).entryList(QDir::Files);
    std::sort(copied.begin(), copied.end());
    QStringList contents;
    for (const QString &f : copied)
        contents << QString::fromUtf8(readAll(folder + f));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QStringList{"ICON-A", "IMG-A", "TOP-A"})) << copied.join(", ").toStdString();

    // Each reference points at the copy of its own file.
    const QByteArray saved = readAll(target);
    const QRegularExpression ref("src=\"(saved_files/[^\"]+)\"");
    QStringList seen;
    for (auto m = ref.globalMatch(QString::fromUtf8(saved)); m.hasNext();)
        seen << QString::fromUtf8(readAll(env.path("out/") + m.next().captured(1)));
    EXPECT_EQ(seen, (QStringList{"IMG-A", "ICON-A", "TOP-A", "IMG-A"})) << saved.constData();
    EXPECT_FALSE(saved.contains("saved_files/hostname"));
    EXPECT_TRUE(saved.contains("href=\"../css/site.css\""));
}

// A report names its chart, screenshot and competitor pictures by their full
// "file:" addresses in the program's folders: the saved copy carries them
// beside itself and links them relatively, so the folder can be mailed.
TEST(SaveBrowserPage, ReportPicturesOfTheProgramsFoldersTravelWithTheCopy)
{
    vx::test::TestEnv env;
    const QString savedTemp = TempFolder, savedData = DataFolder, savedAppData = AppDataFolder;
    TempFolder = env.path("runtime/");
    AppDataFolder = env.path("appdata/");
    DataFolder = env.path("appdata/data/");
    const QString shot = env.writeFile("runtime/www_example_com.jpg", "SHOT");
    const QString chart = env.writeFile("appdata/data/Projects/p/Reports/analysis_1.png", "CHART");
    const QString top = env.writeFile("appdata/data/Projects/p/Analysis/top 1.jpg", "TOP");
    const QString secret = env.writeFile("secret/key.png", "SECRET");
    const auto url = [](const QString &file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); };
    const QString page = env.writeFile(
        "appdata/data/Projects/p/Reports/analysis_1.html",
        ("<a href=\"" + url(shot) + "\"><img src=\"" + url(shot) + "\" width=\"160\"></a>"
         "<img src=\"" + url(chart) + "\"><img src=\"" + url(top) + "\"><img src=\"" + url(secret) + "\">")
            .toUtf8());
    const QString target = env.path("mail/report.html");
    QDir().mkpath(env.path("mail"));

    SaveBrowserPageFiles(page, target);
    const QString saved = QString::fromUtf8(readAll(target));
    for (const auto &[name, content] : {std::pair{"www_example_com.jpg", "SHOT"}, std::pair{"analysis_1.png", "CHART"},
                                        std::pair{"top 1.jpg", "TOP"}}) {
        EXPECT_EQ(readAll(env.path("mail/report_files/") + name), QByteArray(content)) << name;
    }
    EXPECT_TRUE(saved.contains("src=\"report_files/www_example_com.jpg\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("src=\"report_files/analysis_1.png\""));
    EXPECT_TRUE(saved.contains("<a href=\"report_files/www_example_com.jpg\">")) << "the thumbnail opens the copy";
    EXPECT_FALSE(saved.contains(url(shot) + "\" width")) << "no picture left at its absolute address";
    // A local file elsewhere stays out of the copy.
    EXPECT_FALSE(QFile::exists(env.path("mail/report_files/key.png")));
    TempFolder = savedTemp;
    DataFolder = savedData;
    AppDataFolder = savedAppData;
}
