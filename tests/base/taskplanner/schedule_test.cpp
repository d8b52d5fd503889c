// Next start times of tasks against a fixed clock.
#include "taskplanner/ztTasks.h"

#include "platform/DateTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ztTasks;

namespace {

// Text and clock share one fixed pattern with minutes as the smallest unit, so "2024-03-13 15:00"
// becomes the day number plus 0.625. The same pattern is used in shown(), which makes the two
// functions inverse to each other for the dates in the table.
TDateTime at(const char *text)
{
    return vx::toTDateTime(QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm")));
}

QString shown(TDateTime value)
{
    // CalculateNextTime() answers 0 when there is no further start. Without this branch 0 would be
    // printed as a real date, the day TDateTime counts from.
    if (value == 0)
        return QStringLiteral("never");
    return vx::toQDateTime(value).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// One bit for each day, Monday being bit 0, so a day n places after Monday is 1 << n and Mon | Fri
// is 17.
constexpr uint Mon = 1, Wed = 4, Fri = 16;
// Months work the same way from January as bit 0. AllMonths has twelve bits set, and AllMonths &
// ~Feb is 0xFFD, every month but February.
constexpr uint Jan = 1, Feb = 2, Mar = 4, Apr = 8, AllMonths = 0xFFF;

struct Case
{
    const char *name;
    const char *now;
    // Gets a freshly built task when the clock already stands at `now`. It sets only what the row
    // is about, and the rest keeps the values of a new task; the rows for a single start rely on
    // this and leave ScheduleTask alone.
    std::function<void(TZTTaskItem &)> setup;
    const char *expected; // "never" for 0
};

// Shared part of daily(), weekly() and monthly(). The start gives the time of day for recurring
// tasks, while the last run gives the day, week or month to count from.
void scheduled(TZTTaskItem &t, TScheduleTask kind, const char *start, const char *last)
{
    t.ScheduleTask = kind;
    t.StartTime = at(start);
    // No last run is stored as 0, and the schedules treat that case differently: the interval is
    // not applied to a first run. With every = 3, a 10:00 start and a clock at 12:00, the first
    // run is tomorrow, not three days ahead.
    t.LastTime = last ? at(last) : 0;
}

// The days are counted on from the last run even if some were missed. With every = 2 and a last
// run on March 8 the candidates are March 10, 12 and 14, and at noon on March 13 the answer is
// March 14. A last run earlier today than the start time still leaves today's start open.
void daily(TZTTaskItem &t, int every, const char *start, const char *last = nullptr)
{
    scheduled(t, stDaily, start, last);
    t.DaysInterval = every;
}

// `days` is a mask of the day bits, and 0 gives no start at all. The interval skips whole weeks,
// not days: after a run on Monday March 11 with every = 2 the next Monday is March 25, yet a
// selected Wednesday in the week of March 11 still counts.
void weekly(TZTTaskItem &t, int every, uint days, const char *start, const char *last = nullptr)
{
    scheduled(t, stWeekly, start, last);
    t.WeeksInterval = every;
    t.DaysOfTheWeek = days;
}

// `months` is a mask of the month bits. A day the month doesn't have falls back to its last day:
// 31 gives February 29 in 2024 and February 28 in 2023. The wanted day stays 31, so the run after
// February 29 is on March 31. Day 0 or an empty mask gives no start.
void monthly(TZTTaskItem &t, int day, uint months, const char *start, const char *last = nullptr)
{
    scheduled(t, stMonthly, start, last);
    t.EveryDayOfMonth = day;
    t.Months = months;
}

// Steps are counted from the day's start time: from 10:00 every 60 minutes, a clock at 12:30 gives
// 13:00. A step has to stay within the same day, so 23:00 plus 90 minutes is no step although the
// limit is 23:59. With 0 minutes the task counts as not repeating.
void repeat(TZTTaskItem &t, uint minutes, const char *until)
{
    t.RepeatTask = true;
    t.MinutesInterval = minutes;
    // Only the time of day is kept, by taking off the whole days: 20:00 on any date leaves 20/24,
    // about 0.833. The date written in a row's `until` therefore has no effect on the result.
    t.RepeatUntil = at(until) - int(at(until));
}

// 2024-03-13 is a Wednesday.
const Case cases[] = {
    // Once, without repetition: the start time, else at once unless done.
    {"once ahead", "2024-03-13 12:00", [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 15:00"); }, "2024-03-13 15:00"},
    {"once overdue pending", "2024-03-13 12:00", [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 09:00"); }, "2024-03-13 12:00"},
    {"once overdue active", "2024-03-13 12:00",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 09:00"); t.Status = ztTasks::tsActive; }, "2024-03-13 12:00"},
    {"once overdue error", "2024-03-13 12:00",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-12 09:00"); t.Status = ztTasks::tsError; }, "2024-03-13 12:00"},
    {"once overdue completed", "2024-03-13 12:00",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 09:00"); t.Status = ztTasks::tsCompleted; }, "never"},
    {"once overdue disabled", "2024-03-13 12:00",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 09:00"); t.Status = ztTasks::tsDisabled; }, "never"},
    // Once with repetition: the day's next step, nothing once the day is over.
    {"once repeat next step", "2024-03-13 12:30",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 10:00"); repeat(t, 60, "2024-03-13 20:00"); }, "2024-03-13 13:00"},
    {"once repeat after last step", "2024-03-13 20:30",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 10:00"); repeat(t, 60, "2024-03-13 20:00"); }, "never"},
    {"once repeat started yesterday", "2024-03-13 12:30",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-12 10:00"); repeat(t, 60, "2024-03-13 20:00"); }, "never"},
    {"once repeat until before start", "2024-03-13 09:00",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 10:00"); repeat(t, 60, "2024-03-13 08:00"); }, "never"},
    {"once repeat steps past midnight", "2024-03-13 23:10",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-13 23:00"); repeat(t, 90, "2024-03-13 23:59"); }, "never"},
    // Daily: every N days from the last run's day; a first run as soon as it can.
    {"daily 1 after run", "2024-03-13 10:00",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00", "2024-03-13 10:00"); }, "2024-03-14 10:00"},
    {"daily 2 after run", "2024-03-13 10:00",
     [](TZTTaskItem &t) { daily(t, 2, "2024-03-01 10:00", "2024-03-13 10:00"); }, "2024-03-15 10:00"},
    {"daily 3 after run", "2024-03-13 10:00",
     [](TZTTaskItem &t) { daily(t, 3, "2024-03-01 10:00", "2024-03-13 10:00"); }, "2024-03-16 10:00"},
    {"daily never run, time ahead", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 3, "2024-03-01 15:00"); }, "2024-03-13 15:00"},
    {"daily never run, time passed", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 3, "2024-03-01 10:00"); }, "2024-03-14 10:00"},
    {"daily 2 keeps its days after missed runs", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 2, "2024-03-01 10:00", "2024-03-08 10:00"); }, "2024-03-14 10:00"},
    {"daily manual run before the start time", "2024-03-13 08:05",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00", "2024-03-13 08:00"); }, "2024-03-13 10:00"},
    {"daily repetition next step", "2024-03-13 12:30",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00", "2024-03-13 12:00"); repeat(t, 60, "2024-03-13 20:00"); },
     "2024-03-13 13:00"},
    {"daily repetition after last step", "2024-03-13 20:30",
     [](TZTTaskItem &t) { daily(t, 2, "2024-03-01 10:00", "2024-03-13 20:00"); repeat(t, 60, "2024-03-13 20:00"); },
     "2024-03-15 10:00"},
    {"daily repetition steps past midnight", "2024-03-13 23:10",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 23:00", "2024-03-13 23:00"); repeat(t, 90, "2024-03-13 23:59"); },
     "2024-03-14 23:00"},
    {"daily repetition every 0 minutes is no repetition", "2024-03-13 12:30",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00", "2024-03-13 10:00"); repeat(t, 0, "2024-03-13 20:00"); },
     "2024-03-14 10:00"},
    // Weekly: selected days of every Nth week counted from the last run's week.
    {"weekly Monday never run on a Wednesday", "2024-03-13 12:00",
     [](TZTTaskItem &t) { weekly(t, 1, Mon, "2024-03-01 09:00"); }, "2024-03-18 09:00"},
    {"weekly no days", "2024-03-13 12:00", [](TZTTaskItem &t) { weekly(t, 1, 0, "2024-03-01 09:00"); }, "never"},
    {"weekly Monday and Friday", "2024-03-13 12:00",
     [](TZTTaskItem &t) { weekly(t, 1, Mon | Fri, "2024-03-01 09:00", "2024-03-11 09:00"); }, "2024-03-15 09:00"},
    {"weekly every 2 weeks", "2024-03-13 12:00",
     [](TZTTaskItem &t) { weekly(t, 2, Mon, "2024-03-01 09:00", "2024-03-11 09:00"); }, "2024-03-25 09:00"},
    {"weekly every 2 weeks, later day of the same week", "2024-03-13 08:00",
     [](TZTTaskItem &t) { weekly(t, 2, Mon | Wed, "2024-03-01 09:00", "2024-03-11 09:00"); }, "2024-03-13 09:00"},
    {"weekly today after its run", "2024-03-13 09:00",
     [](TZTTaskItem &t) { weekly(t, 1, Wed, "2024-03-01 09:00", "2024-03-13 09:00"); }, "2024-03-20 09:00"},
    // Monthly: the day of each selected month; a short month takes its last day.
    {"monthly 15th April only", "2024-03-15 12:00",
     [](TZTTaskItem &t) { monthly(t, 15, Apr, "2024-01-01 10:00", "2024-03-15 10:00"); }, "2024-04-15 10:00"},
    {"monthly 15th March only", "2024-03-15 12:00",
     [](TZTTaskItem &t) { monthly(t, 15, Mar, "2024-01-01 10:00", "2024-03-15 10:00"); }, "2025-03-15 10:00"},
    {"monthly 31st into February", "2024-02-01 12:00",
     [](TZTTaskItem &t) { monthly(t, 31, AllMonths, "2024-01-01 10:00", "2024-01-31 10:00"); }, "2024-02-29 10:00"},
    {"monthly 31st over February into March", "2024-02-01 12:00",
     [](TZTTaskItem &t) { monthly(t, 31, AllMonths & ~Feb, "2024-01-01 10:00", "2024-01-31 10:00"); }, "2024-03-31 10:00"},
    {"monthly 31st after February", "2024-02-29 12:00",
     [](TZTTaskItem &t) { monthly(t, 31, AllMonths, "2024-01-01 10:00", "2024-02-29 10:00"); }, "2024-03-31 10:00"},
    {"monthly 31st never run in a short year", "2023-02-10 12:00",
     [](TZTTaskItem &t) { monthly(t, 31, Jan | Feb, "2023-01-01 10:00"); }, "2023-02-28 10:00"},
    {"monthly never run, day still ahead", "2024-03-13 12:00",
     [](TZTTaskItem &t) { monthly(t, 20, AllMonths, "2024-01-01 10:00"); }, "2024-03-20 10:00"},
    {"monthly never run, day passed", "2024-03-13 12:00",
     [](TZTTaskItem &t) { monthly(t, 10, AllMonths, "2024-01-01 10:00"); }, "2024-04-10 10:00"},
    {"monthly today at the next step", "2024-03-13 12:30",
     [](TZTTaskItem &t) { monthly(t, 13, Mar, "2024-01-01 10:00", "2024-03-13 12:00"); repeat(t, 60, "2024-03-13 20:00"); },
     "2024-03-13 13:00"},
    {"monthly no months", "2024-03-13 12:00", [](TZTTaskItem &t) { monthly(t, 10, 0, "2024-01-01 10:00"); }, "never"},
    {"monthly day 0", "2024-03-13 12:00", [](TZTTaskItem &t) { monthly(t, 0, Jan, "2024-01-01 10:00"); }, "never"},
    // End date: today still allowed, anything after it is never.
    {"end date today, start ahead", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 15:00"); t.HasEndDate = true; t.EndDate = at("2024-03-13 00:00"); },
     "2024-03-13 15:00"},
    {"end date today, next start tomorrow", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00"); t.HasEndDate = true; t.EndDate = at("2024-03-13 00:00"); },
     "never"},
    {"end date passed", "2024-03-13 12:00",
     [](TZTTaskItem &t) { t.StartTime = at("2024-03-14 10:00"); t.HasEndDate = true; t.EndDate = at("2024-03-12 00:00"); },
     "never"},
    {"end date off", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00"); t.EndDate = at("2024-03-01 00:00"); }, "2024-03-14 10:00"},
    {"custom schedule", "2024-03-13 12:00", [](TZTTaskItem &t) { t.ScheduleTask = stCustom; }, "never"},
    // Numbers a task file may hold that are no date: kept to the calendar.
    {"start beyond any calendar", "2024-03-13 12:00", [](TZTTaskItem &t) { t.StartTime = 1e308; }, "9999-12-31 00:00"},
    {"start not a number", "2024-03-13 12:00",
     [](TZTTaskItem &t) { daily(t, 1, "2024-03-01 10:00"); t.StartTime = std::nan(""); }, "2024-03-14 00:00"},
};

// The fixed clock is shared by the whole process, so it has to be put back after each test or
// later tests would run on March 13, 2024.
class NextTime : public ::testing::Test
{
protected:
    void TearDown() override { vx::resetClock(); }
};

TEST_F(NextTime, Table)
{
    for (const Case &c : cases) {
        // The clock must be set before the task is built, because a new task takes some of its
        // defaults, such as its end date, from the current day.
        vx::setFixedNow(QDateTime::fromString(QString::fromLatin1(c.now), QStringLiteral("yyyy-MM-dd hh:mm")));
        TZTTaskItem task;
        c.setup(task);
        // Both sides are compared as text to the minute, which hides tiny rounding differences in
        // the day fractions. EXPECT lets the remaining rows run after a mismatch, and the name
        // tells which row it was.
        EXPECT_EQ(shown(task.CalculateNextTime()), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(NextTime, ChangesNothingInTheTask)
{
    vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 0)));
    TZTTaskItem task;
    // Due next on March 14 at 10:00, so the calculation has a real result that it could wrongly
    // write into the task.
    daily(task, 2, "2024-03-01 10:00", "2024-03-08 10:00");
    // A marker that no calculation from this clock yields; it shows that the result is only
    // returned and that storing it is left to the caller.
    task.NextTime = 7;
    task.CalculateNextTime();
    EXPECT_EQ(task.NextTime, 7);
    EXPECT_EQ(task.LastTime, at("2024-03-08 10:00"));
    EXPECT_EQ(task.Status, ztTasks::tsPending);
}

} // namespace
