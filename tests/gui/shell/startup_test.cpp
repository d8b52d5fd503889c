// Start-up of the program: a single interactive instance, unattended runs
// beside it, the start project, the instance lock's failure, and errors that
// reach the event loop.
#include "support/TestPaths.h"
#include "core/ztClasses.h"
#include "platform/Settings.h"
#include "core/ShellPrompts.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "platform/Errors.h"
#include "shell/ztStartup.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>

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

// A started copy of the program (or of this test program) in the test's home.
struct ProgramRun
{
    explicit ProgramRun(const QStringList &args, const QString &file = program(),
                        const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(extra);
        process.setProcessEnvironment(environment);
        process.start(file, args);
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

// Run only as the stand-in: the program's start-up and message loop, with
// event handlers that fail after the main window is up: one with an error,
// one with the silent abort, one on a worker thread. VX_GUARD_STANDIN says
// how: "window" (messages answered on standard output) or "unattended".
TEST(StartupStandIn, Run)
{
    const QByteArray mode = qgetenv("VX_GUARD_STANDIN");
    if (mode.isEmpty())
        GTEST_SKIP() << "only run as the stand-in program of the start-up tests";
    ScheduledMode = mode == "unattended";
    if (!ScheduledMode) {
        // The program's own start-up hands the base layer's warnings and
        // questions to the shell's boxes, answered here.
        vx::gui::ShellPrompts::Show = [](QWidget *, const QString &, const QString &text, QMessageBox::Icon) {
            // A message box may only be shown on the GUI thread.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                std::printf("@@off the GUI thread\n");
            std::printf("@@told %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char('|'))));
            std::fflush(stdout);
        };
        vx::gui::ShellPrompts::Ask = [](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton, QMessageBox::Icon) {
            std::printf("@@asked %s\n", qPrintable(text));
            std::fflush(stdout);
            return QMessageBox::Yes;
        };
    }
    QThread worker;
    QObject onWorker;
    onWorker.moveToThread(&worker);
    worker.start();
    int step = 0;
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!frmMain)
            return;
        switch (step++) {
        case 0:
            throw vx::Error(QStringLiteral("The settings file cannot be written: the disk is full."));
        case 1:
            throw vx::SilentAbort();
        case 2:
            QMetaObject::invokeMethod(
                &onWorker, [] { throw vx::Error(QStringLiteral("The worker could not write its file.")); },
                Qt::BlockingQueuedConnection);
            break;
        case 3:
            // A question of the base layer reaches the user, not a silent No.
            if (vx::DMUserPrompts::Confirm && vx::DMUserPrompts::Confirm(QStringLiteral("Delete the report?")))
                std::printf("@@confirmed\n");
            break;
        case 4:
            break; // the worker's report comes over to this thread
        default:
            std::printf("@@running\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        }
    });
    driver.start();
    EXPECT_EQ(RunMainProgram(), 0);
    worker.quit();
    worker.wait();
    vx::DMUserPrompts::Warning = nullptr;
    vx::DMUserPrompts::Confirm = nullptr;
    vx::DMUserPrompts::OpenDocument = nullptr;
    vx::gui::ShellPrompts::Show = nullptr;
    vx::gui::ShellPrompts::Ask = nullptr;
}

TEST(Startup, AnErrorThatReachesTheEventLoopIsToldAndTheProgramRunsOn)
{
    struct Case
    {
        const char *mode;
        bool toStandardOutput; // told through the program's prompts, else on standard error
    };
    for (const Case &c : {Case{"window", true}, Case{"unattended", false}}) {
        SCOPED_TRACE(c.mode);
        vx::test::TestEnv env;
        QDir().mkpath(env.runtimeDir());
        noUpdateChecks();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("VX_GUARD_STANDIN"), QString::fromLatin1(c.mode));
        extra.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        ProgramRun run({QStringLiteral("--gtest_filter=StartupStandIn.Run")}, QCoreApplication::applicationFilePath(),
                       extra);
        ASSERT_TRUE(run.process.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(run.process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(run.process.readAllStandardError());
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(run.process.exitCode(), 0) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("@@running"))) << out.toStdString() << err.toStdString();

        const QString told = QStringLiteral("The last action could not be finished:");
        const QString where = c.toStandardOutput ? out : err;
        EXPECT_EQ(where.count(told), 2) << where.toStdString();
        for (const char *cause : {"The settings file cannot be written: the disk is full.",
                                  "The worker could not write its file."})
            EXPECT_TRUE(where.contains(QLatin1String(cause))) << where.toStdString();
        EXPECT_FALSE((c.toStandardOutput ? err : out).contains(told));
        EXPECT_FALSE(out.contains(QStringLiteral("@@off the GUI thread")));
        // Asked in a window; answered No without a word in an unattended run.
        EXPECT_EQ(out.contains(QStringLiteral("@@asked Delete the report?")), c.toStandardOutput) << out.toStdString();
        EXPECT_EQ(out.contains(QStringLiteral("@@confirmed")), c.toStandardOutput) << out.toStdString();
    }
}
