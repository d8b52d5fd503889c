// Start-up of the program: a single interactive instance, unattended runs
// beside it, the start project and the instance lock's failure.
#include "support/TestPaths.h"
#include "core/ztClasses.h"
#include "platform/Settings.h"
#include "shell/ztStartup.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The programs started here check for no updates.
void noUpdateChecks()
{
    vx::openSettings()->setValue(QStringLiteral("Settings/g_UpdateMode"), 2);
}

QString program()
{
    return (vxBinaryDir() + QStringLiteral("/bin/vantrix11"));
}

// A started copy of the program in the test's home.
struct ProgramRun
{
    explicit ProgramRun(const QStringList &args)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program(), args);
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    QProcess process;
};

} // namespace

TEST(Startup, OneInteractiveInstanceAndUnattendedRunsBesideIt)
{
    ASSERT_TRUE(QFileInfo(program()).isExecutable()) << program().toStdString();
    vx::test::TestEnv env;
    QDir().mkpath(env.runtimeDir());
    noUpdateChecks();
    const QString lock = QDir(env.runtimeDir()).filePath(QStringLiteral("Vantrix11Mutex.lock"));

    ProgramRun first({});
    ASSERT_TRUE(first.process.waitForStarted(10000));
    for (int i = 0; i < 600 && !QFile::exists(lock) && first.process.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(lock)) << first.process.readAllStandardError().toStdString();

    // A second interactive start ends at once, quietly, and the first runs on.
    ProgramRun second({});
    ASSERT_TRUE(second.process.waitForFinished(30000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.process.readAllStandardError().trimmed().isEmpty());
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // An unattended start is not held back by the instance lock: it runs
    // and writes its log (here: the list it was given is missing).
    ProgramRun unattended({QStringLiteral("-Ranking"), env.path(QStringLiteral("list.txt")), QStringLiteral("3")});
    ASSERT_TRUE(unattended.process.waitForFinished(60000));
    EXPECT_EQ(unattended.process.exitCode(), 0);
    QFile log(env.path(QStringLiteral("list.txt3.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << unattended.process.readAllStandardError().toStdString();
    EXPECT_TRUE(log.readAll().endsWith("\r\n\r\n-1"));
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // Once the first is gone (even without clean-up) a new instance starts.
    first.process.kill();
    first.process.waitForFinished(10000);
    ProgramRun third({});
    ASSERT_TRUE(third.process.waitForStarted(10000));
    EXPECT_FALSE(third.process.waitForFinished(3000)) << "it keeps running with its window";
}

TEST(Startup, AProjectFileAsFirstArgumentIsOpened)
{
    vx::test::TestEnv env;
    QDir().mkpath(env.runtimeDir());
    noUpdateChecks();
    const QString project = env.path(QStringLiteral("site.sit"));
    {
        TZTProject p;
        p.Title = QStringLiteral("Site");
        p.SaveToFile(project);
    }
    ProgramRun run({project});
    ASSERT_TRUE(run.process.waitForStarted(10000));
    // An open project is held by its lock file.
    const QString lock = project + QStringLiteral(".~lock");
    for (int i = 0; i < 600 && !QFile::exists(lock) && run.process.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(lock)) << run.process.readAllStandardError().toStdString();
}

TEST(Startup, ALockFolderThatCannotBeWrittenIsReported)
{
    vx::test::TestEnv env;
    // A folder below a plain file cannot be made, not even by root.
    const QString blocked = env.writeFile(QStringLiteral("plain"), "x") + QStringLiteral("/runtime");
    env.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(blocked));
    TSingleInstance instance;
    EXPECT_EQ(instance.Acquire(), TSingleInstance::siFailed);
    EXPECT_TRUE(instance.ErrorText().contains(blocked)) << instance.ErrorText().toStdString();

    ProgramRun run({});
    ASSERT_TRUE(run.process.waitForFinished(30000));
    EXPECT_NE(run.process.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(run.process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("instance lock"))) << err.toStdString();
}
