/*
 * Checks the helpers that work with the world outside the program: the HTML checker, gzip
 * unpacking, proxy settings, stored passwords, the external browser and the saving of pages with
 * their files. Each test builds its files in a TestEnv and compares what is left on the disk as
 * well as what is returned. Failures get as much room as successes: outputs start with a stale
 * value, and earlier files must either be removed or stay whole, depending on the function. Tests
 * that replace global folders or settings put them back, as the whole process shares them.
 */
#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"

#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/Wait.h"
#include "support/NearlyFullDisk.h"
#include "support/ProcessMemory.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QUrl>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <zlib.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the address checker, Clang answers through __has_feature. The second
// question needs its own nested #if, because a compiler without __has_feature could not parse it
// as part of the #elif line.
#define VX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_ASAN 1
#endif
#endif

namespace {

// The environment is a member, so it exists before SetUp and outlives TearDown. Both calls of
// ReinitializeGlobals therefore run while its folders are there.
class ExternalTools : public ::testing::Test
{
protected:
    void SetUp() override { ReinitializeGlobals(); }
    void TearDown() override
    {
        // A test may have pointed this at a script in its own folder, which is gone afterwards.
        g_HTMLBrowser.clear();
        ReinitializeGlobals();
    }

    // An executable shell script standing in for a program.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = env.writeFile(name, "#!/bin/sh\n" + body + "\n");
        // The file is started directly, not handed to a shell, so it needs the execute permission
        // besides its first line.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    vx::test::TestEnv env;
};

// Packs data into one complete gzip member in a single call. Results can be joined to make a file
// of several members.
QByteArray gzipped(const QByteArray &data)
{
    z_stream zs{};
    // The window size of 15 bits plus 16 asks zlib for a gzip header and trailer instead of its
    // own format.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // With Z_FINISH, deflate ends in one call only if the output has enough room, so the buffer
    // starts at zlib's upper bound with some spare and is cut to the real length afterwards.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 64, '\0');
    // zlib's input pointer is not const by default, though it only reads from it.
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

    // The findings go to a file of fixed name in TempFolder, which each run writes anew.
    const QString errors = TempFolder + QLatin1String(kTidyErrorFileName);
    // The page has an error, for which the tidy program would exit with 2. The function's own
    // result says only whether the check could be carried out, so it is 0 here.
    EXPECT_EQ(RunHTMLTidy(page, QString(), QStringLiteral("utf8")), 0u) << "exit code 2";
    const QByteArray found = vx::test::readFile(errors);
    EXPECT_TRUE(found.contains("line 2 column 7 - Error: <foo> is not recognized!")) << found.constData();
    EXPECT_TRUE(found.contains("Warning: <img> lacks \"alt\" attribute")) << found.constData();

    EXPECT_EQ(RunHTMLTidy(clean, QString(), QStringLiteral("latin1")), 0u);
    EXPECT_FALSE(vx::test::readFile(errors).contains("Warning")) << "the file holds this run's findings only";
}

// The library's findings are those of the tidy program run as the checker
// used to be run, byte for byte, for clean, broken, Latin-1 and UTF-8 pages.
TEST_F(ExternalTools, CheckerFindingsAreThoseOfTheTidyProgram)
{
    const QString program = QStringLiteral("/usr/bin/tidy");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the tidy program is not installed";
    // A page of half a megabyte, as the large ones of a documentation site.
    QByteArray large = "<html><head><title>big</title></head><body>\n";
    // The crossed <b> and <i> and the picture without a description give findings for each of the
    // 5000 entries, so the output is long as well.
    for (int i = 0; i < 5000; ++i)
        large += "<div class=\"entry\"><p>Entry " + QByteArray::number(i) + " <b>bold <i>both</b></i>"
                 "<a href=\"#e" + QByteArray::number(i) + "\">link</a><img src=\"x.png\"></div>\n";
    large += "</body></html>\n";
    struct Case { const char *name; QByteArray page; const char *encoding; };
    const Case cases[] = {
        {"large", large, "utf8"},
        {"clean", "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>fine</p></body></html>\n", "utf8"},
        {"broken", "<html><head><title>t</title></head>\n<body><foo>x</foo><p><b>y</p>\n<img src=a.png>"
                   "<table><tr><td>z</table></body></html>\n", "utf8"},
        {"latin1", "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>Gr\xFC\xDF" "e</title>"
                   "</head><body><p>\xE4\xF6\xFC &auml; <center>\xA9</center></body></html>\n", "latin1"},
        {"utf8", "<!DOCTYPE html>\n<html><head><title>\xC3\xBC\xE2\x82\xAC</title></head><body>"
                 "<p title=\"\xC3\xA4\">\xE6\x97\xA5\xE6\x9C\xAC<font>x</font></body></html>\n", "utf8"},
        {"latin1 bytes read as utf8", "<p>Gr\xFC\xDF" "e <a href=x>", "utf8"},
        {"empty", "", "utf8"},
    };
    for (const Case &c : cases) {
        const QString page = env.writeFile(QStringLiteral("pages/%1.html").arg(QString::fromLatin1(c.name)), c.page);
        const QString expectedFile = env.path(QStringLiteral("program.txt"));
        // If the program wrote nothing for this case, the file of the previous case would
        // otherwise be compared.
        QFile::remove(expectedFile);
        QProcess tidy;
        tidy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The tidy program reads a configuration file named by this variable. A setting on the
        // test machine would change its findings and make the comparison meaningless.
        environment.remove(QStringLiteral("HTML_TIDY"));
        tidy.setProcessEnvironment(environment);
        tidy.start(program, {"-language", "en", "--gnu-emacs", "no", "--show-warnings", "yes", "--markup", "no",
                             "-quiet", "--input-encoding", QString::fromLatin1(c.encoding), "-file", expectedFile,
                             page});
        // The exit code is not checked, because tidy also returns a non-zero one for mere warnings
        // and errors in the page.
        ASSERT_TRUE(tidy.waitForFinished(60000)) << c.name;
        // A page may well give no findings, so the start value shows whether the function really
        // set the result.
        QByteArray findings = "not set";
        EXPECT_EQ(vx::checkHtml(c.page, QString::fromLatin1(c.encoding), findings), 0u) << c.name;
        EXPECT_EQ(findings, vx::test::readFile(expectedFile)) << c.name;
        // The file form reads the same bytes.
        QByteArray fromFile;
        EXPECT_EQ(vx::checkHtmlFile(page, QString::fromLatin1(c.encoding), fromFile), 0u) << c.name;
        EXPECT_EQ(fromFile, findings) << c.name;
    }
}

TEST_F(ExternalTools, CheckerFailsClearlyOnWhatItCannotRead)
{
    const QString page = env.writeFile(QStringLiteral("p.html"), "<p>x");
    QDir().mkpath(env.path(QStringLiteral("folder.html")));
    // The fragment has 8 bytes, so this number of repeats gives a page just over the bound, by at
    // most 8 bytes.
    const QByteArray huge = QByteArray("<p>x</p>").repeated(vx::kMaxCheckedPageSize / 8 + 1);
    const QString hugePage = env.writeFile(QStringLiteral("huge.html"), huge);
    // The file on the disk decides the code: a missing page, a folder, an unknown encoding name
    // and an oversized page must each be told apart, not reported as one general failure.
    struct Case { const char *name; QString file; const char *encoding; quint32 expected; };
    const Case cases[] = {
        {"missing page", env.path(QStringLiteral("nothing/here.html")), "utf8", vx::hceFileNotFound},
        {"a folder in the page's place", env.path(QStringLiteral("folder.html")), "utf8", vx::hceAccessDenied},
        {"unknown encoding", page, "no-such-encoding", vx::hceInvalidData},
        {"page over the checker's bound", hugePage, "utf8", vx::hceTooLarge},
    };
    QByteArray refused = "stale";
    EXPECT_EQ(vx::checkHtml(huge, QStringLiteral("utf8"), refused), vx::hceTooLarge);
    // A refused page must also clear what the caller's variable held, or old findings would pass
    // for those of this page.
    EXPECT_TRUE(refused.isEmpty());
    QByteArray atBound;
    // The bound itself is still allowed: a page of exactly kMaxCheckedPageSize bytes is checked.
    EXPECT_EQ(vx::checkHtml(huge.left(vx::kMaxCheckedPageSize), QStringLiteral("utf8"), atBound), 0u);
    for (const Case &c : cases) {
        QByteArray findings = "stale";
        EXPECT_EQ(vx::checkHtmlFile(c.file, QString::fromLatin1(c.encoding), findings), c.expected) << c.name;
        EXPECT_TRUE(findings.isEmpty()) << c.name;
        // The file form leaves no findings of an earlier run behind.
        const QString errors = env.writeFile(QStringLiteral("errors.txt"), "stale\n");
        EXPECT_EQ(vx::runHtmlChecker(c.file, errors, QString::fromLatin1(c.encoding)), c.expected) << c.name;
        EXPECT_FALSE(QFileInfo::exists(errors)) << c.name;
    }
    // Findings that cannot be written are a failure, not an empty result.
    EXPECT_EQ(vx::runHtmlChecker(page, env.path(QStringLiteral("folder.html")), QStringLiteral("utf8")),
              vx::hceWriteFault);
}

namespace {
// Checks page in a child process that may take at most room more bytes: the
// address space is limited (not under the address checker, which reserves
// its own), and the resident peak is measured. 0 when the check passed and
// stayed within room, 1 when it failed, 2 when it took more; a signal number
// + 128 when the child died (the library ends the process when memory runs
// out).
int checkWithinMemory(const QByteArray &page, qint64 room)
{
    // The check runs in a child because the memory limit cannot be raised again afterwards, and
    // because the library may end its whole process. The parent learns the outcome from the exit
    // status alone.
    const pid_t pid = ::fork();
    if (pid == 0) {
#ifndef VX_TEST_ASAN
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        // The first number in statm is the size of the address space in pages, so it is multiplied
        // by the page size to get bytes.
        const qint64 space = statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
        // The limit counts the whole address space, including what the test program already has
        // mapped. The present size therefore has to be added, or the child could fail before the
        // check began.
        const rlimit limit{rlim_t(space + room), rlim_t(space + room)};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        // The resident size at the start is subtracted from the peak at the end, so only what the
        // check itself added is held against room.
        const qint64 before = vx::test::ownStatusBytes("VmRSS");
        QByteArray findings;
        const quint32 rc = vx::checkHtml(page, QStringLiteral("utf8"), findings);
        // The pages used here all give findings, so an empty result counts as a failure too. The
        // child leaves through _exit, which skips the exit handlers and buffered output it
        // inherited from the test program.
        if (rc != 0 || findings.isEmpty())
            ::_exit(1);
        ::_exit(vx::test::ownStatusBytes("VmHWM") - before > room ? 2 : 0);
    }
    // A runaway child is ended, not waited for without end.
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    // With WNOHANG the call returns 0 as long as the child runs. The loop asks again every 20 ms
    // and ends the child after five minutes; the second waitpid then collects its status.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (waited.elapsed() > 300000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    // A child ended by signal 9 gives 128 + 9 = 137, which cannot be confused with the results 0,
    // 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace

TEST(HTMLChecker, HostilePagesAreCheckedInLittleMemory)
{
    // Left uninitialised because the loop below sets every byte.
    QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char &c : noise)
        c = char(random());
    struct Case { const char *name; QByteArray page; };
    const Case cases[] = {
        {"unknown elements", QByteArray("<x>").repeated(100000)},
        {"unknown entities", QByteArray("&zz;").repeated(100000)},
        {"binary noise", noise},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkWithinMemory(c.page, 500 * 1024 * 1024), 0) << c.name;
}

TEST(GUnzip, UnpacksMembersAndRefusesBadOrOversizedInput)
{
    vx::test::TestEnv env;
    // 8 bytes repeated 1000 times, so the unpacked size is 8000. The cap and the room on the disk
    // further down are chosen against it.
    const QByteArray text = QByteArray("<urlset>").repeated(1000);
    const QString dest = env.path(QStringLiteral("out.xml"));

    const QString one = env.writeFile(QStringLiteral("one.gz"), gzipped(text));
    ASSERT_TRUE(GUnzipFile(one, dest));
    EXPECT_EQ(vx::test::readFile(dest), text);

    // A gzip file may hold several members one after the other; their contents are joined without
    // anything in between.
    const QString two = env.writeFile(QStringLiteral("two.gz"), gzipped("abc") + gzipped("def"));
    ASSERT_TRUE(GUnzipFile(two, dest));
    EXPECT_EQ(vx::test::readFile(dest), "abcdef");

    struct Case { const char *name; QByteArray data; qint64 cap; };
    const QByteArray packed = gzipped(text);
    // The corrupt case keeps the first 10 bytes, the fixed part of a gzip header, so the failure
    // comes from the packed data and not from the header. The cap of 7999 is one byte less than
    // the text needs.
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
        // Written again for each case, so that one case which damages the file does not make the
        // later ones fail too.
        env.writeFile(QStringLiteral("out.xml"), "kept");
        const QString src = env.writeFile(QStringLiteral("bad.gz"), c.data);
        EXPECT_FALSE(GUnzipFile(src, dest, c.cap)) << c.name;
        EXPECT_EQ(vx::test::readFile(dest), "kept") << c.name << ": the old file stays";
    }
    EXPECT_FALSE(GUnzipFile(env.path(QStringLiteral("missing.gz")), dest));
    EXPECT_FALSE(GUnzipFile(one, env.path(QStringLiteral("no/such/folder/x"))));

    // Output that does not fit on the disk: a failure, and the old file stays.
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("disk")));
    const QString onDisk = disk.folder() + QStringLiteral("/out.xml");
    env.writeFile(QStringLiteral("disk/out.xml"), "kept");
    // 4096 bytes are less than the 8000 the text needs, so writing starts and then runs out of
    // space.
    disk.leaveRoom(4096);
    EXPECT_FALSE(GUnzipFile(one, onDisk));
    disk.release();
    EXPECT_EQ(vx::test::readFile(onDisk), "kept");
}

TEST(Proxy, ProxyServerValues)
{
    // A value without "=" applies to any protocol asked for, while a list is searched for the
    // entry of that protocol. A missing port is given as empty, not as a default number.
    struct Case { const char *protocol; const char *value; const char *host; const char *port; };
    const Case cases[] = {
        {"http", "proxy:8080", "proxy", "8080"},
        {"http", "http=a:1;ftp=b:2", "a", "1"},
        {"ftp", "http=a:1;ftp=b:2", "b", "2"},
        {"http", "proxy", "proxy", ""},
        {"http", "", "", ""},
    };
    for (const Case &c : cases) {
        // Both start with a text, because an empty result counts only if the function has set it.
        QString host = "x", port = "y";
        vx::ParseProxyServer(QString::fromLatin1(c.protocol), QString::fromLatin1(c.value), host, port);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.value;
        EXPECT_EQ(port, QString::fromLatin1(c.port)) << c.value;
    }
}

TEST(Proxy, SystemProxyFromTheEnvironment)
{
    vx::test::TestEnv env;
    // Both spellings are removed, as the machine running the test may have a proxy of its own set
    // under either.
    for (const char *n : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY"})
        env.setEnv(n, std::nullopt);
    QString host = "x", port = "y";
    GetIEProxy(QStringLiteral("http"), host, port);
    EXPECT_TRUE(host.isEmpty() && port.isEmpty()) << "no proxy enabled";

    // The full address must be reduced to host and port, without scheme, user name, password and
    // final slash. The other variable tests the upper-case name and a value without a scheme.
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

    // A port that is no number, a missing host and a port above 65535 must each be refused.
    EXPECT_FALSE(SetBrowserProxy(QStringLiteral("host:notaport")));
    EXPECT_FALSE(SetBrowserProxy(QStringLiteral(":8080")));
    EXPECT_FALSE(SetBrowserProxy(QStringLiteral("host:70000")));

    EXPECT_TRUE(ClearBrowserProxy());
    // The test does not ask for an empty host, because the system's own settings apply again and
    // may name one.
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
    // Puts in a character that surely differs from the present one: "A" becomes "B", anything else
    // becomes "A". The altered value has to read as empty, not as a damaged password.
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == 'A' ? 'B' : 'A';
    EXPECT_EQ(DecryptPassword(tampered), QString());
    // The older encoding's key cannot be derived: such values read as empty.
    EXPECT_EQ(DecryptPassword(QStringLiteral("q85cSgEDtHv6Jt==")), QString());
}

TEST_F(ExternalTools, BrowserSettingGetsTheAddressAsItsOnlyArgument)
{
    const QString log = env.path(QStringLiteral("browser.txt"));
    // The script writes the number of its arguments and the first of them to a ".part" file and
    // then renames it. The test waits for the final name, so it never reads a half-written log.
    // The space in the script's name checks that the setting is taken as one path.
    g_HTMLBrowser = script(QStringLiteral("my browser"),
                           "printf '%s\\n' \"$#\" \"$1\" > \"" + log.toUtf8() + ".part\"; mv \""
                               + log.toUtf8() + ".part\" \"" + log.toUtf8() + "\"");
    // The space, the quotes and $(id) would be split or replaced if a shell saw the address. It
    // has to arrive unchanged.
    const QString url = QStringLiteral("http://127.0.0.1/a b?x=\"1\"&y=$(id)");
    ASSERT_TRUE(OpenInHTMLBrowser(url));
    // Starting the browser does not wait for it to finish, so the log may appear only some time
    // after the call has returned.
    ASSERT_TRUE(vx::waitUntil([&] { return QFile::exists(log); }, 10000));
    EXPECT_EQ(QString::fromUtf8(vx::test::readFile(log)), QStringLiteral("1\n") + url + QLatin1Char('\n'));

    // An address that begins with dashes would be read as an option by the browser, so it must be
    // refused.
    EXPECT_FALSE(OpenInHTMLBrowser(QStringLiteral("--new-instance")));
}

TEST(SaveBrowserPage, CopiesThePageWithItsFilesIntoItsOwnFolder)
{
    vx::test::TestEnv env;
    env.writeFile("site/my pages/img/logo.png", "PNG");
    env.writeFile("site/my pages/css/style.css", "body{}");
    env.writeFile("site/my pages/a.png", "A");
    // The references cover a file with a query, a script on a server, the same picture in other
    // letter case, a missing file, a name that also occurs within a word of the text, and two that
    // lead to the folder above. The Latin-1 bytes at the end must pass through unchanged.
    const QString page = env.writeFile(
        "site/my pages/index.html",
        "<html><head><link rel=stylesheet href=\"css/style.css?v=2\">"
        "<script src=\"http://127.0.0.1/x.js\"></script></head><body>\n"
        "<img src=\"img/logo.png\"><IMG SRC='IMG/LOGO.PNG'><img src=\"missing.png\">\n"
        "<img src=\"a.png\"><p>banana.png stays</p><img src=\"..\"><img src=\"../\">\n"
        "<p>Gr\xFC\xDF" "e</p></body></html>");
    const QString target = env.path("out/saved.html");
    QDir().mkpath(env.path("out"));
    // The location is passed in the encoded form of a browser's address, with %20 for the space
    // and a fragment added below. Both have to be undone to find the file.
    const QString location = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(location.contains("%20"));

    const QStringList rewritten = SaveBrowserPageFiles(location + "#top", target);
    // Gives each reference once, in the order of the page and as written there, query included.
    // The picture in capitals is not listed again, though the saved page below shows that it was
    // rewritten too.
    EXPECT_EQ(rewritten, (QStringList{"css/style.css?v=2", "img/logo.png", "a.png"}));
    const QString folder = env.path("out/saved_files/");
    EXPECT_EQ(vx::test::readFile(folder + "style.css"), "body{}");
    EXPECT_EQ(vx::test::readFile(folder + "logo.png"), "PNG");
    EXPECT_EQ(vx::test::readFile(folder + "a.png"), "A");

    // Read as bytes, since the page is Latin-1 and a conversion to text could hide a change. The
    // list holds both what must be rewritten and what must stay as it was.
    const QByteArray saved = vx::test::readFile(target);
    for (const char *now : {"href=\"saved_files/style.css\"", "src=\"saved_files/logo.png\"",
                            "SRC='saved_files/logo.png'", "src=\"saved_files/a.png\"",
                            "banana.png stays", "src=\"http://127.0.0.1/x.js\"",
                            "src=\"missing.png\"", "src=\"..\"", "Gr\xFC\xDF" "e"})
        EXPECT_TRUE(saved.contains(now)) << now << "\n" << saved.constData();

    // Nothing was written outside the target's folder and its "_files" folder.
    QStringList outside;
    // Goes through the test's whole home folder, hidden files included. Only the site itself,
    // entries starting with a dot, the saved page and its "_files" folder may be found there.
    QDirIterator it(env.home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.startsWith(env.path("site/")) && !f.startsWith(env.path(".")) && f != target
            && !f.startsWith(folder))
            outside << f;
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();

    QString error;
    // A page on a server cannot be copied this way. This function reports the failure by its
    // result and the error text, while SaveBrowserPageFiles throws.
    EXPECT_FALSE(SaveBrowserPage(QStringLiteral("http://127.0.0.1/page.html"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_THROW(SaveBrowserPageFiles(env.path("site/none.html"), target), vx::Error);
}

// A saved page whose pictures do not fit on the disk is an error with the
// cause; the copy saved before, page and pictures, stays as it was.
TEST(SaveBrowserPage, AFullDiskIsToldAndKeepsTheEarlierCopy)
{
    vx::test::TestEnv env;
    env.writeFile("site/a.png", QByteArray(20000, 'a'));
    const QString page = env.writeFile("site/index.html", "<img src=\"a.png\">");
    vx::test::NearlyFullDisk disk(env.path("out"));
    const QString target = disk.folder() + "/saved.html";
    // This first save has enough room and provides the copy that must survive.
    SaveBrowserPageFiles(page, target);
    const QByteArray savedPage = vx::test::readFile(target);
    ASSERT_TRUE(savedPage.contains("saved_files/a.png"));

    // The new picture has the same name but another size and content, so even a partly replaced
    // file would be noticed. Its 40000 bytes do not fit into the 4096 left.
    env.writeFile("site/a.png", QByteArray(40000, 'b'));
    disk.leaveRoom(4096);
    // The message must contain the system's own text for a full disk, so the user learns the cause
    // and not merely that saving failed.
    const QString told = vx::test::errorOf([&] { SaveBrowserPageFiles(page, target); });
    EXPECT_TRUE(told.contains(disk.errorText())) << told.toStdString();
    disk.release();
    EXPECT_EQ(vx::test::readFile(target), savedPage);
    EXPECT_EQ(vx::test::readFile(disk.folder() + "/saved_files/a.png"), QByteArray(20000, 'a'));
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
    // The file outside is named in five ways: by path, by "file:" address, by going up, with the
    // dots percent-encoded, and by going up through a folder that exists. All have to be resolved
    // before the location is judged, as a look at the written text alone would miss some.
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
    // "./img/a.png" is listed as a reference of its own, although it names the same file as the
    // first one.
    EXPECT_EQ(rewritten, (QStringList{"img/a.png", "icons/a.png", "a.png", "./img/a.png"}));

    const QString folder = env.path("out/saved_files/");
    QStringList copied = QDir(folder).entryList(QDir::Files);
    std::sort(copied.begin(), copied.end());
    // The test does not fix the names under which equally named files are saved. It compares the
    // sorted contents instead: three copies for four references, as one file is used twice.
    QStringList contents;
    for (const QString &f : copied)
        contents << QString::fromUtf8(vx::test::readFile(folder + f));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QStringList{"ICON-A", "IMG-A", "TOP-A"})) << copied.join(", ").toStdString();

    // Each reference points at the copy of its own file.
    const QByteArray saved = vx::test::readFile(target);
    const QRegularExpression ref("src=\"(saved_files/[^\"]+)\"");
    QStringList seen;
    for (auto m = ref.globalMatch(QString::fromUtf8(saved)); m.hasNext();)
        seen << QString::fromUtf8(vx::test::readFile(env.path("out/") + m.next().captured(1)));
    // Follows each rewritten address to its copy in page order. The first and the last must lead
    // to the same content.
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
    // These globals are read while the page is saved, so they are kept here and put back at the
    // end for the tests that follow.
    const QString savedTemp = TempFolder, savedData = DataFolder, savedAppData = AppDataFolder;
    TempFolder = env.path("runtime/");
    AppDataFolder = env.path("appdata/");
    DataFolder = env.path("appdata/data/");
    const QString shot = env.writeFile("runtime/www_example_com.jpg", "SHOT");
    const QString chart = env.writeFile("appdata/data/Projects/p/Reports/analysis_1.png", "CHART");
    const QString top = env.writeFile("appdata/data/Projects/p/Analysis/top 1.jpg", "TOP");
    const QString secret = env.writeFile("secret/key.png", "SECRET");
    // Encodes the address as it stands in a report, so "top 1.jpg" appears as "top%201.jpg" in the
    // page but must be saved under its real name.
    const auto url = [](const QString &file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); };
    // The first picture is both shown and linked, and both places have to point at the copy. The
    // last one lies in none of the program's folders.
    const QString page = env.writeFile(
        "appdata/data/Projects/p/Reports/analysis_1.html",
        ("<a href=\"" + url(shot) + "\"><img src=\"" + url(shot) + "\" width=\"160\"></a>"
         "<img src=\"" + url(chart) + "\"><img src=\"" + url(top) + "\"><img src=\"" + url(secret) + "\">")
            .toUtf8());
    const QString target = env.path("mail/report.html");
    QDir().mkpath(env.path("mail"));

    SaveBrowserPageFiles(page, target);
    const QString saved = QString::fromUtf8(vx::test::readFile(target));
    for (const auto &[name, content] : {std::pair{"www_example_com.jpg", "SHOT"}, std::pair{"analysis_1.png", "CHART"},
                                        std::pair{"top 1.jpg", "TOP"}}) {
        EXPECT_EQ(vx::test::readFile(env.path("mail/report_files/") + name), QByteArray(content)) << name;
    }
    EXPECT_TRUE(saved.contains("src=\"report_files/www_example_com.jpg\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("src=\"report_files/analysis_1.png\""));
    EXPECT_TRUE(saved.contains("<a href=\"report_files/www_example_com.jpg\">")) << "the thumbnail opens the copy";
    // The text after the address occurs only in the picture's tag, so this looks at the src and
    // not at the link around it.
    EXPECT_FALSE(saved.contains(url(shot) + "\" width")) << "no picture left at its absolute address";
    // A local file elsewhere stays out of the copy.
    EXPECT_FALSE(QFile::exists(env.path("mail/report_files/key.png")));
    TempFolder = savedTemp;
    DataFolder = savedData;
    AppDataFolder = savedAppData;
}
