/*
 * Runs the website analysis view: a checkable tree of analysis items, a history pane, and the
 * actions that start, stop and configure a run. The view is the host of a TAnalysisRun, which
 * calls back for progress, row changes, warnings and the summary. The nodes of m_tree point into
 * the current project's analysis, so the tree is emptied before that analysis is replaced and
 * rebuilt afterwards. While a run is going, project changes are put off through m_reinitAfterRun
 * and caught up on when Start returns. Other parts reach the view through frmAnalysis, the
 * optimization hooks and a scheduled job.
 */
#include "analysis/ztAnalysis.h"

#include "analysis/ztAnalysSummary.h"
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisHistory.h"
#include "analysis/ztAnalysisSettings.h"
#include "analysis/ztAnalysisTreeModel.h"
#include "analysis/ztItemAnalysis.h"
#include "core/ztOptionsForm.h"
#include "analysis/ztOptimizationData.h"
#include "analysis/ztTechnicalData.h"
#include "analysis/ztWebPageFetcher.h"
#include "core/ztAnalysProgress.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectLock.h"
#include "core/ztRankingData.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUtilsText.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/ThisAndThat.h"
#include "web/ztRankThread.h"
#include "web/ztSiteMapManager.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor; the hooks test it for null on each call.
TfrmAnalysis *frmAnalysis = nullptr;

// Callbacks that stay empty until another part assigns them, so they are tested before being
// called here.
std::function<void()> TOptimizationLinks::ReloadTable;
std::function<void()> TOptimizationLinks::RefreshChart;
std::function<bool(QString &)> TOptimizationLinks::GenerateReport;

// The history list: one entry per ".adb" file.
class TAnalysisHistoryModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A model reset clears the list's selection without a selectionChanged signal, so actions that
    // depend on the selection need an UpdateActions afterwards.
    void SetEntries(const QList<TAnalysisHistoryEntry> &AEntries)
    {
        beginResetModel();
        m_entries = AEntries;
        endResetModel();
    }
    // The row is not tested for being in the list; callers take it from a valid index of this
    // model.
    const TAnalysisHistoryEntry &Entry(int ARow) const { return m_entries.at(ARow); }
    QString Caption;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: entries have no children, so a valid parent has no rows.
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_entries.at(index.row()).Caption;
        if (role == Qt::ToolTipRole)
            return m_entries.at(index.row()).FileName;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return Caption;
        return {};
    }

private:
    QList<TAnalysisHistoryEntry> m_entries;
};

namespace {

const QString kAnalysisSection = QStringLiteral("Analysis");
constexpr int kAnalysisColumns = TAnalysisTreeModel::ColumnCount;
// Widths in column order, parallel to the captions in applyTexts. A seventh column without an
// entry here would start with width 0.
constexpr int kDefaultWidths[kAnalysisColumns] = {250, 350, 100, 150, 120, 120};

QAction *newAction(QObject *parent, const char *name, const QString &text)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// The order matters: the action handlers and UpdateActions use m_run, the toolbar and menus need
// the actions, and applyTexts needs both the models and m_lang.
TfrmAnalysis::TfrmAnalysis(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmAnalysis"));
    setWindowTitle(QStringLiteral("Analysis & Errors Recognition: Website Analysis"));
    m_run = new TAnalysisRun(this, this);
    m_run->Tree = &m_tree;
    m_run->Form = this;
    m_webFetcher = new TWebPageFetcher(this);
    m_run->Fetcher = m_webFetcher;
    // Both fetcher signals go through UpdateProgress, which drops them while no run is going.
    connect(m_webFetcher, &TWebPageFetcher::navigating, this,
            [this](const QString &url) { UpdateProgress(QString(), url, -1, 0, -1, 0); });
    connect(m_webFetcher, &TWebPageFetcher::loadProgress, this,
            [this](int percent) { UpdateProgress(QString(), QString(), percent, 100, -1, 0); });

    createActions();
    createWidgets();
    m_lang = new TFormLang(this, QStringLiteral("frmAnalysis"));
    applyTexts();
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmAnalysis::applyTexts);
    frmAnalysis = this;
    registerUnattendedJob();
    // What the optimisation view takes from the analysis: the catalogue, the
    // last crawl and the history.
    TOptimizationHooks &hooks = OptimizationHooks();
    // The hooks capture nothing and look the view up through frmAnalysis, so they stay callable
    // after the view is gone.
    hooks.InitializeItem = [](TsviValueItem *AItem) {
        if (frmAnalysis)
            frmAnalysis->InitializeItem(AItem);
    };
    hooks.CategoryCaption = ::GroupIndexToCategory;
    hooks.CrawlSource = []() -> TLinkCheckManager * {
        return frmAnalysis ? frmAnalysis->Run()->LinkCheckManager() : nullptr;
    };
    hooks.ReloadAnalysisHistory = [] {
        if (frmAnalysis)
            frmAnalysis->LoadHistory();
    };
    // The options' Ratings page names the checks as the catalogue does; it
    // edits the defaults, so no project takes part.
    SetRatingItemInitializer([](TsviValueItem *AItem) {
        ::InitializeItem(AItem, {});
        AItem->Category = ::GroupIndexToCategory(AItem->GroupIndex);
    });
    // Brings the actions into their first state once everything they are judged by exists.
    UpdateActions();
}

// m_tree is a member and dies before the child objects, among them the model. Emptying it inside a
// rebuild leaves the model with no nodes to refer to in between.
TfrmAnalysis::~TfrmAnalysis()
{
    // Leaves the pointer alone if a later instance has taken it over.
    if (frmAnalysis == this)
        frmAnalysis = nullptr;
    // The run's objects point into the tree: the model goes first.
    m_model->BeginRebuild();
    m_tree.Clear();
    m_model->EndRebuild();
}

void TfrmAnalysis::createActions()
{
    acStartAnalysis = newAction(this, "acStartAnalysis", QStringLiteral("Start Analysis"));
    acStartAnalysis->setShortcut(QKeySequence(Qt::Key_F5)); // F9 is the main window's Properties
    acStopAnalysis = newAction(this, "acStopAnalysis", QStringLiteral("Stop Analysis"));
    // Outside ScheduledMode the action is hidden; a stop can still arrive as WM_CANCELTASK in
    // WindowMessage.
    acStopAnalysis->setVisible(ScheduledMode);
    acStartNewAnalysis = newAction(this, "acStartNewAnalysis", QStringLiteral("New Analysis"));
    acStartNewAnalysis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    acAnalysisSettings = newAction(this, "acAnalysisSettings", QStringLiteral("Analysis Settings"));
    acAnalysisSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    acCheckAll = newAction(this, "acCheckAll", QStringLiteral("Check All"));
    acCheckAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    acUncheckAll = newAction(this, "acUncheckAll", QStringLiteral("Uncheck All"));
    acUncheckAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    acHistory = newAction(this, "acHistory", QStringLiteral("History"));
    acHistory->setCheckable(true);
    acHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    acOpenHistory = newAction(this, "acOpenHistory", QStringLiteral("Open"));
    acDeleteHistory = newAction(this, "acDeleteHistory", QStringLiteral("Delete"));
    acDeleteHistory->setShortcut(QKeySequence::Delete);
    // The Delete key acts only while the history list itself has the focus, so pressing it in the
    // tree removes no history files.
    acDeleteHistory->setShortcutContext(Qt::WidgetShortcut);
    acAutoHistory = newAction(this, "acAutoHistory", QStringLiteral("Save Analysis in History"));
    acAutoHistory->setCheckable(true);
    // Set before toggled is connected below, so m_run is not told of this first state; it hears of
    // later changes only. The same holds for acAutoReport.
    acAutoHistory->setChecked(true);
    acAutoReport = newAction(this, "acAutoReport", QStringLiteral("Auto-create New Report"));
    acAutoReport->setCheckable(true);
    acAutoReport->setChecked(true);
    acGoToOptimization = newAction(this, "acGoToOptimization", QStringLiteral("Go to Optimization Area"));
    for (QAction *a : {acStartAnalysis, acStopAnalysis, acStartNewAnalysis, acAnalysisSettings, acCheckAll,
                       acUncheckAll, acHistory})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(acStartAnalysis, &QAction::triggered, this, [this] { acStartAnalysisExecute(); });
    connect(acStartNewAnalysis, &QAction::triggered, this, [this] { acStartNewAnalysisExecute(); });
    connect(acStopAnalysis, &QAction::triggered, this, &TfrmAnalysis::acStopAnalysisExecute);
    connect(acAnalysisSettings, &QAction::triggered, this, &TfrmAnalysis::analysisSettings);
    connect(acCheckAll, &QAction::triggered, this, [this] { checkAll(true); });
    connect(acUncheckAll, &QAction::triggered, this, [this] { checkAll(false); });
    connect(acHistory, &QAction::toggled, this, &TfrmAnalysis::toggleHistory);
    connect(acOpenHistory, &QAction::triggered, this, &TfrmAnalysis::openHistory);
    connect(acDeleteHistory, &QAction::triggered, this, &TfrmAnalysis::deleteHistory);
    connect(acAutoHistory, &QAction::toggled, this, [this](bool on) { m_run->AutoHistory = on; });
    connect(acAutoReport, &QAction::toggled, this, [this](bool on) { m_run->AutoReport = on; });
    connect(acGoToOptimization, &QAction::triggered, this, [] {
        if (frmMain)
            frmMain->SelectNavItem(1, 1);
    });
}

void TfrmAnalysis::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pmAnalysis = new QMenu(this);
    pmAnalysis->setObjectName(QStringLiteral("pmAnalysis"));
    pmAnalysis->addAction(acStartNewAnalysis);
    pmAnalysis->addSeparator();
    pmAnalysis->addAction(acAutoHistory);
    pmAnalysis->addAction(acAutoReport);
    acStartAnalysis->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    acStopAnalysis->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    acAnalysisSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    acHistory->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ToolBar1->addAction(acStartAnalysis);
    // The button exists only after addAction. A click on it starts the run, while its arrow opens
    // the menu.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(acStartAnalysis))) {
        button->setMenu(pmAnalysis);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    ToolBar1->addAction(acStopAnalysis);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acAnalysisSettings);
    ToolBar1->addAction(acCheckAll);
    ToolBar1->addAction(acUncheckAll);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acHistory);
    layout->addWidget(ToolBar1);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    vtAnalysis = new QTreeView(m_splitter);
    vtAnalysis->setObjectName(QStringLiteral("vtAnalysis"));
    m_model = new TAnalysisTreeModel(&m_tree, this);
    vtAnalysis->setModel(m_model);
    // The view's own sorting stays off because the header handler below decides the order and
    // calls the model's sort.
    vtAnalysis->setSortingEnabled(false);
    vtAnalysis->header()->setSectionsClickable(true);
    vtAnalysis->header()->setSortIndicatorShown(false);
    vtAnalysis->setUniformRowHeights(true);
    vtAnalysis->setAlternatingRowColors(true);
    vtAnalysis->setContextMenuPolicy(Qt::CustomContextMenu);
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addAction(acCheckAll);
    pmTree->addAction(acUncheckAll);
    connect(vtAnalysis, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTree->popup(vtAnalysis->viewport()->mapToGlobal(p)); });
    // A click sorts ascending, a second click on the same column descending.
    connect(vtAnalysis->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *header = vtAnalysis->header();
        // Clicking column 2 twice gives ascending, then descending, and a third click ascending
        // again. Moving to column 3 starts ascending whatever column 2 had.
        const bool again = header->sortIndicatorSection() == column && m_sortedAscending;
        const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_sortedAscending = order == Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        m_model->sort(column, order);
    });
    // A check mark is part of the project's data, so changing one marks the project as modified.
    // It can also change whether a run may start.
    connect(m_model, &TAnalysisTreeModel::checkStateChanged, this, [this] {
        if (CurrentProject)
            CurrentProject->Modified = true;
        UpdateStatusBar();
        UpdateActions();
    });

    pnlHistory = new QTabWidget(m_splitter);
    pnlHistory->setObjectName(QStringLiteral("pnlHistory"));
    auto *page = new QWidget(pnlHistory);
    page->setObjectName(QStringLiteral("tsHistory"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    lvHistory = new QTreeView(page);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setRootIsDecorated(false);
    lvHistory->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_history = new TAnalysisHistoryModel(this);
    m_history->Caption = QStringLiteral("Date");
    lvHistory->setModel(m_history);
    lvHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    // Attaching the action to the list is what makes its widget-bound shortcut work there.
    lvHistory->addAction(acDeleteHistory);
    pmHistory = new QMenu(this);
    pmHistory->setObjectName(QStringLiteral("pmHistory"));
    pmHistory->addAction(acOpenHistory);
    pmHistory->addSeparator();
    pmHistory->addAction(acDeleteHistory);
    connect(lvHistory, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmHistory->popup(lvHistory->viewport()->mapToGlobal(p)); });
    connect(lvHistory, &QAbstractItemView::activated, this, [this] { openHistory(); });
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would be tied to the old one.
    connect(lvHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmAnalysis::UpdateActions);
    pageLayout->addWidget(lvHistory);
    pnlHistory->addTab(page, QStringLiteral("History"));
    pnlHistory->hide();
    // The tree becomes index 0 and the history pane index 1; the stretch factors and the sizes[1]
    // tests elsewhere rely on this order.
    m_splitter->addWidget(vtAnalysis);
    m_splitter->addWidget(pnlHistory);
    // The tree takes up extra width when the window grows, while the history pane keeps its own.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    layout->addWidget(m_splitter, 1);
    setFocusProxy(vtAnalysis);
}

// Runs once from the constructor and again on each LanguageApplied signal, so it must be
// repeatable without undoing the user's column widths.
void TfrmAnalysis::applyTexts()
{
    QStringList captions;
    const char *const english[kAnalysisColumns] = {"Element", "Description", "Details", "Status", "Importance", "Rating"};
    for (int i = 0; i < kAnalysisColumns; ++i)
        captions << m_lang->Tr(QStringLiteral("vtAnalysis.Col%1").arg(i), QString::fromLatin1(english[i]));
    // Has to be read before SetColumnCaptions, because the columns come into being with the
    // captions.
    const bool firstCaptions = m_model->columnCount() < kAnalysisColumns;
    m_model->SetColumnCaptions(captions);
    // The columns exist from their first captions on; the stored widths
    // (LoadSettings) come after these.
    if (firstCaptions)
        for (int i = 0; i < kAnalysisColumns; ++i)
            vtAnalysis->setColumnWidth(i, kDefaultWidths[i]);
    m_history->Caption = m_lang->Tr(QStringLiteral("lvHistory.Col0"), QStringLiteral("Date"));
    pnlHistory->setTabText(0, m_lang->Tr(QStringLiteral("tsHistory"), QStringLiteral("History")));
    // No English default is passed, and an empty result keeps the title set in the constructor.
    const QString caption = m_lang->Tr(QStringLiteral("Caption"));
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // Without a project the result columns are shown.
    ShowResultColumns(!CurrentProject || CurrentProject->AnalysisItem()->Status != visActive);
    m_model->RefreshAll();
}

// ---- view base -------------------------------------------------------------------

void TfrmAnalysis::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kAnalysisSection);
    bool ok = false;
    const int pane = settings->value(QStringLiteral("pnlHistory")).toInt(&ok);
    // With a view 900 wide and a stored pane of 220 the tree gets 680; at 250 wide it still gets
    // the minimum of 100.
    if (ok && pane > 0)
        m_splitter->setSizes({std::max(100, width() - pane), pane});
    // If this changes the state, toggled fires and toggleHistory shows or hides the pane.
    if (settings->contains(QStringLiteral("acHistory")))
        acHistory->setChecked(settings->value(QStringLiteral("acHistory")).toBool());
    for (int i = 0; i < kAnalysisColumns; ++i) {
        const QVariant stored = settings->value(QStringLiteral("Col_%1").arg(i));
        if (!stored.isValid())
            continue;
        int w = stored.toInt(&ok);
        // Widths from 20 to 1000 are taken as stored; 1200, 5 or text that is no number becomes
        // 200.
        if (!ok || w < 20 || w > 1000)
            w = 200;
        vtAnalysis->setColumnWidth(i, w);
    }
}

void TfrmAnalysis::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kAnalysisSection);
    const QList<int> sizes = m_splitter->sizes();
    // A hidden pane has size 0. Skipping it keeps the last useful width in the settings.
    if (sizes.size() == 2 && sizes[1] > 0)
        settings->setValue(QStringLiteral("pnlHistory"), sizes[1]);
    settings->setValue(QStringLiteral("acHistory"), acHistory->isChecked());
    for (int i = 0; i < kAnalysisColumns; ++i)
        if (!vtAnalysis->isColumnHidden(i))
            settings->setValue(QStringLiteral("Col_%1").arg(i), vtAnalysis->columnWidth(i));
}

// Refuses without a project. The warning is left out in ScheduledMode, where a message box would
// wait for an answer.
bool TfrmAnalysis::Attach(int)
{
    if (!CurrentProject) {
        if (!ScheduledMode)
            ShowWarning(AnalysisText(QStringLiteral("IDS_55")));
        return false;
    }
    if (TOptimizationLinks::ReloadTable)
        TOptimizationLinks::ReloadTable();
    return true;
}

bool TfrmAnalysis::Deattach()
{
    // The answer is false for as long as a run is going.
    return !m_run->Running();
}

// Clearing happens between BeginRebuild and EndRebuild so that the model learns of it; m_tree must
// not be emptied behind its back.
void TfrmAnalysis::clearTree()
{
    m_model->BeginRebuild();
    m_tree.Clear();
    m_model->EndRebuild();
}

void TfrmAnalysis::CloseProject()
{
    // The run still uses the tree, so nothing is cleared yet. acStartAnalysisExecute rebuilds once
    // Start returns, and with no current project that rebuild empties tree and history.
    if (m_run->Running()) {
        m_run->Stop();
        m_reinitAfterRun = true;
        return;
    }
    clearTree();
    m_history->SetEntries({});
    UpdateActions();
}

// Turns a failure into an empty string: rebuildTree then loads no technical data and LoadHistory
// shows an empty list. acStartNewAnalysisExecute asks TAnalysisRun directly because it needs the
// error text.
QString TfrmAnalysis::dataFolder(TZTProject *AProject) const
{
    try {
        return TAnalysisRun::DataFolder(AProject);
    } catch (const vx::Error &) {
        return {};
    }
}

// The argument is ignored in favour of CurrentProject, which is also what the postponed rebuild
// uses.
void TfrmAnalysis::InitProject(TZTProject *)
{
    if (m_run->Running()) {
        m_reinitAfterRun = true;
        return;
    }
    rebuildTree(CurrentProject);
}

// Builds the tree anew from the project's analysis. A null project is allowed and leaves tree and
// history empty. No run may be going, since the old nodes are destroyed.
void TfrmAnalysis::rebuildTree(TZTProject *AProject)
{
    m_model->BeginRebuild();
    m_tree.Clear();
    if (!AProject) {
        m_model->EndRebuild();
        m_history->SetEntries({});
        UpdateActions();
        return;
    }
    const QString folder = dataFolder(AProject);
    if (!folder.isEmpty())
        LoadTechnicalData(m_run->LinkCheckManager(), TechnicalDataFileName(folder));
    // The engine list is loaded once per project and is skipped when there is no data module.
    if (DM && !AProject->EngineSubmissionItems()->Loaded)
        DM->LoadEnginesToSubmission(AProject, AProject->EngineSubmissionItems());
    // Remembered for InitializeItem and the settings dialog, which use it later without looking at
    // the project again.
    FLocalProject = AProject->IsLocal();
    AProject->AnalysisItem()->Initialize();
    m_tree.Build(AProject->AnalysisItem(), {AProject, FLocalProject, DefaultAnalysisItem});
    m_model->EndRebuild();
    // A model reset collapses the view, so the top-level groups are expanded after EndRebuild.
    // Deeper levels stay closed.
    for (int i = 0; i < m_model->rowCount(); ++i)
        vtAnalysis->expand(m_model->index(i, 0));
    ShowResultColumns(AProject->AnalysisItem()->Status != visActive);
    LoadHistory();
    UpdateStatusBar();
    UpdateActions();
}

void TfrmAnalysis::Refresh()
{
    update();
    if (TOptimizationLinks::ReloadTable)
        TOptimizationLinks::ReloadTable();
    m_model->RefreshAll();
}

// ---- run ------------------------------------------------------------------------

TAnalysisRun::TResult TfrmAnalysis::acStartAnalysisExecute()
{
    // Start returns after the run has ended, while CloseProject or InitProject may be called in
    // the meantime. A second start during that time is turned away here.
    if (m_run->Running())
        return TAnalysisRun::rsNotStarted;
    // Covers a project whose tree has not been built yet or was just cleared by
    // acStartNewAnalysisExecute.
    if (CurrentProject && m_tree.IsEmpty())
        rebuildTree(CurrentProject);
    const TAnalysisRun::TResult result = m_run->Start();
    // The flag is reset before the rebuild, and CurrentProject is read afresh because it may
    // differ from the project the run started with.
    if (m_reinitAfterRun) {
        m_reinitAfterRun = false;
        rebuildTree(CurrentProject);
    }
    m_model->RefreshAll();
    UpdateStatusBar();
    UpdateActions();
    return result;
}

TAnalysisRun::TResult TfrmAnalysis::acStartNewAnalysisExecute()
{
    TZTProject *project = CurrentProject;
    if (!project) {
        if (!ScheduledMode)
            ShowWarning(AnalysisText(QStringLiteral("IDS_55")));
        return TAnalysisRun::rsNotStarted;
    }
    if (m_run->Running())
        return TAnalysisRun::rsNotStarted;
    // Saving comes first: if it fails, the method returns with the present analysis and its tree
    // untouched.
    try {
        project->SaveCurrentAnalysis(TAnalysisRun::DataFolder(project));
    } catch (const vx::Error &e) {
        if (!ScheduledMode)
            ShowWarning(e.message());
        return TAnalysisRun::rsNotStarted;
    }
    // The tree points into the analysis that is about to be replaced.
    clearTree();
    project->StartNewAnalysis();
    // If the main window's initialization leaves the tree empty, acStartAnalysisExecute fills it
    // before starting.
    if (frmMain)
        frmMain->InitializeProject();
    else
        rebuildTree(project);
    return acStartAnalysisExecute();
}

void TfrmAnalysis::acStopAnalysisExecute()
{
    m_run->Stop();
}

// For WM_ANALYSISCONTROL a WParam of 1 pauses the run and other values, such as 0, resume it.
void TfrmAnalysis::WindowMessage(int Msg, qintptr WParam, qintptr)
{
    if (Msg == WM_ANALYSISCONTROL)
        m_run->SetPaused(WParam == 1);
    else if (Msg == WM_CANCELTASK)
        acStopAnalysisExecute();
}

void TfrmAnalysis::registerUnattendedJob()
{
    // The registered job can outlive the view; the QPointer turns null then, and the job reports
    // an error where it would otherwise use a dead pointer.
    const QPointer<TfrmAnalysis> view(this);
    RegisterScheduledJob(TScheduledJob::Analysis, [view](QString &error) {
        if (!view) {
            error = QStringLiteral("The website analysis is not available.");
            return false;
        }
        if (!CurrentProject) {
            error = AnalysisText(QStringLiteral("IDS_55"));
            return false;
        }
        // Starts from a fresh tree, so an unattended run does not depend on the view having been
        // opened.
        view->rebuildTree(CurrentProject);
        const TAnalysisRun::TResult result = view->acStartAnalysisExecute();
        if (result == TAnalysisRun::rsCompleted)
            return true;
        // The run's own message has priority. Without one, rsStopped gets its own text and the
        // remaining results, rsNotStarted included, count as a failure.
        error = view->Run()->LastError();
        if (error.isEmpty())
            error = result == TAnalysisRun::rsStopped ? QStringLiteral("The analysis was stopped.")
                                                       : QStringLiteral("The analysis failed.");
        return false;
    });
}

// ---- the run's host -------------------------------------------------------------

void TfrmAnalysis::ShowWarning(const QString &AText)
{
    // The box blocks until it is answered, so Attach and acStartNewAnalysisExecute test
    // ScheduledMode before calling this.
    QWidget *parent = frmMain ? frmMain->Window() : this;
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), AText);
}

void TfrmAnalysis::ShowProgress(const QString &AStatus)
{
    ShowAnalysisProgress(this, AStatus, QString());
}

void TfrmAnalysis::UpdateProgress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1, int APos2,
                                  int AMax2)
{
    // The page fetcher's signals can arrive outside a run, when no progress should be shown.
    if (m_run->Running())
        UpdateAnalysisProgress(AStatus, AStatus2, APos1, AMax1, APos2, AMax2);
}

void TfrmAnalysis::HideProgress()
{
    HideAnalysisProgress();
}

// Status and the three result columns exclude each other: true shows Details, Importance and
// Rating, false shows Status in their place.
void TfrmAnalysis::ShowResultColumns(bool AReady)
{
    vtAnalysis->setColumnHidden(TAnalysisTreeModel::colDetails, !AReady);
    vtAnalysis->setColumnHidden(TAnalysisTreeModel::colImportance, !AReady);
    vtAnalysis->setColumnHidden(TAnalysisTreeModel::colRating, !AReady);
    vtAnalysis->setColumnHidden(TAnalysisTreeModel::colStatus, AReady);
}

// Has to be followed by EndSubNodes with the same AInsert once the child nodes have been changed,
// so that the model announces the change as one step.
void TfrmAnalysis::BeginSubNodes(TAnalysisNode *ANode, int AFirst, int ALast, bool AInsert)
{
    m_model->BeginChildRows(ANode, AFirst, ALast, AInsert);
}

void TfrmAnalysis::EndSubNodes(bool AInsert)
{
    m_model->EndChildRows(AInsert);
}

void TfrmAnalysis::RepaintItem(TsviValueItem *AItem)
{
    m_model->ItemChanged(AItem);
}

void TfrmAnalysis::UpdateMainStatus()
{
    if (frmMain)
        frmMain->UpdateStatus();
}

bool TfrmAnalysis::GenerateReport(QString &AError)
{
    // With no generator assigned, the outcome depends on the mode: true in a window, false with
    // AError set in ScheduledMode.
    if (!TOptimizationLinks::GenerateReport) {
        // Without the optimisation view a window has no report to show; an
        // unattended run promised one and fails.
        if (!ScheduledMode)
            return true;
        AError = QStringLiteral("The analysis report is not available in this version of the program.");
        return false;
    }
    return TOptimizationLinks::GenerateReport(AError);
}

void TfrmAnalysis::ShowSummary(const QString &AInstruction)
{
    if (!CurrentProject)
        return;
    const int result = ShowAnalysisSummary(frmMain ? frmMain->Window() : this, AInstruction,
                                           CurrentProject->AnalysisItem());
    // Closing the dialog ends here; the other two results both lead to the optimization view.
    if (result != QDialog::Accepted && result != mrIgnore)
        return;
    if (!frmMain)
        return;
    frmMain->SelectNavItem(1, 1);
    // The report button opens that view's page 2, the optimization button page 1.
    if (TZTCustomForm *optimization = frmMain->GetView(1, 1))
        optimization->SetActiveView(result == mrIgnore ? 2 : 1);
    QString error;
    if (result == mrIgnore && TOptimizationLinks::GenerateReport)
        TOptimizationLinks::GenerateReport(error); // the view tells of a failure itself
}

// ---- actions ------------------------------------------------------------------

void TfrmAnalysis::UpdateActions()
{
    const bool running = m_run->Running();
    // A start needs a project, no run in progress and at least one checked item; with zero checks
    // both start actions are disabled.
    const bool canStart = !running && CurrentProject && m_tree.CheckedCount() > 0;
    acStartAnalysis->setEnabled(canStart);
    acStartNewAnalysis->setEnabled(canStart);
    acStopAnalysis->setEnabled(running);
    acAnalysisSettings->setEnabled(!running);
    acCheckAll->setEnabled(!running && !m_tree.IsEmpty());
    acUncheckAll->setEnabled(!running && !m_tree.IsEmpty());
    const bool selected = lvHistory->selectionModel() && lvHistory->selectionModel()->hasSelection();
    acOpenHistory->setEnabled(!running && selected);
    acDeleteHistory->setEnabled(!running && selected);
}

void TfrmAnalysis::UpdateStatusBar()
{
    // The number of checked items comes first, the total second, in the order the message's
    // placeholders take them.
    if (frmMain)
        frmMain->SetStatusText(1, vx::formatMessage(AnalysisText(QStringLiteral("IDS_421")),
                                                    {QString::number(m_tree.CheckedCount()), QString::number(m_tree.CheckCount())}));
}

void TfrmAnalysis::checkAll(bool AChecked)
{
    // Check marks are fixed during a run; this holds even if the call does not come through the
    // disabled actions.
    if (m_run->Running())
        return;
    m_model->CheckAll(AChecked);
    if (CurrentProject)
        CurrentProject->Modified = true;
    UpdateStatusBar();
    UpdateActions();
}

void TfrmAnalysis::toggleHistory(bool AShown)
{
    pnlHistory->setVisible(AShown);
    if (AShown) {
        const QList<int> sizes = m_splitter->sizes();
        // A pane without width would stay invisible although shown. In a splitter 900 wide the
        // split becomes 680 and 220.
        if (sizes.size() == 2 && sizes[1] == 0)
            m_splitter->setSizes({std::max(100, m_splitter->width() - 220), 220});
    }
}

void TfrmAnalysis::LoadHistory()
{
    TZTProject *project = CurrentProject;
    if (!project) {
        m_history->SetEntries({});
        return;
    }
    // During a run the choice of columns is left as it is.
    if (!m_run->Running())
        ShowResultColumns(project->AnalysisItem()->Status != visActive);
    const QString folder = dataFolder(project);
    // An empty folder name means that the folder could not be determined and gives an empty list.
    m_history->SetEntries(folder.isEmpty() ? QList<TAnalysisHistoryEntry>() : LoadRatingHistory(project, folder));
    UpdateMainStatus();
    UpdateStatusBar();
    if (TOptimizationLinks::RefreshChart)
        TOptimizationLinks::RefreshChart();
    UpdateActions();
}

void TfrmAnalysis::openHistory()
{
    TZTProject *project = CurrentProject;
    const QModelIndex current = lvHistory->currentIndex();
    if (!project || !current.isValid() || m_run->Running())
        return;
    // Copied before the rebuild below, which replaces the history entries. The current row is
    // opened, even if several are selected.
    const QString file = m_history->Entry(current.row()).FileName;
    // Loading changes the analysis that the nodes point into, so they go first.
    clearTree();
    try {
        project->AnalysisItem()->LoadFromFile(file);
    } catch (const vx::Error &e) {
        // After a failed load the method carries on, because the tree has been emptied and must be
        // filled again from the project.
        ShowWarning(e.message());
    }
    project->AnalysisItem()->Initialize();
    if (frmMain)
        frmMain->InitializeProject();
    else
        rebuildTree(project);
}

void TfrmAnalysis::deleteHistory()
{
    QModelIndexList rows = lvHistory->selectionModel()->selectedRows();
    if (rows.isEmpty() || m_run->Running())
        return;
    if (QMessageBox::question(frmMain ? frmMain->Window() : this, QApplication::applicationDisplayName(),
                              AnalysisText(QStringLiteral("IDS_1")), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
    for (const QModelIndex &row : rows) {
        QFile file(m_history->Entry(row.row()).FileName);
        // A file that cannot be removed causes a warning, and the remaining ones are still tried.
        if (!file.remove())
            ShowWarning(file.fileName() + QStringLiteral(": ") + file.errorString());
    }
    // The list is read again, so files that could not be removed stay in it.
    LoadHistory();
}

void TfrmAnalysis::analysisSettings()
{
    if (m_run->Running())
        return;
    // Taken before the dialog opens, since the comparison below needs the list as it was before
    // the user's changes.
    const QStringList before = ExclusionList().List();
    if (!ShowAnalysisSettings(frmMain ? frmMain->Window() : this, FLocalProject))
        return;
    try {
        SaveAnalysisExcludeList();
    } catch (const vx::Error &e) {
        // A failed save is only reported; the list in memory still applies to the steps below.
        ShowWarning(e.message());
    }
    // An item the list let go takes part again in this project's reports;
    // the list had taken it out of them.
    if (TZTProject *project = CurrentProject) {
        // If the list held 5 and 9 and the dialog left 9, item 5 is put back into the reports and
        // 9 stays out. Ids with no item in this project are passed over.
        for (const QString &id : before)
            if (!IsExcludedForAllProjects(id.toInt()))
                if (TsviValueItem *item = project->AnalysisItem()->FindItem(id.toInt()))
                    item->IncludeInReport = true;
    }
    // Done even when the project is null, which then leaves an empty tree.
    rebuildTree(CurrentProject);
}

// ---- services -------------------------------------------------------------------

void TfrmAnalysis::InitializeItem(TsviValueItem *AItem) const
{
    ::InitializeItem(AItem, {CurrentProject, FLocalProject, DefaultAnalysisItem});
}

QString TfrmAnalysis::GroupIndexToCategory(int AIndex) const
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::GroupIndexToCategory(AIndex);
}

QString TfrmAnalysis::GetItemAnalysis(const TsviValueItem *AItem) const
{
    return ::GetItemAnalysis(AItem, CurrentProject);
}

// InitTop10 runs before the list is read, and entry 0 stands for the home page. The result is null
// without a project.
TTop10Item *TfrmAnalysis::HomePageItem() const
{
    if (!CurrentProject)
        return nullptr;
    CurrentProject->InitTop10();
    return CurrentProject->Top10Items()->Items(0);
}

void TfrmAnalysis::UpdateRankingData(int APosition, const QString &AURL, const QString &AEngine,
                                     const QString &AKeyword)
{
    // The project is passed as a bare host name taken from its URL. Without a project the position
    // is dropped.
    if (CurrentProject)
        m_run->RankingData()->Update(APosition, AURL, ExtractHostName(CurrentProject->URL), AEngine, AKeyword);
}

// Replaces the fetcher the run uses. The one made in the constructor remains a child of this view,
// with its progress signals still connected.
void TfrmAnalysis::SetPageFetcher(TPageFetcher *AFetcher)
{
    m_run->Fetcher = AFetcher;
}
