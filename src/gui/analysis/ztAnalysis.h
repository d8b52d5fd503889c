#pragma once
// The "Website Analysis" view: the current project's check tree with boxes
// and results, the history of earlier analyses, and the run with its hidden
// browser, crawl and ranking data. Registered as navigation group 1, view 0.
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztAnalysisTree.h"
#include "core/ztBaseForm.h"

#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeView;
class TAnalysisHistoryModel;
class TAnalysisTreeModel;
class TFormLang;
class TTop10Item;
class TWebPageFetcher;

// What the optimisation view offers the analysis view; it sets these when it
// is created. Unset, the analysis goes on without them.
struct TOptimizationLinks
{
    static std::function<void()> ReloadTable;      // its problem list
    static std::function<void()> RefreshChart;     // its rating chart
    // A new analysis report and its report history; false with the reason when
    // no report was written.
    static std::function<bool(QString &AError)> GenerateReport;
};

class TfrmAnalysis : public TZTCustomForm, private TAnalysisRunHost
{
    Q_OBJECT
public:
    explicit TfrmAnalysis(QWidget *parent = nullptr);
    ~TfrmAnalysis() override;

    // ---- the view base --------------------------------------------------------
    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;
    // Repaints the view and the optimisation view's table (after the options dialog).
    virtual void Refresh();

    // ---- actions ----------------------------------------------------------------
    // The run; the result tells how it ended.
    TAnalysisRun::TResult acStartAnalysisExecute();
    TAnalysisRun::TResult acStartNewAnalysisExecute();
    void acStopAnalysisExecute();

    // ---- for the checks, the reports and the other views --------------------------
    TAnalysisRun *Run() const { return m_run; }
    TAnalysisTree *Tree() { return &m_tree; }
    TAnalysisTreeModel *TreeModel() const { return m_model; }
    // Applies the catalogue to an item, with the view's local-disk flag.
    void InitializeItem(TsviValueItem *AItem) const;
    QString GroupIndexToCategory(int AIndex) const;
    QString GetItemAnalysis(const TsviValueItem *AItem) const;
    // The project's own page record, nullptr without a project.
    TTop10Item *HomePageItem() const;
    // Records a position of the project's site for today.
    void UpdateRankingData(int APosition, const QString &AURL, const QString &AEngine, const QString &AKeyword);
    void LoadHistory();
    // Panel 1 of the main window's status bar: how many checks are selected.
    void UpdateStatusBar();
    void UpdateActions() override;
    // Replaces the page loader (tests).
    void SetPageFetcher(TPageFetcher *AFetcher);
    TWebPageFetcher *WebFetcher() const { return m_webFetcher; }

    QToolBar *ToolBar1 = nullptr;
    QTreeView *vtAnalysis = nullptr;
    QTabWidget *pnlHistory = nullptr;
    QTreeView *lvHistory = nullptr;
    QAction *acStartAnalysis = nullptr;
    QAction *acStopAnalysis = nullptr;
    QAction *acStartNewAnalysis = nullptr;
    QAction *acAnalysisSettings = nullptr;
    QAction *acCheckAll = nullptr;
    QAction *acUncheckAll = nullptr;
    QAction *acHistory = nullptr;
    QAction *acOpenHistory = nullptr;
    QAction *acDeleteHistory = nullptr;
    QAction *acAutoHistory = nullptr;
    QAction *acAutoReport = nullptr;
    QAction *acGoToOptimization = nullptr;

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;

private:
    // The run's host.
    void ShowWarning(const QString &AText) override;
    void ShowProgress(const QString &AStatus) override;
    void UpdateProgress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1, int APos2,
                        int AMax2) override;
    void HideProgress() override;
    void ShowResultColumns(bool AReady) override;
    void RepaintItem(TsviValueItem *AItem) override;
    void UpdateMainStatus() override;
    void ReloadHistory() override { LoadHistory(); }
    bool GenerateReport(QString &AError) override;
    void ShowSummary(const QString &AInstruction) override;
    void BeginSubNodes(TAnalysisNode *ANode, int AFirst, int ALast, bool AInsert) override;
    void EndSubNodes(bool AInsert) override;

    void createActions();
    void createWidgets();
    void applyTexts();
    void openHistory();
    void deleteHistory();
    void analysisSettings();
    void checkAll(bool AChecked);
    void toggleHistory(bool AShown);
    void clearTree();
    void rebuildTree(TZTProject *AProject);
    void registerUnattendedJob();
    QString dataFolder(TZTProject *AProject) const;

    TFormLang *m_lang = nullptr;
    TAnalysisTree m_tree;
    TAnalysisTreeModel *m_model = nullptr;
    TAnalysisHistoryModel *m_history = nullptr;
    TAnalysisRun *m_run = nullptr;
    TWebPageFetcher *m_webFetcher = nullptr;
    QSplitter *m_splitter = nullptr;
    QMenu *pmAnalysis = nullptr;
    QMenu *pmTree = nullptr;
    QMenu *pmHistory = nullptr;
    bool FLocalProject = false;
    bool m_sortedAscending = false;
    // A project change that came while the run was busy, applied after it.
    bool m_reinitAfterRun = false;
};

// The view, from its creation to its end; null before and after.
extern TfrmAnalysis *frmAnalysis;
