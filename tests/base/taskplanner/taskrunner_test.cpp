// Runs of tasks against a stand-in main program (a shell script) and the
// scheduling pass.
#include "taskplanner/ztTaskPlanner.h"
#include "taskplanner/ztTaskRunner.h"

#include "platform/DateTime.h"
#include "platform/TempFiles.h"
#include "platform/Wait.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace ztTasks;

using vx::test::readFile;
using vx::test::TestEnv;

namespace {

// A process that is gone (or a zombie nobody reaped yet).
bool processGone(qint64 pid)
{
    // Signal 0 delivers nothing and only checks whether the process can be reached, so a failure
    // here means that there is no such process any more. A zombie still passes this check, hence
    // the look at its state below.
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The program name stands in parentheses and may itself contain blanks or a closing one, so
    // the search runs from the end. In "4711 (sh) Z 1" the last one is at 8 and the state letter
    // two places on, at 10.
    const int close = stat.lastIndexOf(')');
    // No parenthesis at all, as when the process disappears between the two checks, counts as gone
    // too.
    return close < 0 || stat.mid(close + 2, 1) == "Z";
}

// Run() only starts a program; its outcome is applied later, so the tests call waitForRuns()
// before they look at final results. Each test has its own planner and folder.
class TaskRuns : public ::testing::Test
{
protected:
    // A stand-in main program: records its arguments and the list it got,
    // then runs `body` ($LOG is the log it is to write).
    QString fakeProgram(const QByteArray &body)
    {
        // The script receives the task type as $1, the list file as $2 and the task's number as
        // $3, and the log is expected at $2 and $3 joined plus ".log". Arguments and list are
        // copied next to the script because the runner removes its own files after the run.
        const QString program = env.writeFile(QStringLiteral("bin/vantrix11"),
                                               "#!/bin/sh\n"
                                               "dir=$(dirname \"$0\")\n"
                                               "printf '%s\\n' \"$@\" > \"$dir/args\"\n"
                                               "cp \"$2\" \"$dir/list\"\n"
                                               "LOG=\"$2$3.log\"\n"
                                               + body + "\n");
        // This replaces the whole set of permissions. Execution is needed to start the script,
        // reading for the shell to load it, and writing so that a later call can put another body
        // in the same file.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        planner.Runner()->SetProgramPath(program);
        return program;
    }

    TZTTaskItem *addTask(int schedule = stOnce)
    {
        TZTTaskItem *task = planner.NewTask();
        task->ScheduleTask = TScheduleTask(schedule);
        // One path has a blank and the other a letter outside ASCII, so splitting at blanks or a
        // wrong encoding would show up in the list file.
        task->Projects()->SetList({QStringLiteral("/home/u/Sites/a b.sit"), QStringLiteral("/home/u/ü.sit")});
        planner.AddNewTask(task);
        return task;
    }

    bool waitForRuns(int timeoutMs = 20000)
    {
        // False means that the time ran out with a run still going, so callers wrap it in
        // ASSERT_TRUE instead of reading half-finished results.
        return vx::waitUntil([this] { return planner.Runner()->RunningCount() == 0; }, timeoutMs);
    }

    // Declared before the planner and therefore destroyed after it, so the folder with the script
    // still exists while the planner is taken down.
    TestEnv env;
    TZTTaskPlanner planner;
};

TEST_F(TaskRuns, CommandLineAndListFile)
{
    fakeProgram("printf '0' > \"$LOG\"");
    TZTTaskItem *task = addTask();
    task->TaskType = ttRanking;
    ASSERT_TRUE(planner.Run(task));
    ASSERT_TRUE(waitForRuns());

    // The script prints one argument per line, and the final line break adds an empty entry. The
    // size check guards the indexing below.
    const QStringList args = QString::fromUtf8(readFile(env.path(QStringLiteral("bin/args")))).split(u'\n');
    ASSERT_GE(args.size(), 3);
    EXPECT_EQ(args[0], QStringLiteral("-ranking"));
    EXPECT_TRUE(args[1].startsWith(vx::privateTempFolder() + QStringLiteral("orv"))) << args[1].toStdString();
    EXPECT_EQ(args[2], QString::number(task->ID));
    // Compared as raw bytes: one path per line in UTF-8, with a line break after the last one as
    // well.
    EXPECT_EQ(readFile(env.path(QStringLiteral("bin/list"))), "/home/u/Sites/a b.sit\n/home/u/ü.sit\n");
    // Nothing of the run stays behind.
    EXPECT_FALSE(QFileInfo::exists(args[1]));
    EXPECT_FALSE(QFileInfo::exists(args[1] + QString::number(task->ID) + QStringLiteral(".log")));
    EXPECT_EQ(task->Status, ztTasks::tsCompleted);
}

// A run is completed only if the last line of the log is exactly "0" and the program also ended
// normally with exit code 0. A "0" with a blank before it, an exit code of 3 or a crash after
// writing makes it an error. Without a log the run counts as failed to run.
TEST_F(TaskRuns, OutcomeByLog)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        TTaskStatus status;
        QStringList results; // empty: the old results stay
        // Selects the expected list. True means that the old results stay and TaskFailed comes
        // once; false means that `results` replaces them, even with an empty list as in the row
        // with the empty log, and TaskFinished comes once.
        bool failedToRun;
    };
    const QStringList old{QStringLiteral("old"), QStringLiteral("0")};
    const Case cases[] = {
        {"0", "printf '/a.sit\\r\\nDone\\r\\n\\r\\n0' > \"$LOG\"", ztTasks::tsCompleted,
         {QStringLiteral("/a.sit"), QStringLiteral("Done"), QString(), QStringLiteral("0")}, false},
        {"0 with a final line break", "printf 'x\\n0\\n' > \"$LOG\"", ztTasks::tsCompleted, {QStringLiteral("x"), QStringLiteral("0")}, false},
        {"-1", "printf 'x\\r\\n\\r\\n-1' > \"$LOG\"", ztTasks::tsError, {QStringLiteral("x"), QString(), QStringLiteral("-1")}, false},
        {"-1 with a blank", "printf 'x\\r\\n-1 ' > \"$LOG\"", ztTasks::tsError, {QStringLiteral("x"), QStringLiteral("-1 ")}, false},
        {"empty", ": > \"$LOG\"", ztTasks::tsError, {}, false},
        {"garbage", "printf 'x\\r\\nsegmentation' > \"$LOG\"", ztTasks::tsError, {QStringLiteral("x"), QStringLiteral("segmentation")}, false},
        {"0 with a blank", "printf ' 0' > \"$LOG\"", ztTasks::tsError, {QStringLiteral(" 0")}, false},
        {"old code page", "printf 'Gr\\374\\303e\\r\\n0' > \"$LOG\"", ztTasks::tsCompleted,
         {QStringLiteral("Grü\u00c3e"), QStringLiteral("0")}, false},
        {"after a wait", "sleep 1.5; printf '0' > \"$LOG\"", ztTasks::tsCompleted, {QStringLiteral("0")}, false},
        {"crash after writing", "printf 'x\\r\\n0' > \"$LOG\"; kill -SEGV $$", ztTasks::tsError,
         {QStringLiteral("x"), QStringLiteral("0")}, false},
        {"exit code", "printf '0' > \"$LOG\"; exit 3", ztTasks::tsError, {QStringLiteral("0")}, false},
        {"no log", "exit 0", ztTasks::tsError, {}, true},
        {"crash without log", "kill -SEGV $$", ztTasks::tsError, {}, true},
    };
    fakeProgram("");
    for (const Case &c : cases) {
        // Overwrites the script of the previous row, which is possible because that row waited for
        // its run to end.
        fakeProgram(c.body);
        TZTTaskItem *task = addTask();
        task->LastResults()->SetList(old);
        // The spies are connected before the run starts and are new in each row, so no signal is
        // missed and the counts begin at 0.
        QSignalSpy finished(planner.Runner(), &TZTTaskRunner::TaskFinished);
        QSignalSpy failed(planner.Runner(), &TZTTaskRunner::TaskFailed);
        ASSERT_TRUE(planner.Run(task)) << c.name;
        // The status is set inside Run(), and the outcome is not handled before events are
        // processed. That is why this holds even for bodies that end at once.
        EXPECT_EQ(task->Status, ztTasks::tsActive) << c.name;
        ASSERT_TRUE(waitForRuns()) << c.name;
        EXPECT_EQ(task->Status, c.status) << c.name;
        EXPECT_EQ(task->LastResults()->List(), c.failedToRun ? old : c.results) << c.name;
        EXPECT_EQ(failed.count(), c.failedToRun ? 1 : 0) << c.name;
        EXPECT_EQ(finished.count(), c.failedToRun ? 0 : 1) << c.name;
        EXPECT_EQ(task->Thread, nullptr) << c.name;
    }
}

TEST_F(TaskRuns, MissingMainProgram)
{
    planner.Runner()->SetProgramPath(env.path(QStringLiteral("bin/nothing")));
    TZTTaskItem *task = addTask();
    QSignalSpy failed(&planner, &TZTTaskPlanner::RunFailed);
    // A program that can't be started doesn't make Run() return false. It is reported afterwards
    // like any other run that failed.
    ASSERT_TRUE(planner.Run(task));
    ASSERT_TRUE(waitForRuns());
    EXPECT_EQ(task->Status, ztTasks::tsError);
    ASSERT_EQ(failed.count(), 1);
    // The second signal argument is the message, which has to name the program so that the user
    // can tell what is missing.
    EXPECT_TRUE(failed.at(0).at(1).toString().contains(QStringLiteral("nothing")));
}

TEST_F(TaskRuns, StopKillsTheProgramAndKeepsOldResults)
{
    // Ignores the polite request, and has a child of its own.
    fakeProgram("trap '' TERM\n"
                "printf 'partial' > \"$LOG\"\n"
                "sleep 60 &\n"
                "echo $! > \"$dir/child\"\n"
                "echo $$ > \"$dir/pid\"\n"
                "while :; do wait; done");
    // The script ignores the termination signal, so it ends only after this grace time; a short
    // one keeps the test quick.
    planner.Runner()->SetStopGraceMs(200);
    TZTTaskItem *task = addTask();
    task->LastResults()->SetList({QStringLiteral("old"), QStringLiteral("0")});
    ASSERT_TRUE(planner.Run(task));
    const QString childFile = env.path(QStringLiteral("bin/child"));
    // The script writes its pid file last, so once that has content the child's file is complete
    // too. The size is tested because the shell creates the file before it writes the number, and
    // a new QFileInfo each time avoids cached values.
    ASSERT_TRUE(vx::waitUntil([&] { return QFileInfo(env.path(QStringLiteral("bin/pid"))).size() > 0; }, 10000));
    const qint64 pid = readFile(env.path(QStringLiteral("bin/pid"))).trimmed().toLongLong();
    const qint64 child = readFile(childFile).trimmed().toLongLong();
    // Unreadable text converts to 0, and signalling process 0 would reach the test's own process
    // group, so both numbers must be positive before they are used.
    ASSERT_GT(pid, 0);
    ASSERT_GT(child, 0);

    planner.Stop(task);
    // The error status is set at once, while the program is still running out its grace time. The
    // check after the wait makes sure that the end of the run doesn't change it.
    EXPECT_EQ(task->Status, ztTasks::tsError);
    ASSERT_TRUE(waitForRuns());
    EXPECT_EQ(task->Status, ztTasks::tsError);
    // The log already holds "partial", but a stopped run must not replace the results of the last
    // finished one.
    EXPECT_EQ(task->LastResults()->List(), QStringList({QStringLiteral("old"), QStringLiteral("0")}));
    // The child has to go as well, not just the shell. The wait allows for the moment between the
    // signal and the actual end.
    EXPECT_TRUE(vx::waitUntil([&] { return processGone(pid) && processGone(child); }, 5000));
}

TEST_F(TaskRuns, ATaskIsNeverStartedTwice)
{
    fakeProgram("sleep 1; printf '0' > \"$LOG\"");
    TZTTaskItem *task = addTask();
    QSignalSpy started(planner.Runner(), &TZTTaskRunner::TaskStarted);
    EXPECT_TRUE(planner.Run(task));
    EXPECT_FALSE(planner.Run(task));
    // Set back to pending and due while its run goes on: still not started again.
    task->Status = ztTasks::tsPending;
    // 0.01 days is a little over 14 minutes ago, so by status and time alone the pass would start
    // the task.
    task->NextTime = vx::Now() - 0.01;
    planner.CheckPendingTasks();
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(waitForRuns());
    // The end of the run overrides the pending status that was set by hand above.
    EXPECT_EQ(task->Status, ztTasks::tsCompleted);
}

TEST_F(TaskRuns, DueTasksStartInListOrderInOnePass)
{
    vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 0)));
    fakeProgram("printf '0' > \"$LOG\"");
    TZTTaskItem *first = addTask(stDaily);
    TZTTaskItem *notDue = addTask(stDaily);
    TZTTaskItem *second = addTask(stDaily);
    for (TZTTaskItem *t : {first, notDue, second}) {
        t->DaysInterval = 1;
        t->StartTime = vx::Now() - 1.0 / 24; // 11:00
        t->NextTime = vx::Now() - 1.0 / 86400;
    }
    // One day ahead. This task stands between the two due ones, so the pass has to skip it and go
    // on rather than stop at it.
    notDue->NextTime = vx::Now() + 1;
    QSignalSpy started(planner.Runner(), &TZTTaskRunner::TaskStarted);
    planner.CheckPendingTasks();
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started.at(0).at(0).value<TZTTaskItem *>(), first);
    EXPECT_EQ(started.at(1).at(0).value<TZTTaskItem *>(), second);
    // Exact equality works because the clock stands still; the last run is the moment of the
    // start, not of the end.
    EXPECT_EQ(first->LastTime, vx::Now());
    ASSERT_TRUE(waitForRuns());
    EXPECT_EQ(first->Status, ztTasks::tsCompleted);
    EXPECT_EQ(second->Status, ztTasks::tsCompleted);

    // Done for today: the next passes return them to pending and start nothing.
    planner.CheckPendingTasks();
    // A second pass would start the tasks again if the first had returned them to pending with
    // their old, already due time.
    planner.CheckPendingTasks();
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(first->Status, ztTasks::tsPending);
    EXPECT_EQ(vx::toQDateTime(first->NextTime), QDateTime(QDate(2024, 3, 14), QTime(11, 0)));
    vx::resetClock();
}

TEST_F(TaskRuns, PassByStatus)
{
    vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 0)));
    fakeProgram("printf '0' > \"$LOG\"");
    // Makes a task whose next time has passed, with a start at midnight today (noon minus half a
    // day). All of them look due, so only status and schedule decide what the pass does.
    auto task = [this](TTaskStatus status, TScheduleTask schedule, bool deleteCompleted = false) {
        TZTTaskItem *t = addTask(schedule);
        t->Status = status;
        t->DeleteCompleted = deleteCompleted;
        t->StartTime = vx::Now() - 0.5;
        t->DaysInterval = 1;
        t->NextTime = vx::Now() - 0.01;
        return t;
    };
    TZTTaskItem *onceDone = task(ztTasks::tsCompleted, stOnce);
    TZTTaskItem *onceDoneDelete = task(ztTasks::tsCompleted, stOnce, true);
    TZTTaskItem *dailyDone = task(ztTasks::tsCompleted, stDaily);
    TZTTaskItem *activeNoRun = task(ztTasks::tsActive, stDaily);
    TZTTaskItem *onceError = task(ztTasks::tsError, stOnce);
    TZTTaskItem *dailyFailed = task(ztTasks::tsFailed, stDaily);
    TZTTaskItem *disabled = task(ztTasks::tsDisabled, stDaily);
    // The pass deletes this task, after which the plain pointer is dangling. QPointer becomes null
    // when the object is destroyed and can still be asked.
    const QPointer<TZTTaskItem> removed = onceDoneDelete;
    // Cleared after the setup so that the check below shows a change made by the pass itself.
    planner.Modified = false;
    QSignalSpy started(planner.Runner(), &TZTTaskRunner::TaskStarted);

    planner.CheckPendingTasks();
    EXPECT_EQ(onceDone->Status, ztTasks::tsCompleted);
    EXPECT_TRUE(removed.isNull());
    // Seven tasks were added, and only the completed single one marked for deletion goes.
    EXPECT_EQ(planner.Count(), 6);
    EXPECT_EQ(dailyDone->Status, ztTasks::tsPending);
    // Marked active, but no run belongs to it, as after a program that ended in the middle of one.
    // The pass turns it into an error instead of waiting for it.
    EXPECT_EQ(activeNoRun->Status, ztTasks::tsError);
    EXPECT_EQ(onceError->Status, ztTasks::tsError);
    EXPECT_EQ(disabled->Status, ztTasks::tsDisabled);
    ASSERT_EQ(started.count(), 1);
    // A failed recurring task is started again in the same pass, whereas the single task with an
    // error is left alone and the completed daily one only returns to pending.
    EXPECT_EQ(started.at(0).at(0).value<TZTTaskItem *>(), dailyFailed);
    EXPECT_TRUE(planner.Modified);
    ASSERT_TRUE(waitForRuns());
    EXPECT_EQ(dailyFailed->Status, ztTasks::tsCompleted);
    vx::resetClock();
}

TEST_F(TaskRuns, ShutdownStopsRunsAndSavesTheList)
{
    fakeProgram("sleep 60");
    planner.Runner()->SetStopGraceMs(200);
    planner.FileName = env.path(QStringLiteral("Tasks.xml"));
    TZTTaskItem *task = addTask();
    ASSERT_TRUE(planner.Run(task));
    // Waits for the runs itself, for up to ten seconds, so no waitForRuns() follows. The script
    // would sleep far longer, which means that the run must have been stopped.
    planner.Shutdown(10000);
    EXPECT_FALSE(planner.Active);
    EXPECT_EQ(planner.Runner()->RunningCount(), 0);
    EXPECT_EQ(task->Status, ztTasks::tsError);
    // The file holds the error status, so the list is written after the runs were stopped and not
    // before.
    EXPECT_TRUE(readFile(planner.FileName).contains("tsError"));
}

} // namespace
