#pragma once
// Runs of tasks: each starts the main program unattended on the task's
// projects in a thread of its own, waits for it and reads the log it leaves.
//
// Command line: <main program> -analysis|-ranking|-submit <list file> <ID>.
// The list file holds the project paths, one a line (UTF-8); the main program
// writes "<list file><ID>.log", whose last line is "0" when every project
// succeeded. Both files live in the private temporary folder and are removed
// when the run ends.
#include "taskplanner/ztTasks.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>

class TZTTaskRunner;

// "-analysis", "-ranking" or "-submit".
QString TaskTypeSwitch(TTaskType type);

// How one run ended.
struct TTaskRunResult
{
    bool abandoned = false; // no log was read: the task's results stay as they were
    bool completed = false; // the log ends in "0" and the program ended normally
    QStringList lines;      // the log, when it was read
    QString error;          // why the run failed, for the user
};

// One run of one task. The task's values are copied when it is created; the
// thread never touches the task itself and hands its result to the runner.
class TZTTaskThread : public QThread
{
    Q_OBJECT
public:
    struct Job
    {
        int id = 0;
        TTaskType type = ztTasks::ttAnalysis;
        QStringList projects;
        QString program;
        int stopGraceMs = 5000;
    };

    TZTTaskThread(TZTTaskRunner *runner, Job job);

    // Ends the main program (SIGTERM, SIGKILL after the grace time) within
    // one wait step and abandons the run.
    void RequestStop() { m_stop = true; }

protected:
    void run() override;

private:
    TTaskRunResult perform();

    TZTTaskRunner *m_runner;
    Job m_job;
    std::atomic_bool m_stop{false};
};

class TZTTaskRunner : public QObject
{
    Q_OBJECT
public:
    explicit TZTTaskRunner(QObject *parent = nullptr);
    // Stops every run and waits for its thread.
    ~TZTTaskRunner() override;

    // The main program; when empty, the one beside this program.
    QString ProgramPath() const;
    void SetProgramPath(const QString &path) { m_programPath = path; }
    void SetStopGraceMs(int ms) { m_stopGraceMs = ms; }

    // Starts a run: LastTime now, status active, TaskStarted. False when the
    // task runs already (it is never started twice).
    bool Execute(TZTTaskItem *task);
    // Status error; the run, if any, is asked to end (it reports TaskFailed).
    void Stop(TZTTaskItem *task);
    // Stops every run and lets events flow until all reported or timeoutMs
    // passed; true when none is left.
    bool StopAll(int timeoutMs);
    int RunningCount() const { return int(m_runs.size()); }

signals:
    void TaskStarted(TZTTaskItem *task);
    // The log was read into LastResults; Status is completed or error, and
    // `problem` says why when it is error.
    void TaskFinished(TZTTaskItem *task, const QString &problem);
    // The run was abandoned: Status is error, LastResults unchanged.
    void TaskFailed(TZTTaskItem *task, const QString &reason);

private:
    friend class TZTTaskThread;
    void runEnded(TZTTaskThread *thread, const TTaskRunResult &result);

    QString m_programPath;
    int m_stopGraceMs = 5000;
    QHash<TZTTaskThread *, QPointer<TZTTaskItem>> m_runs;
};
