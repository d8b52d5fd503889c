// The project properties dialog: the access page's location type and port,
// the required boxes, the competitor limit, and the scheduled jobs written to
// the crontab after OK, whose failure keeps the edits.
#include "SetupFixture.h"

#include "core/ztAutostartJobs.h"
#include "core/ztClasses.h"
#include "platform/DateTime.h"
#include "platform/DesktopEntry.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"
#include "shell/ztTaskTrigger.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QDateEdit>
#include <QListView>
#include <QScopeGuard>
#include <QTimeEdit>

using vx::test::SetupFixture;

namespace {

// Fixture for the project properties dialog. Each test starts from a project that would pass the
// check behind OK, then changes just what it is about. The dialogs hold a pointer to the project,
// and as locals of the test body they are gone before this member is destroyed.
class Properties : public SetupFixture
{
protected:
    // The base set-up runs first, then the path is built from docs. fillRequired matters to the
    // tests that press OK: with a required box left empty the dialog would refuse to close and
    // show a message they don't expect.
    void SetUp() override
    {
        SetupFixture::SetUp();
        file = docs + QStringLiteral("/site.sit");
        fillRequired(project);
    }

    // Moves a combo box to an entry with the arrow keys, as a user does; each
    // step is a choice the box reports.
    static void choose(QComboBox *box, int index)
    {
        // Real key presses are used because setCurrentIndex emits currentIndexChanged but not
        // activated, so code listening for a user's choice would not hear it.
        box->setFocus();
        // The start is read once, since the key presses change currentIndex. At most one of the
        // loops runs: from 1 to 3 sends two Downs, from 3 to 1 two Ups, and an equal index sends
        // nothing. The count holds as long as no entry in between is disabled, because the arrow
        // keys skip those.
        const int from = box->currentIndex();
        for (int i = from; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        for (int i = from; i > index; --i)
            QTest::keyClick(box, Qt::Key_Up);
    }

    // Picks an entry from the box's open list with the mouse.
    static void pick(QComboBox *box, int index)
    {
        // The list has to be open before its rows have a place on screen. scrollTo brings the row
        // into view first, as visualRect can lie outside the viewport for a row further down. The
        // click goes to the viewport because that is where item views take mouse input and what
        // visualRect is measured in.
        box->showPopup();
        QAbstractItemView *view = box->view();
        const QModelIndex item = view->model()->index(index, 0);
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    }

    TZTProject project;
    QString file;
};

} // namespace

TEST_F(Properties, LocationTypeSetsThePortOnlyWhenTheUserChangesIt)
{
    project.LocationType = tlFTP;
    project.HostName = QStringLiteral("127.0.0.1");
    // 2222 is neither 21 nor 22, so a port overwritten while the dialog loads would show at once.
    project.HostPort = 2222;
    project.LocationVerified = 1;
    TfrmProjectProperties dialog(&project, file);
    dialog.show();
    QWidget *a = dialog.Pages()->Access;
    EXPECT_EQ(child<QSpinBox>(a, "edtPort")->value(), 2222) << "a loaded port stays";
    EXPECT_EQ(dialog.Pages()->LocationVerified(), 1);
    // isVisibleTo asks whether the label would show if its page did. isVisible would also be false
    // merely because another tab is in front.
    EXPECT_TRUE(child<QLabel>(a, "lblFtpClearText")->isVisibleTo(dialog.Pages()->Access));

    // One change of type by the user has three effects: the port goes from 2222 to 22, the
    // verified state falls from 1 to 0, and the label about clear text disappears.
    choose(child<QComboBox>(a, "cbLocationType"), int(tlSFTP));
    EXPECT_EQ(child<QSpinBox>(a, "edtPort")->value(), 22);
    EXPECT_EQ(dialog.Pages()->LocationVerified(), 0);
    EXPECT_EQ(child<QLabel>(a, "lblConnectionVerified")->text(), QStringLiteral("Connection is not verified."));
    EXPECT_FALSE(child<QLabel>(a, "lblFtpClearText")->isVisibleTo(dialog.Pages()->Access));

    // Going back to FTP gives 21 and not the 2222 that was loaded, so the earlier port is not
    // remembered across a change of type.
    choose(child<QComboBox>(a, "cbLocationType"), int(tlFTP));
    EXPECT_EQ(child<QSpinBox>(a, "edtPort")->value(), 21);

    // Another port typed by hand is written back.
    child<QSpinBox>(a, "edtPort")->selectAll();
    // With the old text selected, the typed digits replace the 21 instead of being added to it.
    QTest::keyClicks(child<QSpinBox>(a, "edtPort"), QStringLiteral("2121"));
    QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // OK by itself just accepts the dialog here. The test copies the values into the project with
    // a call of its own, after it knows that the dialog was accepted.
    dialog.SaveToProject();
    EXPECT_EQ(project.HostPort, 2121);
    EXPECT_EQ(project.LocationType, tlFTP);
}

TEST_F(Properties, AnEmptyRequiredBoxKeepsTheDialogOpenOnItsPage)
{
    TfrmProjectProperties dialog(&project, file);
    dialog.show();
    QWidget *w = dialog.Pages()->Website;
    // Starting on another page makes the jump visible. Had the dialog been on the website page
    // already, the index check below would prove nothing.
    child<QTabWidget>(&dialog, "PageControl")->setCurrentIndex(TProjectPages::pgCompetitors);
    // An index of -1 leaves the box without a choice. The other required boxes stay filled, which
    // is why exactly one message is expected.
    child<QComboBox>(w, "cbCountry")->setCurrentIndex(-1);
    QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(child<QTabWidget>(&dialog, "PageControl")->currentIndex(), int(TProjectPages::pgWebsite));
    // focusWidget gives the child that has the focus within the dialog, even when the window
    // system has not made the window active.
    EXPECT_EQ(dialog.focusWidget(), child<QComboBox>(w, "cbCountry"));
}

// The side buttons' failures: what failed is the message (never the title
// bar), why follows when the fetcher knows.
TEST_F(Properties, AFailedFetchSaysWhatFailedAndWhy)
{
    const auto savedShot = TfrmProjectProperties::TakeScreenshot;
    const auto savedMetrics = TfrmProjectProperties::ImportMetrics;
    // The lambdas capture this by reference, so the loop can set a new reason for each case
    // without replacing the hooks again.
    QString why;
    // Returning false reports the failure and error carries the reason. The reason may be empty,
    // which is a case of its own in the table below.
    TfrmProjectProperties::TakeScreenshot = [&](QWidget *, const QString &, const QString &, QString &error) {
        error = why;
        return false;
    };
    TfrmProjectProperties::ImportMetrics = [&](QWidget *, TZTProject *, const QString &, QString &error) {
        error = why;
        return false;
    };
    struct Case
    {
        const char *button, *why, *message;
    };
    // An empty reason must give the first sentence alone, without a line break at the end. A known
    // reason follows on a second line.
    const Case cases[] = {
        {"btnUpdateSiteAge", "", "Could not retrieve the web site information."},
        {"btnUpdateSiteAge", "The web archive has no date for this site.",
         "Could not retrieve the web site information.\nThe web archive has no date for this site."},
        {"btnUpdateScreenshot", "", "Could not update the screenshot"},
    };
    TfrmProjectProperties dialog(&project, file);
    dialog.show();
    for (const Case &c : cases) {
        // Both lists collect across cases, so they are emptied before each click. Otherwise
        // first() would return the text of the case before.
        messages.clear();
        titles.clear();
        why = QString::fromLatin1(c.why);
        QTest::mouseClick(child<QPushButton>(&dialog, c.button), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1) << c.button;
        EXPECT_EQ(messages.first(), QString::fromLatin1(c.message)) << c.button;
        EXPECT_EQ(titles.first(), QStringLiteral("Vantrix 11")) << c.button;
    }
    TfrmProjectProperties::TakeScreenshot = savedShot;
    TfrmProjectProperties::ImportMetrics = savedMetrics;
}

TEST_F(Properties, CompetitorLinesStopAtTen)
{
    TfrmProjectProperties dialog(&project, file);
    dialog.show();
    QWidget *c = dialog.Pages()->Competitors;
    child<QTabWidget>(&dialog, "PageControl")->setCurrentIndex(TProjectPages::pgCompetitors);
    // An edit that is disabled takes no key presses, so manual entry is switched on and checked
    // before the typing starts.
    QTest::mouseClick(child<QRadioButton>(c, "rbCompetManual"), Qt::LeftButton);
    ASSERT_TRUE(child<QPlainTextEdit>(c, "memCompetitors")->isEnabled());
    QPlainTextEdit *edit = child<QPlainTextEdit>(c, "memCompetitors");
    // The Return after the tenth address is deliberate: it tries to open the eleventh line that
    // the limit has to prevent.
    for (int i = 1; i <= 10; ++i) {
        QTest::keyClicks(edit, QStringLiteral("http://rival%1.example/").arg(i));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QTest::keyClicks(edit, QStringLiteral("http://rival11.example/"));
    QStringList lines = dialog.Pages()->CompetitorLines();
    // contains compares whole lines, so it would miss the eleventh address if it were joined to
    // another one. The count and the comparison are both needed.
    ASSERT_EQ(lines.size(), TProjectPages::MaxCompetitorLines);
    EXPECT_FALSE(lines.contains(QStringLiteral("http://rival11.example/")));

    // A paste of eleven lines keeps the first ten.
    edit->clear();
    QStringList pasted;
    for (int i = 1; i <= 11; ++i)
        pasted << QStringLiteral("http://rival%1.example/").arg(i);
    // The text arrives as one insertion with ten line breaks and no Return key, so a limit that
    // acted on key presses alone would let it through.
    edit->insertPlainText(pasted.join(QLatin1Char('\n')));
    lines = dialog.Pages()->CompetitorLines();
    EXPECT_EQ(lines, pasted.mid(0, 10));
}

// Schedules made in the trigger dialog reach the crontab (weekly, once) and
// the autostart folder (at logon) after OK, and the dialog reads them back
// when it opens again; a "once" whose time has passed is refused.
TEST_F(Properties, ScheduledRankingGoesToTheCrontab)
{
    // This line belongs to someone else. It is checked before and after saving, because writing
    // the project's jobs must leave foreign lines as they are.
    crontab = QStringLiteral("0 1 * * * /usr/bin/backup\n");
    const QDate today(2031, 3, 6), tomorrow(2031, 3, 7);
    // The clock stands at 10:00 on 6 March 2031, so 04:15 has passed for that day and the next one
    // is on 7 March. The tests of the default date and of the refused date both depend on this.
    vx::setFixedNow(QDateTime(today, QTime(10, 0)));
    // The guard puts the clock back when an ASSERT leaves the test early too. A clock left fixed
    // would carry over into later tests.
    const auto resetClock = qScopeGuard([] { vx::resetClock(); });
    // The three parts follow the order in which the triggers are made below. The same text is
    // expected after reading back, so that order has to survive being split between the crontab
    // and the autostart folder.
    const QString scheduled = QStringLiteral("At 04:15 every Mon, Fri; Once at 04:15 on 7 Mar 2031; At logon");
    TfrmProjectProperties dialog(&project, file);
    dialog.show();
    QWidget *d = dialog.Pages()->Advanced;
    child<QTabWidget>(&dialog, "PageControl")->setCurrentIndex(TProjectPages::pgAdvanced);
    EXPECT_EQ(child<QLabel>(d, "lblRankingSchedule")->text(), QStringLiteral("Task not scheduled"));
    vx::test::saveScreenshot(&dialog, QStringLiteral("properties_advanced"));

    // The handler is set up before the click on btnRankingSettings further down, because that
    // click does not return until the trigger editor has closed.
    onModal([this, today, tomorrow](QWidget *w) {
        auto *editor = qobject_cast<TfrmTaskTrigger *>(w);
        // An ASSERT in this lambda leaves the lambda and not the test, so the checks after the
        // click still run.
        ASSERT_TRUE(editor);
        QWidget *t = editor;
        auto *type = child<QComboBox>(t, "cbScheduleType");
        auto *date = child<QDateEdit>(t, "edtDate");
        auto *time = child<QTimeEdit>(t, "edtTime");
        EXPECT_TRUE(child<QLabel>(t, "lblAccountNote")->text().contains(QStringLiteral("password")));
        // The positions picked below rest on this list: 1 is weekly, 3 is once and 4 is at logon.
        EXPECT_EQ(type->count(), 5) << "no \"when idle\"";

        QTest::mouseClick(child<QPushButton>(t, "btnNewTrigger"), Qt::LeftButton);
        time->setTime(QTime(4, 15));
        pick(type, 1); // weekly
        QTest::mouseClick(child<QCheckBox>(t, "chkMon"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(t, "chkFri"), Qt::LeftButton);
        // Cron fields are minute, hour, day, month and weekday. 04:15 gives 15 and 4, the day and
        // month stay open, and Monday and Friday are 1 and 5. The clicks toggle the boxes, so the
        // result also shows that no weekday was ticked beforehand.
        EXPECT_TRUE(child<QLabel>(t, "lblCronLine")->text().contains(QStringLiteral("15 4 * * 1,5")));
        EXPECT_FALSE(date->isVisible());

        QTest::mouseClick(child<QPushButton>(t, "btnNewTrigger"), Qt::LeftButton);
        pick(type, 3); // once: the next day its time comes
        EXPECT_TRUE(date->isVisible());
        EXPECT_EQ(date->date(), tomorrow);
        time->setTime(QTime(4, 15));
        // 7 March turns into day 7 and month 3. Cron has no field for a year, which is why the
        // line written to the table needs the extra test checked further down.
        EXPECT_TRUE(child<QLabel>(t, "lblCronLine")->text().contains(QStringLiteral("15 4 7 3 *")))
            << child<QLabel>(t, "lblCronLine")->text().toStdString();

        QTest::mouseClick(child<QPushButton>(t, "btnNewTrigger"), Qt::LeftButton);
        pick(type, 4); // at logon
        EXPECT_FALSE(time->isVisible());
        EXPECT_FALSE(date->isVisible());
        // A logon trigger has no cron time, so the label names the autostart entry. Its file name
        // comes from the same BaseJobName that names the job in the crontab.
        EXPECT_EQ(child<QLabel>(t, "lblCronLine")->text(),
                  QStringLiteral("Autostart entry: %1.desktop in %2")
                      .arg(vx::cron::BaseJobName(project.ProjectID(), vx::cron::JobKind::Ranking), env.configHome() + QStringLiteral("/autostart")));
        QCoreApplication::processEvents(); // the layout follows the label's new text
        vx::test::saveScreenshot(editor, QStringLiteral("task_trigger"));

        // A "once" in the past is refused, the dialog stays.
        child<QListView>(t, "lbTriggers")->setCurrentIndex(child<QListView>(t, "lbTriggers")->model()->index(1, 0));
        // Row 1 is the "once", after the weekly trigger in row 0. With its time still at 04:15 the
        // new date means 6 March 04:15, almost six hours before the fixed 10:00.
        date->setDate(today);
        messages.clear();
        QTest::mouseClick(child<QPushButton>(t, "btnOK"), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("passed"))) << messages.first().toStdString();
        EXPECT_TRUE(editor->isVisible());
        // The good date goes back in before the second OK. The editor can then close, and the
        // schedule text matches the one expected by the caller.
        date->setDate(tomorrow);
        vx::test::saveScreenshot(editor, QStringLiteral("task_trigger_once"));
        QTest::mouseClick(child<QPushButton>(t, "btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(d, "btnRankingSettings"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(d, "lblRankingSchedule")->text(), scheduled);
    // Closing the editor changes the label and the jobs held by the dialog. The crontab and the
    // autostart folder must stay untouched until SaveTasks, so that cancelling the properties
    // dialog would leave nothing behind.
    EXPECT_TRUE(crontab.startsWith(QStringLiteral("0 1 * * * /usr/bin/backup\n"))) << "nothing written before OK";
    EXPECT_FALSE(crontab.contains(QStringLiteral("-ranking")));
    EXPECT_TRUE(vx::cron::AutostartJobs().isEmpty());

    QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    dialog.SaveToProject();
    dialog.SaveTasks();
    // The job is looked up by parsing the table again, by project and kind, instead of asking the
    // dialog what it meant to write.
    const auto job = vx::cron::Crontab(crontab).FindJob(project.ProjectID(), vx::cron::JobKind::Ranking);
    ASSERT_TRUE(job.has_value()) << crontab.toStdString();
    EXPECT_EQ(job->ProjectFile, file);
    EXPECT_EQ(job->Name, vx::cron::BaseJobName(project.ProjectID(), vx::cron::JobKind::Ranking));
    EXPECT_TRUE(crontab.contains(QStringLiteral("15 4 * * 1,5 ")));
    // The date test in front of the command limits the yearly line to 2031. Cron turns a bare
    // percent sign into a line break, so the table needs a backslash before it, written as two in
    // this literal.
    EXPECT_TRUE(crontab.contains(QStringLiteral("15 4 7 3 * [ \"$(date +\\%Y)\" = 2031 ]"))) << crontab.toStdString();
    EXPECT_TRUE(crontab.startsWith(QStringLiteral("0 1 * * * /usr/bin/backup\n")));
    // No submission trigger was made, so saving must not create a job of that kind.
    EXPECT_FALSE(vx::cron::Crontab(crontab).FindJob(project.ProjectID(), vx::cron::JobKind::Submit).has_value());
    const QList<vx::cron::Job> logon = vx::cron::AutostartJobs();
    // The two cron triggers stay out of the autostart folder. The single entry there has the name
    // of the crontab job, which ties the two places together.
    ASSERT_EQ(logon.size(), 1);
    EXPECT_EQ(logon.first().Name, job->Name);
    EXPECT_EQ(logon.first().ProjectFile, file);

    // Opened again, the dialog reads all three back, and its editor shows
    // the "once" with its day and time.
    TfrmProjectProperties again(&project, file);
    again.show();
    child<QTabWidget>(&again, "PageControl")->setCurrentIndex(TProjectPages::pgAdvanced);
    EXPECT_EQ(child<QLabel>(again.Pages()->Advanced, "lblRankingSchedule")->text(), scheduled);
    vx::test::saveScreenshot(&again, QStringLiteral("properties_schedules_read_back"));
    onModal([tomorrow](QWidget *w) {
        auto *list = child<QListView>(w, "lbTriggers");
        // The rows come back in the order they were made: 1 is the "once" and 2 the logon trigger.
        // Selecting a row fills the boxes that are read here.
        list->setCurrentIndex(list->model()->index(1, 0));
        EXPECT_EQ(child<QComboBox>(w, "cbScheduleType")->currentIndex(), 3);
        EXPECT_EQ(child<QDateEdit>(w, "edtDate")->date(), tomorrow);
        EXPECT_EQ(child<QTimeEdit>(w, "edtTime")->time(), QTime(4, 15));
        vx::test::saveScreenshot(w, QStringLiteral("task_trigger_read_back"));
        list->setCurrentIndex(list->model()->index(2, 0));
        EXPECT_EQ(child<QComboBox>(w, "cbScheduleType")->currentIndex(), 4);
        QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(again.Pages()->Advanced, "btnRankingSettings"), Qt::LeftButton);
}

TEST_F(Properties, AJobThatCannotBeWrittenIsReportedAndTheEditsStay)
{
    // The job is put into the table directly, so the test starts with a schedule that an earlier
    // save would have left.
    vx::cron::Job old;
    old.Name = vx::cron::BaseJobName(project.ProjectID(), vx::cron::JobKind::Submit);
    old.Kind = vx::cron::JobKind::Submit;
    old.ProjectID = project.ProjectID();
    old.Program = QStringLiteral("/usr/bin/vantrix11");
    old.ProjectFile = file;
    old.Triggers << vx::cron::Trigger::FromCronTimes(QStringLiteral("0 2 * * *"));
    vx::cron::Crontab tab;
    // tab stays unchanged for the rest of the test and serves as the reference for what the table
    // held before the failed write.
    tab.SetJob(old);
    crontab = tab.Text();
    // Reading still works with this flag set. The dialog can show the job and fails only when it
    // tries to store the change.
    failCrontabWrite = true;

    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmProjectProperties *>(w);
        ASSERT_TRUE(dialog);
        QLineEdit *title = child<QLineEdit>(dialog->Pages()->Website, "edtTitle");
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Renamed site"));
        // No more triggers: the job goes.
        dialog->Jobs().Submit().Triggers.clear();
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    // Cleared first, so that a true value afterwards can come only from this run of the dialog.
    project.Modified = false;
    // The result is true although the job could not be written. The new title is kept and the
    // project counts as modified, while the failure is told in one message and the table stays as
    // it was.
    EXPECT_TRUE(ShowProjectProperties(&project, file));
    EXPECT_EQ(project.Title, QStringLiteral("Renamed site"));
    EXPECT_TRUE(project.Modified);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("cannot write the table")));
    EXPECT_EQ(crontab, tab.Text());

    // Once the crontab can be written, no triggers removes the job.
    failCrontabWrite = false;
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmProjectProperties *>(w);
        ASSERT_TRUE(dialog);
        // The failed removal left the old line in place, so the next dialog reads it again: 0 2 *
        // * * is shown as 02:00 every day.
        EXPECT_EQ(child<QLabel>(dialog->Pages()->Advanced, "lblSubmissionSchedule")->text(), QStringLiteral("At 02:00 every day"));
        dialog->Jobs().Submit().Triggers.clear();
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowProjectProperties(&project, file));
    // The table held just this job, so nothing at all may remain, not even a comment or a blank
    // line that went with it.
    EXPECT_TRUE(crontab.isEmpty()) << crontab.toStdString();
}

TEST_F(Properties, EveryPageLooksRight)
{
    project.LocationType = tlSFTP;
    project.HostName = QStringLiteral("127.0.0.1");
    project.HostPort = 22;
    project.HostDir = QStringLiteral("/var/www");
    TfrmProjectProperties dialog(&project, file);
    dialog.show();
    // The names are looked up by page number, so they have to follow the tab order. A page added
    // to TProjectPages needs an entry here as well, or the loop would read past the end.
    const char *names[] = {"website", "keywords", "submission", "access", "advanced", "competitors"};
    for (int p = 0; p < TProjectPages::PageCount; ++p) {
        child<QTabWidget>(&dialog, "PageControl")->setCurrentIndex(p);
        // Layouts are worked out in posted events. Without this the sizes below could be those
        // from before the page was shown.
        QCoreApplication::processEvents();
        // Nothing of the page is cut off: the dialog holds its size hint.
        const QSize hint = dialog.Pages()->Page(p)->minimumSizeHint();
        EXPECT_GE(dialog.Pages()->Page(p)->width(), hint.width()) << names[p];
        EXPECT_GE(dialog.Pages()->Page(p)->height(), hint.height()) << names[p];
        vx::test::saveScreenshot(&dialog, QStringLiteral("properties_") + QString::fromLatin1(names[p]));
    }
}
