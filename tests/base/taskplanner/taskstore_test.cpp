// The task record, its numbers and the task file.
#include "taskplanner/ztTaskPlanner.h"
#include "taskplanner/ztTasks.h"

#include "generalutils/StoredProperties.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include "support/TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using namespace ztTasks;

using vx::test::readFile;
using vx::test::TestEnv;

namespace {

class TaskStore : public ::testing::Test
{
protected:
    // With the clock standing still, defaults taken from the current time when a task is built
    // equal the values computed later in the test.
    void SetUp() override { vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 0))); }
    void TearDown() override { vx::resetClock(); }

    TestEnv env;
    // Uses env, which must therefore be declared above it. This is only a path; no file exists
    // until a test writes one.
    QString file = env.path(QStringLiteral("Tasks.xml"));
};

TEST_F(TaskStore, DeclaredDefaultsMatchNewObjects)
{
    TZTTaskItem item;
    TZTTaskStorage store;
    // Saving leaves out a property that equals its declared default. If a new object started with
    // another value, the property would come back changed after loading.
    EXPECT_TRUE(vx::stored::defaultMismatches(&item).isEmpty()) << vx::stored::defaultMismatches(&item).join(u'\n').toStdString();
    EXPECT_TRUE(vx::stored::defaultMismatches(&store).isEmpty());
    EXPECT_EQ(item.StartDate, vx::Today());
    EXPECT_EQ(item.EndDate, vx::Today() + 1);
    // Only the time of day counts in this field, so the date part is not compared.
    EXPECT_EQ(vx::toQDateTime(item.RepeatUntil).time(), QTime(20, 0));
}

TEST_F(TaskStore, RepeatingUntilMidnightSurvivesTheFile)
{
    // Midnight is the time of day 0, which a new task does not start with.
    TZTTaskStorage store;
    TZTTaskItem *t = store.NewTask();
    t->RepeatTask = true;
    t->RepeatUntil = 0;
    store.SaveTasks(file);
    TZTTaskStorage back;
    back.LoadTasks(file);
    ASSERT_EQ(back.TaskItems()->Count(), 1);
    // If 0 were taken for "not set" and left out of the file, the loaded task would have its
    // default of 20:00 here.
    EXPECT_EQ(back.TaskItems()->Items(0)->RepeatUntil, 0.0);
}

TEST_F(TaskStore, NumbersAreNeverGivenOutTwice)
{
    TZTTaskPlanner planner;
    TZTTaskItem *first = planner.NewTask();
    EXPECT_EQ(first->ID, 1);
    // One hour from now, 13:00 on the fixed clock.
    EXPECT_DOUBLE_EQ(first->StartTime, vx::Now() + 1.0 / 24);
    // The discarded task had number 1. The next one gets 2 although the list is empty again, so
    // numbers come from the counter and not from the tasks present.
    planner.DiscardNewTask(first);
    EXPECT_EQ(planner.Count(), 0);
    TZTTaskItem *second = planner.NewTask();
    EXPECT_EQ(second->ID, 2);
    planner.AddNewTask(second);
    planner.DeleteTask(second);
    EXPECT_EQ(planner.NewTask()->ID, 3);
}

TEST_F(TaskStore, LoadedNumbersStayUniqueAndBelowTheCounter)
{
    struct Case
    {
        const char *what;
        QList<int> ids; // 0: the task has no number in the file
        int counter;
        QList<int> loaded;
        int next;
    };
    // First row: 7 stays, the repeated 7 becomes 8, the missing number becomes 9 and the next new
    // task gets 10. Second row: 1 stays, the repeated 1 takes 2 as the lowest free number, 3 stays
    // and the next is 4.
    const Case cases[] = {
        {"a counter behind the numbers in use, a repeated number and a zero", {7, 7, 0}, 3, {7, 8, 9}, 10},
        // The counter cannot go higher: the lowest free numbers instead of an overflow.
        {"a counter at its end", {1, 1, 3}, 2147483647, {1, 2, 3}, 4},
    };
    for (const Case &c : cases) {
        QByteArray items;
        for (int id : c.ids)
            items += id ? "<item type=\"TZTTaskItem\"><property name=\"ID\" type=\"Integer\" kind=\"1\" value=\""
                              + QByteArray::number(id) + "\"/></item>\n"
                        : QByteArray("<item type=\"TZTTaskItem\"></item>\n");
        // Written by hand, because tasks made with NewTask() get distinct numbers and couldn't
        // produce these lists.
        env.writeFile(QStringLiteral("Tasks.xml"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<object class=\"TZTTaskStorage\">\n"
                      "<property name=\"TaskItems\" type=\"TZTTaskItems\" kind=\"7\">\n" + items + "</property>\n"
                      "<property name=\"Counter\" type=\"Integer\" kind=\"1\" value=\""
                          + QByteArray::number(c.counter) + "\"/>\n</object>\n");
        TZTTaskStorage store;
        const TTaskFileLoad load = store.LoadTasks(file);
        // Wrong numbers are put right silently while loading; they don't make the file count as
        // damaged, which would bring in the backup.
        EXPECT_FALSE(load.damaged) << c.what;
        QList<int> loaded;
        for (int i = 0; i < store.TaskItems()->Count(); ++i)
            loaded << store.TaskItems()->Items(i)->ID;
        EXPECT_EQ(loaded, c.loaded) << c.what;
        EXPECT_EQ(store.NewTask()->ID, c.next) << c.what;
    }
}

TEST_F(TaskStore, FileRoundTrip)
{
    TZTTaskStorage store;
    TZTTaskItem *t = store.NewTask();
    t->TaskType = ttRanking;
    // The second path has characters that XML must escape and one outside ASCII.
    t->Projects()->SetList({QStringLiteral("/home/u/Sites/a b.sit"), QStringLiteral("/home/u/Sites/ü&<.sit")});
    t->LastTime = vx::Now() - 2;
    // The line break and the quotes have to survive inside an XML attribute, where an unescaped
    // break would be read back as a blank.
    t->Comments = QStringLiteral("Line 1\nLine \"2\"");
    t->DeleteCompleted = true;
    t->Status = ztTasks::tsCompleted;
    t->ScheduleTask = stWeekly;
    t->DaysInterval = 3;
    t->WeeksInterval = 2;
    // Bits 0 and 6, Monday and Sunday, the two ends of the week mask.
    t->DaysOfTheWeek = 0x41;
    t->Months = 0xFFF;
    t->EveryDayOfMonth = 31;
    t->HasEndDate = true;
    t->RepeatTask = true;
    t->MinutesInterval = 45;
    t->LastResults()->SetList({QStringLiteral("/home/u/Sites/a b.sit"), QStringLiteral("Success"), QString(),
                               QStringLiteral("0")});
    store.NewTask(); // all defaults
    store.SaveTasks(file);

    const QByteArray xml = readFile(file);
    EXPECT_TRUE(xml.contains("class=\"TZTTaskStorage\""));
    for (const char *name : {"ttRanking", "tsCompleted", "stWeekly"})
        EXPECT_TRUE(xml.contains(name)) << name;
    // Two tasks are stored, but only the completed one writes its status; the other has the
    // default.
    EXPECT_EQ(xml.count("name=\"Status\""), 1) << "the default status is left out";

    TZTTaskStorage loaded;
    EXPECT_FALSE(loaded.LoadTasks(file).damaged);
    ASSERT_EQ(loaded.TaskItems()->Count(), 2);
    EXPECT_EQ(loaded.Counter, 2);
    const TZTTaskItem *l = loaded.TaskItems()->Items(0);
    EXPECT_EQ(l->Projects()->List(), t->Projects()->List());
    EXPECT_EQ(l->Comments, t->Comments);
    EXPECT_EQ(l->LastResults()->List(), t->LastResults()->List());
    EXPECT_EQ(l->Status, ztTasks::tsCompleted);
    EXPECT_EQ(l->MinutesInterval, 45u);
    EXPECT_EQ(l->DaysOfTheWeek, 0x41u);
    // The time passes through text, so a small difference is allowed: 1e-9 days is less than a
    // tenth of a millisecond.
    EXPECT_NEAR(l->LastTime, t->LastTime, 1e-9);
    const TZTTaskItem *d = loaded.TaskItems()->Items(1);
    EXPECT_EQ(d->MinutesInterval, 10u);
    EXPECT_EQ(d->Status, ztTasks::tsPending);

    // Written again, the file is the same.
    loaded.SaveTasks(file);
    // Equal to the byte, so loading and saving neither loses anything nor lets the numbers drift a
    // little with each round.
    EXPECT_EQ(readFile(file), xml);
}

TEST_F(TaskStore, DamagedFileIsReportedAndTheBackupReadBack)
{
    TZTTaskStorage store;
    store.NewTask()->Comments = QStringLiteral("first");
    store.SaveTasks(file);
    store.NewTask()->Comments = QStringLiteral("second");
    store.SaveTasks(file); // the first version becomes the backup
    const QString backup = env.path(QStringLiteral("Tasks.~xml"));
    ASSERT_EQ(TZTTaskStorage::BackupName(file), backup);

    QByteArray xml = readFile(file);
    // Cut in half, the file lacks its closing tags and can't be parsed as XML.
    env.writeFile(QStringLiteral("Tasks.xml"), xml.left(xml.size() / 2));

    TZTTaskStorage reread;
    const TTaskFileLoad load = reread.LoadTasks(file);
    EXPECT_TRUE(load.damaged);
    EXPECT_TRUE(load.fromBackup);
    EXPECT_FALSE(load.error.isEmpty());
    // The backup is one save behind, so the second task is lost and only the first comes back.
    ASSERT_EQ(reread.TaskItems()->Count(), 1);
    EXPECT_EQ(reread.TaskItems()->Items(0)->Comments, QStringLiteral("first"));

    // The next save keeps the sound backup rather than the damaged file.
    const QByteArray goodBackup = readFile(backup);
    reread.SaveTasks(file);
    // A save normally turns the existing file into the backup. Doing that here would replace the
    // only good copy with the damaged one.
    EXPECT_EQ(readFile(backup), goodBackup);
    TZTTaskStorage again;
    EXPECT_FALSE(again.LoadTasks(file).damaged);
    EXPECT_EQ(again.TaskItems()->Count(), 1);
}

TEST_F(TaskStore, DamagedFileWithoutBackup)
{
    env.writeFile(QStringLiteral("Tasks.xml"), "<object class=\"TZTTaskStorage\"><property name=\"TaskItems\"");
    TZTTaskStorage store;
    const TTaskFileLoad load = store.LoadTasks(file);
    EXPECT_TRUE(load.damaged);
    EXPECT_FALSE(load.fromBackup);
    // The message names the file, since with no backup to fall back on it is all the user has to
    // go by.
    EXPECT_TRUE(load.error.contains(QStringLiteral("Tasks.xml")));
    EXPECT_EQ(store.TaskItems()->Count(), 0);
}

TEST_F(TaskStore, MissingFileIsAnEmptyList)
{
    TZTTaskStorage store;
    const TTaskFileLoad load = store.LoadTasks(file);
    // No file is the normal state before the first save, so it must not be reported as damage.
    EXPECT_FALSE(load.damaged);
    EXPECT_EQ(store.TaskItems()->Count(), 0);
}

TEST_F(TaskStore, FailedSaveIsReportedAndStaysModified)
{
    TZTTaskPlanner planner;
    // The file's folder is a plain file: nothing can be written there.
    env.writeFile(QStringLiteral("blocked"), "x");
    planner.FileName = env.path(QStringLiteral("blocked/Tasks.xml"));
    planner.AddNewTask(planner.NewTask());
    EXPECT_THROW(planner.Save(), vx::Error);
    // The list still counts as unsaved after the error, so the change isn't mistaken for one
    // already on disk.
    EXPECT_TRUE(planner.Modified);
}

TEST(FormatTaskTime, Values)
{
    EXPECT_EQ(FormatTaskTime(0), QStringLiteral("Never"));
    // A value below 1 has only a time and no day, so it counts as no date just like 0.
    EXPECT_EQ(FormatTaskTime(0.99), QStringLiteral("Never"));
    EXPECT_EQ(FormatTaskTime(0.5, QStringLiteral("%1 um %2"), QStringLiteral("Nie")), QStringLiteral("Nie"));
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 5));
    // The date follows the user's locale, so the expected text is built the same way instead of
    // being fixed here.
    const QString date = QLocale().toString(when.date(), QLocale::ShortFormat);
    // The hour has no leading zero but the minutes do: 9:05, not 09:05 or 9:5.
    EXPECT_EQ(FormatTaskTime(vx::toTDateTime(when)), date + QStringLiteral(" at 9:05"));
    // In a given pattern %1 stands for the date and %2 for the time, so translations can place
    // them freely.
    EXPECT_EQ(FormatTaskTime(vx::toTDateTime(QDateTime(QDate(2024, 3, 5), QTime(21, 30))), QStringLiteral("%1 um %2")),
              date + QStringLiteral(" um 21:30"));
}

} // namespace
