/*
 * Keeps the task list, its file and the runs in step. The runner's signals and the scheduling pass
 * change tasks through a few helpers that recompute NextTime, emit the signal for the views and
 * set Modified where the file has to follow. CheckPendingTasks is the pass to be called
 * repeatedly; checkTask moves one task through its states, and Shutdown stops the runs before it
 * saves.
 */
#include "taskplanner/ztTaskPlanner.h"

#include "platform/Errors.h"

#include <QList>

using namespace ztTasks;

TZTTaskPlanner::TZTTaskPlanner(QObject *parent)
    : QObject(parent), m_store(new TZTTaskStorage(this)), m_runner(new TZTTaskRunner(this))
{
    connect(m_runner, &TZTTaskRunner::TaskStarted, this, &TZTTaskPlanner::runChanged);
    connect(m_runner, &TZTTaskRunner::TaskFinished, this, [this](TZTTaskItem *task, const QString &problem) {
        runChanged(task);
        if (!problem.isEmpty())
            emit RunFailed(task, problem);
    });
    connect(m_runner, &TZTTaskRunner::TaskFailed, this, [this](TZTTaskItem *task, const QString &reason) {
        runChanged(task);
        emit RunFailed(task, reason);
    });
}

// Only the runner is deleted here; the store with the tasks is a child object that QObject frees
// after this body.
TZTTaskPlanner::~TZTTaskPlanner()
{
    // The runs end before the tasks they belong to.
    delete m_runner;
}

TTaskFileLoad TZTTaskPlanner::Load()
{
    const TTaskFileLoad result = m_store->LoadTasks(FileName);
    Modified = false;
    for (int i = 0; i < Count(); ++i)
        Task(i)->NextTime = Task(i)->CalculateNextTime();
    emit TasksReset();
    return result;
}

void TZTTaskPlanner::Save()
{
    // When this throws, the next line is not reached and Modified keeps its value.
    m_store->SaveTasks(FileName);
    Modified = false;
}

void TZTTaskPlanner::UpdateTask(TZTTaskItem *task)
{
    task->NextTime = task->CalculateNextTime();
    emit TaskChanged(task);
}

void TZTTaskPlanner::RefreshTasks()
{
    for (int i = 0; i < Count(); ++i)
        Task(i)->NextTime = Task(i)->CalculateNextTime();
    emit TasksReset();
}

TZTTaskItem *TZTTaskPlanner::NewTask()
{
    return m_store->NewTask();
}

void TZTTaskPlanner::AddNewTask(TZTTaskItem *task)
{
    task->NextTime = task->CalculateNextTime();
    Modified = true;
    emit TaskAdded(task);
}

void TZTTaskPlanner::DiscardNewTask(TZTTaskItem *task)
{
    // No signal and no Modified here, because TaskAdded never announced the task.
    m_store->TaskItems()->Delete(m_store->TaskItems()->IndexOf(task));
}

void TZTTaskPlanner::removeTask(TZTTaskItem *task)
{
    // Emitted first, while listeners can still read the task and find its row.
    emit TaskAboutToBeRemoved(task);
    m_store->TaskItems()->Delete(m_store->TaskItems()->IndexOf(task));
    Modified = true;
}

bool TZTTaskPlanner::DeleteTask(TZTTaskItem *task)
{
    // The run's results go to its task, which therefore stays.
    if (task->Thread)
        return false;
    removeTask(task);
    return true;
}

bool TZTTaskPlanner::Run(TZTTaskItem *task)
{
    return m_runner->Execute(task);
}

void TZTTaskPlanner::Stop(TZTTaskItem *task)
{
    if (task->Status != tsActive)
        return;
    m_runner->Stop(task);
    UpdateTask(task);
    Modified = true;
}

void TZTTaskPlanner::runChanged(TZTTaskItem *task)
{
    UpdateTask(task);
    Modified = true;
}

void TZTTaskPlanner::checkTask(TZTTaskItem *task)
{
    const TDateTime now = vx::Now();
    // A NextTime of 1 or less means there is no next start, so such a task is never due.
    const bool due = task->NextTime > 1 && task->NextTime < now;
    switch (task->Status) {
    case tsPending:
        if (due) {
            // NextTime is renewed before the run starts, so the value that made the task due is
            // not left standing if Run throws.
            UpdateTask(task);
            Run(task);
        }
        break;
    // Only the status changes here; a task that is due again starts in a later pass. A once-task
    // that neither repeats nor is to be deleted stays completed.
    case tsCompleted:
        // Back to pending only in memory: the file may keep "completed".
        if (task->ScheduleTask != stOnce || (task->RepeatTask && task->NextTime > 1)) {
            task->Status = tsPending;
            UpdateTask(task);
        } else if (task->DeleteCompleted) {
            removeTask(task);
        }
        break;
    case tsActive:
        // An active task without a Thread has no run that could ever report its end, so it would
        // stay active for good.
        if (!task->Thread) {
            task->Status = tsError;
            UpdateTask(task);
            Modified = true;
        }
        break;
    case tsError:
    case tsFailed:
        // A once-task in error waits for the user.
        if (task->ScheduleTask != stOnce && due) {
            UpdateTask(task);
            Run(task);
        }
        break;
    case tsDisabled:
        break;
    }
}

void TZTTaskPlanner::CheckPendingTasks()
{
    // A copy of the list, because checkTask can remove tasks: walking by index would then skip the
    // one that moves up. QPointer turns null when its task is destroyed, which the loop tests.
    QList<QPointer<TZTTaskItem>> tasks;
    for (int i = 0; i < Count(); ++i)
        tasks.append(Task(i));
    for (const QPointer<TZTTaskItem> &task : std::as_const(tasks)) {
        if (!task)
            continue;
        try {
            checkTask(task);
        } catch (const std::exception &) {
            // The next task still gets its turn; this one is tried again next pass.
        }
    }
}

void TZTTaskPlanner::Shutdown(int timeoutMs)
{
    Active = false;
    if (m_runner->RunningCount() > 0) {
        m_runner->StopAll(timeoutMs);
        // Stopping changes tasks, so the list is saved even if nothing else was modified.
        Modified = true;
    }
    if (Modified)
        Save();
}
