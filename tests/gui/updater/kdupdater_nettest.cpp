// The kdUpdater program itself, started from the command line the way the
// main program starts it, against a loopback update server.
#include "support/TestPaths.h"
#include "fixtures/UpdateTestServer.h"
#include "platform/DateTime.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kProgram = (vxBinaryDir() + QStringLiteral("/bin/kdUpdater"));

// Each test gets its own settings home, server and process object. The members are destroyed in
// reverse order, so the process object goes before the server it talks to and the environment it
// reads.
class UpdaterProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << "build kdUpdater first";
        ASSERT_TRUE(srv.start()) << srv.http().errorString().toStdString();
        // Plain http is accepted to this computer's loopback address only.
        srv.publish(QStringLiteral("/download/vantrix11.info"),
                    "<updates><u edition=\"STANDARD\" number=\"10.9.0\">Old</u></updates>");
        // The file is written before a run starts, since the child process learns the server's
        // address and public key only from it. A last check of 100 is far below today's value, so
        // a changed number proves that a check ran.
        env.writeFile(QStringLiteral(".config/Orvanta/Vantrix 11.ini"),
                      "[Settings]\ng_UpdateMode=1\ng_LastCheck=100\ng_UpdateURL=" + srv.baseUrl().toUtf8()
                          + "\ng_UpdatePublicKey=" + srv.publicKeyText().toUtf8() + "\n");
    }
    void TearDown() override
    {
        // An interactive run does not end by itself, so a test that stops early would leave it
        // running without this.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    void start(const QString &argument)
    {
        process.setProgram(kProgram);
        process.setArguments({argument});
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(e);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Asks for the settings on each call, because the value is changed by another process while
    // the test waits.
    int lastCheck() const { return vx::openSettings()->value(QStringLiteral("Settings/g_LastCheck")).toInt(); }

    vx::test::TestEnv env;
    vx::test::UpdateTestServer srv{vx::test::HttpTestServer::Tls::Off};
    QProcess process;
};

} // namespace

TEST_F(UpdaterProgram, BackgroundRunChecksAndEnds)
{
    start(QStringLiteral("/bg"));
    ASSERT_TRUE(process.waitForFinished(60000)) << "a background run that finds nothing ends by itself";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(srv.http().requestCount(QStringLiteral("/download/vantrix11.info")), 1);
    EXPECT_EQ(lastCheck(), int(vx::Today()));
}

TEST_F(UpdaterProgram, OtherSpellingsStartAnInteractiveRun)
{
    for (const QString &argument : {QStringLiteral("/BG"), QStringLiteral("-bg")}) {
        // The round before left today's date here. Without the reset, the wait below would end at
        // once and the expectation would pass without a check.
        vx::openSettings()->setValue(QStringLiteral("Settings/g_LastCheck"), 100);
        srv.http().clearLog();
        start(argument);
        QElapsedTimer t;
        t.start();
        // Ends when the date is written, after 60 seconds, or when the program has exited; the
        // expectation below tells the first case from the other two.
        while (lastCheck() == 100 && t.elapsed() < 60000 && process.state() == QProcess::Running)
            QThread::msleep(100);
        EXPECT_EQ(lastCheck(), int(vx::Today())) << argument.toStdString() << ": the check ran";
        // A background run would end now; the window stays open.
        EXPECT_FALSE(process.waitForFinished(2000)) << argument.toStdString();
        // The same QProcess object is started again in the next round, which works only once this
        // run has ended.
        process.kill();
        process.waitForFinished(5000);
    }
}
