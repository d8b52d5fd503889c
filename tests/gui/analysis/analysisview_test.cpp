// The website analysis view, driven as a user would, with a browser stand-in
// and stand-in checks; its settings and summary dialogs.
#include "base/analysis/RunTestSupport.h"

#include "analysis/ztAnalysSummary.h"
#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisSettings.h"
#include "analysis/ztAnalysisTreeModel.h"
#include "analysis/ztWebPageFetcher.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztScheduledJobs.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Acts on the next modal dialog as soon as it is up.
void onNextModal(const std::function<void(QWidget *)> &act)
{
    // The timer has no parent and frees itself once it has handled a dialog. Until then it looks
    // every 20 ms. Arm it before the call that opens the dialog: that call blocks in the dialog's
    // own event loop, and it is this loop that lets the timer fire.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before act runs, because act may pump events itself (the screenshots test
            // does) and a running timer would then act on the same dialog twice. deleteLater is
            // needed since the timer is still emitting its signal.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// A missing button ends only this helper, not the calling test, so the click is left out and the
// caller goes on.
void clickButton(QWidget *dialog, const QString &name)
{
    auto *button = dialog->findChild<QAbstractButton *>(name);
    ASSERT_TRUE(button) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Each test gets a new view on a test project, with page fetching and the main window replaced by
// fakes. Tests that run checks put their own functions in place of the real ones first, with
// rateAll or by id.
class AnalysisView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = TZTCustomForm::CreateView<TfrmAnalysis>();
        view->SetPageFetcher(&fetcher);
        view->resize(1200, 700);
    }
    // Freeing the view also stores its column widths in the settings, which the column width test
    // relies on.
    void TearDown() override { TZTCustomForm::FreeView(view); }

    // Replaces the function of every registered check by one that gives a fixed rating. The value
    // is captured by copy because the checks run long after this function has returned.
    void rateAll(int value)
    {
        for (auto it = AnalysisChecks().begin(); it != AnalysisChecks().end(); ++it)
            it.value() = [value](TAnalysisRun &, TAnalysisNode *, TsviValueItem *AItem) {
                AItem->SetValue(value);
                AItem->Data = QStringLiteral("measured");
            };
    }
    // Goes from id to item, from item to tree node and from node to model index. The id must
    // belong to an item the view shows: an excluded item has no node, and before InitProject the
    // tree does not stand for this project.
    QModelIndex indexOf(int id, int column = 0) const
    {
        TAnalysisNode *node = view->Tree()->FindNode(project->AnalysisItem()->FindItem(id));
        return view->TreeModel()->IndexOf(node, column);
    }
    QAbstractButton *toolButton(QAction *action) const
    {
        return qobject_cast<QAbstractButton *>(view->ToolBar1->widgetForAction(action));
    }

    // The order matters: env and project refer into site, so site is declared first and destroyed
    // last. The view is freed in TearDown, while all of these still exist.
    vx::test::TestSite site;
    vx::test::TestEnv &env = site.env;
    TZTProject *project = &site.project;
    vx::test::FakeMainForm mainForm;
    vx::test::FakeFetcher fetcher;
    TfrmAnalysis *view = nullptr;
};

} // namespace

TEST_F(AnalysisView, StartFromTheToolbarRatesTheTreeAndKeepsTheHistory)
{
    view->InitProject(project);
    view->show();
    rateAll(80);
    // Only the home-page group: quick and without the crawl.
    view->acUncheckAll->trigger();
    // With nothing checked there is nothing to run, so the start action is off. Checking one group
    // turns it on again.
    EXPECT_FALSE(view->acStartAnalysis->isEnabled());
    view->TreeModel()->setData(indexOf(1792), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(view->acStartAnalysis->isEnabled());
    EXPECT_TRUE(mainForm.status.value(1).endsWith(QLatin1String("Analysis elements selected")))
        << mainForm.status.value(1).toStdString();

    QString instruction;
    // Armed before the click, as the run ends in a summary dialog that waits for an answer. The
    // label is read before btnClose is clicked, while the dialog is still up.
    onNextModal([&](QWidget *dialog) {
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblSecondInstruction"));
        instruction = label ? label->text() : QString();
        clickButton(dialog, QStringLiteral("btnClose"));
    });
    QTest::mouseClick(toolButton(view->acStartAnalysis), Qt::LeftButton,
                      {}, QPoint(8, toolButton(view->acStartAnalysis)->height() / 2));
    // A filled instruction shows that the summary came up and was answered. The wait is fatal on
    // failure because everything below looks at the finished run.
    ASSERT_TRUE(vx::waitUntil([&] { return !instruction.isEmpty(); }, 20000));
    EXPECT_TRUE(instruction.contains(QLatin1String("elements of your website has been analyzed")));

    // Item 1793 belongs to the checked group 1792, so it got the 80 from rateAll, and column 5
    // shows it with two decimals.
    const QModelIndex rating = indexOf(1793, 5);
    EXPECT_EQ(rating.data().toString(), QStringLiteral("80.00 %"));
    EXPECT_FALSE(view->vtAnalysis->isColumnHidden(5));
    EXPECT_TRUE(view->vtAnalysis->isColumnHidden(3));
    // One run adds one entry, and the list in the view and the history of the project must agree
    // on it.
    EXPECT_EQ(view->lvHistory->model()->rowCount(), 1);
    EXPECT_EQ(project->RatingHistory()->Count(), 1);
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));
    EXPECT_TRUE(mainForm.navigations.isEmpty()) << "Close leads nowhere";
}

TEST_F(AnalysisView, SummaryButtonsLeadToTheOptimizationView)
{
    view->InitProject(project);
    rateAll(80);
    view->acUncheckAll->trigger();
    view->TreeModel()->setData(indexOf(1793), Qt::Checked, Qt::CheckStateRole);
    onNextModal([](QWidget *dialog) { clickButton(dialog, QStringLiteral("btnReport")); });
    // The trigger returns only after the run and its summary are over, so the navigation can be
    // checked at once without waiting.
    view->acStartAnalysis->trigger();
    ASSERT_EQ(mainForm.navigations.size(), 1);
    EXPECT_EQ(mainForm.navigations.first(), qMakePair(1, 1));
}

TEST_F(AnalysisView, CancelMessageStopsTheRunAndPauseReachesTheCrawl)
{
    view->InitProject(project);
    view->acUncheckAll->trigger();
    view->TreeModel()->setData(indexOf(1793), Qt::Checked, Qt::CheckStateRole);
    view->TreeModel()->setData(indexOf(1794), Qt::Checked, Qt::CheckStateRole);
    // This check plays the user during a run: it posts a pause, looks whether the crawl has
    // paused, then posts a cancel. It works from inside the check because the run holds the thread
    // until it ends.
    AnalysisChecks()[1793] = [this](TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *) {
        PostWindowMessage(view, WM_ANALYSISCONTROL, 1);
        // The posted message takes effect only when events are handled, which WaitStep does.
        // Checking Paused before this step would be too early.
        ARun.WaitStep();
        EXPECT_TRUE(ARun.LinkCheckManager()->Paused());
        // The loop below has no exit of its own. WaitStep has to leave it by an exception once the
        // cancel message has arrived; if cancelling stopped working, the test would hang here
        // rather than fail.
        PostWindowMessage(view, WM_CANCELTASK);
        for (;;)
            ARun.WaitStep();
    };
    EXPECT_EQ(view->acStartAnalysisExecute(), TAnalysisRun::rsStopped);
    // The check that was interrupted counts as failed, while the one still waiting for its turn
    // counts as aborted.
    EXPECT_EQ(project->AnalysisItem()->FindItem(1793)->Status, visFailed);
    EXPECT_EQ(project->AnalysisItem()->FindItem(1794)->Status, visAborted);
    EXPECT_TRUE(view->acStartAnalysis->isEnabled());
    EXPECT_TRUE(view->Deattach());
}

TEST_F(AnalysisView, ColumnWidthsOutsideTheirRangeOpenAt200)
{
    {
        // The inner block destroys the settings object before the next view is created, so the
        // values are written by the time that view reads them.
        auto settings = vx::openSettings();
        settings->beginGroup(QStringLiteral("Analysis"));
        settings->setValue(QStringLiteral("Col_2"), 5);
        settings->setValue(QStringLiteral("Col_1"), 420);
        settings->setValue(QStringLiteral("Col_4"), 5000);
        settings->setValue(QStringLiteral("acHistory"), true);
    }
    // A second view is needed because the one from SetUp was created before these values were
    // stored, and widths are read on creation.
    auto *other = TZTCustomForm::CreateView<TfrmAnalysis>();
    // 5 is too narrow and 5000 too wide, so both columns open at 200, while 420 lies in the range
    // and is kept. Columns 0 and 5 have no stored value and keep 250 and 120.
    EXPECT_EQ(other->vtAnalysis->columnWidth(2), 200);
    EXPECT_EQ(other->vtAnalysis->columnWidth(1), 420);
    EXPECT_EQ(other->vtAnalysis->columnWidth(4), 200);
    EXPECT_EQ(other->vtAnalysis->columnWidth(0), 250) << "missing values keep the form's";
    EXPECT_EQ(other->vtAnalysis->columnWidth(5), 120) << "missing values keep the form's";
    EXPECT_TRUE(other->acHistory->isChecked());
    other->vtAnalysis->setColumnWidth(0, 333);
    // The widths are written when the view is freed, so the 333 can be read back only after this
    // call.
    TZTCustomForm::FreeView(other);
    auto settings = vx::openSettings();
    EXPECT_EQ(settings->value(QStringLiteral("Analysis/Col_0")).toInt(), 333);
}

TEST_F(AnalysisView, RatingPictureAndErrorCountFollowDifferentLimits)
{
    view->InitProject(project);
    TsviValueItem *item = project->AnalysisItem()->FindItem(1793);
    // No analysis runs here, so the item is marked ready and given its values by hand.
    item->Ready = true;
    // The cases sit close to the limits: 75 is the first value shown as OK and 74 still a warning.
    // The limit between warning and error lies above 24 and not above 30.
    const struct
    {
        int value;
        const char *picture;
    } cases[] = {{30, ":/html/WARNING.PNG"}, {24, ":/html/ERROR.PNG"}, {75, ":/html/OK.PNG"}, {74, ":/html/WARNING.PNG"}};
    for (const auto &c : cases) {
        item->SetValue(c.value);
        const QIcon shown = indexOf(1793, 5).data(Qt::DecorationRole).value<QIcon>();
        // QIcon has no comparison, so both icons are drawn at 16 pixels and the images compared.
        EXPECT_EQ(shown.pixmap(16).toImage(), QIcon(QString::fromLatin1(c.picture)).pixmap(16).toImage()) << c.value;
    }
}

TEST_F(AnalysisView, HistoryEntriesOpenAndDelete)
{
    const QString folder = TAnalysisRun::DataFolder(project);
    // Three saves with different ratings give three history files, told apart later by the value
    // of item 1793.
    for (double rating : {40.0, 60.0, 80.0}) {
        project->AnalysisItem()->Rating = rating;
        project->AnalysisItem()->FindItem(1793)->SetValue(int(rating));
        project->SaveCurrentAnalysis(folder);
    }
    // Set to 0 so that the 60 expected further down can come only from the opened file, not from
    // what the loop left in memory.
    project->AnalysisItem()->FindItem(1793)->SetValue(0);
    view->InitProject(project);
    ASSERT_EQ(view->lvHistory->model()->rowCount(), 3);

    // Open the second: its values replace the current analysis.
    view->lvHistory->setCurrentIndex(view->lvHistory->model()->index(1, 0));
    // The middle one of three entries is the 60 whether the list runs from oldest to newest or the
    // other way round.
    view->acOpenHistory->trigger();
    EXPECT_EQ(project->AnalysisItem()->FindItem(1793)->Value(), 60);
    EXPECT_EQ(mainForm.calls.count(QStringLiteral("InitializeProject")), 1);

    // Delete two of them after the confirmation.
    view->InitProject(project);
    // Select adds to the selection without clearing it, so the second call keeps row 0 and adds
    // row 2. Rows extends each index over all columns.
    view->lvHistory->selectionModel()->select(view->lvHistory->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->lvHistory->selectionModel()->select(view->lvHistory->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // One handler is enough: both entries are deleted after a single question.
    onNextModal([](QWidget *box) {
        auto *question = qobject_cast<QMessageBox *>(box);
        ASSERT_TRUE(question);
        QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    });
    view->acDeleteHistory->trigger();
    EXPECT_EQ(view->lvHistory->model()->rowCount(), 1);
    // The list and the folder must agree, so the files are counted on disk as well.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.adb")}, QDir::Files).size(), 1);
}

TEST_F(AnalysisView, HistoryFilesThatCannotBeDeletedStayWithAWarningEach)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may delete files of a read-only folder";
    const QString folder = TAnalysisRun::DataFolder(project);
    // Saves that follow each other at once must still get a file each; the three rows expected at
    // the end depend on it.
    for (int i = 0; i < 3; ++i)
        project->SaveCurrentAnalysis(folder);
    view->InitProject(project);
    view->lvHistory->selectAll();
    // Deleting a file needs write permission on its folder, not on the file. Read and execute
    // stay, so the entries can still be listed and opened.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    int warnings = 0;
    // Handles one dialog and arms itself for the next. A box with a Yes button is the question,
    // any other a warning. The sequence is the question and then three warnings, one for each
    // file.
    std::function<void(QWidget *)> answer = [&](QWidget *box) {
        auto *message = qobject_cast<QMessageBox *>(box);
        ASSERT_TRUE(message);
        if (message->button(QMessageBox::Yes)) {
            QTest::mouseClick(message->button(QMessageBox::Yes), Qt::LeftButton);
        } else {
            ++warnings;
            message->accept();
        }
        // Arming stops at the third warning. A timer left running would act on the next modal
        // dialog to appear, even one of a later test.
        if (warnings < 3)
            onNextModal(answer);
    };
    onNextModal(answer);
    view->acDeleteHistory->trigger();
    // Given back before the checks, so that the files in the folder can be deleted again whatever
    // the result.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(view->lvHistory->model()->rowCount(), 3);
}

TEST_F(AnalysisView, UnattendedRunnerRunsTheWholeAnalysisWithoutDialogs)
{
    ScheduledMode = true;
    rateAll(90);
    TScheduledJobRunner runner = ScheduledJobRunner(TScheduledJob::Analysis);
    ASSERT_TRUE(runner);
    // The technical group crawls the local site; keep this test to the home page.
    for (int id : {256, 512, 1024, 1536, 2048})
        project->AnalysisItem()->FindItem(id)->Checked = false;
    // The flags are set on the items directly and not through the tree model, so the checks under
    // each group are cleared one by one too.
    for (int id : {256, 512, 1024, 1536, 2048}) {
        TsviValueItems *checks = project->AnalysisItem()->FindItem(id)->SubItems();
        for (int i = 0; i < checks->Count(); ++i)
            checks->Items(i)->Checked = false;
    }
    // Without the optimisation view an unattended run has no report to write.
    TOptimizationLinks::GenerateReport = nullptr;
    QString error;
    EXPECT_FALSE(runner(error));
    EXPECT_EQ(error, QStringLiteral("The analysis report is not available in this version of the program."));
    // With it, every run writes one.
    int reports = 0;
    TOptimizationLinks::GenerateReport = [&reports](QString &) {
        ++reports;
        return true;
    };
    error.clear();
    EXPECT_TRUE(runner(error)) << error.toStdString();
    // The function holds a reference to the local counter, so it must not stay installed after
    // this test.
    TOptimizationLinks::GenerateReport = nullptr;
    EXPECT_EQ(reports, 1);
    // Two files from two runs: the first one failed only for want of a report and had already
    // saved its analysis.
    EXPECT_EQ(QDir(TAnalysisRun::DataFolder(project)).entryList({QStringLiteral("*.adb")}, QDir::Files).size(), 2);
    EXPECT_GT(project->AnalysisItem()->Rating, 0);

    // There is no report function at this point either, yet the error names the page, so a home
    // page that cannot be read is reported first.
    project->URL = QStringLiteral("file://") + env.path(QStringLiteral("gone/index.html"));
    EXPECT_FALSE(runner(error));
    EXPECT_TRUE(error.contains(QLatin1String("gone/index.html"))) << error.toStdString();
}

TEST_F(AnalysisView, ItemsTheExclusionListLetsGoTakePartAgain)
{
    // Filled before InitProject, which takes the listed items out of the report and leaves them
    // out of the tree.
    ExclusionList().Add(QStringLiteral("1794"));
    view->InitProject(project);
    TsviValueItem *description = project->AnalysisItem()->FindItem(1794);
    EXPECT_FALSE(description->IncludeInReport);
    EXPECT_FALSE(view->Tree()->FindNode(description)) << "not in the view at all";
    onNextModal([](QWidget *dialog) {
        auto *settings = qobject_cast<TfrmAnalysisSettings *>(dialog);
        ASSERT_TRUE(settings);
        settings->findChild<QAction *>(QStringLiteral("acCheckAll"))->trigger();
        clickButton(dialog, QStringLiteral("btnOK"));
    });
    view->acAnalysisSettings->trigger();
    // With everything checked, OK leaves the list empty. The item is back in the report and in the
    // tree without another InitProject, and the file is written even for an empty list.
    EXPECT_EQ(ExclusionList().Count(), 0);
    EXPECT_TRUE(description->IncludeInReport);
    EXPECT_TRUE(view->Tree()->FindNode(description));
    EXPECT_TRUE(QFile::exists(AnalysisExcludeFileName()));
}

TEST(AnalysisBrowser, NavigationsTheHiddenBrowserRefuses)
{
    struct Case
    {
        const char *url;
        bool allowed;
    };
    // The fifth address is plain https but has mailto: in its query and is refused, so the whole
    // address counts and not just its scheme.
    const Case cases[] = {
        {"https://site.example/", true},          {"mailto:info@site.example", false},
        {"JavaScript:alert(1)", false},           {"ftp://files.site.example/", false},
        {"https://site.example/?next=mailto:x", false}, {"about:blank", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TWebPageFetcher::NavigationAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

// ---------------------------------------------------------------------------

namespace {

// The exclusion list is shared by the whole process, so it is cleared on both sides of a test:
// nothing comes in from an earlier test and nothing is left for a later one.
class AnalysisDialogs : public ::testing::Test
{
protected:
    void SetUp() override { ExclusionList().Clear(); }
    void TearDown() override { ExclusionList().Clear(); }
    vx::test::TestEnv env;
};

} // namespace

TEST_F(AnalysisDialogs, SettingsOkStoresTheUncheckedItemsAndMixedGroupsStayOut)
{
    TfrmAnalysisSettings dialog(nullptr, false);
    dialog.show();
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("vtAnalysis"));
    ASSERT_TRUE(tree);
    TAnalysisTreeModel *model = dialog.Model();
    // Space on a selected check toggles its box.
    const QModelIndex group = model->index(0, 0);
    // The first check of the first group, which has the id 257 expected in the list at the end.
    const QModelIndex validation = model->index(0, 0, group);
    tree->setFocus();
    tree->setCurrentIndex(validation);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(validation.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // One check is off and the others are on, so the group shows the mixed state. Such a group is
    // not stored itself; only its unchecked item is.
    EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ExclusionList().List(), QStringList{QStringLiteral("257")});
}

TEST_F(AnalysisDialogs, SettingsImportExportAndCancel)
{
    const QString file = env.path(QStringLiteral("choice.dat"));
    {
        TfrmAnalysisSettings dialog(nullptr, false);
        dialog.Model()->setData(dialog.Model()->index(4, 0), Qt::Unchecked, Qt::CheckStateRole); // group 1792
        // The export takes the state of the boxes as they stand, without OK having been pressed.
        EXPECT_TRUE(dialog.ExportTo(file));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    }
    EXPECT_EQ(ExclusionList().Count(), 0) << "Cancel stores nothing";
    // A new dialog starts from the still empty exclusion list with every box checked, so the
    // unchecked group below can come only from the file.
    TfrmAnalysisSettings dialog(nullptr, false);
    ASSERT_TRUE(dialog.ImportFrom(file));
    EXPECT_EQ(dialog.Model()->index(4, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // A file that is no list brings up a message before ImportFrom returns false. Without this
    // handler the call would wait for an answer for ever.
    onNextModal([](QWidget *box) { qobject_cast<QDialog *>(box)->accept(); });
    EXPECT_FALSE(dialog.ImportFrom(env.writeFile(QStringLiteral("bad.dat"), "not a list")));
}

TEST_F(AnalysisDialogs, SummaryShowsTheListOnlyWhenNotEverythingWasChecked)
{
    TSiteAnalysisItem analysis;
    analysis.Initialize();
    TsviValueItems *groups = analysis.Items();
    for (int g = 0; g < groups->Count(); ++g) {
        groups->Items(g)->Status = visCompleted;
        TsviValueItems *checks = groups->Items(g)->SubItems();
        for (int c = 0; c < checks->Count(); ++c) {
            checks->Items(c)->Status = visCompleted;
            // With the same value everywhere, the overall rating is 70 however the checks are
            // weighted.
            checks->Items(c)->SetValue(70);
        }
    }
    analysis.UpdateRating();
    analysis.Status = visCompleted;
    {
        TfrmAnalysSummary all(nullptr, QStringLiteral("done"), &analysis);
        EXPECT_FALSE(all.ResultsShown());
        EXPECT_EQ(all.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("70.00 %"));
    }
    // One unchecked item is enough to make the summary show its list of results.
    analysis.FindItem(1793)->Checked = false;
    analysis.UpdateRating();
    analysis.Status = visCompleted;
    {
        TfrmAnalysSummary some(nullptr, QStringLiteral("done"), &analysis);
        EXPECT_TRUE(some.ResultsShown());
        const QStandardItemModel *rows = some.Results();
        ASSERT_GT(rows->rowCount(), 6);
        // A group comes first, in bold, with its checks below it, indented by five spaces. Rows
        // show whole percentages, unlike the overall rating with its two decimals.
        EXPECT_TRUE(rows->item(0, 0)->font().bold());
        EXPECT_EQ(rows->item(0, 1)->text(), QStringLiteral("70 %"));
        EXPECT_TRUE(rows->item(1, 0)->text().startsWith(QLatin1String("     ")));
    }
    // The values are all still there, but an analysis that is not completed gets no overall
    // rating.
    analysis.Status = visPending;
    TfrmAnalysSummary none(nullptr, QStringLiteral("done"), &analysis);
    EXPECT_EQ(none.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Not available!"));
    EXPECT_TRUE(none.ResultsShown());
    EXPECT_GT(none.Results()->rowCount(), 0);
    auto *label2 = none.findChild<QLabel *>(QStringLiteral("Label2"));
    EXPECT_TRUE(label2->text().startsWith(QLatin1String("The overall rating is not available")));

    onNextModal([](QWidget *dialog) { clickButton(dialog, QStringLiteral("btnReport")); });
    // btnReport ends the dialog with mrIgnore, which tells the caller that the user wants to go on
    // to the report.
    EXPECT_EQ(ShowAnalysisSummary(nullptr, QStringLiteral("x"), &analysis), mrIgnore);
}

// Pictures of the view and its dialogs for a person to look at:
//   VX_SCREENSHOTS=/tmp/shots test_gui --gtest_also_run_disabled_tests --gtest_filter='*Screens*'
TEST_F(AnalysisView, DISABLED_Screenshots)
{
    const QString folder = qEnvironmentVariable("VX_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(folder);
    mainForm.window.resize(1300, 760);
    // Setting a parent hides a widget, so the view is shown again below, after its window.
    view->setParent(&mainForm.window);
    view->setGeometry(0, 0, 1300, 760);
    mainForm.window.show();
    view->show();
    view->acHistory->setChecked(true);
    const QString adbFolder = TAnalysisRun::DataFolder(project);
    // Saved before InitProject so that the history list in the pictures has an entry.
    project->AnalysisItem()->Rating = 55.5;
    project->SaveCurrentAnalysis(adbFolder);
    view->InitProject(project);
    int n = 0;
    for (auto it = AnalysisChecks().begin(); it != AnalysisChecks().end(); ++it, ++n)
        it.value() = [this, n, folder](TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem) {
            for (int i = 0; i < 3; ++i)
                ARun.WaitStep();
            // Spreads the ratings over 0 to 100 so that the pictures show different states: the
            // first checks get 0, 37, 74 and then 10 (111 modulo 101).
            AItem->SetValue((n * 37) % 101);
            AItem->Data = QStringLiteral("%1 of the checks found what they look for").arg(n % 7);
            // Taken inside a check, since the run is over by the time acStartAnalysisExecute
            // returns.
            if (AItem->ID == 1817)
                mainForm.window.grab().save(folder + QStringLiteral("/analysis-running.png"));
        };
    for (int id : {256, 512, 1024, 1536, 2048})
        view->TreeModel()->setData(indexOf(id), Qt::Unchecked, Qt::CheckStateRole);
    onNextModal([folder](QWidget *dialog) {
        // Gives the dialog time to lay itself out and paint before it is grabbed.
        vx::pumpFor(200);
        dialog->grab().save(folder + QStringLiteral("/analysis-summary.png"));
        clickButton(dialog, QStringLiteral("btnClose"));
    });
    view->acStartAnalysisExecute();
    vx::pumpFor(200);
    mainForm.window.grab().save(folder + QStringLiteral("/analysis-after.png"));

    TfrmAnalysisSettings settings(&mainForm.window, true);
    // Shown without exec, so it does not block and needs no handler to close it.
    settings.show();
    vx::pumpFor(200);
    settings.grab().save(folder + QStringLiteral("/analysis-settings.png"));
}
