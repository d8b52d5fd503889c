// The unattended run as the task planner starts it: the real vantrix11
// program without a display, and this test program started once more as a
// stand-in that registers jobs of its own (the real jobs come with their
// views), both writing the log the planner reads.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUnattendedLog.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "shell/ztUnattended.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using vx::test::TestEnv;

namespace {

const QString kProgram = QStringLiteral(VX_BINARY_DIR "/bin/vantrix11");
const char *const kStandInArgs = "VX_UNATTENDED_ARGS";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no log>");
}

QByteArray lines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n")).toUtf8();
}

QString project(TestEnv &env, const QString &name, const QString &title)
{
    TZTProject p;
    p.Title = title;
    p.URL = QStringLiteral("http://127.0.0.1:1/");
    const QString file = env.path(name);
    p.SaveToFile(file);
    return file;
}

// Runs a program the way the planner does, without a display or a chosen
// platform; returns its exit code (-1 when it did not end in time).
int runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &extra = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The stand-in: this program with only the stand-in test, which runs the
// driver on the arguments given.
int runStandIn(const QStringList &args)
{
    QProcessEnvironment extra;
    extra.insert(QString::fromLatin1(kStandInArgs), args.join(QChar(0x1f)));
    extra.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return runProgram(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=UnattendedStandIn.Run")}, extra);
}

void setTimeLimit(int seconds)
{
    auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("Settings"));
    settings->setValue(QStringLiteral("g_UnattendedTimeLimit"), seconds);
    settings->endGroup();
}

} // namespace

// Run only as the stand-in: jobs that do what their project's title says.
TEST(UnattendedStandIn, Run)
{
    if (!qEnvironmentVariableIsSet(kStandInArgs))
        GTEST_SKIP() << "only run as the stand-in program of the unattended tests";
    RegisterScheduledJob(TScheduledJob::Analysis, [](QString &error) {
        const QString title = CurrentProject ? CurrentProject->Title : QString();
        if (title == QLatin1String("fails")) {
            error = QStringLiteral("The site could not be reached.");
            return false;
        }
        if (title == QLatin1String("throws"))
            throw vx::Error(QStringLiteral("The analysis broke off."));
        if (title == QLatin1String("hangs"))
            std::this_thread::sleep_for(std::chrono::seconds(60)); // not even the event loop runs
        return true;
    });
    ScheduledMode = true;
    const QStringList args = qEnvironmentVariable(kStandInArgs).split(QChar(0x1f));
    EXPECT_EQ(vx::gui::runUnattended(args), 0);
}

TEST(UnattendedRun, RealProgramHeadless)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    TestEnv env;
    const QString noJob = QStringLiteral("The website analysis cannot run unattended in this version of the program.");
    const QString site = project(env, QStringLiteral("Site.SIT"), QStringLiteral("ok"));
    const QString p1 = project(env, QStringLiteral("one.sit"), QStringLiteral("ok"));
    const QString p3 = project(env, QStringLiteral("three.sit"), QStringLiteral("ok"));
    const QString p2 = env.path(QStringLiteral("missing.sit"));
    env.writeFile(QStringLiteral("list.txt"), (p1 + "\n" + p2 + "\n" + p3 + "\n").toUtf8());
    env.writeFile(QStringLiteral("empty.txt"), "");

    struct Case
    {
        QStringList args;
        QString log;
        QStringList expected;
    };
    const QList<Case> cases = {
        // ".SIT" in capitals is one project; no third argument names the log.
        {{"-analysis", site}, site + ".log", {site, noJob, "", "-1"}},
        // The middle one of three is missing; "-ANALYSIS" in capitals.
        {{"-ANALYSIS", env.path("list.txt"), "7"},
         env.path("list.txt7.log"),
         {p1, noJob, p2, QStringLiteral("Could not load project \"%1\".").arg(p2),
          QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(p2), p3, noJob, "", "-1"}},
        {{"-analysis", env.path("empty.txt"), "1"}, env.path("empty.txt1.log"), {"", "0"}},
        {{"-analysis", env.path("nolist.txt"), "2"},
         env.path("nolist.txt2.log"),
         {QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(env.path("nolist.txt")), "", "-1"}},
        {{"-Ranking", p1, "3"},
         p1 + "3.log",
         {p1, "The ranking query cannot run unattended in this version of the program.", "", "-1"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runProgram(kProgram, c.args), 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(readAll(c.log), lines(c.expected)) << c.args.join(' ').toStdString();
    }
}

TEST(UnattendedRun, LockedProjectIsNotOpened)
{
    TestEnv env;
    const QString file = project(env, QStringLiteral("held.sit"), QStringLiteral("ok"));
    TLockFileStream lock = CreateLockFile(file); // another program has it open
    EXPECT_EQ(runProgram(kProgram, {"-submit", file}), 0);
    const QByteArray log = readAll(file + ".log");
    EXPECT_TRUE(log.startsWith((file + "\r\nCould not load project \"" + file + "\".\r\n").toUtf8())) << log.constData();
    EXPECT_TRUE(log.endsWith("\r\n\r\n-1")) << log.constData();
    ReleaseLockFile(lock);
}

TEST(UnattendedRun, JobsThatSucceedFailOrRaise)
{
    TestEnv env;
    const QString ok1 = project(env, QStringLiteral("ok1.sit"), QStringLiteral("ok"));
    const QString fails = project(env, QStringLiteral("fails.sit"), QStringLiteral("fails"));
    const QString throws = project(env, QStringLiteral("throws.sit"), QStringLiteral("throws"));
    const QString missing = env.path(QStringLiteral("missing.sit"));
    const QString ok2 = project(env, QStringLiteral("ok2.sit"), QStringLiteral("ok"));
    const QString ok = vx::noErrorText();

    env.writeFile(QStringLiteral("good.txt"), (ok1 + "\n" + ok2).toUtf8());
    EXPECT_EQ(runStandIn({"vantrix11", "-analysis", env.path("good.txt"), "1"}), 0);
    EXPECT_EQ(readAll(env.path("good.txt1.log")), lines({ok1, ok, ok2, ok, "", "0"}));

    env.writeFile(QStringLiteral("mixed.txt"), (ok1 + "\n" + missing + "\n" + fails + "\n" + throws + "\n" + ok2).toUtf8());
    EXPECT_EQ(runStandIn({"vantrix11", "-Analysis", env.path("mixed.txt"), "9"}), 0);
    EXPECT_EQ(readAll(env.path("mixed.txt9.log")),
              lines({ok1, ok, missing, QStringLiteral("Could not load project \"%1\".").arg(missing),
                     QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing), fails,
                     "The site could not be reached.", throws, "The analysis broke off.", ok2, ok, "", "-1"}));
    // No project stays held after the run.
    for (const QString &file : {ok1, fails, throws, ok2})
        EXPECT_FALSE(QFile::exists(GetLockFileName(file))) << file.toStdString();
}

TEST(UnattendedRun, AHungJobEndsTheRunWithAFailedLog)
{
    TestEnv env;
    setTimeLimit(2);
    const QString hangs = project(env, QStringLiteral("hangs.sit"), QStringLiteral("hangs"));
    const QString after = project(env, QStringLiteral("after.sit"), QStringLiteral("ok"));
    env.writeFile(QStringLiteral("list.txt"), (hangs + "\n" + after).toUtf8());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(runStandIn({"vantrix11", "-analysis", env.path("list.txt"), "4"}), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
    EXPECT_EQ(readAll(env.path("list.txt4.log")),
              lines({hangs, "The job did not finish within 2 seconds and was stopped.", "", "-1"}));
}
