#pragma once
// The planner's tasks: one job (analysis, ranking check or submission) over a
// list of project files with a schedule, the computation of its next start,
// and the store kept in "Tasks.xml".
#include "generalutils/muClasses.h"
#include "platform/DateTime.h"

#include <QObject>
#include <QString>

class TZTTaskThread;

namespace ztTasks {
Q_NAMESPACE

// Stored by name: names and order are part of the task file.
enum TTaskType { ttAnalysis, ttRanking, ttSubmission };
Q_ENUM_NS(TTaskType)

enum TTaskStatus { tsPending, tsCompleted, tsDisabled, tsActive, tsError, tsFailed };
Q_ENUM_NS(TTaskStatus)

enum TScheduleTask { stOnce, stDaily, stWeekly, stMonthly, stCustom };
Q_ENUM_NS(TScheduleTask)

} // namespace ztTasks

// The type names only: the member names are also those of other status
// enumerations, so code names them through the namespace.
using ztTasks::TScheduleTask;
using ztTasks::TTaskStatus;
using ztTasks::TTaskType;

class TZTTaskItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(ztTasks::TTaskType TaskType MEMBER TaskType)
    Q_PROPERTY(TStrings *Projects READ Projects)
    Q_PROPERTY(double StartTime MEMBER StartTime)
    Q_PROPERTY(double LastTime MEMBER LastTime)
    Q_PROPERTY(QString Comments MEMBER Comments)
    Q_PROPERTY(bool DeleteCompleted MEMBER DeleteCompleted)
    Q_PROPERTY(ztTasks::TTaskStatus Status MEMBER Status)
    Q_PROPERTY(ztTasks::TScheduleTask ScheduleTask MEMBER ScheduleTask)
    Q_PROPERTY(int DaysInterval MEMBER DaysInterval)
    Q_PROPERTY(int WeeksInterval MEMBER WeeksInterval)
    Q_PROPERTY(uint DaysOfTheWeek MEMBER DaysOfTheWeek)
    Q_PROPERTY(uint Months MEMBER Months)
    Q_PROPERTY(int EveryDayOfMonth MEMBER EveryDayOfMonth)
    Q_PROPERTY(double StartDate MEMBER StartDate)
    Q_PROPERTY(bool HasEndDate MEMBER HasEndDate)
    Q_PROPERTY(double EndDate MEMBER EndDate)
    Q_PROPERTY(bool RepeatTask MEMBER RepeatTask)
    Q_PROPERTY(uint MinutesInterval MEMBER MinutesInterval)
    Q_PROPERTY(double RepeatUntil MEMBER RepeatUntil)
    Q_PROPERTY(TStrings *LastResults READ LastResults)
    Q_CLASSINFO("Dates", "StartTime LastTime StartDate EndDate RepeatUntil")
    // Set when new: a zero (midnight, no date) would read back as that.
    Q_CLASSINFO("Always", "StartDate EndDate RepeatUntil")
    Q_CLASSINFO("Defaults", "ID=0 TaskType=ttAnalysis DeleteCompleted=False Status=tsPending "
                            "ScheduleTask=stOnce DaysInterval=0 WeeksInterval=0 DaysOfTheWeek=0 "
                            "Months=0 EveryDayOfMonth=0 HasEndDate=False RepeatTask=False "
                            "MinutesInterval=10")
public:
    explicit TZTTaskItem(QObject *parent = nullptr);

    int ID = 0;
    TTaskType TaskType = ztTasks::ttAnalysis;
    TStrings *Projects() const { return m_projects; }
    TDateTime StartTime = 0;       // once: the moment of the run; else its time of day
    TDateTime LastTime = 0;        // start of the last run; below 1: never
    QString Comments;
    bool DeleteCompleted = false;
    TTaskStatus Status = ztTasks::tsPending;
    TScheduleTask ScheduleTask = ztTasks::stOnce;
    int DaysInterval = 0;
    int WeeksInterval = 0;
    uint DaysOfTheWeek = 0;        // bit 0 Monday ... bit 6 Sunday
    uint Months = 0;               // bit 0 January ... bit 11 December
    int EveryDayOfMonth = 0;
    TDateTime StartDate = 0;       // shown and edited only
    bool HasEndDate = false;
    TDateTime EndDate = 0;         // last day on which the task may start
    bool RepeatTask = false;
    uint MinutesInterval = 10;
    TDateTime RepeatUntil = 0;     // time of day
    TStrings *LastResults() const { return m_lastResults; }

    // Not stored: the last computed next start (0 = never) and the run in
    // progress, if any.
    TDateTime NextTime = 0;
    TZTTaskThread *Thread = nullptr;

    // The next start from the schedule, the status and the clock's now;
    // 0 when the task will not start again. Changes nothing.
    TDateTime CalculateNextTime() const;

private:
    TStrings *m_projects;
    TStrings *m_lastResults;
};

class TZTTaskItems : public TCollection
{
    Q_OBJECT
public:
    explicit TZTTaskItems(QObject *parent = nullptr) : TCollection(itemClass<TZTTaskItem>(), parent) {}
    TZTTaskItem *Add() { return static_cast<TZTTaskItem *>(TCollection::Add()); }
    TZTTaskItem *Items(int i) const { return static_cast<TZTTaskItem *>(TCollection::Items(i)); }
};

// What reading the task file came to.
struct TTaskFileLoad
{
    bool damaged = false;     // the file could not be read as a whole
    bool fromBackup = false;  // the backup copy was read instead
    QString error;            // why, for the user; empty when all went well
};

class TZTTaskStorage : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TZTTaskItems *TaskItems READ TaskItems)
    Q_PROPERTY(int Counter MEMBER Counter)
    Q_CLASSINFO("Defaults", "Counter=0")
public:
    explicit TZTTaskStorage(QObject *parent = nullptr);

    TZTTaskItems *TaskItems() const { return m_items; }
    int Counter = 0; // the last task number given out; never lowered

    // Appends a task with the next number, starting an hour from now.
    TZTTaskItem *NewTask();
    TZTTaskItem *FindTask(int id) const;

    // Replaces the tasks by those of the file (nothing when it is missing).
    // When the file is damaged the backup beside it is read instead; the
    // result says so. Task numbers stay unique and below Counter.
    TTaskFileLoad LoadTasks(const QString &fileName);
    // Keeps the file read or written last as the backup, then writes the
    // tasks through a temporary file. vx::Error when anything fails.
    void SaveTasks(const QString &fileName);

    // "Tasks.xml" gives "Tasks.~xml".
    static QString BackupName(const QString &fileName);

private:
    void clearTasks();
    void renumberDuplicates();
    // The next number to give out: above every number given out so far
    // while there is one, else the lowest no task holds.
    int nextID();

    TZTTaskItems *m_items;
    // Whether the file on disk holds a sound copy worth keeping as backup.
    bool m_fileSound = false;
};

// "<date> at H:mm" with the given pattern (%1 date, %2 time); `never` below 1.
QString FormatTaskTime(TDateTime value, const QString &pattern = QStringLiteral("%1 at %2"),
                       const QString &never = QStringLiteral("Never"));
