// The access page's connection test, driven through its buttons: it runs
// beside the window, which keeps handling events, asks about a new SFTP host
// key on the window's thread, and Cancel ends it against a server that
// never answers.
#include "SetupFixture.h"

#include "fixtures/FtpTestServer.h"
#include "fixtures/SshTestServer.h"

#include "core/ztClasses.h"
#include "generalutils/muFTPLib.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

using vx::test::SetupFixture;

namespace {

// Each test runs the same path: openAccessPage builds a real properties dialog and fills its
// access page, a click on btnTestConnect starts the test beside the window, and waitForEnd waits
// until the page reports that no test is running. The outcome is then read from
// LocationVerified(), which is 1 after a pass, 2 after a failure and 0 after a cancel. The dialog
// holds the address of project, so project is declared first and outlives it.
class ConnectionTest : public SetupFixture
{
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        TFTPSettings s;
        // A known_hosts file under the test's own path starts without the test server's key, which
        // is what makes the SFTP test's question appear, and the accepted key is not written to
        // the user's own file.
        s.KnownHostsFile = env.path(QStringLiteral("known_hosts"));
        // Far longer than the tests wait: only Cancel can end a silent server's test.
        s.ConnectTimeoutSec = 60;
        s.StallTimeoutSec = 60;
        FTPSetSettings(s);
        fillRequired(project);
    }
    void TearDown() override
    {
        // FTPSetSettings changes settings that outlive the fixture, so defaults go back here;
        // otherwise the 60 second limits and the test's known_hosts path would carry over to the
        // tests that follow.
        FTPSetSettings(TFTPSettings());
        SetupFixture::TearDown();
    }

    // The access page of a properties dialog, filled as a user types it.
    QWidget *openAccessPage(TLocationType type, const QString &host, int port, const QString &user,
                            const QString &password, const QString &path, const QString &homePage)
    {
        // The type is set on the project before the dialog is built from it; the other values are
        // entered in the widgets afterwards. On a second call the new dialog is built before the
        // assignment destroys the old one, and page pointers returned earlier are then dangling.
        project.LocationType = type;
        dialog = std::make_unique<TfrmProjectProperties>(&project, docs + QStringLiteral("/site.sit"));
        dialog->show();
        // Widgets on a tab that is not current count as hidden in Qt, so the page must be in front
        // before a test clicks its buttons or checks isVisible().
        child<QTabWidget>(dialog.get(), "PageControl")->setCurrentIndex(TProjectPages::pgAccess);
        QWidget *a = dialog->Pages()->Access;
        child<QLineEdit>(a, "edtHost")->setText(host);
        child<QSpinBox>(a, "edtPort")->setValue(port);
        child<QLineEdit>(a, "edtUserName")->setText(user);
        child<QLineEdit>(a, "edtPassword")->setText(password);
        child<QLineEdit>(a, "edtPath")->setText(path);
        child<QComboBox>(a, "cbDefFileName")->setEditText(homePage);
        return a;
    }

    // False means the test was still running after ms milliseconds. Callers wrap this in
    // ASSERT_TRUE so that no verdict is read from an unfinished run.
    bool waitForEnd(int ms)
    {
        return vx::waitUntil([this] { return !dialog->Pages()->ConnectionTestRunning(); }, ms);
    }

    TZTProject project;
    std::unique_ptr<TfrmProjectProperties> dialog;
};

// Takes connections and never says a word.
class SilentServer
{
public:
    bool start()
    {
        // Accepted sockets are kept open and left unanswered, so the client connects and then
        // waits for a greeting instead of seeing a refusal or a closed connection. The sockets are
        // children of m_server and are freed with it; m_open does not own them.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                m_open << s;
        });
        // No port is given, so the system picks a free one; port() is meaningful after this has
        // returned true.
        return m_server.listen(QHostAddress::LocalHost);
    }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_open;
};

} // namespace

TEST_F(ConnectionTest, FtpServerPassesAndAMissingFolderFails)
{
    vx::test::FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("index.html"), "<html/>"));
    QWidget *a = openAccessPage(tlFTP, ftp.host(), ftp.port(), ftp.user(), ftp.password(), QStringLiteral("/"),
                                QStringLiteral("index.html"));
    QTest::mouseClick(child<QPushButton>(a, "btnTestConnect"), Qt::LeftButton);
    ASSERT_TRUE(waitForEnd(20000));
    EXPECT_EQ(dialog->Pages()->LocationVerified(), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Connection successful!")});
    EXPECT_TRUE(child<QPushButton>(a, "btnTestConnect")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(a, "btnCancelTest")->isVisible());

    // The second run uses the same dialog, so the verdict has to change from 1 to 2. Emptying
    // messages first lets the size check below count the second run's message alone.
    messages.clear();
    child<QLineEdit>(a, "edtPath")->setText(QStringLiteral("/missing"));
    QTest::mouseClick(child<QPushButton>(a, "btnTestConnect"), Qt::LeftButton);
    ASSERT_TRUE(waitForEnd(20000));
    EXPECT_EQ(dialog->Pages()->LocationVerified(), 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("FTP directory \"/missing\" not found."))) << messages[0].toStdString();
}

TEST_F(ConnectionTest, NewSftpHostKeyIsAskedOnTheWindowsThreadAndRemembered)
{
    vx::test::SshTestServer ssh;
    // A machine where the SSH server cannot start skips the test instead of failing it.
    if (!ssh.start())
        GTEST_SKIP() << ssh.errorString().toStdString();
    // Starting from the current settings keeps the known_hosts path and the long limits from
    // SetUp; the key pair is all that changes. The password given below is empty, so the login
    // depends on this pair.
    TFTPSettings settings = FTPSettings();
    settings.PrivateKeyFile = ssh.userKeyFile();
    settings.PublicKeyFile = ssh.userPubKeyFile();
    FTPSetSettings(settings);
    ASSERT_TRUE(ssh.writeFile(QStringLiteral("index.html"), "<html/>"));
    QWidget *a = openAccessPage(tlSFTP, ssh.host(), ssh.port(), ssh.user(), QString(), ssh.rootDir(),
                                QStringLiteral("index.html"));
    bool askedOnGuiThread = false;
    // The step is set up before the click because the question interrupts the running test. If no
    // question came, askedOnGuiThread would stay false and the check after the wait would fail.
    onModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        askedOnGuiThread = QThread::currentThread() == qApp->thread();
        EXPECT_TRUE(box->text().contains(QStringLiteral("SHA256:"))) << box->text().toStdString();
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(a, "btnTestConnect"), Qt::LeftButton);
    ASSERT_TRUE(waitForEnd(30000));
    EXPECT_TRUE(askedOnGuiThread);
    EXPECT_EQ(dialog->Pages()->LocationVerified(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    // Reading the file back shows that Yes stored the key for later connections and did not merely
    // let this one through.
    QFile known(FTPKnownHostsFile());
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    EXPECT_TRUE(known.readAll().contains(ssh.knownHostsLine()));
}

TEST_F(ConnectionTest, CancelEndsATestOfAServerThatNeverAnswers)
{
    SilentServer silent;
    ASSERT_TRUE(silent.start());
    for (TLocationType type : {tlFTP, tlSFTP}) {
        SCOPED_TRACE(type == tlFTP ? "FTP" : "SFTP");
        messages.clear();
        QWidget *a = openAccessPage(type, QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("user"),
                                    QStringLiteral("pass"), QStringLiteral("/"), QString());
        // An unblocked event loop gives about 600 / 20 = 30 ticks during the wait below. Asking
        // for 5 leaves room for a slow machine, yet fails if the click or the test holds up the
        // window's thread.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QTest::mouseClick(child<QPushButton>(a, "btnTestConnect"), Qt::LeftButton);
        vx::pumpFor(600);
        // The window went on handling events, the test still runs and shows so.
        EXPECT_GE(ticks, 5);
        // Fatal, because the checks below concern a running test: after an early end there would
        // be nothing to cancel.
        ASSERT_TRUE(dialog->Pages()->ConnectionTestRunning());
        EXPECT_TRUE(child<QProgressBar>(a, "pbConnectionTest")->isVisible());
        EXPECT_FALSE(child<QLineEdit>(a, "edtHost")->isEnabled());
        QPushButton *cancel = child<QPushButton>(a, "btnCancelTest");
        ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
        if (type == tlSFTP)
            vx::test::saveScreenshot(dialog.get(), QStringLiteral("properties_access_testing"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The 10 seconds stay well below the 60 second connect and stall limits, so an end within
        // them comes from Cancel and not from a timeout.
        ASSERT_TRUE(waitForEnd(10000));
        EXPECT_EQ(child<QLabel>(a, "lblConnectionVerified")->text(), QStringLiteral("The connection test was cancelled."));
        // A cancelled test counts as neither passed nor failed: the verdict is 0, the label tells
        // the user, and no message is shown.
        EXPECT_EQ(dialog->Pages()->LocationVerified(), 0);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(child<QLineEdit>(a, "edtHost")->isEnabled());
        EXPECT_FALSE(child<QProgressBar>(a, "pbConnectionTest")->isVisible());
    }
    // A dialog closed while its test runs ends the test with it.
    QWidget *a = openAccessPage(tlFTP, QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("user"),
                                QStringLiteral("pass"), QStringLiteral("/"), QString());
    QTest::mouseClick(child<QPushButton>(a, "btnTestConnect"), Qt::LeftButton);
    vx::pumpFor(200);
    ASSERT_TRUE(dialog->Pages()->ConnectionTestRunning());
    // No check follows: the test passes if destroying the dialog returns without a crash or a
    // hang. The silent server is declared earlier and still holds its connection open at this
    // point.
    dialog.reset();
}
