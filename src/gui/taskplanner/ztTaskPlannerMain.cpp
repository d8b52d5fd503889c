/*
 * Runs the planner's main window, which lists the tasks, lets the user change them and keeps the
 * schedule going. A timer drives the regular work: TimerTick has the planner check its pending
 * tasks while it is active, and saves the list when Modified is set. The view shows the task model
 * through a sorting proxy, so indexes are mapped on the way from one to the other. The window can
 * hide in the notification area while the timer goes on. Shutting down, a real close and the end
 * of the session all come to finish, which does its work once.
 */
#include "taskplanner/ztTaskPlannerMain.h"
#include "ui_ztTaskPlannerMain.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "taskplanner/TaskListModel.h"
#include "taskplanner/TaskPlannerLang.h"
#include "taskplanner/ztAboutTaskPlanner.h"
#include "taskplanner/ztTaskPlanner.h"
#include "taskplanner/ztTaskPlannerOptions.h"
#include "taskplanner/ztTaskPlannerSettings.h"
#include "taskplanner/ztTaskProps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <optional>

namespace taskplanner {

using namespace ztTasks;

namespace {

// Names the section for the window's placement and is also the prefix of the key
// "TaskPlanner/Columns".
const QString PlacementSection = QStringLiteral("TaskPlanner");
// How long quitting waits for stopped runs to report.
constexpr int StopLimitMs = 10000;

// The style's own icon stands in where the desktop's icon theme lacks the name.
QIcon actionIcon(const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

} // namespace

TfrmMainTaskPlanner::TfrmMainTaskPlanner(const QString &fileName, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::TaskPlannerMainForm), m_planner(new TZTTaskPlanner(this))
{
    ui->setupUi(this);
    setWindowIcon(PlannerIcon());

    // The model is made before the file is loaded, so it is already listening when the planner's
    // list changes.
    m_model = new TaskListModel(m_planner, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(TaskListModel::SortRole);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    ui->lvTasks->setModel(m_proxy);
    QHeaderView *header = ui->lvTasks->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // One width for each column. A column added to the model needs an entry here too, or the loop
    // reads past the array.
    const int widths[] = {60, 200, 100, 110, 170, 170, 90};
    for (int c = 0; c < TaskListModel::ColumnCount; ++c)
        ui->lvTasks->setColumnWidth(c, widths[c]);
    // One direction for all columns, reversed after every sort.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        // The direction belongs to the window, not to the column: if a click on one column sorts
        // upwards, the next click sorts downwards, even on another column.
        const Qt::SortOrder order = m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
        m_proxy->sort(column, order);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        m_sortAscending = !m_sortAscending;
    });

    setupActions();

    // The language is chosen before AttachPlannerLang, which applies the texts at once. If it does
    // not exist, g_Language is set to 1 to match what SetPlannerLanguage fell back to.
    if (!SetPlannerLanguage(g_Language))
        g_Language = 1;
    m_lang = AttachPlannerLang(this, QStringLiteral("TaskPlanner"));
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmMainTaskPlanner::updateStrings);

    // A file name given by the caller takes the place of the usual one.
    m_planner->FileName = fileName.isEmpty() ? TaskFileName() : fileName;
    // The result is kept for ReportLoadProblem, so construction itself shows no message.
    m_load = m_planner->Load();

    connect(m_planner, &TZTTaskPlanner::RunFailed, this, [this](TZTTaskItem *task, const QString &reason) {
        // The reason is put in last, so a percent sign in it is not taken for a placeholder.
        statusBar()->showMessage(m_lang->Tr(QStringLiteral("IDS_RunFailed"), QStringLiteral("Task #%1: %2"))
                                     .arg(task->ID)
                                     .arg(reason));
    });
    connect(m_planner, &TZTTaskPlanner::TaskChanged, this, &TfrmMainTaskPlanner::updateActions);
    connect(ui->lvTasks->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMainTaskPlanner::updateActions);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &TfrmMainTaskPlanner::updateActions);
    // A model reset clears the selection without a selectionChanged signal, so the actions would
    // stay enabled without this connection.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TfrmMainTaskPlanner::updateActions);
    connect(ui->lvTasks, &QAbstractItemView::doubleClicked, this, [this] { ui->acTaskProperties->trigger(); });

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setContextMenu(m_trayMenu);
    // A single click and a double click both bring the window back; other reasons, such as the
    // context menu, are left alone.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            Restore();
    });
    if (trayAvailable())
        m_tray->show();

    // Done by hand, as the language was applied before LanguageApplied was connected. It must
    // follow the creation of the tray icon, whose tooltip it sets.
    updateStrings();
    updateActions();
    LoadFormPlacement(this, PlacementSection);
    {
        auto settings = vx::openSettings(ProductTitle());
        // Comes after the default widths. Without a saved value the array is empty, restoreState
        // refuses it and the defaults stay.
        header->restoreState(settings->value(PlacementSection + QStringLiteral("/Columns")).toByteArray());
    }

    connect(&m_timer, &QTimer::timeout, this, &TfrmMainTaskPlanner::TimerTick);
    // TimerTick stops and restarts the timer, so the second counts from the end of a pass: one
    // that takes 300 ms puts the next start about 1300 ms after its own.
    m_timer.start(1000);
    // The session is ending: the list is saved, runs are stopped.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMainTaskPlanner::finish);
}

TfrmMainTaskPlanner::~TfrmMainTaskPlanner() = default;

// Needs the form to be set up and m_proxy's view in place, and makes both menus; the constructor
// hands m_trayMenu to the tray icon afterwards.
void TfrmMainTaskPlanner::setupActions()
{
    ui->acNewTask->setShortcut(QKeySequence::New);
    ui->acTaskProperties->setShortcut(Qt::Key_F2);
    ui->acDeleteTask->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(QKeySequence::Delete)});
    ui->acRun->setShortcut(Qt::Key_F9);
    ui->acOptions->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(QKeySequence::Preferences)});
    ui->acRefresh->setShortcut(QKeySequence::Refresh);
    ui->acSelectAll->setShortcut(QKeySequence::SelectAll);
    ui->acShutdown->setShortcut(QKeySequence::Quit);
    // List shortcuts act on the list only; the window's work everywhere in it.
    ui->acSelectAll->setShortcutContext(Qt::WidgetShortcut);
    ui->acDeleteTask->setShortcutContext(Qt::WindowShortcut);
    // A widget shortcut works only in a widget that holds the action, so the list has to be given
    // it.
    ui->lvTasks->addAction(ui->acSelectAll);

    ui->acNewTask->setIcon(actionIcon("document-new", QStyle::SP_FileIcon));
    ui->acTaskProperties->setIcon(actionIcon("document-properties", QStyle::SP_FileDialogDetailedView));
    ui->acDeleteTask->setIcon(actionIcon("edit-delete", QStyle::SP_TrashIcon));
    ui->acRun->setIcon(actionIcon("media-playback-start", QStyle::SP_MediaPlay));
    ui->acStop->setIcon(actionIcon("media-playback-stop", QStyle::SP_MediaStop));
    ui->acOptions->setIcon(actionIcon("preferences-system", QStyle::SP_ComputerIcon));
    ui->acRefresh->setIcon(actionIcon("view-refresh", QStyle::SP_BrowserReload));
    ui->acAbout->setIcon(actionIcon("help-about", QStyle::SP_MessageBoxInformation));
    ui->acShutdown->setIcon(actionIcon("application-exit", QStyle::SP_DialogCloseButton));
    // "Run" stands on the toolbar as a text button.
    if (auto *run = qobject_cast<QToolButton *>(ui->tbMain->widgetForAction(ui->acRun)))
        run->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    connect(ui->acNewTask, &QAction::triggered, this, &TfrmMainTaskPlanner::newTask);
    connect(ui->acTaskProperties, &QAction::triggered, this, &TfrmMainTaskPlanner::taskProperties);
    connect(ui->acDeleteTask, &QAction::triggered, this, &TfrmMainTaskPlanner::deleteTasks);
    connect(ui->acRun, &QAction::triggered, this, &TfrmMainTaskPlanner::runTasks);
    connect(ui->acStop, &QAction::triggered, this, &TfrmMainTaskPlanner::stopTasks);
    connect(ui->acOptions, &QAction::triggered, this, &TfrmMainTaskPlanner::showOptions);
    connect(ui->acRefresh, &QAction::triggered, this, &TfrmMainTaskPlanner::RefreshTaskList);
    connect(ui->acSelectAll, &QAction::triggered, ui->lvTasks, &QAbstractItemView::selectAll);
    // One action serves both ways; updateStrings changes its text and icon to fit the state.
    connect(ui->acPause, &QAction::triggered, this, [this] { IsActive() ? Suspend() : Resume(); });
    connect(ui->acShutdown, &QAction::triggered, this, &TfrmMainTaskPlanner::ShutDown);
    connect(ui->acAbout, &QAction::triggered, this, &TfrmMainTaskPlanner::showAbout);
    connect(ui->acRestore, &QAction::triggered, this, &TfrmMainTaskPlanner::Restore);

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("pmList"));
    m_listMenu->addActions({ui->acTaskProperties, ui->acDeleteTask});
    m_listMenu->addSeparator();
    m_listMenu->addActions({ui->acRun, ui->acStop});
    m_listMenu->addSeparator();
    m_listMenu->addAction(ui->acSelectAll);
    connect(ui->lvTasks, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // For a scroll area the position is given in viewport coordinates, so it is the viewport
        // that maps it to the screen.
        m_listMenu->popup(ui->lvTasks->viewport()->mapToGlobal(pos));
    });

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("pmTray"));
    m_trayMenu->addAction(ui->acRestore);
    m_trayMenu->setDefaultAction(ui->acRestore);
    m_trayMenu->addSeparator();
    m_trayMenu->addActions({ui->acOptions, ui->acPause, ui->acAbout});
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(ui->acShutdown);
}

// Serves a change of language as well as a change between running and stopped, since the pause
// action and the caption depend on both.
void TfrmMainTaskPlanner::updateStrings()
{
    m_model->UpdateStrings();
    ui->acRestore->setText(ApplicationTitle());
    m_tray->setToolTip(ApplicationTitle());
    if (IsActive()) {
        ui->acPause->setText(m_lang->Tr(QStringLiteral("IDS_18"), QStringLiteral("Stop Vantrix Task Planner")));
        ui->acPause->setIcon(actionIcon("media-playback-pause", QStyle::SP_MediaPause));
    } else {
        ui->acPause->setText(m_lang->Tr(QStringLiteral("IDS_16"), QStringLiteral("Restart Vantrix Task Planner")));
        ui->acPause->setIcon(actionIcon("media-playback-start", QStyle::SP_MediaPlay));
    }
    updateCaption();
}

void TfrmMainTaskPlanner::updateCaption()
{
    setWindowTitle(ApplicationTitle()
                   + (IsActive() ? m_lang->Tr(QStringLiteral("IDS_3"), QStringLiteral(" - Running"))
                                 : m_lang->Tr(QStringLiteral("IDS_17"), QStringLiteral(" - Stopped"))));
}

void TfrmMainTaskPlanner::updateActions()
{
    // The view has no selection model until a model is set, hence the first test.
    const bool selected = ui->lvTasks->selectionModel() && ui->lvTasks->selectionModel()->hasSelection();
    for (QAction *a : {ui->acTaskProperties, ui->acDeleteTask, ui->acRun, ui->acStop})
        a->setEnabled(selected);
}

bool TfrmMainTaskPlanner::IsActive() const
{
    return m_planner->Active;
}

// While Active is false, TimerTick leaves out the check for pending tasks but still saves changes
// to the list.
void TfrmMainTaskPlanner::Suspend()
{
    m_planner->Active = false;
    updateStrings();
}

void TfrmMainTaskPlanner::Resume()
{
    m_planner->Active = true;
    updateStrings();
}

// Gives the selected tasks from top to bottom as the view shows them. The list is a copy of its
// own, so callers may change the planner's tasks, and with them the selection, while going through
// it.
QList<TZTTaskItem *> TfrmMainTaskPlanner::selectedTasks() const
{
    QModelIndexList rows = ui->lvTasks->selectionModel()->selectedRows();
    // selectedRows promises no order, so the rows are sorted by their place in the view.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<TZTTaskItem *> tasks;
    for (const QModelIndex &i : std::as_const(rows)) {
        // The view's indexes belong to the proxy and must be mapped to the model's. Rows whose
        // task is gone are left out.
        if (TZTTaskItem *t = m_model->Task(m_proxy->mapToSource(i)))
            tasks << t;
    }
    return tasks;
}

void TfrmMainTaskPlanner::TimerTick()
{
    // No pass while the previous one (or a message it shows) is not done.
    m_timer.stop();
    if (IsActive())
        CheckPendingTasks();
    // Stands outside the test for IsActive, so edits made while the planner is stopped are saved
    // too.
    if (m_planner->Modified)
        SaveDataFile();
    // finish may have run while a message was open during this pass; the timer must then stay off.
    if (!m_finished)
        m_timer.start();
}

void TfrmMainTaskPlanner::CheckPendingTasks()
{
    m_planner->CheckPendingTasks();
}

// m_saveFailing is cleared by a successful save, so a later failure is told again in a box of its
// own.
void TfrmMainTaskPlanner::SaveDataFile()
{
    try {
        m_planner->Save();
        m_saveFailing = false;
    } catch (const vx::Error &e) {
        // Tried again every tick; said once until a save succeeds.
        statusBar()->showMessage(e.message());
        if (!m_saveFailing) {
            m_saveFailing = true;
            // Shown without waiting for an answer, so the timer can go on and try the save again.
            // The box deletes itself when closed.
            auto *box = new QMessageBox(QMessageBox::Warning, ApplicationTitle(), e.message(), QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->show();
        }
    }
}

void TfrmMainTaskPlanner::RefreshTaskList()
{
    m_planner->RefreshTasks();
}

void TfrmMainTaskPlanner::ReportLoadProblem()
{
    if (!m_load.damaged)
        return;
    // The file name is filled in before the error text is appended, so percent signs in that text
    // are left as they are.
    const QString text = (m_load.fromBackup
                              ? m_lang->Tr(QStringLiteral("IDS_FileDamagedBackup"),
                                           QStringLiteral("The task list \"%1\" is damaged. The tasks of its backup copy were read instead."))
                              : m_lang->Tr(QStringLiteral("IDS_FileDamaged"),
                                           QStringLiteral("The task list \"%1\" is damaged and could not be read.")))
                             .arg(QDir::toNativeSeparators(m_planner->FileName))
                         + QStringLiteral("\n\n") + m_load.error;
    QMessageBox::warning(isVisible() ? this : nullptr, ApplicationTitle(), text);
}

// Returns true only when the dialog was accepted and its values are written to the task. Entering
// the task in the list or marking the list as modified is left to the caller.
bool TfrmMainTaskPlanner::EditTask(TZTTaskItem *task, bool isNew)
{
    // No timer pass checks or saves the tasks while the dialog is open.
    m_timer.stop();
    struct Restart
    {
        // The destructor restarts the timer on each way out, also when an exception is thrown,
        // unless finish has run in the meantime. Being declared before the dialog, it acts after
        // the dialog is destroyed.
        TfrmMainTaskPlanner *w;
        ~Restart()
        {
            if (!w->m_finished)
                w->m_timer.start();
        }
    } restart{this};
    TfrmTaskProps dialog(task, isNew, isVisible() ? this : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTask(task);
    return true;
}

void TfrmMainTaskPlanner::newTask()
{
    // The task stays outside the list while it is edited; it is either discarded on Cancel or
    // added afterwards.
    TZTTaskItem *task = m_planner->NewTask();
    if (!EditTask(task, true)) {
        m_planner->DiscardNewTask(task);
        return;
    }
    m_planner->AddNewTask(task);
    // Only after the task was added does the model have a row for it, so the lookup follows
    // AddNewTask.
    const QModelIndex row = m_proxy->mapFromSource(m_model->IndexOf(task));
    ui->lvTasks->setCurrentIndex(row);
}

void TfrmMainTaskPlanner::taskProperties()
{
    const QModelIndex current = ui->lvTasks->currentIndex();
    // The current row can be one that is no longer selected, for instance after a Ctrl+click on
    // it. The topmost selected task is then taken instead.
    TZTTaskItem *task = current.isValid() && ui->lvTasks->selectionModel()->isRowSelected(current.row())
                            ? m_model->Task(m_proxy->mapToSource(current))
                            : (selectedTasks().isEmpty() ? nullptr : selectedTasks().first());
    if (!task || !EditTask(task, false))
        return;
    m_planner->UpdateTask(task);
    m_planner->Modified = true;
}

// Completed tasks are deleted without a question, and running ones are passed over. With #1
// pending, #2 completed and #3 pending from top to bottom, the first question is about #3; "Yes to
// All" there sets forAll, #2 goes because it is completed, and #1 goes without another question.
void TfrmMainTaskPlanner::deleteTasks()
{
    const QList<TZTTaskItem *> tasks = selectedTasks();
    if (tasks.isEmpty())
        return;
    const bool several = tasks.size() > 1;
    std::optional<bool> forAll; // set by "Yes to All" / "No to All"
    // Goes from the bottom up, so the rows still to be handled keep their places.
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
        TZTTaskItem *task = *it;
        if (task->Status == tsActive || task->Thread)
            continue;
        bool remove = task->Status == tsCompleted;
        if (!remove) {
            if (forAll) {
                remove = *forAll;
            } else {
                // The answers for all are offered only when more than one task is selected.
                const auto buttons = several ? QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll
                                             : QMessageBox::Yes | QMessageBox::No;
                const auto answer = QMessageBox::question(
                    this, ApplicationTitle(),
                    m_lang->Tr(QStringLiteral("IDS_31"),
                               QStringLiteral("The task #%1 was not completed. Are you sure you want to delete it?"))
                        .arg(task->ID),
                    buttons, QMessageBox::No);
                remove = answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
                // A plain Yes or No leaves forAll empty, so the next task that is not completed is
                // asked about again.
                if (answer == QMessageBox::YesToAll || answer == QMessageBox::NoToAll)
                    forAll = answer == QMessageBox::YesToAll;
            }
        }
        if (remove)
            m_planner->DeleteTask(task);
    }
    m_planner->Modified = true;
}

void TfrmMainTaskPlanner::runTasks()
{
    for (TZTTaskItem *task : selectedTasks())
        m_planner->Run(task); // one that runs already is left as it is
}

void TfrmMainTaskPlanner::stopTasks()
{
    for (TZTTaskItem *task : selectedTasks()) {
        m_planner->Stop(task);
        m_planner->UpdateTask(task);
    }
}

void TfrmMainTaskPlanner::showOptions()
{
    ShowPlannerOptions(isVisible() ? this : nullptr);
}

void TfrmMainTaskPlanner::showAbout()
{
    TfrmAbout about(isVisible() ? this : nullptr);
    about.exec();
}

// s_trayForTests overrides the system's answer: 0 means no tray, a positive value means there is
// one, and a negative value asks the system.
bool TfrmMainTaskPlanner::trayAvailable() const
{
    return s_trayForTests >= 0 ? s_trayForTests != 0 : QSystemTrayIcon::isSystemTrayAvailable();
}

void TfrmMainTaskPlanner::MinimizeToTray()
{
    // Without a notification area the window stays reachable on the taskbar.
    if (trayAvailable())
        hide();
    else
        showMinimized();
}

void TfrmMainTaskPlanner::Restore()
{
    show();
    // Only the minimised flag is removed, so a window that was maximised before comes back
    // maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TfrmMainTaskPlanner::ShutDown()
{
    // Set before finish, so that a close event arriving meanwhile does not turn into minimising.
    m_quitting = true;
    finish();
    hide();
}

void TfrmMainTaskPlanner::closeEvent(QCloseEvent *event)
{
    // With g_UseCloseAsMinimize set, closing only puts the window away. Once quitting has begun or
    // finish has run, the close goes through.
    if (!m_quitting && !m_finished && g_UseCloseAsMinimize) {
        event->ignore();
        MinimizeToTray();
        return;
    }
    m_quitting = true;
    finish();
    event->accept();
}

void TfrmMainTaskPlanner::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the planner lives in the notification area only.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

// Reached from ShutDown, closeEvent and aboutToQuit, often more than once in one exit.
void TfrmMainTaskPlanner::finish()
{
    if (m_finished)
        return;
    // Set before anything else, as it turns later calls away and keeps TimerTick and EditTask from
    // restarting the timer.
    m_finished = true;
    m_timer.stop();
    SaveFormPlacement(this, PlacementSection);
    {
        auto settings = vx::openSettings(ProductTitle());
        settings->setValue(PlacementSection + QStringLiteral("/Columns"), ui->lvTasks->header()->saveState());
    }
    if (m_planner->Runner()->RunningCount() > 0)
        statusBar()->showMessage(m_lang->Tr(QStringLiteral("IDS_Stopping"), QStringLiteral("Stopping the running tasks...")));
    try {
        // Gets 10000 ms as its limit. If it throws, the warning is shown and the steps below still
        // follow, so the tray icon goes and Finished is emitted.
        m_planner->Shutdown(StopLimitMs);
    } catch (const vx::Error &e) {
        QMessageBox::warning(isVisible() ? this : nullptr, ApplicationTitle(), e.message());
    }
    m_tray->hide();
    emit Finished();
}

} // namespace taskplanner
