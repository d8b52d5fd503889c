// The main window with the program's own views: the project browser and the
// website analysis made as the program makes them, the project's life
// reaching both, the analysis started from the main window, the commands
// that open the shell's windows, help topics, keys and the options, and the
// saving dialogs when the write behind their OK fails.
#include "gui/shell/MainFormFixture.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztAnalysisTreeModel.h"
#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztOptionsForm.h"
#include "analysis/ztOptimization.h"
#include "analysis/ztOptimizationData.h"
#include "analysis/ztReportSettings.h"
#include "analysis/ztWebPageFetcher.h"
#include "base/analysis/RunTestSupport.h"
#include "core/ztCronJobs.h"
#include "core/ztDataModule.h"
#include "web/ztRankEngines_v7.h"
#include "core/ztHelp.h"
#include "core/ztWizardTemplate.h"
#include "core/ztProjectLock.h"
#include "core/ztTemplates.h"
#include "platform/Settings.h"
#include "platform/UnhandledError.h"
#include "platform/Wait.h"
#include "shell/GuiStartup.h"
#include "shell/ztBulkProjectsWizard.h"
#include "shell/ztCheckList.h"
#include "shell/ztLists.h"
#include "shell/ztProjectProperties.h"
#include "shell/ztProjects.h"
#include "support/MemoryCrontab.h"
#include "taskplanner/ztTaskPlanner.h"
#include "taskplanner/ztTaskPlannerMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace vx::test;

namespace {

// The tests run the main window with its real project browser and analysis view and check how the
// shell's commands reach them. SetUp prepares the folder, a setting and a copy of the check
// registry before createForm(), and TearDown puts the registry back. A typical test saves a
// project with chosen checks ticked, opens it by key press and reads the outcome from globals such
// as CurrentProject and frmAnalysis, or from messages. Modal windows block the call that opens
// them, so timers started beforehand find, fill and close them.
class Program : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        docs = env->path(QStringLiteral("Documents/Vantrix 11"));
        QDir().mkpath(docs);
        // The global ends in a slash and docs does not, so paths built from docs below add their
        // own.
        g_DocumentsPath = docs + QLatin1Char('/');
        // The summary page (and with it the browser engine) only where a test wants it.
        vx::openSettings()->setValue(QStringLiteral("Projects/ViewSummary"), false);
        // A full copy of the registry, so a test can replace a check, as one does with 1793,
        // without changing it for later tests.
        checks = AnalysisChecks();
        longLivedViews = true;
        createForm();
    }
    void TearDown() override
    {
        AnalysisChecks() = checks;
        MainFormTest::TearDown();
    }

    // A project in the projects folder with a valid ID and only the given
    // analysis items ticked.
    QString saveProject(const QString &name, const QList<int> &ticked = {1793})
    {
        TZTProject project;
        project.Title = name;
        // The address is a local file, so the project points at no server. Repeated calls write
        // the same page again, whatever the project's name.
        project.URL = QStringLiteral("file://") + env->writeFile(QStringLiteral("site/index.html"), "<html><title>Home</title></html>");
        project.SetProjectID(CreateProjectID());
        TSiteAnalysisItem *analysis = project.AnalysisItem();
        // Builds the groups and items; before this there is nothing to tick.
        analysis->Initialize();
        for (int g = 0; g < analysis->Items()->Count(); ++g) {
            TsviValueItem *group = analysis->Items()->Items(g);
            for (int i = 0; i < group->SubItems()->Count(); ++i) {
                TsviValueItem *item = group->SubItems()->Items(i);
                // Assigned for each item, not just the ticked ones, so no tick set by Initialize()
                // remains. The ticks of the groups themselves are left alone.
                item->Checked = ticked.contains(item->ID);
            }
        }
        const QString file = docs + QLatin1Char('/') + name + QStringLiteral(".sit");
        project.SaveToFile(file);
        // The project built here ends with this function. Tests that open the file work on a
        // separate object, CurrentProject.
        return file;
    }

    void openByMenu(const QString &path)
    {
        // The path has to stand in openName before the key press, which runs the open command. A
        // failed open is not returned from here, so callers check CurrentProject and print
        // messages.
        openName = path;
        press(QKeySequence::Open);
    }

    // Runs opener and closes the first modal window it opens, as a user
    // would; returns that window's name (its class when it has none).
    QString closeNextModal(const std::function<void()> &opener)
    {
        QString name;
        // A modal window runs its own event loop inside opener(), and a timer still fires there,
        // so the poll can reach the window while this function is blocked.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Stopped before closing, so a second window that follows the first is neither
                // closed nor allowed to overwrite the name.
                poll.stop();
                name = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                     : modal->objectName();
                modal->close();
            }
        });
        poll.start();
        opener();
        // Reached with the timer still running when no modal window came up; the name is then
        // empty, which callers take as "nothing opened".
        poll.stop();
        return name;
    }

    QString docs;
    QHash<int, TAnalysisCheck> checks;
};

} // namespace

TEST_F(Program, TheBrowserAndTheAnalysisServeTheirPairs)
{
    ASSERT_NE(frmAnalysis, nullptr);
    ASSERT_NE(frmProjects, nullptr);
    // The analysis view is made at start, before the browser the window shows.
    const QList<TZTCustomForm *> views = TZTCustomForm::AllViews();
    EXPECT_LT(views.indexOf(frmAnalysis), views.indexOf(frmProjects));
    EXPECT_EQ(form->AttachedForm(), frmProjects);

    struct Case
    {
        int group, view;
        // For nullptr the test just asks for some view that is neither the browser nor the
        // analysis, so adding the real tool later does not break the case.
        TZTCustomForm *expected; // nullptr: a tool still to come
    };
    const Case cases[] = {{0, 0, frmProjects}, {1, 0, frmAnalysis}, {1, 2, nullptr}, {0, 1, nullptr}};
    for (const Case &c : cases) {
        TZTCustomForm *view = form->GetView(c.group, c.view);
        ASSERT_NE(view, nullptr) << c.group << "," << c.view;
        if (c.expected)
            EXPECT_EQ(view, c.expected) << c.group << "," << c.view;
        else
            EXPECT_TRUE(view != frmProjects && view != frmAnalysis) << c.group << "," << c.view;
    }
}

TEST_F(Program, OpeningAndClosingReachTheBrowserAndTheAnalysis)
{
    const QString file = saveProject(QStringLiteral("site"));
    openByMenu(file);
    ASSERT_NE(CurrentProject, nullptr) << messages.join('\n').toStdString();
    // The analysis view, made at start and not shown yet, shows the project's tree.
    EXPECT_GT(frmAnalysis->TreeModel()->rowCount(), 0);
    EXPECT_TRUE(QFile::exists(GetLockFileName(file)));

    clickNav(1, 0);
    EXPECT_EQ(form->AttachedForm(), frmAnalysis);
    // Closed from the analysis view on purpose: the project must go, its lock file with it, the
    // tree must empty and the window must return to the browser.
    press(QKeySequence::Close);
    EXPECT_EQ(CurrentProject, nullptr);
    EXPECT_TRUE(CurrentProjectFileName.isEmpty());
    EXPECT_FALSE(QFile::exists(GetLockFileName(file)));
    EXPECT_EQ(frmAnalysis->TreeModel()->rowCount(), 0);
    EXPECT_EQ(form->AttachedForm(), frmProjects);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The optimisation view shows the analysis catalogue's captions and the
// analysis run's crawl, which it reaches through the analysis view.
TEST_F(Program, TheOptimisationViewSeesTheAnalysisCatalogueAndCrawl)
{
    openByMenu(saveProject(QStringLiteral("both")));
    ASSERT_NE(CurrentProject, nullptr) << messages.join('\n').toStdString();
    clickNav(1, 1);
    TsviValueItem *item = CurrentProject->AnalysisItem()->FindItem(1793);
    ASSERT_NE(item, nullptr);
    // A group index of 0 would leave no category to put before the title, and the caption compared
    // next is built as category, colon, title.
    ASSERT_NE(item->GroupIndex, 0);
    EXPECT_EQ(AnalysisCellText(item, acElement, false),
              GroupIndexToCategory(item->GroupIndex) + QStringLiteral(": ") + item->Title);
    // Checked before the call, since calling an empty std::function throws.
    ASSERT_TRUE(OptimizationHooks().CrawlSource);
    // Compares pointers: the optimisation view has to use the very crawl that the analysis run
    // owns, not one with equal content.
    EXPECT_EQ(OptimizationHooks().CrawlSource(), frmAnalysis->Run()->LinkCheckManager());
}

// What the new-project wizard posts when its start-analysis box is ticked.
TEST_F(Program, TheAnalysisControlMessageShowsTheAnalysisAndRunsIt)
{
    // Replaces the real check with one that sets 80, so the value expected after the run does not
    // depend on the page.
    AnalysisChecks()[1793] = [](TAnalysisRun &, TAnalysisNode *, TsviValueItem *AItem) { AItem->SetValue(80); };
    FakeFetcher fetcher;
    // The view keeps a pointer to this local fetcher, so the last line of the test switches back
    // to the view's own before the fetcher is destroyed.
    frmAnalysis->SetPageFetcher(&fetcher);
    openByMenu(saveProject(QStringLiteral("new")));
    ASSERT_NE(CurrentProject, nullptr) << messages.join('\n').toStdString();

    // The run ends with its summary window, which the user closes.
    const QString summary = closeNextModal([this] {
        // Posting just queues the message; processEvents() delivers it. Both stand inside the
        // opener so that the run and its summary window come up while the poll is active.
        PostWindowMessage(form.get(), WM_ANALYSISCONTROL, 0);
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(summary.isEmpty());
    EXPECT_EQ(form->AttachedForm(), frmAnalysis);
    EXPECT_FALSE(frmAnalysis->Run()->Running());
    EXPECT_EQ(CurrentProject->AnalysisItem()->FindItem(1793)->Status, visCompleted);
    EXPECT_EQ(CurrentProject->AnalysisItem()->FindItem(1793)->Value(), 80);
    const QString history = TAnalysisRun::DataFolder(CurrentProject);
    // The run has to leave one .adb file, its entry in the analysis history.
    EXPECT_EQ(QDir(history).entryList({QStringLiteral("*.adb")}, QDir::Files).size(), 1);
    frmAnalysis->SetPageFetcher(frmAnalysis->WebFetcher());
}

TEST_F(Program, TheMessageWithoutAProjectRunsNothing)
{
    const QString refused = closeNextModal([this] {
        PostWindowMessage(form.get(), WM_ANALYSISCONTROL, 0);
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(refused.isEmpty()) << "the analysis view says that no project is open";
    // The refusal comes before the view is switched: the browser stays attached and no run has
    // started.
    EXPECT_EQ(form->AttachedForm(), frmProjects);
    EXPECT_FALSE(frmAnalysis->Run()->Running());
}

TEST_F(Program, ImportAndConnectionTestOpenTheirWindows)
{
    struct Case
    {
        const char *action;
        const char *window;
    };
    for (const Case &c : {Case{"acImportOld", "TfrmImportProjects"}, Case{"acTestConnect", "TfrmConnectTest"}}) {
        // The returned name is the object name or, when that is empty, the class name; the table
        // relies on one of them being the text it lists.
        const QString shown = closeNextModal([this, &c] { form->Action(QString::fromLatin1(c.action))->trigger(); });
        EXPECT_EQ(shown, QString::fromLatin1(c.window)) << c.action;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The multiple-projects wizard saves into the documents folder, whichever
// folder the project browser shows.
TEST_F(Program, TheMultipleProjectsWizardSavesIntoTheDocumentsFolder)
{
    ASSERT_NE(frmProjects, nullptr);
    QDir().mkpath(docs + QStringLiteral("/Clients"));
    // The folder was made behind the browser's back, so the model has to read the disk again
    // before IndexOfPath() can find it.
    frmProjects->Refresh();
    const QModelIndex clients = frmProjects->FolderModel()->IndexOfPath(docs + QStringLiteral("/Clients"));
    ASSERT_TRUE(clients.isValid());
    frmProjects->Tree()->setCurrentIndex(clients);
    // Makes sure the browser really proposes another folder than the documents folder; without
    // that difference the checks at the end would prove nothing.
    ASSERT_EQ(frmProjects->NewProjectFolder(), docs + QStringLiteral("/Clients"));
    // The engine the wizard asks for comes from the data module.
    std::unique_ptr<TDM> dm;
    // A data module that exists already is used as it is. One made here belongs to dm and goes at
    // the end of the test.
    if (!DM)
        dm = std::make_unique<TDM>();
    if (DM->RankEngines->Engines()->Count() == 0)
        DM->RankEngines->Engines()->Add()->Text = QStringLiteral("Google");

    const auto savedImport = TfrmBulkProjectsWizard::ImportData;
    const auto savedConfirm = TfrmWizardTemplate::ConfirmExit;
    // Stands in for the import step and reports success, so the wizard goes on to saving. The
    // confirmation hook next to it lets the wizard close without a question.
    TfrmBulkProjectsWizard::ImportData = [](QWidget *, const QList<TZTProject *> &, QStringList &) { return true; };
    TfrmWizardTemplate::ConfirmExit = [](QWidget *, const QString &) { return true; };
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives nullptr when no modal window is up or it is of another class, and that
        // tick then does nothing.
        auto *wizard = qobject_cast<TfrmBulkProjectsWizard *>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        if (wizard->ActivePageIndex() == TfrmBulkProjectsWizard::pgWelcome)
        {
            wizard->findChild<QPlainTextEdit *>(QStringLiteral("synURLs"))->setPlainText(QStringLiteral("http://one.example/"));
            auto *engines = wizard->findChild<QComboBox *>(QStringLiteral("cbPreferredEngine"));
            if (engines->currentIndex() < 0 && engines->count() > 0)
                engines->setCurrentIndex(0);
            // When Next stays disabled after the fields are filled, clicking would go on forever
            // without effect. The test records what blocks the button and leaves the wizard, so
            // trigger() can return.
            if (!wizard->NextButton()->isEnabled()) { // nothing more a user could do
                ADD_FAILURE() << wizard->NextBlockedBy().toStdString();
                wizard->reject();
                return;
            }
        }
        // One tick takes the wizard one page further. The clicks go on through the remaining pages
        // until the wizard closes and trigger() returns.
        QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
    });
    poll.start();
    form->Action(QStringLiteral("acBulkProjects"))->trigger();
    poll.stop();
    TfrmBulkProjectsWizard::ImportData = savedImport;
    TfrmWizardTemplate::ConfirmExit = savedConfirm;
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/one.example.sit")));
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("/Clients/one.example.sit")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(Program, TheCheckListsHelpItemAsksForItsTopic)
{
    QList<int> topics;
    SetHelpHandler([&topics](int topic) { topics << topic; });
    const QString file = saveProject(QStringLiteral("help"));
    auto *pane = TZTCustomForm::CreateView<TfrmSEOCheckList>();
    pane->resize(1000, 700);
    pane->show();
    ASSERT_TRUE(pane->OpenProjectZT(file));
    QTreeView *tree = pane->Tree();
    // Row 1 at the top level is the second step, and row 2 below it is its third item.
    const QModelIndex read = pane->Model()->index(0, 2, pane->Model()->index(1, 0)); // step 2: "read the help"
    tree->expand(read.parent());
    tree->scrollTo(read);
    // Lets the expanding and scrolling settle, because visualRect() below has to give the item's
    // final place for the click to hit it.
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(read).center());
    EXPECT_EQ(topics, QList<int>{69});
    // The contents have no topic.
    form->Action(QStringLiteral("acHelpContent"))->trigger();
    EXPECT_EQ(topics, (QList<int>{69, 0}));
    TZTCustomForm::FreeView(pane);
    // The handler writes into the local list topics, so it is removed before that list goes.
    SetHelpHandler(nullptr);
}

// A key that a view and the main window both claim does nothing at all.
TEST_F(Program, NoViewKeyIsTakenByAMainWindowCommand)
{
    openByMenu(saveProject(QStringLiteral("keys")));
    QMap<QString, QString> mainKeys;
    for (QAction *a : form->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (a->shortcutContext() != Qt::WidgetShortcut)
            for (const QKeySequence &key : a->shortcuts())
                mainKeys.insert(key.toString(), a->objectName());
    for (TZTCustomForm *view : {static_cast<TZTCustomForm *>(frmProjects), static_cast<TZTCustomForm *>(frmAnalysis)})
        for (QAction *a : view->findChildren<QAction *>())
            for (const QKeySequence &key : a->shortcuts())
                EXPECT_FALSE(mainKeys.contains(key.toString()))
                    << view->objectName().toStdString() << " " << a->objectName().toStdString() << " "
                    << key.toString().toStdString() << " is also " << mainKeys.value(key.toString()).toStdString();

    // F9 in the analysis view is the main window's Properties.
    clickNav(1, 0);
    // With the focus in the analysis tree, the key press has to pass the analysis view's own
    // actions before the main window can take it.
    frmAnalysis->vtAnalysis->setFocus();
    QString opened;
    // Queued before the key press, because press() does not return while the properties window is
    // open. The wait of up to 5 seconds runs inside that window's event loop.
    QTimer::singleShot(0, [&opened] {
        vx::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(w->metaObject()->className());
            w->close();
        }
    });
    press(QKeySequence(Qt::Key_F9));
    EXPECT_EQ(opened, QStringLiteral("TfrmProjectProperties"));
    // F9 must not have started an analysis in place of the properties.
    EXPECT_FALSE(frmAnalysis->Run()->Running());
}

TEST_F(Program, TheOptionsRatingsNameTheChecks)
{
    QStringList titles;
    // The titles are copied while the dialog is open, since its tree is reached through the active
    // modal window. Clicking Cancel then lets ShowOptionsDialog() return.
    QTimer::singleShot(0, [&titles] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("vtAnalysis"));
        ASSERT_NE(tree, nullptr);
        const QAbstractItemModel *model = tree->model();
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            titles << group.data().toString();
            for (int i = 0; i < model->rowCount(group); ++i)
                titles << model->index(i, 0, group).data().toString();
        }
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    ShowOptionsDialog(TfrmOptions::pgRatings);
    // Guards the loop below, which would pass on an empty list. A title of digits alone, such as
    // 1793, means that an item shows its number in place of a caption.
    ASSERT_GT(titles.size(), 20);
    const QRegularExpression number(QStringLiteral("^\\d+$"));
    for (const QString &title : titles)
        EXPECT_FALSE(number.match(title).hasMatch() || title.isEmpty()) << title.toStdString();
    // The home-page checks with their category, as the analysis shows them.
    TSiteAnalysisItem analysis;
    analysis.Initialize();
    TsviValueItem *probe = analysis.FindItem(1793);
    // Initialize() creates the items; this call gives the single item its title and category,
    // which are then compared with the dialog's text.
    InitializeItem(probe, {});
    ASSERT_NE(probe->GroupIndex, 0);
    EXPECT_TRUE(titles.contains(GroupIndexToCategory(probe->GroupIndex) + QStringLiteral(": ") + probe->Title))
        << probe->Title.toStdString();
}

TEST_F(Program, ReportSettingsListTheCatalogueWithoutTheExcludedChecks)
{
    openByMenu(saveProject(QStringLiteral("report")));
    ASSERT_NE(CurrentProject, nullptr) << messages.join('\n').toStdString();
    TSiteAnalysisItem catalogue;
    catalogue.Initialize();
    TsviValueItem *excluded = catalogue.FindItem(1794);
    TsviValueItem *kept = catalogue.FindItem(1793);
    InitializeItem(excluded, {});
    InitializeItem(kept, {});
    // The list holds item numbers as text. It is shared by the whole program, so it is cleared
    // right after the dialog closes and before the checks.
    ExclusionList().Add(QStringLiteral("1794"));

    QStringList titles;
    QTimer::singleShot(0, [&titles] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        const QAbstractItemModel *model = dialog->findChild<QTreeView *>(QStringLiteral("vtAnalysis"))->model();
        for (int g = 0; g < model->rowCount(); ++g)
            for (int i = 0; i < model->rowCount(model->index(g, 0)); ++i)
                titles << model->index(i, 0, model->index(g, 0)).data().toString();
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EditReportSettings(form.get());
    ExclusionList().Clear();
    // The kept item shows that the dialog was filled; without it, the missing excluded title could
    // come from an empty list.
    EXPECT_TRUE(titles.contains(kept->Title)) << titles.join('|').toStdString();
    EXPECT_FALSE(titles.contains(excluded->Title));
    EXPECT_FALSE(titles.contains(QString())) << "every check has its title";
}

TEST_F(Program, OptionsThatMoveTheProjectsFolderShowTheNewOne)
{
    const QString moved = env->path(QStringLiteral("Elsewhere"));
    QDir().mkpath(moved);
    TZTProject project;
    project.SaveToFile(moved + QStringLiteral("/there.sit"));
    // Stands in for the options dialog: it moves the folder and returns true, as an accepted
    // dialog would.
    form->RunOptionsDialog = [&moved](int) {
        g_DocumentsPath = moved + QLatin1Char('/');
        return true;
    };
    form->Action(QStringLiteral("acOptions"))->trigger();
    // Both paths are cleaned because one may end in a slash and the other does not.
    EXPECT_EQ(QDir::cleanPath(frmProjects->OpenDir()), QDir::cleanPath(moved));
    // there.sit is the sole project saved in the new folder, so it has to be in row 0.
    EXPECT_EQ(frmProjects->ListModel()->RowOf(moved + QStringLiteral("/there.sit")), 0);
}

// Every dialog that saves, with the write behind its OK made to fail (a
// folder where the file belongs, a crontab that refuses): the failure is told
// in words, nothing reaches the event loop, the options stay open to be tried
// again, and the open project keeps its unsaved edits.
TEST_F(Program, AWriteThatFailsBehindOkIsToldAndLosesNoEdit)
{
    // The languages and countries the properties dialog offers.
    const auto dm = std::make_unique<TDM>();
    openByMenu(saveProject(QStringLiteral("site")));
    ASSERT_NE(CurrentProject, nullptr) << messages.join('\n').toStdString();
    // Kept to compare after each case: the same object must still be open, not a copy loaded again
    // from disk.
    TZTProject *const project = CurrentProject;
    project->Title = QStringLiteral("Unsaved title");
    // What the properties dialog requires before it takes OK.
    project->DescriptionShort = QStringLiteral("A site");
    project->Language = 1;
    project->Country = 1;
    // Set by hand, as the test writes straight into the project. If the flag were lost in a failed
    // save, the edits would no longer count as unsaved.
    project->Modified = true;

    QStringList escaped;
    // Collects exceptions that travel up to the event loop. A dialog has to deal with its own
    // failed write, so this list must stay empty.
    vx::setUnhandledErrorHandler([&escaped](std::exception_ptr e) { escaped << vx::gui::unhandledErrorText(e); });
    TfrmOptions::RestoreDefaultPrompts();
    TfrmOptions::ShowWarning = [this](QWidget *, const QString &text) { messages << text; };
    QString crontab;
    bool failCrontab = false;
    // The crontab works on the two local variables: the text can be filled by a case, and setting
    // the flag makes its writes fail.
    vx::cron::setCrontabIO(std::make_unique<MemoryCrontab>(&crontab, &failCrontab));
    QStringList blocked;
    // Runs on any way out, a failed ASSERT included, because the handlers refer to locals and the
    // blocking folders must not stay behind.
    const auto cleanUp = qScopeGuard([&] {
        vx::setUnhandledErrorHandler({});
        TfrmOptions::RestoreDefaultPrompts();
        vx::cron::setCrontabIO(nullptr);
        for (const QString &path : blocked)
            QDir(path).removeRecursively();
    });
    // A folder where the file belongs: no save can put a file there.
    const auto blockFile = [&blocked](const QString &file) {
        // mkpath() cannot make a folder where a file of that name exists, so the file goes first.
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkpath(file)) << file.toStdString();
        blocked << file;
    };
    const auto clickOk = [](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    };

    struct Case
    {
        const char *dialog;
        // For each case the loop calls inject, then open, and the poll calls edit once the dialog
        // is up, just before OK is clicked.
        std::function<void()> inject; // makes the write behind OK fail
        std::function<void()> open;   // opens the dialog as a user does
        std::function<void(QWidget *)> edit;
        const char *told;
        // True for the options alone; the other dialogs close on OK and the failure is told
        // afterwards.
        bool staysOpen;
    };
    const QList<Case> cases{
        {"options", [&] { blockFile(vx::settingsFilePath()); },
         [this] { form->Action(QStringLiteral("acOptions"))->trigger(); }, [](QWidget *) {},
         "The options could not be saved.", true},
        {"project properties",
         [&] {
             // The project's job names another file: OK rewrites it.
             crontab = crontabWithJob(project->ProjectID(), vx::cron::JobKind::Ranking, docs + QStringLiteral("/old.sit"));
             // From here on the crontab refuses to be written. The job above still names old.sit,
             // which gives OK a reason to rewrite it.
             failCrontab = true;
         },
         [this] { form->Action(QStringLiteral("acProjectProperties"))->trigger(); }, [](QWidget *) {},
         "The scheduled jobs could not be saved.", false},
        {"templates", [&] { blockFile(WebsiteTemplates->FileName); },
         [this] {
             clickNav(0, 1);
             form->AttachedForm()->findChild<QAction *>(QStringLiteral("acNewList"))->trigger();
         },
         [](QWidget *dialog) {
             QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("edtWebName")), QStringLiteral("Shop"));
         },
         "The templates could not be saved.", false},
        {"report settings",
         [&] {
             // A file where the reports folder belongs.
             const QString reports = GetProjectFolder(project) + QStringLiteral("Reports");
             // An existing folder would make writing a file of the same name fail. writeFile()
             // takes a path relative to the test's home, hence the conversion below.
             QDir(reports).removeRecursively();
             env->writeFile(QDir(env->home()).relativeFilePath(reports), "in the way");
             blocked << reports;
         },
         [this] {
             clickNav(1, 1);
             // The view is reached through this pointer, which has to be set once the navigation
             // click has shown it.
             ASSERT_TRUE(frmOptimization);
             frmOptimization->acReportSettings->trigger();
         },
         [](QWidget *) {}, "Cannot create the folder", false},
        {"task properties", [] {},
         [&] {
             // The task planner saves its list on its next tick.
             const QString tasks = env->path(QStringLiteral("Tasks.xml"));
             {
                 TZTTaskStorage store;
                 // Disabled, so that the planner's tick has a list to save but no task to start.
                 store.NewTask()->Status = ztTasks::tsDisabled;
                 store.SaveTasks(tasks);
             }
             taskplanner::TfrmMainTaskPlanner planner(tasks);
             // Blocked after the planner has been made from the file; doing it in inject would
             // leave the planner without a list to load.
             blockFile(tasks);
             auto *list = planner.findChild<QTreeView *>(QStringLiteral("lvTasks"));
             list->setCurrentIndex(list->model()->index(0, 0));
             planner.findChild<QAction *>(QStringLiteral("acTaskProperties"))->trigger();
             // Called directly instead of waiting for the timer. The properties dialog is closed
             // by now, and this tick attempts the save that fails.
             planner.TimerTick();
             // The planner tells the failure in a message box that belongs to its window, so the
             // text is picked up there for the common check on messages.
             for (const QMessageBox *box : planner.findChildren<QMessageBox *>())
                 messages << box->text();
             // The flag stays set after the failed save, so the changed task type is still waiting
             // to be written, and the task in memory keeps it.
             EXPECT_TRUE(planner.Planner()->Modified) << "saved on a later tick";
             EXPECT_EQ(planner.Planner()->Task(0)->TaskType, ztTasks::ttRanking);
         },
         [](QWidget *dialog) {
             dialog->findChild<QRadioButton *>(QStringLiteral("rbRanking"))->click();
         },
         "Tasks.xml\": Is a directory", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        messages.clear();
        escaped.clear();
        c.inject();
        bool reached = false, openAfterOk = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // A box nobody expected is answered (and shows in the messages).
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                messages << QStringLiteral("box: ") + box->text();
                box->reject();
                return;
            }
            auto *dialog = qobject_cast<QDialog *>(modal);
            // Later ticks find the same dialog still open, so reached keeps it from being filled
            // and confirmed twice.
            if (!dialog || reached)
                return;
            reached = true;
            // Off the poll's own call, so the poll answers what OK opens.
            QTimer::singleShot(0, dialog, [&, dialog] {
                c.edit(dialog);
                clickOk(dialog);
                // Handles what OK has put off, such as a queued close, before the visibility is
                // read.
                QCoreApplication::processEvents();
                openAfterOk = dialog->isVisible();
                // A dialog that stayed open would hold c.open() forever, so it is dismissed once
                // its state has been noted.
                if (openAfterOk)
                    dialog->reject();
            });
        });
        poll.start();
        c.open();
        poll.stop();
        EXPECT_TRUE(reached);
        EXPECT_EQ(openAfterOk, c.staysOpen);
        EXPECT_TRUE(escaped.isEmpty()) << escaped.join('\n').toStdString();
        EXPECT_TRUE(messages.join('\n').contains(QLatin1String(c.told))) << messages.join('\n').toStdString();
        // After each failure the open project must be the same object with its title and its
        // modified flag intact. The later cases build on that state too.
        EXPECT_EQ(CurrentProject, project);
        EXPECT_EQ(project->Title, QStringLiteral("Unsaved title"));
        EXPECT_TRUE(project->Modified);
    }
}
