// The unattended run as the task planner starts it: the real vantrix11
// program without a display, and this test program started once more as a
// stand-in that runs the program's own start-up but replaces the analysis
// job with one that does what the project's title says; both write the log
// the planner reads.
#include "analysis/ztAnalysis.h"
#include "core/ztClasses.h"
#include "core/ztCronJobs.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUnattendedLog.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "shell/ztStartup.h"

#include "support/MemoryCrontab.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using vx::test::crlfLines;
using vx::test::readFile;
using vx::test::runHeadless;
using vx::test::TestEnv;

namespace {

const QString kProgram = vx::test::mainProgram();

QString project(TestEnv &env, const QString &name, const QString &title)
{
    TZTProject p;
    p.Title = title;
    p.URL = QStringLiteral("http://127.0.0.1:1/");
    const QString file = env.path(name);
    p.SaveToFile(file);
    return file;
}

// The stand-in: this program with only the stand-in test and the program's
// own arguments after it (args: the program first).
int runStandIn(const QStringList &args)
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return runHeadless(QCoreApplication::applicationFilePath(),
                      QStringList{QStringLiteral("--gtest_filter=UnattendedStandIn.Run")} + args.mid(1), extra);
}

void setTimeLimit(int seconds)
{
    auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("Settings"));
    settings->setValue(QStringLiteral("g_UnattendedTimeLimit"), seconds);
    settings->endGroup();
}

} // namespace

// Run only as the stand-in: the program's start-up with jobs that do what
// their project's title says.
TEST(UnattendedStandIn, Run)
{
    if (vx::unattendedJobOf(QCoreApplication::arguments().value(1)) == vx::UnattendedJob::None)
        GTEST_SKIP() << "only run as the stand-in program of the unattended tests";
    // The analysis view registers the real job when the start-up makes it,
    // before the window shows; the driver runs a second after that.
    QTimer replace;
    replace.setInterval(0);
    QObject::connect(&replace, &QTimer::timeout, [&replace] {
        if (!frmAnalysis)
            return;
        replace.stop();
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
    });
    replace.start();
    ScheduledMode = true;
    EXPECT_EQ(RunMainProgram(), 0);
}

TEST(UnattendedRun, RealProgramHeadless)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    TestEnv env;
    // The real analysis reports the unreachable site as its failure.
    const QString noJob = QStringLiteral("The application cannot validate the given URL \"http://127.0.0.1:1/\". "
                                         "Please check whether you have entered a correct URL in the project properties.");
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
         // A project with nothing to query fails the ranking job.
         {p1, "No keyword is chosen for the ranking query.", "", "-1"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runHeadless(kProgram, c.args), 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(readFile(c.log), crlfLines(c.expected)) << c.args.join(' ').toStdString() << "\n"
                                                          << readFile(c.log).constData();
    }
}

TEST(UnattendedRun, LockedProjectIsNotOpened)
{
    TestEnv env;
    const QString file = project(env, QStringLiteral("held.sit"), QStringLiteral("ok"));
    TLockFileStream lock = CreateLockFile(file); // another program has it open
    EXPECT_EQ(runHeadless(kProgram, {"-submit", file}), 0);
    const QByteArray log = readFile(file + ".log");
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
    EXPECT_EQ(readFile(env.path("good.txt1.log")), crlfLines({ok1, ok, ok2, ok, "", "0"}));

    env.writeFile(QStringLiteral("mixed.txt"), (ok1 + "\n" + missing + "\n" + fails + "\n" + throws + "\n" + ok2).toUtf8());
    EXPECT_EQ(runStandIn({"vantrix11", "-Analysis", env.path("mixed.txt"), "9"}), 0);
    EXPECT_EQ(readFile(env.path("mixed.txt9.log")),
              crlfLines({ok1, ok, missing, QStringLiteral("Could not load project \"%1\".").arg(missing),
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
    EXPECT_EQ(readFile(env.path("list.txt4.log")),
              crlfLines({hangs, "The job did not finish within 2 seconds and was stopped.", "", "-1"}));
}

// Started by its "once" line (no task number), the real program removes that
// line from the crontab (a stand-in crontab program); the job's other
// schedule and another project's "once" stay.
TEST(UnattendedRun, AOnceLinesRunRemovesIt)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    TestEnv env;
    const QString table = vx::test::installFakeCrontab(env);
    const QString mine = project(env, QStringLiteral("once.sit"), QStringLiteral("ok"));
    const QString other = env.path(QStringLiteral("other.sit"));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    const auto jobOn = [](const QString &id, const QString &file, QList<vx::cron::Trigger> triggers) {
        vx::cron::Job job;
        job.Name = vx::cron::BaseJobName(id, vx::cron::JobKind::Submit);
        job.Kind = vx::cron::JobKind::Submit;
        job.ProjectID = id;
        job.Program = kProgram;
        job.ProjectFile = file;
        job.Triggers = triggers;
        return job;
    };
    const auto onceAt = [](const QDateTime &when) {
        vx::cron::Trigger t;
        t.Kind = vx::cron::TriggerKind::Once;
        t.Date = when.date();
        t.Hour = when.time().hour();
        t.Minute = when.time().minute();
        return t;
    };
    const vx::cron::Trigger daily = vx::cron::Trigger::FromCronTimes(QStringLiteral("0 3 * * *"));
    vx::cron::Crontab tab;
    tab.SetJob(jobOn(QStringLiteral("{MINE}"), mine, {onceAt(minute), daily}));
    tab.SetJob(jobOn(QStringLiteral("{OTHER}"), other, {onceAt(minute.addDays(1))}));
    env.writeFile(QStringLiteral("crontab.txt"), tab.Text().toUtf8());

    EXPECT_EQ(runHeadless(kProgram, {"-submit", mine}), 0);
    const vx::cron::Crontab after(QString::fromUtf8(readFile(table)));
    EXPECT_EQ(after.FindJob(QStringLiteral("{MINE}"), vx::cron::JobKind::Submit)->Triggers, QList<vx::cron::Trigger>{daily})
        << readFile(table).constData();
    EXPECT_EQ(after.FindJob(QStringLiteral("{OTHER}"), vx::cron::JobKind::Submit)->Triggers,
              QList<vx::cron::Trigger>{onceAt(minute.addDays(1))});
    EXPECT_TRUE(readFile(mine + ".log").endsWith("-1") || readFile(mine + ".log").endsWith("0")) << "the job itself ran";
}
