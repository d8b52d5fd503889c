// The file-transfer window against loopback HTTP, FTP and SFTP servers: what
// arrives, what stays when a transfer fails or is cancelled, the window and
// the calling window during the transfer, and the SFTP host-key question.
#include "web/ztInternetProgress.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "fixtures/FixtureTools.h"
#include "fixtures/FtpTestServer.h"
#include "fixtures/HttpTestServer.h"
#include "fixtures/SshTestServer.h"
#include "generalutils/muFTPLib.h"
#include "support/TestEnv.h"
#include "web/ThisAndThatHttp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using vx::test::FtpTestServer;
using vx::test::readTestFile;
using vx::test::writeTestFile;
using vx::test::HttpReply;
using vx::test::HttpTestServer;
using vx::test::SshTestServer;

namespace {

// Every byte value, each run of them starting elsewhere, then a tail of line
// ends and NULs that a text conversion would change.
QByteArray binaryData(int repeats)
{
    // The result has repeats * 256 + 7 bytes, for example 16391 for 64. Run 0 goes from 0 to 255,
    // run 1 from 1 to 255 and then 0, so a lost or shifted block changes the content.
    QByteArray b;
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < 256; ++i)
            b.append(char((i + r) & 0xFF));
    // The length is given because the text holds NULs; without it, append would stop at the first
    // one and add 4 bytes instead of 7.
    b.append("\r\n\n\r\0\0\x1a", 7);
    return b;
}

// Plays the user while a transfer runs: watches for the transfer window and
// the host-key question, presses Cancel or answers when told to, and notes
// what it saw.
class User : public QObject
{
public:
    // The form may be null; then its enabled state is not looked at.
    explicit User(QWidget *form) : m_form(form)
    {
        // An interval of 0 fires whenever the event loop has nothing else to do, so even a window
        // shown briefly is likely to be seen.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &User::look);
        m_timer.start();
    }

    // Tests set these two after building the object. That is early enough, as the timer cannot
    // fire until the transfer runs an event loop.
    bool pressCancel = false;
    QMessageBox::StandardButton answer = QMessageBox::No;

    bool sawWindow = false;
    // Becomes true if the calling window was enabled at even one look. It stays false when no
    // transfer window appeared, so on its own it proves nothing about a hidden transfer.
    bool formEnabledWhileShown = false;
    QString caption;
    // The largest maximum the bar ever had, or -1 if no bar was seen. The tests compare it with
    // the size of the file.
    int barMax = -1;
    int questions = 0;
    QString questionText;

private:
    void look()
    {
        // A message box is dealt with before the transfer window, and the look ends there, so
        // Cancel is not pressed while a question is open.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Each look that finds a box counts as a question. The count is right because the
            // click below closes the box before the next look.
            ++questions;
            questionText = box->text();
            if (QAbstractButton *b = box->button(answer))
                b->click();
            return;
        }
        // The window is found by its object name among the visible top-level widgets; a hidden one
        // does not count as seen.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmInternetDlg") || !w->isVisible())
                continue;
            sawWindow = true;
            caption = w->windowTitle();
            if (m_form && m_form->isEnabled())
                formEnabledWhileShown = true;
            if (auto *bar = w->findChild<QProgressBar *>("ProgressBar1"))
                barMax = std::max(barMax, bar->maximum());
            // A disabled button is skipped and tried again at the next look, so the press comes as
            // soon as the window allows it.
            if (pressCancel)
                if (auto *b = w->findChild<QPushButton *>("btnCancel"); b && b->isEnabled())
                    b->click();
        }
    }

    QWidget *m_form;
    QTimer m_timer;
};

// Common ground for the HTTP, FTP and SFTP tests: a temporary folder for local files, a visible
// calling window, a project and short transfer time-outs. TearDown puts back the global settings
// that a test may have changed.
class InternetDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TFTPSettings s;
        // Host keys go to the temporary folder, so a test neither reads nor changes the user's own
        // list.
        s.KnownHostsFile = m_dir.filePath("known_hosts");
        s.ConnectTimeoutSec = 10;
        s.StallTimeoutSec = 10;
        FTPSetSettings(s);
        m_form.setObjectName("frmCaller");
        m_form.resize(400, 300);
        m_form.show();
    }
    void TearDown() override
    {
        // The FTP settings go back to their defaults, while the HTTP options and the unattended
        // flag go back to the values saved when the fixture was built.
        FTPSetSettings(TFTPSettings());
        vx::setHttpDefaults(m_httpDefaults);
        ScheduledMode = m_scheduled;
    }

    QString local(const QString &name) const { return m_dir.filePath(name); }
    // The folder's files besides known_hosts: no temporary file may stay behind.
    QStringList localFiles() const
    {
        // Hidden files are listed too, or a leftover temporary file with a leading dot would be
        // missed. The list comes sorted by name, so tests can compare it with a fixed one.
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("known_hosts");
        return files;
    }

    vx::test::TestEnv m_env;
    QTemporaryDir m_dir;
    QWidget m_form;
    TZTProject m_project;

private:
    // Read when the fixture is built, before SetUp and the test body, so a test's shorter time-out
    // does not reach the next test.
    vx::HttpOptions m_httpDefaults = vx::httpDefaults();
    bool m_scheduled = ScheduledMode;
};

// ------------------------------------------------------------------- HTTP

class InternetDlgHttp : public InternetDlgTest
{
protected:
    void SetUp() override
    {
        InternetDlgTest::SetUp();
        ASSERT_TRUE(m_srv.start()) << m_srv.errorString().toStdString();
    }

    HttpTestServer m_srv;
};

// Each test runs twice, with the window and without, as the result on disk must be the same. The
// parameter goes straight into the last argument of DownloadURLToFile.
class InternetDlgDownload : public InternetDlgHttp, public ::testing::WithParamInterface<bool>
{
protected:
    bool hidden() const { return GetParam(); }
};

TEST_P(InternetDlgDownload, KeepsEveryByte)
{
    const QByteArray data = binaryData(64);
    m_srv.route("/files/data.bin",
                HttpReply::text(data).header("Content-Type", "application/octet-stream"));
    m_srv.route("/robots.txt", HttpReply::text("User-agent: *\nDisallow: /x\n"));
    // An older file is already there, so the download has to replace it and not append to it or
    // refuse.
    ASSERT_TRUE(writeTestFile(local("data.bin"), "previous"));

    User user(&m_form);
    // Success must clear an earlier error text, so one is put in first.
    QString error = "stale";
    ASSERT_TRUE(DownloadURLToFile(&m_form, nullptr, m_srv.url("/files/data.bin"), local("data.bin"),
                                  error, hidden()))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readTestFile(local("data.bin")), data);
    ASSERT_TRUE(DownloadURLToFile(&m_form, nullptr, m_srv.url("/robots.txt"), local("robots.txt"),
                                  error, hidden()));
    EXPECT_EQ(readTestFile(local("robots.txt")), "User-agent: *\nDisallow: /x\n");
    // Exactly these two names: a temporary file left in the folder would make the lists differ.
    EXPECT_EQ(localFiles(), QStringList({"data.bin", "robots.txt"}));

    // The window appears if and only if the transfer is not hidden.
    EXPECT_EQ(user.sawWindow, !hidden());
    EXPECT_FALSE(user.formEnabledWhileShown);
    if (!hidden()) {
        EXPECT_EQ(user.caption, TfrmInternetDlg::IDS_1());
    }
    // The form is disabled during the transfer and must be usable again in both modes.
    EXPECT_TRUE(m_form.isEnabled());
}

// An error status is a failure whatever its number, and its page never
// takes the place of the file.
TEST_P(InternetDlgDownload, ErrorStatusSavesNothing)
{
    // 410 is less common than the other statuses, so it shows that failure is not tied to a short
    // list of numbers.
    m_srv.route("/gone", HttpReply::html("<h1>Gone</h1>", 410));
    for (const QString &path : QStringList{"/status/404", "/status/403", "/status/500", "/gone"}) {
        SCOPED_TRACE(path.toStdString());
        // Written anew for each path, so one bad case does not spoil the next.
        ASSERT_TRUE(writeTestFile(local("robots.txt"), "previous"));
        QString error;
        EXPECT_FALSE(DownloadURLToFile(&m_form, nullptr, m_srv.url(path), local("robots.txt"), error,
                                       hidden()));
        EXPECT_FALSE(error.isEmpty());
        // The server did send a page with the error; it must not end up in the file.
        EXPECT_EQ(readTestFile(local("robots.txt")), "previous");
        EXPECT_EQ(localFiles(), QStringList({"robots.txt"}));
        EXPECT_TRUE(m_form.isEnabled());
    }
    // Nothing there before: nothing there after.
    QString error;
    EXPECT_FALSE(DownloadURLToFile(&m_form, nullptr, m_srv.url("/status/404"), local("new.txt"), error,
                                   hidden()));
    EXPECT_FALSE(QFile::exists(local("new.txt")));
}

TEST_P(InternetDlgDownload, BrokenConnectionKeepsTheOldFile)
{
    // A copy of the current options with one value changed. With 1 second the silent connection
    // gives up quickly, and TearDown restores the former options.
    vx::HttpOptions quick = vx::httpDefaults();
    quick.receiveTimeoutSec = 1;
    vx::setHttpDefaults(quick);
    ASSERT_TRUE(writeTestFile(local("page.html"), "previous"));
    // Two ways to break: the first runs into the time-out, the second loses its connection. In
    // both the old file must survive.
    for (const QString &path : QStringList{"/never", "/drop"}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(DownloadURLToFile(&m_form, nullptr, m_srv.url(path), local("page.html"), error,
                                       hidden()));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readTestFile(local("page.html")), "previous");
        EXPECT_EQ(localFiles(), QStringList({"page.html"}));
    }
}

// Names the two runs for the test report: false gives Shown and true gives Hidden.
INSTANTIATE_TEST_SUITE_P(Window, InternetDlgDownload, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Hidden" : "Shown"; });

using InternetDlgWindow = InternetDlgHttp;

TEST_F(InternetDlgWindow, CancelStopsTheDownload)
{
    ASSERT_TRUE(writeTestFile(local("page.html"), "previous"));
    User user(&m_form);
    // The receive time-out is left at its usual value here, so the click is meant to end the
    // transfer.
    user.pressCancel = true;
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(DownloadURLToFile(&m_form, nullptr, m_srv.url("/never"), local("page.html"),
                                   error, false));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(user.sawWindow);
    // A cancel is reported like a failure: the result is false and there is a text for it.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readTestFile(local("page.html")), "previous");
    EXPECT_TRUE(m_form.isEnabled());
}

TEST_F(InternetDlgWindow, StalledDownloadInTheWindowTimesOut)
{
    vx::HttpOptions quick = vx::httpDefaults();
    quick.receiveTimeoutSec = 1;
    vx::setHttpDefaults(quick);
    QString error;
    EXPECT_FALSE(DownloadURLToFile(&m_form, nullptr, m_srv.url("/never"), local("page.html"), error,
                                   false));
    // The exact text matters: a stall must be told apart from a cancel or a broken connection.
    EXPECT_EQ(error, "Timeout");
}

// An unattended run shows no window even when the caller asks for one.
TEST_F(InternetDlgWindow, UnattendedRunShowsNoWindow)
{
    // This flag wins over the false passed as the last argument below.
    ScheduledMode = true;
    User user(&m_form);
    QString error;
    EXPECT_TRUE(DownloadURLToFile(&m_form, nullptr, m_srv.url("/page.html"), local("page.html"), error,
                                  false))
        << error.toStdString();
    EXPECT_FALSE(user.sawWindow);
}

// -------------------------------------------------------------------- FTP

class InternetDlgFtp : public InternetDlgTest
{
protected:
    void SetUp() override
    {
        InternetDlgTest::SetUp();
        ASSERT_TRUE(m_srv.start()) << m_srv.errorString().toStdString();
        // The transfer calls get their host, port and logon from the project alone, so the test
        // server's values are copied into it.
        m_project.LocationType = ztClasses::tlFTP;
        m_project.HostName = m_srv.host();
        m_project.HostPort = m_srv.port();
        m_project.FTPUserName = m_srv.user();
        m_project.SetPassword(m_srv.password());
        m_project.Passive = true;
    }

    FtpTestServer m_srv;
};

TEST_F(InternetDlgFtp, DownloadAndUploadInTheWindow)
{
    // 400 * 256 + 7 gives 102407 bytes, which is also the maximum expected of the progress bar.
    const QByteArray data = binaryData(400);
    ASSERT_TRUE(m_srv.writeFile("site/data.bin", data));
    ASSERT_TRUE(writeTestFile(local("data.bin"), "previous"));

    User user(&m_form);
    QString error = "stale";
    ASSERT_TRUE(DownloadProjectFile(&m_form, &m_project, "/site/data.bin", local("data.bin"), error,
                                    false))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readTestFile(local("data.bin")), data);
    EXPECT_TRUE(user.sawWindow);
    EXPECT_EQ(user.caption, TfrmInternetDlg::IDS_1());
    // The bar counts in bytes, so its maximum is the size of the remote file.
    EXPECT_EQ(user.barMax, data.size());
    EXPECT_FALSE(user.formEnabledWhileShown);
    EXPECT_TRUE(m_form.isEnabled());

    // At 76807 bytes this is shorter than the file it replaces on the server. If the upload merely
    // wrote over the start of it, the old tail would remain and the comparison would fail.
    const QByteArray edited = binaryData(300);
    ASSERT_TRUE(writeTestFile(local("edited.bin"), edited));
    // A second observer starts with an empty caption and a bar maximum of -1, so its findings
    // belong to the upload alone.
    User uploader(&m_form);
    ASSERT_TRUE(UploadProjectFile(&m_form, &m_project, "/site/data.bin", local("edited.bin"), error,
                                  false))
        << error.toStdString();
    EXPECT_EQ(m_srv.readFile("site/data.bin"), edited);
    EXPECT_EQ(uploader.caption, TfrmInternetDlg::IDS_2());
    EXPECT_EQ(uploader.barMax, edited.size());
    EXPECT_TRUE(m_form.isEnabled());
}

TEST_F(InternetDlgFtp, HiddenTransferShowsNothingAndKeepsEveryByte)
{
    const QByteArray data = binaryData(100);
    ASSERT_TRUE(m_srv.writeFile("data.bin", data));
    User user(&m_form);
    QString error;
    ASSERT_TRUE(DownloadProjectFile(&m_form, &m_project, "/data.bin", local("data.bin"), error, true))
        << error.toStdString();
    EXPECT_EQ(readTestFile(local("data.bin")), data);
    // The file just downloaded is sent back under another name, so the bytes make the whole round
    // trip.
    ASSERT_TRUE(UploadProjectFile(&m_form, &m_project, "/copy.bin", local("data.bin"), error, true))
        << error.toStdString();
    EXPECT_EQ(m_srv.readFile("copy.bin"), data);
    EXPECT_FALSE(user.sawWindow);
    EXPECT_TRUE(m_form.isEnabled());
}

TEST_F(InternetDlgFtp, MissingRemoteFileKeepsTheLocalOne)
{
    ASSERT_TRUE(writeTestFile(local("robots.txt"), "previous"));
    QString error;
    EXPECT_FALSE(DownloadProjectFile(&m_form, &m_project, "/robots.txt", local("robots.txt"), error,
                                     false));
    // 550 is the FTP reply for a file that is not available. The text shown to the user starts
    // with the server's own reply.
    EXPECT_TRUE(error.startsWith("550")) << error.toStdString();
    EXPECT_EQ(readTestFile(local("robots.txt")), "previous");
    EXPECT_EQ(localFiles(), QStringList({"robots.txt"}));
    EXPECT_TRUE(m_form.isEnabled());
}

TEST_F(InternetDlgFtp, FailedLogonShowsNoWindow)
{
    m_project.SetPassword("wrong");
    User user(&m_form);
    QString error;
    EXPECT_FALSE(UploadProjectFile(&m_form, &m_project, "/x.txt", local("x.txt"), error, false));
    // 530 is the FTP reply for a failed logon. The local x.txt is never created, so this also
    // shows that the logon is reported before a missing local file.
    EXPECT_TRUE(error.startsWith("530")) << error.toStdString();
    // The window belongs to the transfer itself: when the logon fails, it is never opened.
    EXPECT_FALSE(user.sawWindow);
    EXPECT_TRUE(m_form.isEnabled());
}

TEST_F(InternetDlgFtp, CancelledDownloadKeepsTheLocalFile)
{
    // The size keeps the transfer going long enough for Cancel to be pressed before it ends.
    ASSERT_TRUE(m_srv.writeFile("big.bin", binaryData(64 * 1024))); // 16 MiB
    ASSERT_TRUE(writeTestFile(local("big.bin"), "previous"));
    User user(&m_form);
    user.pressCancel = true;
    QString error;
    EXPECT_FALSE(DownloadProjectFile(&m_form, &m_project, "/big.bin", local("big.bin"), error, false));
    EXPECT_TRUE(user.sawWindow);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readTestFile(local("big.bin")), "previous");
    // The part received before the cancel must be gone as well, whatever name it was stored under.
    EXPECT_EQ(localFiles(), QStringList({"big.bin"}));
    EXPECT_TRUE(m_form.isEnabled());
}

// Needs no server or fixture: with neither a form nor a project, the call must return false with a
// text instead of crashing.
TEST(InternetDlgProject, FailsWithAText)
{
    QString error;
    EXPECT_FALSE(DownloadProjectFile(nullptr, nullptr, "/a", "/nonexistent/a", error, true));
    EXPECT_FALSE(error.isEmpty());
}

// ------------------------------------------------------------------- SFTP

class InternetDlgSftp : public InternetDlgTest
{
protected:
    void SetUp() override
    {
        InternetDlgTest::SetUp();
        // A machine where the SSH server cannot be started skips these tests and does not fail
        // them.
        if (!m_srv.start())
            GTEST_SKIP() << m_srv.errorString().toStdString();
        // Starts from the settings made by the base fixture, so the temporary known_hosts file and
        // the time-outs stay in force and the keys are added to them.
        TFTPSettings s = FTPSettings();
        s.PrivateKeyFile = m_srv.userKeyFile();
        s.PublicKeyFile = m_srv.userPubKeyFile();
        FTPSetSettings(s);
        m_project.LocationType = ztClasses::tlSFTP;
        m_project.HostName = m_srv.host();
        m_project.HostPort = m_srv.port();
        // No password is set for the project: the logon relies on the key pair given above.
        m_project.FTPUserName = m_srv.user();
    }
    // Replaces the whole file. An empty line leaves no host known at all.
    void knowHost(const QByteArray &line) { ASSERT_TRUE(writeTestFile(FTPKnownHostsFile(), line)); }
    // SFTP paths are full paths on the server's disk, so the root folder goes in front; the FTP
    // tests start theirs at a plain slash.
    QString remote(const QString &rel) const { return m_srv.rootDir() + "/" + rel; }

    SshTestServer m_srv;
};

TEST_F(InternetDlgSftp, DownloadAndUploadKeepEveryByte)
{
    // With the key already on file no question may come up, which the count of 0 below confirms.
    knowHost(m_srv.knownHostsLine());
    const QByteArray data = binaryData(300);
    ASSERT_TRUE(m_srv.writeFile("sitemap.xml", data));
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        // One observer for each pass, or a window seen in the first pass would still count in the
        // hidden one.
        User user(&m_form);
        QString error;
        ASSERT_TRUE(DownloadProjectFile(&m_form, &m_project, remote("sitemap.xml"), local("sitemap.xml"),
                                        error, hidden))
            << error.toStdString();
        EXPECT_EQ(readTestFile(local("sitemap.xml")), data);
        ASSERT_TRUE(UploadProjectFile(&m_form, &m_project, remote("up.xml"), local("sitemap.xml"),
                                      error, hidden))
            << error.toStdString();
        EXPECT_EQ(m_srv.readFile("up.xml"), data);
        EXPECT_EQ(user.sawWindow, !hidden);
        EXPECT_EQ(user.questions, 0);
        EXPECT_TRUE(m_form.isEnabled());
    }
}

TEST_F(InternetDlgSftp, CancelledUploadFails)
{
    knowHost(m_srv.knownHostsLine());
    // Large enough that the upload is still going on when Cancel is pressed.
    ASSERT_TRUE(writeTestFile(local("big.bin"), binaryData(32 * 1024))); // 8 MiB
    User user(&m_form);
    user.pressCancel = true;
    QString error;
    EXPECT_FALSE(UploadProjectFile(&m_form, &m_project, remote("big.bin"), local("big.bin"), error,
                                   false));
    EXPECT_TRUE(user.sawWindow);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(m_form.isEnabled());
}

// A key not seen before is the user's to trust; a changed one is never taken,
// and nobody is asked in an unattended run.
TEST_F(InternetDlgSftp, HostKeyQuestion)
{
    // One row is one download attempt: whether the stored key differs from the server's, whether
    // the run is unattended, what the user would answer, and then the expected number of questions
    // and result.
    struct Case
    {
        const char *name;
        bool changedKey;
        bool scheduled;
        QMessageBox::StandardButton answer;
        int questions;
        bool ok;
    };
    // The row that succeeds has to come last. It leaves robots.txt in the local folder, and the
    // failing rows check that no such file exists. Two failing rows would answer Yes, so a
    // question asked there by mistake would let the transfer through and be noticed.
    const Case cases[] = {
        {"user declines", false, false, QMessageBox::No, 1, false},
        {"unattended", false, true, QMessageBox::Yes, 0, false},
        {"changed key", true, false, QMessageBox::Yes, 0, false},
        {"user trusts", false, false, QMessageBox::Yes, 1, true},
    };
    ASSERT_TRUE(m_srv.writeFile("robots.txt", "User-agent: *\n"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh list: empty for a host never seen, or the same host with
        // another key for the changed one.
        knowHost(c.changedKey ? m_srv.wrongKnownHostsLine() : QByteArray());
        ScheduledMode = c.scheduled;
        User user(&m_form);
        user.answer = c.answer;
        QString error;
        const bool ok = DownloadProjectFile(&m_form, &m_project, remote("robots.txt"),
                                            local("robots.txt"), error, false);
        EXPECT_EQ(ok, c.ok) << error.toStdString();
        EXPECT_EQ(user.questions, c.questions);
        if (c.questions) {
            // The question must show the key's SHA-256 fingerprint, as the user needs something to
            // compare before trusting it.
            EXPECT_TRUE(user.questionText.contains("SHA256:")) << user.questionText.toStdString();
        }
        if (c.ok) {
            EXPECT_EQ(readTestFile(local("robots.txt")), "User-agent: *\n");
            // Trusting stores the key: the list, empty before, now holds exactly the line that the
            // other tests write by hand.
            EXPECT_EQ(readTestFile(FTPKnownHostsFile()), m_srv.knownHostsLine());
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(QFile::exists(local("robots.txt")));
            // A key that was not accepted must not be stored, or the next connection would take it
            // without asking. The line is trimmed so that a different line end cannot hide a
            // match.
            EXPECT_FALSE(readTestFile(FTPKnownHostsFile()).contains(m_srv.knownHostsLine().trimmed()));
        }
        if (c.changedKey) {
            // The user has to learn that the key differs from the known one, not just that the
            // connection failed.
            EXPECT_TRUE(error.contains("changed")) << error.toStdString();
        }
        EXPECT_TRUE(m_form.isEnabled());
    }
}

} // namespace
