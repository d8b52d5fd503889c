// The submission view driven as a user would, with a stand-in sender.
#include "SubmissionViewFixture.h"

#include "analysis/ztNoFixEditor.h"
#include "core/ztDataModuleReports.h"
#include "core/ztToolRegistry.h"
#include "gui/taskplanner/ModalHelpers.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "submission/ztRegisterSubmission.h"
#include "submission/ztSubmissionModels.h"
#include "submission/ztSubmissionRun.h"
#include "submission/ztSubmitProgress.h"
#include "support/NearlyFullDisk.h"
#include "support/Screenshots.h"
#include "web/WebBrowser2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using vx::test::TestEngine;

namespace {

// Takes the place of the network: counts the requests and answers them from a list. Sent goes up
// before During runs, so the hook can tell which request it is in. When checkAbort throws, no
// status is taken from the list and no reply comes back.
class StandInSender : public TSubmissionSender
{
public:
    // Runs in the middle of a request, when the progress window is up; it is the place to press
    // Cancel.
    std::function<void()> During;
    // Used up from the front, one for each request; once it is empty, the answer is 200.
    QList<int> Statuses;
    int Sent = 0;
    TSubmissionReply Send(const TSubmissionRequest &, int, const std::function<void()> &checkAbort) override
    {
        ++Sent;
        if (During) {
            During();
            checkAbort();
        }
        const int status = Statuses.isEmpty() ? 200 : Statuses.takeFirst();
        return {status, "<html><body>reply " + QByteArray::number(status) + "</body></html>", {}};
    }
};

void clickAction(QToolBar *bar, QAction *action)
{
    QWidget *button = bar->widgetForAction(action);
    // A failed ASSERT leaves just this helper, so the calling test goes on with its next step.
    ASSERT_TRUE(button) << action->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// The engine's row in a view's tree (through its sort proxy).
QModelIndex rowOf(QTreeView *tree, TSubmissionEngineModel *model, const TEngineSubmissionItem *e)
{
    // An engine that the model does not list gives an invalid index, which tests use to show that
    // it is hidden.
    auto *proxy = static_cast<QSortFilterProxyModel *>(tree->model());
    return proxy->mapFromSource(model->IndexOf(e));
}

class SubmissionView : public vx::test::SubmissionViewFixture
{
protected:
    void SetUp() override
    {
        SubmissionViewFixture::SetUp();
        // Added before "failing", and submitted in that order, which the status lists of the tests
        // rely on.
        ok = record({QStringLiteral("Alpha Ping"), QStringLiteral("https://alpha.example/ping"), "GET", {}, {{"url", 2}}},
                    true, 0);
        failing = record({QStringLiteral("Beta Ping"), QStringLiteral("https://beta.example/ping"), "GET", {}, {{"url", 2}}},
                         true, 0);
        restricted = record({QStringLiteral("Gamma Local"), QStringLiteral("https://gamma.example/"), "GET", {}, {{"u", 2}}},
                            true, 0);
        // The fixture's project has language 2, which is not in this list, so the engine is
        // restricted for it.
        restricted->Languages = QStringLiteral("1;12;");
        restricted->Restrictions = QStringLiteral("Languages: English, German");
        deactivated = record({QStringLiteral("Delta Gone"), QStringLiteral("https://delta.example/"), "GET", {}, {{"u", 2}},
                              {}, 3},
                             true, 0);
        deactivated->SearchEngineStatusName = QStringLiteral("Deactivated, engine or script had errors");
        manual = record({QStringLiteral("Manual Dir"), {}, {}, {}, {}, {}, 0, true, {}}, false, 0);
        // Starts as submitted, so that marking it unsubmitted has something to clear.
        manual->LastSubmitted = 45000;
        manual->Status = tsCompleted;
        manual->StatusCode = 200;
        // Selected is set even for the two engines that can't be checked, so tests can tell the
        // stored choice from what the view makes of it. The manual engine stays unselected.
        for (TEngineSubmissionItem *e : {ok, failing, restricted, deactivated})
            e->Selected = true;
        makeView();
        // Has to come before any submission. The view keeps to a member of this fixture, which
        // outlives it because TearDown frees the view first.
        view->SetSender(&sender);
    }

    // The report page with one engine submitted, as a click on its tab opens it.
    void openReportPage()
    {
        // Set before the click, as the report is made when the page opens and lists just submitted
        // engines.
        ok->LastSubmitted = 45000.5;
        ok->Status = tsCompleted;
        ok->StatusCode = 200;
        QTest::mouseClick(view->pcSubmission->tabBar(), Qt::LeftButton, {},
                          view->pcSubmission->tabBar()->tabRect(1).center());
    }

    StandInSender sender;
    // Owned by the project's list; these pointers are good until TearDown destroys the project.
    TEngineSubmissionItem *ok, *failing, *restricted, *deactivated, *manual;
};

} // namespace

TEST_F(SubmissionView, ListsChecksAndRestrictions)
{
    TSubmissionEngineModel *m = view->AutomaticModel();
    // Restricted (language 2 is not among 1 and 12) and deactivated rows can't be checked.
    EXPECT_TRUE(m->IsChecked(ok));
    // IsChecked and Selected differ here: the record is selected, but the model does not count it.
    EXPECT_FALSE(m->IsChecked(restricted));
    EXPECT_FALSE(m->IsChecked(deactivated));
    EXPECT_TRUE(restricted->Selected); // kept for another project language
    const QModelIndex r = rowOf(view->vstAutomatic, m, restricted);
    EXPECT_FALSE(r.flags() & Qt::ItemIsEnabled);
    // Of four selected records two count, "ok" and "failing".
    EXPECT_EQ(mainForm.status.value(1), "Selected engines: 2");
    EXPECT_EQ(view->ManualModel()->rowCount(), 1);

    // Space on a focused row unchecks it and marks the project modified.
    project->Modified = false;
    view->vstAutomatic->setFocus();
    view->vstAutomatic->setCurrentIndex(rowOf(view->vstAutomatic, m, failing));
    QTest::keyClick(view->vstAutomatic, Qt::Key_Space);
    EXPECT_FALSE(failing->Selected);
    EXPECT_TRUE(project->Modified);
    EXPECT_EQ(mainForm.status.value(1), "Selected engines: 1");

    // "Check all" leaves deactivated engines alone.
    clickAction(view->tbAutomatic, view->acCheckAll);
    EXPECT_TRUE(m->IsChecked(failing));
    // The restricted engine was unchecked at the start; an explicit "Check all" includes it.
    EXPECT_TRUE(m->IsChecked(restricted));
    EXPECT_FALSE(m->IsChecked(deactivated));

    // "Show selection" lists only the selected engines.
    clickAction(view->tbAutomatic, view->acUncheckAll);
    view->vstAutomatic->setCurrentIndex(rowOf(view->vstAutomatic, m, ok));
    QTest::keyClick(view->vstAutomatic, Qt::Key_Space);
    clickAction(view->tbAutomatic, view->acShowSelection);
    // Engines are children of the group in the first row, so they are counted below it: one while
    // the filter is on, four automatic engines once it is off.
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 1);
    clickAction(view->tbAutomatic, view->acShowSelection);
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 4);
    vx::test::saveScreenshot(view, QStringLiteral("submission_automatic"));
}

TEST_F(SubmissionView, SubmitRecordsStatusesKeepsRepliesAndSaves)
{
    // Alpha gets 200 and Beta 503.
    sender.Statuses = {200, 503};
    QString error;
    // One failure among the engines makes the whole run return false, although the other one went
    // through.
    EXPECT_FALSE(view->SubmitAutomatic(&error));
    // The restricted and the deactivated engine get no request despite being selected.
    EXPECT_EQ(sender.Sent, 2);
    EXPECT_TRUE(error.contains("Beta Ping: HTTP status 503")) << error.toStdString();
    EXPECT_EQ(ok->Status, tsCompleted);
    EXPECT_GT(ok->LastSubmitted, 0);
    EXPECT_EQ(failing->Status, tsFailed);
    // A failed submission leaves no date, so the engine stays due and column 8 says "Submit now!".
    EXPECT_EQ(failing->LastSubmitted, 0);
    const QModelIndex status = rowOf(view->vstAutomatic, view->AutomaticModel(), failing).siblingAtColumn(7);
    EXPECT_EQ(status.data().toString(), "Error 503");
    EXPECT_EQ(status.data(Qt::ToolTipRole).toString(), "The server failed to answer the request; try again later (HTTP 503).");
    EXPECT_EQ(status.siblingAtColumn(8).data().toString(), "Submit now!");
    EXPECT_EQ(rowOf(view->vstAutomatic, view->AutomaticModel(), ok).siblingAtColumn(8).data().toString(),
              "Re-submit in 30 days.");
    // The project is saved after a run with a failure too, so the completed submission is not
    // lost.
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));
    EXPECT_FALSE(view->Submitting());

    // The reply pane shows the focused engine's reply.
    view->acViewReplyPage->setChecked(true);
    view->vstAutomatic->setCurrentIndex(rowOf(view->vstAutomatic, view->AutomaticModel(), failing));
    // Replies are kept in files named after the engine's ID, and the one of a failed submission is
    // kept as well.
    vx::waitUntil([this] { return view->wbReply->url().toString().endsWith(QStringLiteral("sr_%1.html").arg(failing->ID)); },
                  5000);
    EXPECT_TRUE(view->wbReply->url().isLocalFile()) << view->wbReply->url().toString().toStdString();

    // The toolbar button submits too.
    QFile::remove(CurrentProjectFileName);
    clickAction(view->tbAutomatic, view->acSubmit);
    // Two more requests, 2 + 2 = 4. The engine submitted a moment ago is sent again, so its 30
    // days do not hold back a run the user starts. The status list is used up, so both get 200.
    EXPECT_EQ(sender.Sent, 4);
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));
}

TEST_F(SubmissionView, CancelLeavesMinusOneNoReplyAndNoSave)
{
    // Called from inside Send, so the click comes while the request is under way; the checkAbort
    // after it then ends the run.
    sender.During = [this] {
        ASSERT_TRUE(view->ProgressWindow());
        vx::test::saveScreenshot(view->ProgressWindow(), QStringLiteral("submission_progress"));
        auto *cancel = view->ProgressWindow()->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
    QString error;
    EXPECT_FALSE(view->SubmitAutomatic(&error));
    // Beta is never tried once the run is cancelled.
    EXPECT_EQ(sender.Sent, 1);
    // Recorded as -1 and failed, the same way as a request that got no reply.
    EXPECT_EQ(ok->StatusCode, -1);
    EXPECT_EQ(ok->Status, tsFailed);
    // No status came back: no number to show.
    const QModelIndex status = rowOf(view->vstAutomatic, view->AutomaticModel(), ok).siblingAtColumn(7);
    EXPECT_EQ(status.data().toString(), "No reply");
    EXPECT_TRUE(status.data(Qt::ToolTipRole).toString().startsWith("No reply came from the server"));
    // Still pending and not failed, because its turn never came.
    EXPECT_EQ(failing->Status, tsPending);
    EXPECT_FALSE(QFile::exists(SubmissionReplyFileName(GetSubmissionFolder(*project), ok->ID)));
    // A cancelled run does not save by itself, in contrast to one that ends with a failed engine.
    EXPECT_FALSE(QFile::exists(CurrentProjectFileName));
    EXPECT_TRUE(mainForm.window.isEnabled());
    // The window has to be gone and the main window usable again, although the run ended by an
    // exception.
    EXPECT_FALSE(view->ProgressWindow());
}

TEST_F(SubmissionView, CancelAfterTheFirstEngineKeepsItsSubmissionForTheNextSave)
{
    // Cleared so that the flag at the end can come from this run alone.
    project->Modified = false;
    sender.During = [this] {
        // Sent is 1 during the first request, which passes, and 2 during the second, where Cancel
        // is pressed.
        if (sender.Sent < 2)
            return;
        QTest::mouseClick(view->ProgressWindow()->findChild<QPushButton *>(QStringLiteral("btnCancel")),
                          Qt::LeftButton);
    };
    EXPECT_FALSE(view->SubmitAutomatic(nullptr));
    EXPECT_EQ(sender.Sent, 2);
    EXPECT_EQ(ok->Status, tsCompleted);
    EXPECT_GT(ok->LastSubmitted, 0);
    EXPECT_FALSE(QFile::exists(CurrentProjectFileName));
    // Nothing was written, so this flag is what gets Alpha's completed submission into the next
    // save.
    EXPECT_TRUE(project->Modified);
}

TEST_F(SubmissionView, NothingCheckedIsAFailure)
{
    EXPECT_TRUE(view->lblSubmitHint->text().isEmpty());
    clickAction(view->tbAutomatic, view->acUncheckAll);
    EXPECT_FALSE(view->acSubmit->isEnabled());
    EXPECT_EQ(view->lblSubmitHint->text(), "Tick the engines to submit to.");
    QString error;
    // Called directly, past the disabled action: the method has to refuse by itself and say why,
    // as the unattended run's log shows the same text.
    EXPECT_FALSE(view->SubmitAutomatic(&error));
    EXPECT_EQ(error, "No search engine is checked for automatic submission.");
    EXPECT_EQ(sender.Sent, 0);
}

// Without a contact template Submit cannot work: the view says so beside it
// until one is made.
TEST_F(SubmissionView, WithoutATemplateSubmitSaysWhatToDo)
{
    // Freed and set to null so that makeView() can build a view which starts without a template,
    // and so that TearDown does not free the old one.
    TZTCustomForm::FreeView(view);
    view = nullptr;
    templates->Templates()->Clear();
    // Gives the storage a file in the test's folder before a template is made and written.
    templates->FileName = env.path(QStringLiteral("Submission.template"));
    project->SubmissionTemplate.clear();
    makeView();
    EXPECT_FALSE(view->acSubmit->isEnabled());
    EXPECT_EQ(view->lblSubmitHint->text(), "To submit, create a contact template first (New Template).");
    EXPECT_TRUE(view->lblSubmitHint->isVisibleTo(view));
    vx::test::saveScreenshot(view, QStringLiteral("submission_needs_template"));

    // The editor hook is static and outlives the test, so the old one is put back afterwards.
    const auto saved = TfrmSubmission::NewTemplateEditor;
    // Stands in for the dialog: names the new item and returns true, as if the user had accepted
    // it.
    TfrmSubmission::NewTemplateEditor = [](TBaseTemplateItem *item, QWidget *) {
        static_cast<TSubmissionTemplateItem *>(item)->Name = QStringLiteral("Mine");
        return true;
    };
    view->InitProject(CurrentProject); // the actions follow the editor hook
    view->acNewTemplate->trigger();
    TfrmSubmission::NewTemplateEditor = saved;
    EXPECT_TRUE(view->acSubmit->isEnabled());
    EXPECT_TRUE(view->lblSubmitHint->text().isEmpty());
}

TEST_F(SubmissionView, ManualPageFieldsAndMarks)
{
    ASSERT_TRUE(view->Attach(TfrmSubmission::kManualView));
    const QAbstractItemModel *fields = view->vstFields->model();
    ASSERT_EQ(fields->rowCount(), 15);
    EXPECT_EQ(fields->index(3, 1).data().toString(), "tom_t");
    EXPECT_EQ(fields->index(8, 0).data().toString(), "Password");
    // Ten dots hide the password. "tpl-secret" has ten characters too, so this does not show
    // whether the number follows the length.
    EXPECT_EQ(fields->index(8, 1).data().toString(), QString(10, QChar(0x25CF)));
    // The project named no template, so the view took the one there is and stored its name.
    EXPECT_EQ(project->SubmissionTemplate, "Contact");

    view->vstManual->setFocus();
    view->vstManual->setCurrentIndex(rowOf(view->vstManual, view->ManualModel(), manual));
    clickAction(view->tbManual, view->acMarkUnsubmitted);
    // Unmarking clears date, status and code together; marking below sets all three, with 200
    // standing for a submission made by hand.
    EXPECT_EQ(manual->LastSubmitted, 0);
    EXPECT_EQ(manual->Status, tsPending);
    EXPECT_EQ(manual->StatusCode, 0);
    clickAction(view->tbManual, view->acMarkSubmitted);
    EXPECT_EQ(manual->Status, tsCompleted);
    EXPECT_EQ(manual->StatusCode, 200);
    EXPECT_GT(manual->LastSubmitted, 0);
    vx::test::saveScreenshot(view, QStringLiteral("submission_manual"));
}

TEST_F(SubmissionView, ReportPageGeneratesAndListsHistory)
{
    openReportPage();
    EXPECT_EQ(view->pcSubmission->currentIndex(), 1);
    EXPECT_EQ(view->lvHistory->model()->rowCount(), 1);
    // The report browser shows the file just written.
    auto shown = std::make_shared<QString>();
    // toHtml answers later, so each pass asks for the page, runs events for 100 ms and looks at
    // what has come. The text is shared because an answer can arrive after the wait is over.
    vx::waitUntil([&] {
        if (!view->wbReport->url().isLocalFile() || view->wbReport->page()->isLoading())
            return false;
        view->wbReport->page()->toHtml([shown](const QString &html) { *shown = html; });
        vx::pumpFor(100);
        return shown->contains(QLatin1String("Alpha Ping"));
    }, 15000);
    EXPECT_TRUE(shown->contains(QLatin1String("Alpha Ping"))) << shown->toStdString();
    vx::test::saveScreenshot(view, QStringLiteral("submission_report"));
    // The history list carries the report's path under UserRole, so the file itself can be checked
    // and not just the browser's copy.
    const QString file = view->lvHistory->model()->index(0, 0).data(Qt::UserRole).toString();
    const QByteArray html = vx::test::readFile(file);
    EXPECT_TRUE(html.contains("Alpha Ping"));
    EXPECT_FALSE(html.contains("Beta Ping")); // never submitted
}

// The report exported in each form onto a full disk: the user is told why in
// a box, and a file of that name stays as it was.
TEST_F(SubmissionView, AnExportThatCannotBeWrittenIsToldAndTheOldFileStays)
{
    openReportPage();
    // The export works on the page that is shown, so it has to be loaded completely first.
    ASSERT_TRUE(vx::waitUntil(
        [this] { return view->wbReport->url().isLocalFile() && !view->wbReport->page()->isLoading(); }, 15000));
    bool opened = false;
    // A successful export would open the document; the hook records that instead of starting a
    // program. It is global, so the guard resets it even when an ASSERT leaves the test early.
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &) { return opened = true; };
    const auto restore = qScopeGuard([] { vx::DMUserPrompts::OpenDocument = nullptr; });
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("disk")));
    const struct
    {
        QAction *action;
        const char *name;
    } exports[] = {{view->acExportHTML, "report.html"},
                   {view->acExportPDF, "report.pdf"},
                   {view->acExportExcel, "report.xlsx"},
                   {view->acExportWord, "report.rtf"}};
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        // Written while there is still room, so an old file is in place when the disk fills up.
        const QString file = env.writeFile(QStringLiteral("disk/") + QString::fromLatin1(e.name), "old");
        disk.leaveRoom(0);
        // Armed before the trigger, because trigger() does not return while the file dialog is
        // open. accept is protected in QFileDialog, so it is called by name.
        vx::test::onNextModal<QFileDialog>([file](QFileDialog *d) {
            d->selectFile(file);
            QMetaObject::invokeMethod(d, "accept");
        });
        // Yes to replacing the file, then the warning.
        vx::test::MessageBoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Ok});
        opened = false;
        e.action->trigger();
        vx::pumpFor(200);
        // Gives the space back before the next pass has to write its own old file.
        disk.release();
        EXPECT_TRUE(boxes.texts.join(QLatin1Char('\n')).contains(disk.errorText())) << boxes.texts.join('\n').toStdString();
        // An export that wrote straight into the file would have emptied or shortened it by now.
        EXPECT_EQ(vx::test::readFile(file), "old");
        EXPECT_FALSE(opened);
    }
}

TEST_F(SubmissionView, TemplatesAreChangedUnderTheStoresLock)
{
    templates->FileName = env.path(QStringLiteral("Submission.template"));
    bool lockHeld = false;
    bool accept = false;
    // Looks for the lock file while the editor is open, the time in which another program must be
    // kept out. It renames the item even when it then cancels, so a cancelled edit has something
    // to undo.
    auto editor = [&](TBaseTemplateItem *item, QWidget *) {
        lockHeld = QFile::exists(templates->LockFileName());
        static_cast<TSubmissionTemplateItem *>(item)->Name = QStringLiteral("Second");
        // Captured by reference: the same hook cancels at first and accepts once the variable is
        // set below.
        return accept;
    };
    const auto savedNew = TfrmSubmission::NewTemplateEditor;
    const auto savedEdit = TfrmSubmission::EditTemplateEditor;
    TfrmSubmission::NewTemplateEditor = editor;
    TfrmSubmission::EditTemplateEditor = editor;
    // The actions follow the editor hooks, which the fixture's view did not see yet.
    view->InitProject(CurrentProject);

    // Cancelled: the new item goes again, nothing is written.
    view->acNewTemplate->trigger();
    EXPECT_TRUE(lockHeld);
    // Just the fixture's own template is left, and the lock is given up after a cancel too.
    EXPECT_EQ(templates->Templates()->Count(), 1);
    EXPECT_FALSE(QFile::exists(templates->FileName));
    EXPECT_FALSE(QFile::exists(templates->LockFileName()));

    accept = true;
    view->acNewTemplate->trigger();
    EXPECT_EQ(templates->Templates()->Count(), 2);
    EXPECT_TRUE(QFile::exists(templates->FileName));
    EXPECT_FALSE(QFile::exists(templates->LockFileName()));
    // The new template becomes the chosen one in the box and in the project.
    EXPECT_EQ(view->cbTemplate->currentText(), "Second");
    EXPECT_EQ(project->SubmissionTemplate, "Second");

    // A store held by another program is not changed.
    TSubmissionTemplatesStorage other;
    // A second storage on the same file plays the other program and holds its lock.
    other.FileName = templates->FileName;
    other.Lock();
    // Triggering the action opens a message box that blocks. The timer is set before it and fires
    // inside the box's own event loop, closing it so the test can go on.
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    // Still true from the accepted edit above, so it has to be cleared to show whether the editor
    // ran.
    lockHeld = false;
    view->acEditTemplate->trigger();
    EXPECT_FALSE(lockHeld); // the editor never opened
    other.UnLock();
    TfrmSubmission::NewTemplateEditor = savedNew;
    TfrmSubmission::EditTemplateEditor = savedEdit;
}

// The analysis' fixes reach the view through the start-up's registration:
// fix 8 shows the selected engines, fix 18 the one engine of the item.
TEST_F(SubmissionView, FixesOfTheAnalysisSelectEngines)
{
    // Empties the global registry before registering, so that the providers come from this call;
    // it is emptied again at the end for later tests.
    ToolProviders() = {};
    RegisterSubmissionTools();
    // Runs one fix as a press of the dialog's button would. The item starts as not optimized, so
    // osUnknown coming back shows that the fix was carried out.
    const auto fix = [this](int code, TEngineSubmissionItem *engine) {
        TsviValueItem item;
        item.Title = QStringLiteral("Submission");
        item.FixAction = code;
        item.EngineData = engine;
        item.OptimizationStatus = osNotoptimized;
        TfrmNoFixEditor dialog(project.get());
        dialog.SetItem(&item);
        dialog.btFixClick();
        return item.OptimizationStatus;
    };

    // 8: the view lists the engines the project's records select.
    ok->Selected = false;
    EXPECT_EQ(fix(8, nullptr), osUnknown);
    EXPECT_EQ(mainForm.navigations.value(0), qMakePair(TfrmSubmission::kGroup, TfrmSubmission::kAutomaticView));
    EXPECT_TRUE(view->acShowSelection->isChecked());
    TSubmissionEngineModel *m = view->AutomaticModel();
    EXPECT_FALSE(rowOf(view->vstAutomatic, m, ok).isValid());
    EXPECT_TRUE(rowOf(view->vstAutomatic, m, failing).isValid());
    // Fix 8 just shows the engines; submitting is left to the user.
    EXPECT_EQ(sender.Sent, 0);

    // 18 with an automatic engine: that engine alone is selected and submitted.
    EXPECT_EQ(fix(18, ok), osUnknown);
    EXPECT_EQ(mainForm.navigations.value(1), qMakePair(TfrmSubmission::kGroup, TfrmSubmission::kAutomaticView));
    EXPECT_TRUE(ok->Selected);
    // The three engines selected before lose their selection, so the run sends one request, for
    // "ok".
    for (TEngineSubmissionItem *e : {failing, restricted, deactivated})
        EXPECT_FALSE(e->Selected) << e->Name.toStdString();
    EXPECT_EQ(sender.Sent, 1);
    EXPECT_TRUE(manual->Selected == false);

    // 18 with a manual engine: the manual page, with that engine selected;
    // the automatic records stay as they were.
    EXPECT_EQ(fix(18, manual), osUnknown);
    EXPECT_EQ(mainForm.navigations.value(2), qMakePair(TfrmSubmission::kGroup, TfrmSubmission::kManualView));
    EXPECT_EQ(view->pcInner->currentIndex(), 1);
    EXPECT_TRUE(manual->Selected);
    EXPECT_TRUE(ok->Selected);
    // Still the one request from before: a manual engine is opened on its page and not sent.
    EXPECT_EQ(sender.Sent, 1);
    ToolProviders() = {};
}
