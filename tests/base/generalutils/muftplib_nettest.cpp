// FTP and SFTP transfers against loopback servers started by the tests.
#include "generalutils/muFTPLib.h"
#include "fixtures/FtpTestServer.h"
#include "fixtures/SshTestServer.h"
#include "platform/DownloadLimit.h"
#include "support/NearlyFullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vx::test::FtpTestServer;
using vx::test::SshTestServer;

namespace {

// Gives an empty array when the file can't be opened, so a missing file looks like an empty one.
// The tests compare the result with data that is not empty, so a missing file still fails them.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so older content is gone before the new data is written. The
// file is flushed and closed when f goes out of scope, so other code can open it by path as soon
// as this returns.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Makes the same bytes on each run, so that a transferred file can be compared with a fresh call.
// The product i * 7 alone repeats after 256 bytes, and i / 251 shifts it: byte 0 is 0, but byte
// 256 is (1792 + 1) & 0xFF = 1. The whole pattern repeats after 251 * 256 = 64256 bytes, so a
// block lost or swapped within that distance is likely to show.
QByteArray bigData(int size)
{
    // The array may start uninitialized because the loop below sets all size bytes.
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// Each test gets its own known_hosts file and releases the client at the end.
class TransferTest : public ::testing::Test
{
protected:
    // The settings are shared by the whole process, not held by the fixture, so they are set anew
    // before each test. A known_hosts path in the temporary folder keeps the tests away from the
    // user's own file. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        TFTPSettings s;
        s.KnownHostsFile = m_local.filePath("known_hosts");
        s.ConnectTimeoutSec = 10;
        s.StallTimeoutSec = 10;
        FTPSetSettings(s);
    }
    // Runs after a failed ASSERT in the test body too, so no connection or setting is carried into
    // the next test. The client is released first, while the settings it was used with are still
    // in force.
    void TearDown() override
    {
        FinalizeFTP();
        FTPSetSettings(TFTPSettings());
    }
    QString local(const QString &name) const { return m_local.filePath(name); }
    // Log on to Srv with its user key.
    static void useKeyOf(const SshTestServer &srv)
    {
        // Starts from the current settings, not from a new TFTPSettings, so the known_hosts path
        // and timeouts from SetUp are kept. Call it before InitializeFTP.
        TFTPSettings s = FTPSettings();
        s.PrivateKeyFile = srv.userKeyFile();
        s.PublicKeyFile = srv.userPubKeyFile();
        FTPSetSettings(s);
    }

    // The folder is deleted with the fixture object, which happens after TearDown has released the
    // client.
    QTemporaryDir m_local;
};

class FtpTransfer : public TransferTest
{
protected:
    // The password is a parameter of its own, so a test can offer a wrong one to the same server.
    // On failure the reason is in FTPLastError().
    bool connect(FtpTestServer &srv, const QString &password)
    {
        return InitializeFTP(ftpstFTP, srv.host(), QString::number(srv.port()), true, password,
                             srv.user());
    }
};

TEST_F(FtpTransfer, RoundTripWithProgressAndFolders)
{
    FtpTestServer srv;
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    ASSERT_TRUE(srv.writeFile("site/keep.txt", "x"));
    ASSERT_TRUE(connect(srv, srv.password())) << FTPLastError().toStdString();

    const QByteArray data = bigData(300000);
    ASSERT_TRUE(writeFile(local("up.bin"), data));
    // -1 is a value no transfer reports, so a callback that was never called can't pass for one
    // that reported 0.
    qint64 lastCurrent = -1, lastTotal = -1;
    // Keeps the values of the latest call, so after the transfer they show its final state. The
    // third parameter would cancel the transfer and is left alone here.
    auto progress = [&](qint64 cur, qint64 total, bool &) {
        lastCurrent = cur;
        lastTotal = total;
    };
    ASSERT_TRUE(FTPPutFile(local("up.bin"), "/site/up.bin", progress)) << FTPLastError().toStdString();
    // The server object takes paths relative to its root folder, so "site/up.bin" here is the file
    // the client calls "/site/up.bin".
    EXPECT_EQ(srv.readFile("site/up.bin"), data);
    EXPECT_EQ(lastTotal, data.size());
    EXPECT_EQ(lastCurrent, data.size());

    EXPECT_TRUE(FTPFileExists("/site/up.bin"));
    EXPECT_FALSE(FTPFileExists("/site/missing.bin"));

    // After a change of folder, relative names are taken in it.
    ASSERT_TRUE(FTPChangeDir("/site")) << FTPLastError().toStdString();
    // The upload left 300000 here, which is also the size of the download. Without the reset the
    // check below would pass even if the download never called back.
    lastTotal = -1;
    ASSERT_TRUE(FTPGetFile(local("down.bin"), "up.bin", progress)) << FTPLastError().toStdString();
    EXPECT_EQ(readFile(local("down.bin")), data);
    EXPECT_EQ(lastTotal, data.size());
    EXPECT_TRUE(FTPFileExists("keep.txt"));
}

TEST_F(FtpTransfer, MissingFolderAndFileReportTheServersReply)
{
    FtpTestServer srv;
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    ASSERT_TRUE(connect(srv, srv.password())) << FTPLastError().toStdString();

    EXPECT_FALSE(FTPChangeDir("/no/such/folder"));
    // 550 is the FTP reply code for a file or folder that is not available. The error text has to
    // begin with the server's own reply.
    EXPECT_TRUE(FTPLastError().startsWith("550")) << FTPLastError().toStdString();

    // A failed download leaves an existing local file as it was.
    ASSERT_TRUE(writeFile(local("old.txt"), "previous"));
    EXPECT_FALSE(FTPGetFile(local("old.txt"), "/missing.txt"));
    EXPECT_FALSE(FTPLastError().isEmpty());
    EXPECT_EQ(readFile(local("old.txt")), "previous");
}

// A download onto a full disk fails with the system's reason and leaves the
// local file as it was; so does recording a server's host key.
TEST_F(FtpTransfer, WritesOntoAFullDiskFailAndKeepTheOldFile)
{
    // The test has two halves that share one small disk: first a download that does not fit, then
    // a known_hosts file that can't grow. In both, the old content is read back after the space is
    // released.
    FtpTestServer srv;
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    // Smaller than a write buffer, larger than the room left.
    ASSERT_TRUE(srv.writeFile("big.bin", bigData(12000)));
    ASSERT_TRUE(connect(srv, srv.password())) << FTPLastError().toStdString();
    vx::test::NearlyFullDisk disk(local("disk"));
    const QString file = disk.folder() + "/big.bin";
    // The old file has to be there before the disk is filled, since it needs room itself.
    ASSERT_TRUE(writeFile(file, "previous"));
    // 4096 bytes are left for a download of 12000, so opening a new file may work while completing
    // it can't.
    disk.leaveRoom(4096);
    EXPECT_FALSE(FTPGetFile(file, "/big.bin"));
    EXPECT_TRUE(FTPLastError().contains(disk.errorText())) << FTPLastError().toStdString();
    // Gives the space back, which the known_hosts file written further down needs.
    disk.release();
    EXPECT_EQ(readFile(file), "previous");

    // Moves just the known_hosts file onto the small disk; the other settings stay as SetUp made
    // them.
    TFTPSettings s = FTPSettings();
    s.KnownHostsFile = disk.folder() + "/known_hosts";
    FTPSetSettings(s);
    // A whole page of the disk, so that one more line needs room.
    QByteArray known = "[127.0.0.1]:2200 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKnown\n#";
    // The text so far is 61 bytes and ends in '#', so 4034 dashes bring it to 4095 and the newline
    // makes 4096. The '#' turns the padding into a comment line, and the file stays a valid
    // known_hosts file.
    known += QByteArray(4095 - known.size(), '-') + '\n';
    ASSERT_TRUE(writeFile(s.KnownHostsFile, known));
    TSSHHostKey key;
    key.Host = "127.0.0.1";
    key.Port = 2222;
    key.KeyType = "ssh-ed25519";
    key.KeyBase64 = "AAAAC3NzaC1lZDI1NTE5AAAAINew";
    // The existing page is full and no other is free, so adding the key can't succeed.
    disk.leaveRoom(0);
    EXPECT_FALSE(FTPAcceptHostKey(key));
    disk.release();
    EXPECT_EQ(readFile(s.KnownHostsFile), known);
    // The same call with the same key now works, which shows that the full disk was the cause of
    // the failure above. The new line goes after the old content, which is kept byte for byte.
    ASSERT_TRUE(FTPAcceptHostKey(key));
    EXPECT_EQ(readFile(s.KnownHostsFile), known + key.KnownHostsLine() + '\n');
    // Qt's permission flags are hexadecimal digits, not octal: 0x0070 covers the group and 0x0007
    // all others. Both have to be clear.
    EXPECT_EQ(QFile::permissions(s.KnownHostsFile) & 0x0077, 0); // the owner's alone
}

TEST_F(FtpTransfer, WrongPasswordFailsWithTheReply)
{
    FtpTestServer srv;
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    EXPECT_FALSE(connect(srv, "wrong"));
    // 530 is the FTP reply code for a login that was refused.
    EXPECT_TRUE(FTPLastError().startsWith("530")) << FTPLastError().toStdString();
}

TEST_F(FtpTransfer, SecondInitializeReplacesTheFirstConnection)
{
    FtpTestServer srv;
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    ASSERT_TRUE(srv.writeFile("a.txt", "A"));
    ASSERT_TRUE(connect(srv, srv.password()));
    ASSERT_TRUE(FTPChangeDir("/"));
    // Connects again without FinalizeFTP in between. The relative name below then has to be found
    // through the new connection.
    ASSERT_TRUE(connect(srv, srv.password()));
    EXPECT_TRUE(FTPFileExists("a.txt"));
}

TEST_F(FtpTransfer, DownloadWithoutSizeReportsTotalZero)
{
    // With this first option on, the client is expected to learn no size for the download.
    FtpTestServer srv(FtpTestServer::Options{true});
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    const QByteArray data = bigData(100000);
    ASSERT_TRUE(srv.writeFile("f.bin", data));
    ASSERT_TRUE(connect(srv, srv.password())) << FTPLastError().toStdString();
    // Holds the largest total of all calls. Ending at exactly 0 proves two things: the callback
    // ran, since -1 was replaced, and no call reported a size.
    qint64 maxTotal = -1;
    ASSERT_TRUE(FTPGetFile(local("f.bin"), "/f.bin",
                           [&](qint64, qint64 total, bool &) { maxTotal = std::max(maxTotal, total); }))
        << FTPLastError().toStdString();
    EXPECT_EQ(readFile(local("f.bin")), data);
    EXPECT_EQ(maxTotal, 0);
}

TEST_F(FtpTransfer, CancelledUploadFails)
{
    FtpTestServer srv;
    ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
    // At 20 MiB the upload is unlikely to be over before the callback can stop it.
    ASSERT_TRUE(writeFile(local("big.bin"), bigData(20 * 1024 * 1024)));
    ASSERT_TRUE(connect(srv, srv.password()));
    int calls = 0;
    // Waits for cur > 0 before it cancels, so the upload is stopped after data has begun to move
    // and not before the start.
    EXPECT_FALSE(FTPPutFile(local("big.bin"), "/big.bin", [&](qint64 cur, qint64, bool &close) {
        ++calls;
        close = cur > 0;
    }));
    // Makes sure that the upload got as far as reporting progress, and did not fail earlier for
    // another reason.
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(FTPLastError().isEmpty());
    // The connection stays usable.
    EXPECT_TRUE(FTPChangeDir("/"));
}

TEST_F(FtpTransfer, RefusedConnectionHasAText)
{
    FtpTestServer srv;
    ASSERT_TRUE(srv.start());
    // The port is taken from a running server which is then stopped, so it is a valid number on
    // which nothing should be listening any more.
    const quint16 port = srv.port();
    srv.stop();
    EXPECT_FALSE(InitializeFTP(ftpstFTP, "127.0.0.1", QString::number(port), true, "p", "u"));
    EXPECT_FALSE(FTPLastError().isEmpty());
}

// ------------------------------------------------------------------- SFTP

class SftpTransfer : public TransferTest
{
protected:
    // The base part goes first, because useKeyOf extends the settings it makes. When the SSH
    // server can't be started the tests are skipped, not failed, and a skip in SetUp also keeps
    // the test body from running.
    void SetUp() override
    {
        TransferTest::SetUp();
        if (!m_srv.start())
            GTEST_SKIP() << m_srv.errorString().toStdString();
        useKeyOf(m_srv);
    }
    // The password is empty: the login rests on the key files that SetUp put into the settings.
    bool connect()
    {
        return InitializeFTP(ftpstSFTP, m_srv.host(), QString::number(m_srv.port()), true,
                             QString(), m_srv.user());
    }
    // Replaces the whole known_hosts file, so the given line is its entire content. The ASSERT
    // leaves only this helper; the calling test is marked as failed but runs on.
    void knowHost(const QByteArray &line)
    {
        ASSERT_TRUE(writeFile(FTPKnownHostsFile(), line));
    }
    // SFTP paths here are full paths below the server's root folder, unlike the FTP tests, where
    // "/" is that folder.
    QString remote(const QString &rel) const { return m_srv.rootDir() + "/" + rel; }

    // Destroyed after TearDown, so the client is released while the server still exists.
    SshTestServer m_srv;
};

TEST_F(SftpTransfer, RoundTripWithKnownHost)
{
    // Has to come before connect(), which refuses a host it finds no key for, as the next test
    // shows.
    knowHost(m_srv.knownHostsLine());
    ASSERT_TRUE(connect()) << FTPLastError().toStdString();
    const QByteArray data = bigData(200000);
    ASSERT_TRUE(writeFile(local("up.bin"), data));
    qint64 lastCurrent = -1, lastTotal = -1;
    ASSERT_TRUE(FTPPutFile(local("up.bin"), remote("up.bin"), [&](qint64 c, qint64 t, bool &) {
        lastCurrent = c;
        lastTotal = t;
    })) << FTPLastError().toStdString();
    EXPECT_EQ(m_srv.readFile("up.bin"), data);
    EXPECT_EQ(lastCurrent, data.size());
    EXPECT_EQ(lastTotal, data.size());

    ASSERT_TRUE(FTPGetFile(local("down.bin"), remote("up.bin"))) << FTPLastError().toStdString();
    EXPECT_EQ(readFile(local("down.bin")), data);

    EXPECT_TRUE(FTPFileExists(remote("up.bin")));
    EXPECT_FALSE(FTPFileExists(remote("nothing.bin")));
    EXPECT_TRUE(FTPChangeDir(m_srv.rootDir())) << FTPLastError().toStdString();
    EXPECT_FALSE(FTPChangeDir(remote("no/such/folder")));
    EXPECT_FALSE(FTPLastError().isEmpty());
}

TEST_F(SftpTransfer, UnknownHostKeyIsReportedAndCanBeAccepted)
{
    // No known_hosts file has been written at this point, so the host is unknown and the
    // connection is refused. The refusal is what fills FTPUnknownHostKey().
    ASSERT_FALSE(connect());
    // A copy, so it can still be handed to FTPAcceptHostKey later, whatever the client does with
    // its own record.
    const TSSHHostKey key = FTPUnknownHostKey();
    ASSERT_FALSE(key.isNull()) << FTPLastError().toStdString();
    EXPECT_FALSE(key.Changed);
    EXPECT_EQ(key.KeyType, "ssh-ed25519");
    EXPECT_TRUE(key.Fingerprint.startsWith("SHA256:"));
    EXPECT_TRUE(FTPLastError().contains(key.Fingerprint)) << FTPLastError().toStdString();
    // KnownHostsLine() has no line end, while the server's line has one. Equal texts mean that
    // accepting the key records what the server really offers.
    EXPECT_EQ(key.KnownHostsLine() + '\n', m_srv.knownHostsLine());

    ASSERT_TRUE(FTPAcceptHostKey(key));
    ASSERT_TRUE(connect()) << FTPLastError().toStdString();
    // A successful connection leaves no key waiting for a decision.
    EXPECT_TRUE(FTPUnknownHostKey().isNull());
}

TEST_F(SftpTransfer, ChangedHostKeyIsRefused)
{
    // An entry for this host with another key is a different case from no entry: Changed is set,
    // and accepting the key has to fail too.
    knowHost(m_srv.wrongKnownHostsLine());
    EXPECT_FALSE(connect());
    const TSSHHostKey key = FTPUnknownHostKey();
    ASSERT_FALSE(key.isNull());
    EXPECT_TRUE(key.Changed);
    EXPECT_TRUE(FTPLastError().contains("changed")) << FTPLastError().toStdString();
    EXPECT_FALSE(FTPAcceptHostKey(key));
    // The refused acceptance must not have altered known_hosts, so a second attempt fails like the
    // first.
    EXPECT_FALSE(connect());
}

TEST_F(SftpTransfer, CancelledUploadFails)
{
    knowHost(m_srv.knownHostsLine());
    ASSERT_TRUE(connect()) << FTPLastError().toStdString();
    ASSERT_TRUE(writeFile(local("big.bin"), bigData(8 * 1024 * 1024)));
    EXPECT_FALSE(FTPPutFile(local("big.bin"), remote("big.bin"),
                            [](qint64 cur, qint64, bool &close) { close = cur > 0; }));
    EXPECT_FALSE(FTPLastError().isEmpty());
}

// --------------------------------------------------- replacing a remote file

// A file larger than the download limit is not fetched, over FTP and SFTP
// alike; the local file stays as it was.
TEST_F(TransferTest, DownloadOverTheSizeLimitFails)
{
    const QByteArray data = bigData(300000);
    // The limit belongs to the process, so the old value is kept and put back within each round.
    const qint64 saved = vx::downloadSizeLimit();
    // FTP comes first, since a missing SSH server skips the rest of the test and the FTP round is
    // then already done.
    for (const bool sftp : {false, true}) {
        SCOPED_TRACE(sftp ? "sftp" : "ftp");
        FtpTestServer ftp;
        SshTestServer ssh;
        QString remote;
        if (sftp) {
            if (!ssh.start())
                GTEST_SKIP() << ssh.errorString().toStdString();
            useKeyOf(ssh);
            ASSERT_TRUE(writeFile(FTPKnownHostsFile(), ssh.knownHostsLine()));
            ASSERT_TRUE(ssh.writeFile("big.bin", data));
            ASSERT_TRUE(InitializeFTP(ftpstSFTP, ssh.host(), QString::number(ssh.port()), true,
                                      QString(), ssh.user()))
                << FTPLastError().toStdString();
            remote = ssh.rootDir() + "/big.bin";
        } else {
            ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
            ASSERT_TRUE(ftp.writeFile("big.bin", data));
            ASSERT_TRUE(InitializeFTP(ftpstFTP, ftp.host(), QString::number(ftp.port()), true,
                                      ftp.password(), ftp.user()))
                << FTPLastError().toStdString();
            remote = "/big.bin";
        }
        // Written in each round, because the round before ends with the full download in this
        // place.
        ASSERT_TRUE(writeFile(local("big.bin"), "previous"));
        // 100000 is below the 300000 bytes offered. Use only EXPECT until the limit is put back: a
        // failed ASSERT would return and leave the small limit to later tests.
        vx::setDownloadSizeLimit(100000);
        EXPECT_FALSE(FTPGetFile(local("big.bin"), remote));
        EXPECT_TRUE(FTPLastError().contains("larger than the limit of 100000 bytes"))
            << FTPLastError().toStdString();
        EXPECT_EQ(readFile(local("big.bin")), "previous");
        vx::setDownloadSizeLimit(saved);
        // The same download works under the old limit, so the limit alone was the reason for the
        // refusal.
        EXPECT_TRUE(FTPGetFile(local("big.bin"), remote)) << FTPLastError().toStdString();
        EXPECT_EQ(readFile(local("big.bin")), data);
        // Releases the client before the servers of this round are destroyed at the end of the
        // loop body.
        FinalizeFTP();
    }
}

// The file on the server is replaced only by a complete upload; a cancelled
// one leaves the old file as it was. Either way no temporary file remains.
TEST_F(TransferTest, UploadReplacesTheRemoteFileOnlyWhenComplete)
{
    enum Server { Ftp, FtpNoRenameOver, Sftp };
    // Pairs each kind of server with a complete and a cancelled upload. The SFTP cases stand last,
    // so a skip there comes after the four FTP ones have run.
    const struct
    {
        Server server;
        bool cancel;
    } cases[] = {{Ftp, false},           {Ftp, true},  {FtpNoRenameOver, false},
                 {FtpNoRenameOver, true}, {Sftp, false}, {Sftp, true}};
    const QByteArray oldData = "<html>the page as it was</html>";
    const QByteArray newData = bigData(6 * 1024 * 1024);
    ASSERT_TRUE(writeFile(local("page.html"), newData));
    // The space and the double quotes must reach the server unchanged, both in the upload and in
    // whatever steps put the file in place.
    const QString name = "my \"page\".html";

    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "server " << c.server << ", cancel " << c.cancel);
        // The second option is on just for FtpNoRenameOver, and the same result is expected with
        // it as without.
        FtpTestServer ftp(FtpTestServer::Options{false, c.server == FtpNoRenameOver});
        SshTestServer ssh;
        QString folder, remote;
        if (c.server == Sftp) {
            if (!ssh.start())
                GTEST_SKIP() << ssh.errorString().toStdString();
            useKeyOf(ssh);
            ASSERT_TRUE(writeFile(FTPKnownHostsFile(), ssh.knownHostsLine()));
            ASSERT_TRUE(ssh.writeFile("site/" + name, oldData));
            ASSERT_TRUE(InitializeFTP(ftpstSFTP, ssh.host(), QString::number(ssh.port()), true,
                                      QString(), ssh.user()))
                << FTPLastError().toStdString();
            folder = ssh.rootDir() + "/site";
            remote = folder + "/" + name;
        } else {
            ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
            ASSERT_TRUE(ftp.writeFile("site/" + name, oldData));
            ASSERT_TRUE(InitializeFTP(ftpstFTP, ftp.host(), QString::number(ftp.port()), true,
                                      ftp.password(), ftp.user()))
                << FTPLastError().toStdString();
            // A name relative to the current folder.
            ASSERT_TRUE(FTPChangeDir("/site")) << FTPLastError().toStdString();
            // folder is the place on disk where the test looks for itself, while remote is the
            // name given to the client: relative for FTP, a full path for SFTP.
            folder = ftp.rootDir() + "/site";
            remote = name;
        }
        int calls = 0;
        const bool ok = FTPPutFile(local("page.html"), remote, [&](qint64 cur, qint64, bool &close) {
            ++calls;
            close = c.cancel && cur > 0;
        });
        EXPECT_GT(calls, 0);
        EXPECT_EQ(ok, !c.cancel) << FTPLastError().toStdString();
        if (c.cancel) {
            EXPECT_FALSE(FTPLastError().isEmpty());
        }
        const QByteArray now = readFile(folder + "/" + name);
        // Compared inside EXPECT_TRUE, so a failure prints the size and not megabytes of content.
        EXPECT_TRUE(now == (c.cancel ? oldData : newData)) << "remote size " << now.size();
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would be noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        FinalizeFTP();
    }
}

} // namespace
