#pragma once
// The planner without its window: the task list with its file, the runs, and
// the scheduling pass that starts due tasks. The window shows the list and
// drives it; everything here runs on the window's thread.
#include "taskplanner/ztTaskRunner.h"
#include "taskplanner/ztTasks.h"

#include <QObject>
#include <QPointer>

class TZTTaskPlanner : public QObject
{
    Q_OBJECT
public:
    explicit TZTTaskPlanner(QObject *parent = nullptr);
    ~TZTTaskPlanner() override;

    TZTTaskStorage *Store() const { return m_store; }
    TZTTaskRunner *Runner() const { return m_runner; }
    int Count() const { return m_store->TaskItems()->Count(); }
    TZTTaskItem *Task(int i) const { return m_store->TaskItems()->Items(i); }

    // The task file; Load reads it (see TZTTaskStorage::LoadTasks) and
    // computes every task's next start.
    QString FileName;
    TTaskFileLoad Load();
    // Writes the list; vx::Error when that fails (Modified stays set).
    void Save();
    bool Modified = false;

    // Scheduling passes run only while active (cleared by Pause and Shutdown).
    bool Active = true;

    // The task's next start computed anew (TaskChanged).
    void UpdateTask(TZTTaskItem *task);
    // Every task's next start computed anew, the list shown afresh.
    void RefreshTasks();

    // A new task with the next number; not in the list until AddNewTask,
    // freed by DiscardNewTask (its number is not given out again).
    TZTTaskItem *NewTask();
    void AddNewTask(TZTTaskItem *task);
    void DiscardNewTask(TZTTaskItem *task);
    // Removes and frees the task; false for a task whose run is in progress.
    bool DeleteTask(TZTTaskItem *task);

    // Starts a run of the task; false when it runs already.
    bool Run(TZTTaskItem *task);
    // Stops the task when it is active.
    void Stop(TZTTaskItem *task);

    // One pass over the list: starts the due tasks in list order, returns
    // completed ones to pending or removes them, and turns active tasks
    // without a run into errors. A task that fails does not stop the pass.
    void CheckPendingTasks();

    // Before the program ends: no more passes, every run stopped (waiting up
    // to timeoutMs for them to report), the list saved when modified.
    // vx::Error when the save fails.
    void Shutdown(int timeoutMs);

signals:
    // The list was read anew: every row is to be built again.
    void TasksReset();
    void TaskAdded(TZTTaskItem *task);
    void TaskAboutToBeRemoved(TZTTaskItem *task);
    void TaskChanged(TZTTaskItem *task);
    // A run could not start, was stopped, or failed; `reason` for the user.
    void RunFailed(TZTTaskItem *task, const QString &reason);

private:
    void checkTask(TZTTaskItem *task);
    void removeTask(TZTTaskItem *task);
    void runChanged(TZTTaskItem *task);

    TZTTaskStorage *m_store;
    TZTTaskRunner *m_runner;
};
