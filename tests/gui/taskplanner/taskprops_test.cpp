// "Task Properties" driven through its controls.
#include "taskplanner/ztTaskProps.h"

#include "core/ztUtilsText.h"
#include "platform/DateTime.h"

#include "ModalHelpers.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace ztTasks;

using namespace taskplanner;
using vx::test::MessageBoxAnswerer;
using vx::test::TestEnv;

namespace {

// Fixture for the dialog on its own, without the main window. Tests hand it a task, work its
// controls by object name and then look at the preview label, the file list or the task that
// WriteTask fills. The clock stands at noon on Wednesday, 13 March 2024, which the expected start
// dates count from.
class TaskDialog : public ::testing::Test
{
protected:
    void SetUp() override { vx::setFixedNow(QDateTime(QDate(2024, 3, 13), QTime(12, 0))); }
    void TearDown() override { vx::resetClock(); }

    template <class T>
    static T *child(QWidget &d, const char *name)
    {
        T *w = d.findChild<T *>(QString::fromLatin1(name));
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A wrong name
        // is reported here first, but the null pointer still goes back to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QString preview(TfrmTaskProps &d) { return child<QLabel>(d, "lblNextStart")->text(); }
    // On the box of a check box or radio button, on the middle of anything else.
    static void click(QWidget &d, const char *name)
    {
        QWidget *w = child<QWidget>(d, name);
        // These two react to clicks on the indicator and its label only. Stretched by a layout,
        // the middle of the widget can lie beyond both, so the click goes near the left edge.
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        else
            QTest::mouseClick(w, Qt::LeftButton);
    }
    static void chooseSchedule(TfrmTaskProps &d, int index)
    {
        auto *combo = child<QComboBox>(d, "cbSchedule");
        combo->setFocus();
        // Moves one entry per key press, so the dialog sees the changes a user would cause. The
        // schedule constants serve as list positions; an index outside the list would keep the
        // loop running for ever.
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    TestEnv env;
};

TEST_F(TaskDialog, PreviewForEachScheduleKind)
{
    TZTTaskItem task;
    task.StartTime = vx::toTDateTime(QDateTime(QDate(2024, 3, 13), QTime(15, 30)));
    TfrmTaskProps d(&task, true);
    d.show();
    // Formatted with the same short locale format as the label, so the test does not depend on the
    // date style of the machine.
    const QString today = QLocale().toString(QDate(2024, 3, 13), QLocale::ShortFormat);
    // 15:30 is still ahead of the fixed noon, so the start falls on the same day.
    EXPECT_EQ(preview(d), QStringLiteral("The task will start the next time on %1 at 15:30").arg(today));

    chooseSchedule(d, stDaily);
    EXPECT_EQ(child<QStackedWidget>(d, "pcSchedule")->currentWidget(), child<QWidget>(d, "gbDaily"));
    EXPECT_EQ(preview(d), QStringLiteral("The task will start the next time on %1 at 15:30").arg(today));

    // Weekly on Monday only (as the dialog starts), then on no day at all.
    chooseSchedule(d, stWeekly);
    // The first Monday after Wednesday the 13th is the 18th.
    const QString monday = QLocale().toString(QDate(2024, 3, 18), QLocale::ShortFormat);
    EXPECT_EQ(preview(d), QStringLiteral("The task will start the next time on %1 at 15:30").arg(monday));
    click(d, "chkMon");
    EXPECT_EQ(preview(d), QStringLiteral("The task will never start"));

    chooseSchedule(d, stMonthly);
    auto *day = child<QSpinBox>(d, "seDayOfMonth");
    day->setFocus();
    // Selects the old day first, so that the typed 20 replaces it and is not added to its digits.
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, QStringLiteral("20"));
    EXPECT_EQ(preview(d), QStringLiteral("The task will start the next time on %1 at 15:30")
                              .arg(QLocale().toString(QDate(2024, 3, 20), QLocale::ShortFormat)));

    // An end date before the next start.
    click(d, "chkEndDate");
    EXPECT_TRUE(child<QDateEdit>(d, "dtpEndDate")->isEnabled());
    // The end date is left as the dialog proposes it. That date lies before the 20th, so no start
    // remains.
    EXPECT_EQ(preview(d), QStringLiteral("The task will never start"));
}

TEST_F(TaskDialog, LoadsAndWritesTheTask)
{
    TZTTaskItem task;
    task.ID = 7;
    task.TaskType = ttSubmission;
    task.Status = ztTasks::tsError;
    task.ScheduleTask = stWeekly;
    task.WeeksInterval = 3;
    // 0x14 is binary 10100: bit 2 and bit 4, counted from Monday as bit 0.
    task.DaysOfTheWeek = 0x14; // Wednesday and Friday
    task.StartTime = vx::toTDateTime(QDateTime(QDate(2024, 3, 20), QTime(8, 15)));
    task.LastTime = vx::Now() - 1;
    task.Comments = QStringLiteral("note");
    task.LastResults()->SetList({QStringLiteral("/a.sit"), QStringLiteral("Success"), QString(), QStringLiteral("0")});
    TfrmTaskProps d(&task, false);
    d.show();

    EXPECT_EQ(d.windowTitle(), QStringLiteral("Task Properties"));
    EXPECT_EQ(child<QLabel>(d, "lblTaskID")->text(), QStringLiteral("Task #7"));
    EXPECT_TRUE(child<QRadioButton>(d, "rbSubmission")->isChecked());
    // Error is not among the statuses a user can pick, so the box shows no choice.
    EXPECT_EQ(child<QComboBox>(d, "cbStatus")->currentIndex(), -1);
    EXPECT_EQ(child<QSpinBox>(d, "seWeeks")->value(), 3);
    EXPECT_TRUE(child<QCheckBox>(d, "chkWed")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "chkMon")->isChecked());
    EXPECT_EQ(child<QDateEdit>(d, "dtpDate")->date(), QDate(2024, 3, 20));
    // The log shows the results line by line; the fourth entry, "0", is left out.
    EXPECT_EQ(child<QPlainTextEdit>(d, "memLog")->toPlainText(), QStringLiteral("/a.sit\nSuccess\n"));

    EXPECT_EQ(child<QTimeEdit>(d, "dtpTime")->time(), QTime(8, 15));
    // Changes the date alone. Date and time have separate controls, and WriteTask joins them
    // again: 2 April with the untouched 8:15.
    child<QDateEdit>(d, "dtpDate")->setDate(QDate(2024, 4, 2));

    click(d, "rbRanking");
    click(d, "chkSat");
    TZTTaskItem out;
    // A status the dialog could not have produced, so a write to this field would be noticed.
    out.Status = ztTasks::tsFailed;
    d.WriteTask(&out);
    EXPECT_EQ(out.TaskType, ttRanking);
    EXPECT_EQ(out.Status, ztTasks::tsFailed) << "no status chosen, none written";
    EXPECT_EQ(out.ScheduleTask, stWeekly);
    // Saturday is bit 5, so 0x14 with 0x20 added gives 0x34.
    EXPECT_EQ(out.DaysOfTheWeek, 0x34u);
    EXPECT_EQ(out.WeeksInterval, 3);
    EXPECT_EQ(out.DaysInterval, 1);
    // Twelve bits set, one for each month. The values of the other schedule kinds are in the
    // result too, although the task is weekly.
    EXPECT_EQ(out.Months, 0xFFFu);
    EXPECT_EQ(out.Comments, QStringLiteral("note"));
    EXPECT_EQ(vx::toQDateTime(out.StartTime), QDateTime(QDate(2024, 4, 2), QTime(8, 15)));

    auto *status = child<QComboBox>(d, "cbStatus");
    status->setCurrentIndex(2);
    d.WriteTask(&out);
    EXPECT_EQ(out.Status, ztTasks::tsDisabled);
}

TEST_F(TaskDialog, ProjectFiles)
{
    const QString folder = env.path(QStringLiteral("Sites/"));
    const QString a = env.writeFile(QStringLiteral("Sites/a.sit"), QByteArray(2048, 'x'));
    env.writeFile(QStringLiteral("Sites/b.sit"), "b");
    TZTTaskItem task;
    // The second file is not on disk. It still gets a row, with an empty size.
    task.Projects()->SetList({a, folder + QStringLiteral("gone.sit")});
    TfrmTaskProps d(&task, false);
    d.show();
    auto *view = child<QTreeView>(d, "lvProjects");
    auto *model = view->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("a.sit"));
    EXPECT_EQ(model->index(0, 1).data().toString(), folder);
    EXPECT_EQ(model->index(0, 2).data().toString(), FormatFileSize(QString(), 2048));
    EXPECT_EQ(model->index(1, 2).data().toString(), QString());
    // Editing needs a current row and none is chosen yet, while clearing just needs the list to
    // have rows.
    EXPECT_FALSE(child<QPushButton>(d, "btnEdit")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(d, "btnClear")->isEnabled());

    // The same file again (other letter case) is not added twice.
    static_cast<ProjectFilesModel *>(model)->AddPaths({folder + QStringLiteral("A.SIT"), folder + QStringLiteral("b.sit")});
    // Two paths were offered and one was added: A.SIT counts as the a.sit already listed.
    EXPECT_EQ(model->rowCount(), 3);

    // Renaming takes only a file that exists in the row's folder; Enter does
    // not close the dialog.
    struct Rename
    {
        const char *typed;
        const char *shown;
    };
    // The order matters, as the rounds share row 0: two refused names leave a.sit, then b.sit
    // replaces it. Spaces around the name are dropped. The second name leads to an existing file
    // but is refused for its folder part.
    for (const Rename &r : {Rename{"  nothing.sit ", "a.sit"}, Rename{"../Sites/b.sit", "a.sit"}, Rename{" b.sit ", "b.sit"}}) {
        view->setCurrentIndex(model->index(0, 0));
        click(d, "btnEdit");
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(model->index(0, 0)));
        ASSERT_NE(editor, nullptr) << r.typed;
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(r.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view takes the edit when events flow
        // The closed editor is deleted later, and processEvents alone may leave that pending.
        // Clearing it here makes the next round find its own editor, not the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(model->index(0, 0).data().toString(), QString::fromLatin1(r.shown)) << r.typed;
        EXPECT_TRUE(d.isVisible()) << r.typed;
    }

    // Row 1 is still gone.sit, since the renaming touched row 0 only.
    view->setCurrentIndex(model->index(1, 0));
    click(d, "btnDelete");
    EXPECT_EQ(model->rowCount(), 2);

    {
        // The block ends this answerer before the next one starts; two alive at once would both
        // react to the same box.
        MessageBoxAnswerer no({QMessageBox::No});
        click(d, "btnClear");
        EXPECT_EQ(model->rowCount(), 2);
    }
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        click(d, "btnClear");
        // Comparing the whole list also shows that exactly one question was asked.
        EXPECT_EQ(yes.texts, QStringList({QStringLiteral("Are you sure you want to delete all the items?")}));
        EXPECT_EQ(model->rowCount(), 0);
    }
    EXPECT_FALSE(child<QPushButton>(d, "btnClear")->isEnabled());
}

} // namespace
