// The planner's main window driven through its widgets.
#include "taskplanner/ztTaskPlannerMain.h"

#include "taskplanner/ztTaskPlanner.h"
#include "taskplanner/ztTaskPlannerSettings.h"
#include "taskplanner/ztTaskPlannerOptions.h"
#include "taskplanner/ztTaskProps.h"

#include "platform/DateTime.h"
#include "platform/Settings.h"
#include "platform/Wait.h"

#include "ModalHelpers.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace ztTasks;

using namespace taskplanner;
using vx::test::MessageBoxAnswerer;
using vx::test::onNextModal;
using vx::test::TestEnv;

namespace {

// Fixture for driving the real window with clicks and keys. A test first prepares `file`, then
// builds the window on it, because the constructor already loads the list, and then compares what
// the list view shows. Widgets and actions are found by object name, so renaming one in the window
// breaks the lookups here.
class PlannerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 13 March 2024 is a Wednesday. With the clock standing at noon, next starts can be
        // compared as exact values, and two calls of Now() in one test give the same time.
        vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 0)));
        TfrmMainTaskPlanner::SetTrayAvailableForTests(1);
        g_UseCloseAsMinimize = true;
    }
    void TearDown() override
    {
        // The clock, the tray override and the close option are shared by the whole process; left
        // as a test set them, they would leak into the next one.
        vx::resetClock();
        TfrmMainTaskPlanner::SetTrayAvailableForTests(-1);
        g_UseCloseAsMinimize = true;
    }

    // Tasks of the file, numbered by the store, each filled by `fill`.
    void writeTasks(const QList<std::function<void(TZTTaskItem &)>> &fills)
    {
        // A new store for each call starts counting at 1 again, so the IDs match the positions in
        // `fills`: three entries give tasks 1, 2 and 3.
        TZTTaskStorage store;
        for (const auto &fill : fills) {
            TZTTaskItem *t = store.NewTask();
            t->Status = ztTasks::tsDisabled; // nothing starts unless a test wants it to
            // Runs after the default status is set, so a test can still choose another status.
            fill(*t);
        }
        store.SaveTasks(file);
    }

    static QTreeView *list(TfrmMainTaskPlanner &w) { return w.findChild<QTreeView *>(QStringLiteral("lvTasks")); }
    static QAction *action(TfrmMainTaskPlanner &w, const char *name)
    {
        return w.findChild<QAction *>(QString::fromLatin1(name));
    }
    static void clickToolButton(TfrmMainTaskPlanner &w, const char *actionName)
    {
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("tbMain"));
        QWidget *button = bar->widgetForAction(action(w, actionName));
        // ASSERT leaves this helper but not the calling test. An action without a button on the
        // toolbar is therefore reported here by name, and the test goes on without the click.
        ASSERT_NE(button, nullptr) << actionName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString cell(TfrmMainTaskPlanner &w, int row, int column)
    {
        // Asks the view's own model for the display text, so row 0 is the first row in the current
        // sort order, not the first task of the file.
        return list(w)->model()->index(row, column).data().toString();
    }
    static QStringList column(TfrmMainTaskPlanner &w, int c)
    {
        QStringList values;
        for (int r = 0; r < list(w)->model()->rowCount(); ++r)
            values << cell(w, r, c);
        return values;
    }
    static void clickHeader(TfrmMainTaskPlanner &w, int section)
    {
        QHeaderView *h = list(w)->header();
        // A header is a scroll area, and its mouse events arrive at the viewport. The point lies
        // five pixels inside the section, since a press right on the border can count as resizing
        // the column.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    }

    TestEnv env;
    // Must stay below `env`: members are initialised in the order of their declaration, and this
    // path is made from it.
    QString file = env.path(QStringLiteral("Tasks.xml"));
};

TEST_F(PlannerWindow, ListShowsTheTasks)
{
    writeTasks({[](TZTTaskItem &t) { t.ScheduleTask = stDaily; },
                [](TZTTaskItem &t) {
                    t.TaskType = ttRanking;
                    t.ScheduleTask = stWeekly;
                    // Bit 0 stands for Monday.
                    t.DaysOfTheWeek = 1;
                    t.Projects()->SetList({QStringLiteral("/home/u/Sites/shop.sit")});
                    // Times count in days, so minus 1 is the same time yesterday and 1.0 / 24 is
                    // one hour.
                    t.LastTime = vx::Now() - 1;
                },
                [](TZTTaskItem &t) {
                    t.TaskType = ttSubmission;
                    t.ScheduleTask = stMonthly;
                    t.Status = ztTasks::tsError;
                    t.Projects()->SetList({QStringLiteral("/a.sit"), QStringLiteral("/b.sit"), QStringLiteral("/c.sit")});
                }});
    TfrmMainTaskPlanner w(file);
    ASSERT_EQ(list(w)->model()->rowCount(), 3);
    EXPECT_EQ(column(w, 0), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The project column has three forms: a fixed text for no project, the bare file name without
    // its folder for one, and a count for more.
    EXPECT_EQ(column(w, 1), QStringList({QStringLiteral("No projects defined"), QStringLiteral("shop.sit"),
                                         QStringLiteral("3 projects")}));
    EXPECT_EQ(column(w, 2), QStringList({QStringLiteral("Analysis"), QStringLiteral("Ranking"), QStringLiteral("Submission")}));
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")}));
    EXPECT_EQ(cell(w, 0, 4), QStringLiteral("Never"));
    EXPECT_EQ(cell(w, 1, 4), FormatTaskTime(vx::Now() - 1));
    // Daily at 13:00 (the new task's start), never run: today.
    EXPECT_EQ(cell(w, 0, 5), FormatTaskTime(vx::Now() + 1.0 / 24));
    EXPECT_EQ(column(w, 6), QStringList({QStringLiteral("Disabled"), QStringLiteral("Disabled"), QStringLiteral("Error")}));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" Task Planner - Running")));
}

TEST_F(PlannerWindow, HeaderSortsNumbersAsNumbersAndTurnsTheDirection)
{
    TZTTaskStorage store;
    // The order is chosen so that file order, number order and text order all differ. Sorted as
    // text, 10 would come before 2 and 9.
    for (int id : {2, 10, 9}) {
        TZTTaskItem *t = store.NewTask();
        t->ID = id;
        t->Status = ztTasks::tsDisabled;
        t->Comments = QString::number(id);
    }
    // Item 1 is task 10. Its different status makes the direction of the later sort by status
    // visible.
    store.TaskItems()->Items(1)->Status = ztTasks::tsError;
    store.SaveTasks(file);
    TfrmMainTaskPlanner w(file);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Until a header is clicked, the rows keep the order of the file.
    EXPECT_EQ(column(w, 0), QStringList({QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("9")}));
    clickHeader(w, 0);
    EXPECT_EQ(column(w, 0), QStringList({QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}));
    clickHeader(w, 0);
    EXPECT_EQ(column(w, 0), QStringList({QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("2")}));
    // The direction is shared by all columns: ascending again, now by status.
    clickHeader(w, 6);
    EXPECT_EQ(column(w, 6), QStringList({QStringLiteral("Disabled"), QStringLiteral("Disabled"), QStringLiteral("Error")}));
}

// Completed tasks go without a question, active ones stay without a question, and the others are
// asked about from the last row to the first. The "to All" answers settle the remaining tasks,
// which is why three open tasks still give a single question.
TEST_F(PlannerWindow, DeleteSelection)
{
    using B = QMessageBox;
    struct Case
    {
        const char *name;
        QList<TTaskStatus> statuses;
        QList<B::StandardButton> answers;
        QStringList remaining; // IDs
        // Counts the boxes of one whole deletion. A surplus box would be answered No by the
        // answerer and show up as a wrong count here.
        int questions;
    };
    const Case cases[] = {
        {"completed, active and pending: Yes", {ztTasks::tsCompleted, ztTasks::tsActive, ztTasks::tsPending}, {B::Yes}, {QStringLiteral("2")}, 1},
        {"completed, active and pending: No", {ztTasks::tsCompleted, ztTasks::tsActive, ztTasks::tsPending}, {B::No},
         {QStringLiteral("2"), QStringLiteral("3")}, 1},
        {"Yes to All", {ztTasks::tsPending, ztTasks::tsError, ztTasks::tsDisabled}, {B::YesToAll}, {}, 1},
        {"No to All", {ztTasks::tsPending, ztTasks::tsError, ztTasks::tsDisabled}, {B::NoToAll},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 1},
        {"last first: No, then Yes", {ztTasks::tsPending, ztTasks::tsPending}, {B::No, B::Yes}, {QStringLiteral("2")}, 2},
    };
    for (const Case &c : cases) {
        QList<std::function<void(TZTTaskItem &)>> fills;
        for (TTaskStatus s : c.statuses)
            fills << [s](TZTTaskItem &t) { t.Status = s; };
        writeTasks(fills);
        TfrmMainTaskPlanner w(file);
        // These lists hold pending tasks, which must keep the status they were given until the
        // deletion looks at them.
        w.Suspend();
        w.show();
        list(w)->selectAll();
        // Must exist before the click: the click does not return while a message box is open, and
        // the answerer's timer fires inside that box's event loop.
        MessageBoxAnswerer answerer(c.answers);
        clickToolButton(w, "acDeleteTask");
        EXPECT_EQ(column(w, 0), c.remaining) << c.name;
        // ASSERT, because the checks below read the first entry and need one to be there.
        ASSERT_EQ(answerer.texts.size(), c.questions) << c.name;
        // The last task is asked about first, and its ID equals the number of tasks: with three
        // statuses the first question names #3.
        EXPECT_TRUE(answerer.texts.first().startsWith(
            QStringLiteral("The task #%1 was not completed.").arg(c.statuses.size())))
            << c.name;
        EXPECT_TRUE(answerer.buttons.first() & B::YesToAll) << c.name;
        // Holds for "No to All" as well, where no row goes, so this flag alone does not tell that
        // a task was deleted.
        EXPECT_TRUE(w.Planner()->Modified) << c.name;
    }

    // One task selected: only Yes and No.
    writeTasks({[](TZTTaskItem &t) { t.Status = ztTasks::tsPending; }, [](TZTTaskItem &t) { t.Status = ztTasks::tsPending; }});
    TfrmMainTaskPlanner w(file);
    w.Suspend();
    w.show();
    w.activateWindow();
    // Keyboard shortcuts reach a window's actions only while that window is active; without the
    // wait Ctrl+Delete could get lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    list(w)->setCurrentIndex(list(w)->model()->index(1, 0));
    MessageBoxAnswerer answerer({B::Yes});
    QTest::keyClick(list(w), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(column(w, 0), QStringList({QStringLiteral("1")}));
    ASSERT_EQ(answerer.buttons.size(), 1);
    // Compared for equality, not with a mask as above, so an extra "to All" button would fail
    // here.
    EXPECT_EQ(answerer.buttons.first(), B::Yes | B::No);
}

TEST_F(PlannerWindow, NewTaskCancelledLeavesNoRowAndUsesUpItsNumber)
{
    // The file does not exist yet, so the planner starts with an empty list.
    TfrmMainTaskPlanner w(file);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Registered before the click, which returns only after the dialog has closed. The helper acts
    // once, so the second dialog below needs its own call.
    onNextModal<TfrmTaskProps>([](TfrmTaskProps *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Task"));
        EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("lblTaskID"))->text(), QStringLiteral("Task #1"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    clickToolButton(w, "acNewTask");
    EXPECT_EQ(list(w)->model()->rowCount(), 0);

    onNextModal<TfrmTaskProps>([](TfrmTaskProps *d) {
        // Number 1 was given out when the cancelled dialog opened and is not used again.
        EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("lblTaskID"))->text(), QStringLiteral("Task #2"));
        auto *schedule = d->findChild<QComboBox *>(QStringLiteral("cbSchedule"));
        schedule->setFocus();
        QTest::keyClick(schedule, Qt::Key_Down); // Daily
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // The dialog took the activation away; the window needs it back before Ctrl+N can work.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(list(w), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(list(w)->model()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(w, 0, 3), QStringLiteral("Daily"));
    EXPECT_TRUE(w.Planner()->Modified);
}

TEST_F(PlannerWindow, CloseKeepsThePlannerInTheTray)
{
    TfrmMainTaskPlanner w(file);
    QSignalSpy finished(&w, &TfrmMainTaskPlanner::Finished);
    w.show();
    // With the tray available and closing set to minimise, close() merely hides the window.
    // Finished stays silent, so the planner goes on running.
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(finished.count(), 0);
    // A double click on the tray icon brings it back.
    auto *tray = w.findChild<QSystemTrayIcon *>();
    ASSERT_NE(tray, nullptr);
    // Emits the icon's signal directly, so the test needs no visible tray on the desktop it runs
    // on.
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());

    // Minimising hides it into the tray as well.
    w.showMinimized();
    // The window hides some time after the minimise call, not within it, so the test polls for up
    // to five seconds.
    EXPECT_TRUE(vx::waitUntil([&] { return !w.isVisible(); }, 5000));
}

TEST_F(PlannerWindow, CloseWithoutTrayStopsRunsAndSaves)
{
    // SetUp has made the tray available, so it is this option alone that turns close() into a real
    // end here.
    g_UseCloseAsMinimize = false;
    // Sleeps far longer than the test takes, so the run is certainly still going when the window
    // closes.
    const QString program = env.writeFile(QStringLiteral("bin/vantrix11"), "#!/bin/sh\nsleep 60\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeTasks({[](TZTTaskItem &) {}});
    TfrmMainTaskPlanner w(file);
    w.Planner()->Runner()->SetProgramPath(program);
    // Set before the run starts. A short grace time keeps close() from waiting long for the
    // sleeping script.
    w.Planner()->Runner()->SetStopGraceMs(200);
    QSignalSpy finished(&w, &TfrmMainTaskPlanner::Finished);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    list(w)->setCurrentIndex(list(w)->model()->index(0, 0));
    QTest::keyClick(list(w), Qt::Key_F9);
    EXPECT_EQ(cell(w, 0, 6), QStringLiteral("Active"));
    w.close();
    EXPECT_EQ(finished.count(), 1);
    // Checked without processing events in between: close() itself has to see the run ended before
    // it returns.
    EXPECT_EQ(w.Planner()->Runner()->RunningCount(), 0);
    EXPECT_EQ(cell(w, 0, 6), QStringLiteral("Error"));
    // A second store reads the file from disk. Finding Error there, not Active, shows that the
    // list was saved after the run was stopped, so that order must be kept.
    TZTTaskStorage saved;
    saved.LoadTasks(file);
    EXPECT_EQ(saved.TaskItems()->Items(0)->Status, ztTasks::tsError);
}

TEST_F(PlannerWindow, PausedPlannerStartsNothingAndCatchesUpOnceWhenResumed)
{
    // Writes a single 0 to a log named by its second and third arguments joined, then ends, so a
    // started run is over quickly.
    const QString program = env.writeFile(QStringLiteral("bin/vantrix11"), "#!/bin/sh\nprintf '0' > \"$2$3.log\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeTasks({[](TZTTaskItem &t) {
        t.Status = ztTasks::tsPending;
        t.ScheduleTask = stDaily;
        t.DaysInterval = 1;
        // A day has 1440 minutes, so this is one minute after the fixed noon. The start is still
        // ahead when the window loads the list.
        t.StartTime = vx::Now() + 1.0 / 1440; // 12:01 today
    }});
    TfrmMainTaskPlanner w(file);
    w.Planner()->Runner()->SetProgramPath(program);
    QSignalSpy started(w.Planner()->Runner(), &TZTTaskRunner::TaskStarted);
    w.show();
    action(w, "acPause")->trigger();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - Stopped")));
    EXPECT_EQ(action(w, "acPause")->text(), QStringLiteral("Restart Vantrix Task Planner"));

    // Moves the clock past the 12:01 start while the planner is paused, so the task is overdue.
    // TimerTick is called by hand, which saves waiting for the real timer.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 5)));
    w.TimerTick();
    EXPECT_EQ(started.count(), 0);

    action(w, "acPause")->trigger();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - Running")));
    w.TimerTick();
    // The missed start is made up for at the first tick after resuming, although its minute passed
    // four minutes ago.
    EXPECT_EQ(started.count(), 1);
    // The run must be over before the next ticks; while it was still going, they would not show
    // that the finished task stays unstarted.
    ASSERT_TRUE(vx::waitUntil([&] { return w.Planner()->Runner()->RunningCount() == 0; }, 20000));
    w.TimerTick();
    w.TimerTick();
    EXPECT_EQ(started.count(), 1);
    // The next start follows the schedule, not the late run: started at 12:05 on the 13th, the
    // task is next due at 12:01 on the 14th.
    EXPECT_EQ(cell(w, 0, 5), FormatTaskTime(vx::toTDateTime(QDateTime(QDate(2024, 3, 14), QTime(12, 1)))));
    // The timer saved the list.
    EXPECT_FALSE(w.Planner()->Modified);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(PlannerWindow, DamagedFileIsReported)
{
    writeTasks({[](TZTTaskItem &) {}, [](TZTTaskItem &) {}});
    // Read and written again, the sound list becomes the backup.
    TZTTaskStorage store;
    store.LoadTasks(file);
    store.SaveTasks(file);
    QFile f(file);
    // WriteOnly empties the file first, so all that is left is an opening tag that is never
    // closed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<object class=\"TZTTaskStorage\"");
    f.close();

    TfrmMainTaskPlanner w(file);
    // The constructor only records the damage, and the two rows already come from the backup. The
    // message waits for ReportLoadProblem, so the answerer can be set up in between.
    EXPECT_TRUE(w.LoadResult().damaged);
    EXPECT_EQ(list(w)->model()->rowCount(), 2);
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    w.ReportLoadProblem();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("backup"))) << answerer.texts.first().toStdString();
}

TEST_F(PlannerWindow, OptionsSetAutostartAndCloseBehaviour)
{
    TfrmMainTaskPlanner w(file);
    w.show();
    onNextModal<TfrmOptions>([](TfrmOptions *d) {
        auto *startup = d->findChild<QCheckBox *>(QStringLiteral("chkRunAtStartup"));
        auto *close = d->findChild<QCheckBox *>(QStringLiteral("chkCloseAsMinimize"));
        EXPECT_FALSE(startup->isChecked());
        EXPECT_TRUE(close->isChecked());
        startup->setFocus();
        // Space toggles a check box as a user would: startup goes from off to on, close from on to
        // off.
        QTest::keyClick(startup, Qt::Key_Space);
        QTest::keyClick(close, Qt::Key_Space);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    clickToolButton(w, "acOptions");
    // OK changes the running program and the stored settings alike. TearDown puts the global back
    // for the next test.
    EXPECT_FALSE(g_UseCloseAsMinimize);
    EXPECT_FALSE(vx::openSettings(ProductTitle())->value(QStringLiteral("Settings/g_UseCloseAsMinimize")).toBool());
    ASSERT_TRUE(IsAutostartEnabled());
    QFile entry(AutostartFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // Path and argument are quoted separately, so a path with spaces remains one word. The /bg
    // argument asks for the background start.
    EXPECT_TRUE(entry.readAll().contains(("Exec=\"" + QCoreApplication::applicationFilePath() + "\" \"/bg\"").toUtf8()));

    onNextModal<TfrmOptions>([](TfrmOptions *d) {
        auto *startup = d->findChild<QCheckBox *>(QStringLiteral("chkRunAtStartup"));
        // A newly opened dialog shows the autostart state left by the first one; unticking it
        // takes the autostart away again.
        EXPECT_TRUE(startup->isChecked());
        QTest::keyClick(startup, Qt::Key_Space);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    clickToolButton(w, "acOptions");
    EXPECT_FALSE(IsAutostartEnabled());
}

} // namespace
