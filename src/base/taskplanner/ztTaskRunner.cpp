/*
 * Carries a task from Execute to its final status across two threads. Execute copies what the run
 * needs into a Job and enters the thread in m_runs; the thread writes the list file, waits for the
 * process and turns the log into a TTaskRunResult, which runEnded applies to the task. The thread
 * itself touches neither m_runs nor a task item; while it runs, it learns of a stop through the
 * atomic flag alone. An entry must stay in m_runs until runEnded or the destructor has waited for
 * its thread.
 */
#include "taskplanner/ztTaskRunner.h"

#include "core/ztUnattendedLog.h"

#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/HandOver.h"
#include "platform/TempFiles.h"
#include "platform/Wait.h"
#include "taskplanner/ztTaskPlannerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace ztTasks;

namespace {

// The stop flag is read once per step, so a stop request can wait this long before SIGTERM goes
// out.
constexpr int WaitStepMs = 1000;

// The log as the main program wrote it: UTF-8, or the system code page of
// older writers.
QStringList logLines(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One bad sequence makes the whole log be decoded again, never a part of it.
    if (utf8.hasError())
        text = vx::fromSystemCodePage(bytes);
    // The pair stands first, so that "\r\n" counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // "a\n0\n" splits into "a", "0" and "": without the last part, "0" is the last line that
    // perform() tests. An empty log gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it opens none
    return lines;
}

// Removes the run's files however the run ends.
struct RunFiles
{
    QString list;
    QString log;
    ~RunFiles()
    {
        if (!list.isEmpty())
            QFile::remove(list);
        if (!log.isEmpty())
            QFile::remove(log);
    }
};

// The main program runs in a process group of its own, so that stopping it
// also ends what it started.
void signalGroup(const QProcess &process, int signal)
{
    const qint64 pid = process.processId();
    // The negative number addresses the whole group. The id is 0 when no process runs, and kill
    // with 0 would signal the planner's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), signal);
}

} // namespace

QString TaskTypeSwitch(TTaskType type)
{
    switch (type) {
    case ttRanking: return QStringLiteral("-ranking");
    case ttSubmission: return QStringLiteral("-submit");
    case ttAnalysis: break;
    }
    return QStringLiteral("-analysis");
}

// ---- Thread -----------------------------------------------------------------

TZTTaskThread::TZTTaskThread(TZTTaskRunner *runner, Job job) : m_runner(runner), m_job(std::move(job)) {}

// Both kinds of exception become an abandoned result, so runEnded is still called and the run does
// not stay in m_runs.
void TZTTaskThread::run()
{
    TTaskRunResult result;
    try {
        result = perform();
    } catch (const vx::Error &e) {
        result.abandoned = true;
        result.error = e.message();
    } catch (const std::exception &e) {
        result.abandoned = true;
        result.error = QString::fromLocal8Bit(e.what());
    }
    // The runner outlives every thread it started: it waits for them before it goes.
    vx::postCall(m_runner, [runner = m_runner, self = this, result] { runner->runEnded(self, result); });
}

TTaskRunResult TZTTaskThread::perform()
{
    const QString program = m_job.program;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        throw vx::Error(QStringLiteral("The main program \"%1\" was not found.")
                            .arg(QDir::toNativeSeparators(program)));

    // Declared before the process, so it is destroyed after it. Each name is set before the file
    // is used, which also clears up after a throw.
    RunFiles files;
    files.list = vx::createTempFile();
    {
        // The inner block closes the list before the main program starts; flush brings a write
        // error out here.
        QFile list(files.list);
        const QByteArray data = vx::projectListBytes(m_job.projects);
        if (!list.open(QIODevice::WriteOnly) || list.write(data) != data.size() || !list.flush())
            throw vx::Error(QStringLiteral("Cannot write the list file \"%1\": %2")
                                .arg(QDir::toNativeSeparators(files.list), list.errorString()));
    }
    files.log = files.list + QString::number(m_job.id) + QStringLiteral(".log");
    // A leftover log would pass for this run's result, since its existence is tested below.
    QFile::remove(files.log);

    QProcess process;
    process.setProgram(program);
    process.setArguments({TaskTypeSwitch(m_job.type), files.list, QString::number(m_job.id)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before the program is loaded. The child's id becomes its group's id, on
    // which signalGroup relies.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(-1))
        throw vx::Error(QStringLiteral("Cannot start \"%1\": %2")
                            .arg(QDir::toNativeSeparators(program), process.errorString()));

    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(WaitStepMs);
        // Tested after the wait, so a stop during the last step abandons the run even if the
        // program has just ended.
        if (m_stop) {
            signalGroup(process, SIGTERM);
            process.waitForFinished(m_job.stopGraceMs);
            signalGroup(process, SIGKILL); // also what ignored the request
            process.waitForFinished(5000);
            throw vx::Error(QStringLiteral("The run was stopped."));
        }
    }

    QFile log(files.log);
    if (!log.exists())
        throw vx::Error(process.exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("The main program crashed without writing a log.")
                            : QStringLiteral("The main program wrote no log."));
    if (!log.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read the log \"%1\": %2")
                            .arg(QDir::toNativeSeparators(files.log), log.errorString()));

    TTaskRunResult result;
    result.lines = logLines(log.readAll());
    const bool exitedNormally = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Both signs must agree: a last line "0" with exit code 3 is still an error, but the lines are
    // kept and shown.
    result.completed = exitedNormally && !result.lines.isEmpty() && result.lines.last() == QLatin1String("0");
    if (!exitedNormally)
        result.error = process.exitStatus() == QProcess::CrashExit
                           ? QStringLiteral("The main program crashed.")
                           : QStringLiteral("The main program ended with code %1.").arg(process.exitCode());
    else if (!result.completed)
        result.error = QStringLiteral("The log reports a failure.");
    return result;
}

// ---- Runner -----------------------------------------------------------------

TZTTaskRunner::TZTTaskRunner(QObject *parent) : QObject(parent) {}

TZTTaskRunner::~TZTTaskRunner()
{
    // All runs are asked before the first wait, so their grace times overlap instead of adding up.
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it)
        it.key()->RequestStop();
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        it.key()->wait();
        if (it.value())
            it.value()->Thread = nullptr;
        delete it.key();
    }
}

QString TZTTaskRunner::ProgramPath() const
{
    return m_programPath.isEmpty() ? taskplanner::MainProgramPath() : m_programPath;
}

bool TZTTaskRunner::Execute(TZTTaskItem *task)
{
    if (!task || task->Thread)
        return false;
    TZTTaskThread::Job job;
    job.id = task->ID;
    job.type = task->TaskType;
    job.projects = task->Projects()->List();
    job.program = ProgramPath();
    job.stopGraceMs = m_stopGraceMs;
    auto *thread = new TZTTaskThread(this, std::move(job));
    task->LastTime = vx::Now();
    task->Thread = thread;
    task->Status = tsActive;
    // Entered before the start, so that runEnded finds the thread; starting after TaskStarted
    // keeps the end signals behind it.
    m_runs.insert(thread, task);
    emit TaskStarted(task);
    thread->start();
    return true;
}

// The status is provisional while a run exists: one that had already read its log may still set it
// to completed.
void TZTTaskRunner::Stop(TZTTaskItem *task)
{
    if (!task)
        return;
    task->Status = tsError;
    if (task->Thread)
        task->Thread->RequestStop();
}

bool TZTTaskRunner::StopAll(int timeoutMs)
{
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        if (it.value())
            Stop(it.value());
        else
            it.key()->RequestStop();
    }
    // Entries leave m_runs only through runEnded, which needs the events this wait lets through.
    return vx::waitUntil([this] { return m_runs.isEmpty(); }, timeoutMs);
}

void TZTTaskRunner::runEnded(TZTTaskThread *thread, const TTaskRunResult &result)
{
    const auto it = m_runs.find(thread);
    if (it == m_runs.end())
        return;
    const QPointer<TZTTaskItem> task = it.value();
    m_runs.erase(it);
    // The call was posted from inside run(), so the thread may still be leaving it, and a running
    // QThread must not be deleted.
    thread->wait();
    delete thread;
    if (!task)
        return;
    // Cleared before the signals, so that a handler may execute the task again.
    task->Thread = nullptr;
    if (result.abandoned) {
        task->Status = tsError;
        emit TaskFailed(task, result.error);
        return;
    }
    task->LastResults()->SetList(result.lines);
    task->Status = result.completed ? tsCompleted : tsError;
    emit TaskFinished(task, result.completed ? QString() : result.error);
}
