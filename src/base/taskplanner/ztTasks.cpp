#include "taskplanner/ztTasks.h"

#include "generalutils/ComponentXml.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ztTasks;

namespace {

// The schedule is worked out on whole milliseconds so that a slot of exactly
// 10:00 never compares as 09:59:59.999 after a few additions.
constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMinute = 60000;

// Dates from a file may hold any number: kept to the years 1 to 9999 (and
// 0 for what is not a number at all).
constexpr double MinDate = -693593;
constexpr double MaxDate = 2958465;
qint64 toMs(TDateTime t)
{
    return std::isnan(t) ? 0 : qint64(std::llround(std::clamp(t, MinDate, MaxDate) * double(MsPerDay)));
}
TDateTime fromMs(qint64 ms) { return double(ms) / double(MsPerDay); }
qint64 dayOf(qint64 ms) { return ms >= 0 ? ms / MsPerDay : -((-ms + MsPerDay - 1) / MsPerDay); }
qint64 timeOf(qint64 ms) { return ms - dayOf(ms) * MsPerDay; }
qint64 at(qint64 day, qint64 time) { return day * MsPerDay + time; }

const QDate &epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}
QDate dateOf(qint64 day) { return epoch().addDays(day); }
qint64 dayNumber(const QDate &date) { return epoch().daysTo(date); }

struct Schedule
{
    const TZTTaskItem &task;
    qint64 now;
    qint64 today;
    qint64 start;
    qint64 until;
    bool hasLast;  // the task ran before
    qint64 last;   // its last start, when it did

    bool repeats() const { return task.RepeatTask && task.MinutesInterval > 0; }
    qint64 step() const { return qint64(task.MinutesInterval) * MsPerMinute; }

    // Today's next repetition of the start time after now; the start time
    // itself when repetition is off or no repetition of today is left.
    qint64 nextSlotToday() const
    {
        if (!repeats() || timeOf(start) >= timeOf(until) || timeOf(now) <= timeOf(start))
            return start;
        // Steps stay on the start's day: one that passes midnight ends the walk.
        for (qint64 c = start + step(); dayOf(c) == dayOf(start); c += step()) {
            if (timeOf(c) > timeOf(until))
                break;
            if (timeOf(c) > timeOf(now))
                return c;
        }
        return start;
    }

    // A candidate day's start: today at the next slot, other days at the
    // start time.
    qint64 startOn(qint64 day, qint64 slot) const
    {
        return at(day, day == today ? timeOf(slot) : timeOf(start));
    }

    // Not in the past, and never the run that already started.
    bool isAhead(qint64 candidate) const
    {
        return candidate >= now && (!hasLast || candidate > last);
    }

    qint64 once() const
    {
        if (!repeats()) {
            if (start >= now)
                return start;
            return task.Status == tsCompleted || task.Status == tsDisabled ? 0 : now;
        }
        if (dayOf(start) < today || timeOf(until) <= timeOf(start))
            return 0;
        if (start > now)
            return start;
        for (qint64 c = start + step(); dayOf(c) == today && timeOf(c) <= timeOf(until); c += step()) {
            if (timeOf(c) > timeOf(now))
                return c;
        }
        // No repetition of the start day is left: the task is done with.
        return 0;
    }

    qint64 daily() const
    {
        const qint64 every = std::max(task.DaysInterval, 1);
        const qint64 slot = nextSlotToday();
        // Run days fall every `every` days counted from the last run's day; a
        // first run comes as soon as it can.
        qint64 day = today;
        qint64 stride = 1;
        if (hasLast) {
            stride = every;
            day = dayOf(last);
            if (day < today)
                day += (today - day + every - 1) / every * every;
        }
        for (;; day += stride) {
            const qint64 candidate = startOn(day, slot);
            if (isAhead(candidate))
                return candidate;
        }
    }

    qint64 weekly() const
    {
        const uint days = task.DaysOfTheWeek & 0x7Fu;
        if (days == 0)
            return 0;
        const qint64 every = std::max(task.WeeksInterval, 1);
        const qint64 slot = nextSlotToday();
        auto selected = [days](qint64 day) { return days & (1u << (dateOf(day).dayOfWeek() - 1)); };
        auto mondayOf = [](qint64 day) { return day - (dateOf(day).dayOfWeek() - 1); };
        // Active weeks are counted from the week of the last run; a first run
        // takes the next selected day.
        const qint64 anchor = hasLast ? mondayOf(dayOf(last)) : 0;
        const qint64 from = std::max(today, hasLast ? dayOf(last) : today);
        for (qint64 day = from; day <= from + 7 * every + 7; ++day) {
            if (!selected(day))
                continue;
            if (hasLast && (mondayOf(day) - anchor) / 7 % every != 0)
                continue;
            const qint64 candidate = startOn(day, slot);
            if (isAhead(candidate))
                return candidate;
        }
        return 0;
    }

    qint64 monthly() const
    {
        const uint months = task.Months & 0xFFFu;
        const int dayOfMonth = task.EveryDayOfMonth;
        if (months == 0 || dayOfMonth < 1 || dayOfMonth > 31)
            return 0;
        const qint64 slot = nextSlotToday();
        // Each month is formed anew, so a short month does not shorten the
        // months after it; the first candidate is this month or the last run's.
        const QDate from = dateOf(hasLast ? std::max(dayOf(last), today) : today);
        for (int k = 0; k <= 24; ++k) {
            const QDate first = QDate(from.year(), from.month(), 1).addMonths(k);
            if (!(months & (1u << (first.month() - 1))))
                continue;
            const qint64 day = dayNumber(first.addDays(std::min(dayOfMonth, first.daysInMonth()) - 1));
            const qint64 candidate = startOn(day, slot);
            if (isAhead(candidate))
                return candidate;
        }
        return 0;
    }
};

} // namespace

TZTTaskItem::TZTTaskItem(QObject *parent)
    : TCollectionItem(parent), m_projects(new TStrings(this)), m_lastResults(new TStrings(this))
{
    const TDateTime today = vx::Today();
    StartDate = today;
    EndDate = today + 1;
    RepeatUntil = 20.0 / 24.0;
}

TDateTime TZTTaskItem::CalculateNextTime() const
{
    const qint64 now = toMs(vx::Now());
    const qint64 today = dayOf(now);
    const qint64 endDay = dayOf(toMs(EndDate));
    if (HasEndDate && endDay < today)
        return 0;
    const Schedule s{*this, now, today, toMs(StartTime), toMs(RepeatUntil), LastTime >= 1, toMs(LastTime)};
    qint64 next = 0;
    switch (ScheduleTask) {
    case stOnce: next = s.once(); break;
    case stDaily: next = s.daily(); break;
    case stWeekly: next = s.weekly(); break;
    case stMonthly: next = s.monthly(); break;
    default: return 0; // no rule
    }
    if (next == 0 || (HasEndDate && dayOf(next) > endDay))
        return 0;
    return fromMs(next);
}

// ---- Store -------------------------------------------------------------------

TZTTaskStorage::TZTTaskStorage(QObject *parent)
    : TBaseComponentStorage(parent), m_items(new TZTTaskItems(this))
{
}

TZTTaskItem *TZTTaskStorage::NewTask()
{
    const int id = nextID();
    TZTTaskItem *task = m_items->Add();
    task->ID = id;
    task->StartTime = vx::Now() + 60.0 / 1440.0;
    return task;
}

TZTTaskItem *TZTTaskStorage::FindTask(int id) const
{
    for (int i = 0; i < m_items->Count(); ++i) {
        if (m_items->Items(i)->ID == id)
            return m_items->Items(i);
    }
    return nullptr;
}

QString TZTTaskStorage::BackupName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".~xml");
}

void TZTTaskStorage::clearTasks()
{
    m_items->Clear();
    Counter = 0;
}

void TZTTaskStorage::renumberDuplicates()
{
    for (int i = 0; i < m_items->Count(); ++i)
        Counter = std::max(Counter, m_items->Items(i)->ID);
    // Runs name their log after the number, so two tasks never share one.
    QSet<int> seen;
    for (int i = 0; i < m_items->Count(); ++i) {
        TZTTaskItem *task = m_items->Items(i);
        if (task->ID <= 0 || seen.contains(task->ID))
            task->ID = 0;
        else
            seen.insert(task->ID);
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        TZTTaskItem *task = m_items->Items(i);
        if (task->ID == 0)
            seen.insert(task->ID = nextID());
    }
}

int TZTTaskStorage::nextID()
{
    if (Counter < std::numeric_limits<int>::max())
        return ++Counter;
    // A file may bring the counter to its end: the lowest number no task has.
    QSet<int> used;
    for (int i = 0; i < m_items->Count(); ++i)
        used.insert(m_items->Items(i)->ID);
    int id = 1;
    while (used.contains(id))
        ++id;
    return id;
}

TTaskFileLoad TZTTaskStorage::LoadTasks(const QString &fileName)
{
    TTaskFileLoad result;
    clearTasks();
    m_fileSound = false;
    if (!QFileInfo::exists(fileName))
        return result;
    try {
        ImportFromXML(fileName);
        m_fileSound = true;
    } catch (const vx::Error &e) {
        result.damaged = true;
        result.error = e.message();
        clearTasks();
        const QString backup = BackupName(fileName);
        if (QFileInfo::exists(backup)) {
            try {
                ImportFromXML(backup);
                result.fromBackup = true;
            } catch (const vx::Error &b) {
                clearTasks();
                result.error += QLatin1Char('\n') + b.message();
            }
        }
    }
    renumberDuplicates();
    Modified = false;
    return result;
}

void TZTTaskStorage::SaveTasks(const QString &fileName)
{
    // A damaged file is not kept: the backup holds the last sound copy.
    QString backupError;
    if (m_fileSound && QFileInfo::exists(fileName)) {
        try {
            QFile current(fileName);
            if (!current.open(QIODevice::ReadOnly))
                throw vx::Error(current.errorString());
            const QByteArray data = current.readAll();
            vx::saveFileSafely(BackupName(fileName), [&data](QIODevice &device) {
                if (device.write(data) != data.size())
                    throw vx::Error(device.errorString());
            });
        } catch (const vx::Error &e) {
            backupError = e.message();
        }
    }
    ExportToXML(fileName);
    m_fileSound = true;
    Modified = false;
    if (!backupError.isEmpty())
        throw vx::Error(QStringLiteral("The tasks were saved, but their backup copy \"%1\" could not be written: %2")
                            .arg(QDir::toNativeSeparators(BackupName(fileName)), backupError));
}

QString FormatTaskTime(TDateTime value, const QString &pattern, const QString &never)
{
    if (value < 1)
        return never;
    const QDateTime when = vx::toQDateTime(value);
    return pattern.arg(QLocale().toString(when.date(), QLocale::ShortFormat),
                       when.time().toString(QStringLiteral("H:mm")));
}
