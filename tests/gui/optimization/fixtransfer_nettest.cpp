// Fixes through the item dialog with the program's own transfers: the page's
// working copy comes over FTP, SFTP or (read-only) HTTP from servers on
// 127.0.0.1, and the editor gets the server's bytes.
#include "gui/optimization/OptimizationViewFixture.h"

#include "analysis/ztNoFixEditor.h"
#include "fixtures/FtpTestServer.h"
#include "fixtures/HttpTestServer.h"
#include "fixtures/SshTestServer.h"
#include "generalutils/muFTPLib.h"
#include "support/FtpProject.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QCommandLinkButton>
#include <QFile>
#include <QMessageBox>

namespace {

using vx::test::onModal;

// Runs fixes through the modal item dialog while the project points at a test server, and checks
// which bytes and which remote name reach the HTML editor. SetUp installs a recording editor,
// which fills seen and remote when the dialog calls it. fixAndClose queues the button presses
// before ShowNoFixEditor blocks in the dialog's event loop, and closeMessageBoxes puts the text of
// a box met on the way into message. The tests then compare these members with the server's
// content and look at the item's status.
class FixTransfer : public vx::test::OptimizationViewTest
{
protected:
    void SetUp() override
    {
        // The base class creates fx and its project, so it has to run before the item is looked
        // up.
        OptimizationViewTest::SetUp();
        item = fx->find(1793);
        item->FixAction = 9;
        // The callback holds this; the base TearDown empties ToolProviders before the fixture goes
        // away. Returning true reports the edit as made, which is what turns the item's status to
        // osUnknown.
        ToolProviders().ShowHTMLEditor = [this](const THTMLEditorRequest &r) {
            QFile f(r.LocalFile);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << r.LocalFile.toStdString();
            seen = f.readAll();
            remote = r.RemoteFile;
            return true;
        };
    }

    // Fix, then Close; a message box on the way is recorded and closed.
    bool fixAndClose(bool readOnly = false)
    {
        // Queued first, because ShowNoFixEditor returns after the dialog has closed; the presses
        // run from the dialog's own loop.
        onModal([this, readOnly](QWidget *w) {
            auto *dialog = qobject_cast<TfrmNoFixEditor *>(w);
            ASSERT_NE(dialog, nullptr);
            if (readOnly)
                dialog->ViewModeBox()->setChecked(true);
            // Armed before the click on Fix: a message box raised by the fix blocks inside that
            // click until something closes it.
            closeMessageBoxes();
            QTest::mouseClick(dialog->FixButton(), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        return ShowNoFixEditor(item, nullptr);
    }

    // Closes each message box that comes up while a fix runs, keeping its text.
    void closeMessageBoxes(int ticks = 2000)
    {
        // Looks every 20 ms, so 2000 ticks give at least 40 seconds. It stops at the first box, so
        // one call deals with one box.
        QTimer::singleShot(20, [this, ticks] {
            if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                message = m->text();
                m->reject();
                return;
            }
            // The item dialog is modal itself, which keeps the polling going during a slow
            // transfer and ends it once the dialog is closed.
            if (ticks > 0 && QApplication::activeModalWidget())
                closeMessageBoxes(ticks - 1);
        });
    }

    TsviValueItem *item = nullptr;
    QByteArray seen;
    QString remote;
    QString message;
};

TEST_F(FixTransfer, PageOverFtp)
{
    vx::test::FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("htdocs/shop/chairs.html"), "<html>chairs</html>"));
    TZTProject *p = fx->project.get();
    vx::test::UseFtpSite(*p, ftp, QStringLiteral("/htdocs"));
    // The query is not part of the file name: /htdocs plus /shop/chairs.html is what gets fetched.
    item->Title = QStringLiteral("https://www.example.com/shop/chairs.html?color=red");

    EXPECT_FALSE(fixAndClose());
    EXPECT_EQ(message, QString());
    EXPECT_EQ(remote, QStringLiteral("/htdocs/shop/chairs.html"));
    EXPECT_EQ(seen, QByteArray("<html>chairs</html>"));
    EXPECT_EQ(item->OptimizationStatus, osUnknown);

    // A page the server does not have: the dialog says so and nothing changes.
    item->Title = QStringLiteral("https://www.example.com/gone.html");
    // The first fix left osUnknown, the same value a successful edit would give, so the status is
    // set back to make a change visible.
    item->OptimizationStatus = osNotoptimized;
    // Cleared so that an empty value afterwards proves the editor was not called for the missing
    // page.
    seen.clear();
    EXPECT_FALSE(fixAndClose());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not open remote file \"/htdocs/gone.html\".")))
        << message.toStdString();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(item->OptimizationStatus, osNotoptimized);
}

TEST_F(FixTransfer, PageOverSftp)
{
    vx::test::SshTestServer ssh;
    if (!ssh.start())
        GTEST_SKIP() << ssh.errorString().toStdString();
    const TFTPSettings saved = FTPSettings();
    TFTPSettings s = saved;
    s.PrivateKeyFile = ssh.userKeyFile();
    s.PublicKeyFile = ssh.userPubKeyFile();
    FTPSetSettings(s);
    // Opening a QFile for writing does not create directories, so the folder comes first.
    QDir().mkpath(QFileInfo(FTPKnownHostsFile()).absolutePath());
    QFile known(FTPKnownHostsFile());
    ASSERT_TRUE(known.open(QIODevice::WriteOnly));
    known.write(ssh.knownHostsLine());
    known.close();
    ASSERT_TRUE(ssh.writeFile(QStringLiteral("www/index.html"), "<html>home</html>"));
    TZTProject *p = fx->project.get();
    p->LocationType = tlSFTP;
    p->HostName = ssh.host();
    p->HostPort = ssh.port();
    p->FTPUserName = ssh.user();
    p->HostDir = ssh.rootDir() + QStringLiteral("/www");
    p->DefaultPage = QStringLiteral("index.html");
    // This code takes the page from HostDir and DefaultPage, so the item's title plays no part
    // here.
    item->FixAction = 1; // the home page
    EXPECT_FALSE(fixAndClose());
    EXPECT_EQ(message, QString());
    EXPECT_EQ(seen, QByteArray("<html>home</html>"));
    EXPECT_EQ(remote, ssh.rootDir() + QStringLiteral("/www/index.html"));
    FTPSetSettings(saved);
}

TEST_F(FixTransfer, ReadOnlyCopyOverHttp)
{
    vx::test::HttpTestServer http;
    ASSERT_TRUE(http.start()) << http.errorString().toStdString();
    http.route(QStringLiteral("/shop/chairs.php"), vx::test::HttpReply::html("<html>rendered</html>"));
    TZTProject *p = fx->project.get();
    p->LocationType = tlFTP; // upload access, but the box asks for the browser version
    p->HostName = QStringLiteral("127.0.0.1");
    p->HostPort = 1; // never reached
    item->Title = http.url(QStringLiteral("/shop/chairs.php"));
    EXPECT_FALSE(fixAndClose(true));
    EXPECT_EQ(message, QString());
    // The editor is given the page's URL as remote name, not a path on the upload server.
    EXPECT_EQ(remote, item->Title);
    EXPECT_EQ(seen, QByteArray("<html>rendered</html>"));
    // Fetching the browser version leaves the project's access flag alone.
    EXPECT_FALSE(p->NoAccess);
}

} // namespace
