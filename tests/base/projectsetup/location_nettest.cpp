// The test of a project's upload access on the local disk and against
// loopback FTP and SFTP servers.
#include "core/ztLocationTest.h"

#include "fixtures/FixtureTools.h"
#include "fixtures/FtpTestServer.h"
#include "fixtures/SshTestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using vx::test::FtpTestServer;
using vx::test::SshTestServer;

namespace {

// Runs TestLocation against FTP and SFTP servers started on this machine and checks which failure
// it names. The fixture points the shared FTP settings at a known_hosts file in a temporary
// folder, so each test starts without recorded host keys and leaves none behind, and TearDown puts
// default settings back. The SFTP tests add the server's key pair to those settings before they
// connect.
class LocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TFTPSettings s;
        s.KnownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        s.ConnectTimeoutSec = 10;
        s.StallTimeoutSec = 10;
        FTPSetSettings(s);
    }
    void TearDown() override { FTPSetSettings(TFTPSettings()); }

    QTemporaryDir dir;
    QStringList askedAbout;
};

} // namespace

TEST_F(LocationTest, FtpFolderAndHomePage)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("index.html"), "<html/>"));
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("www/home.htm"), "<html/>"));
    TLocationSettings s;
    s.Type = tlFTP;
    s.Host = ftp.host();
    s.Port = ftp.port();
    s.UserName = ftp.user();
    s.Password = ftp.password();
    const struct {
        const char *path, *file;
        TLocationFailure failure;
        const char *arg;
    } cases[] = {
        {"/", "index.html", TLocationFailure::None, ""},   // asked for directly below the root
        {"/www/", "home.htm", TLocationFailure::None, ""},
        {"/missing", "", TLocationFailure::FolderMissing, "/missing"},
        {"/www", "index.html", TLocationFailure::DefaultFileMissing, "index.html"},
        {"", "", TLocationFailure::NoPath, ""},
    };
    // One settings object serves every case, with just the path and file changed. Arg names what
    // was not found: index.html exists in the root but not in /www, so "/www" with "index.html"
    // reports the file, while "/missing" reports the folder.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.file);
        s.Path = QString::fromLatin1(c.path);
        s.DefaultFile = QString::fromLatin1(c.file);
        const TLocationTestResult r = TestLocation(s, {});
        EXPECT_EQ(r.Failure, c.failure) << r.Detail.toStdString();
        EXPECT_EQ(r.Arg, QString::fromLatin1(c.arg));
    }
    // The last case left the path empty, which reports NoPath, so a usable path goes back in
    // before the password is spoiled.
    s.Path = QStringLiteral("/");
    s.Password = QStringLiteral("wrong");
    const TLocationTestResult wrong = TestLocation(s, {});
    EXPECT_EQ(wrong.Failure, TLocationFailure::ConnectFailed);
    EXPECT_FALSE(wrong.Detail.isEmpty());
    // A host of blanks counts as no host. The password is still wrong here, yet the result is
    // NoHost and not ConnectFailed.
    s.Host = QStringLiteral(" ");
    EXPECT_EQ(TestLocation(s, {}).Failure, TLocationFailure::NoHost);
}

TEST_F(LocationTest, SftpAsksAboutANewHostKeyAndRemembersIt)
{
    SshTestServer ssh;
    if (!ssh.start())
        GTEST_SKIP() << ssh.errorString().toStdString();
    // Starts from the current settings, not from a fresh TFTPSettings, which would lose the
    // temporary known_hosts path and the timeouts set in SetUp.
    TFTPSettings settings = FTPSettings();
    settings.PrivateKeyFile = ssh.userKeyFile();
    settings.PublicKeyFile = ssh.userPubKeyFile();
    FTPSetSettings(settings);
    ASSERT_TRUE(ssh.writeFile(QStringLiteral("index.html"), "<html/>"));
    TLocationSettings s;
    s.Type = tlSFTP;
    s.Host = ssh.host();
    s.Port = ssh.port();
    s.UserName = ssh.user();
    s.Path = ssh.rootDir();
    s.DefaultFile = QStringLiteral("index.html");

    // Counts callback runs over three calls: 1 after the refusal, 2 after the acceptance, still 2
    // after the third call. The refusal has to come first, because a recorded key is no longer
    // asked about.
    int asked = 0;
    // Declined: no connection, nothing recorded.
    EXPECT_EQ(TestLocation(s, [&](const TSSHHostKey &) { ++asked; return false; }).Failure, TLocationFailure::ConnectFailed);
    EXPECT_EQ(asked, 1);
    // Accepted once: recorded, not asked again.
    EXPECT_TRUE(TestLocation(s, [&](const TSSHHostKey &) { ++asked; return true; }).ok());
    EXPECT_TRUE(TestLocation(s, [&](const TSSHHostKey &) { ++asked; return true; }).ok());
    EXPECT_EQ(asked, 2);
    // No callback is needed now that the key is recorded. FolderMissing instead of ConnectFailed
    // shows that the login itself worked.
    s.Path = ssh.rootDir() + QStringLiteral("/nothing-here");
    EXPECT_EQ(TestLocation(s, {}).Failure, TLocationFailure::FolderMissing);
}

TEST_F(LocationTest, SftpNeverAsksAboutAChangedHostKey)
{
    SshTestServer ssh;
    if (!ssh.start())
        GTEST_SKIP() << ssh.errorString().toStdString();
    TFTPSettings settings = FTPSettings();
    settings.PrivateKeyFile = ssh.userKeyFile();
    settings.PublicKeyFile = ssh.userPubKeyFile();
    FTPSetSettings(settings);
    // Records a different key for this server before the first connection. The callback below
    // would accept anything, so ConnectFailed with no question asked shows that a mismatch is
    // refused outright.
    ASSERT_TRUE(vx::test::writeTestFile(FTPKnownHostsFile(), ssh.wrongKnownHostsLine() + '\n'));
    TLocationSettings s;
    s.Type = tlSFTP;
    s.Host = ssh.host();
    s.Port = ssh.port();
    s.UserName = ssh.user();
    s.Path = ssh.rootDir();
    int asked = 0;
    EXPECT_EQ(TestLocation(s, [&](const TSSHHostKey &) { ++asked; return true; }).Failure, TLocationFailure::ConnectFailed);
    EXPECT_EQ(asked, 0);
}
