#pragma once
// The optimisation view: the user's to-do list built from the last website
// analysis. Page 0 lists the problems found with the crawled pages below,
// page 1 the whole rated check tree, page 2 the analysis report. From here
// the user fixes an item with its tool, marks items optimized or excluded,
// resets them, filters the lists by filter groups and exports them.
#include "analysis/ztFilterGroups.h"
#include "analysis/ztOptimizationData.h"
#include "core/ztBaseForm.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QChartView;
class QLabel;
class QMenu;
class QModelIndex;
class QSplitter;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;
class QToolBar;
class QTreeView;
class TFilterStrip;
class TFormLang;
class TOptimizationTreeModel;
class TPageTreeModel;
class TProblemListModel;
class TTop10Item;
class TWebBrowser2;
class TXMLUrlItem;

// Posted to the view when a click on a page's address is moved to its first
// column that shows a finding (wParam the column, lParam the node).
constexpr int WM_FOCUSPROBLEMCELL = 1859;

class TfrmOptimization : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmOptimization(QWidget *parent = nullptr);
    ~TfrmOptimization() override;

    // ---- what other parts of the program plug in ---------------------------------------------
    // Writes the analysis report of the current project and returns its
    // full file name (empty: no report). It may read the view's filter
    // (IsFiltered, IsFilteredTop10) and its rating chart.
    static std::function<QString(TfrmOptimization &View)> ReportBuilder;
    // The report settings dialog; true on OK.
    static std::function<bool(QWidget *Parent)> ReportSettingsEditor;
    // The file a save dialog chose; empty when cancelled. Tests replace it.
    static std::function<QString(QWidget *Parent, const QString &Caption, const QString &Proposed,
                                 const QString &Filter)>
        SaveFileDialog;
    static std::function<QString(QWidget *Parent, const QString &Caption, const QString &Folder,
                                 const QString &Filter)>
        OpenFileDialog;

    // ---- view operations ----------------------------------------------------------------------
    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    // Repaints the view and reloads the lists.
    virtual void Refresh();

    // Builds the three lists from the current project's analysis. The page
    // tree does not depend on the filter: AWithPages false keeps it when it
    // shows the current project already.
    void LoadTable(bool AWithPages = true);
    // Whether the applied filter hides the item; false while it is not applied.
    bool IsFiltered(const TsviValueItem *AItem) const;
    bool IsFilteredTop10(const TTop10Item *AItem) const;
    TFilterBlocks *FilterBlocks() const { return FFilterBlocks; }
    bool Filtered() const { return FFiltered; }
    QString CurrentFileName() const { return FCurrentFileName; }
    QString ReportFileName() const { return FReportFileName; }

    // ---- the report page ---------------------------------------------------------------------------
    // Writes a new analysis report and shows it; false with the reason in
    // AError (when given; otherwise the user is told) when none was written.
    bool GenerateAnalysisReport(QString *AError = nullptr);
    void GenerateChart();
    void LoadHistory();

    // The status line text (IDS_50) as last shown.
    QString StatusText() const { return m_statusText; }

    // ---- controls, named as the program names them ----------------------------------------------
    QTabWidget *PageControl = nullptr;
    QWidget *tsProblems = nullptr;
    QWidget *tsOverall = nullptr;
    QWidget *tsReport = nullptr;
    QTabWidget *pcProblems = nullptr;
    QTreeView *vtAnalysisSimple = nullptr;
    QTreeView *vtProblems = nullptr;
    QTreeView *vtAnalysis = nullptr;
    QSplitter *dockDetails = nullptr;
    QWidget *pnlDetails = nullptr;
    QLabel *lblElement = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblImportance = nullptr;
    QLabel *imgStatus = nullptr;
    QLabel *lblDetails = nullptr;
    QLabel *lblRecomendations = nullptr;
    QLabel *lblReadMore = nullptr;
    QWidget *dockRatingHistory = nullptr;
    QChartView *Chart = nullptr;
    QWidget *dockFilter = nullptr;
    TFilterStrip *FilterStrip = nullptr;
    QWidget *pnlHistory = nullptr;
    QTreeView *lvHistory = nullptr;
    QStackedWidget *pnlReport = nullptr;
    QLabel *lblNoReport = nullptr;
    TWebBrowser2 *wbAnalysis = nullptr; // made when a report is first shown
    QToolBar *tbCommands = nullptr;
    QToolBar *tbReport = nullptr;
    QToolBar *tbFilter = nullptr;
    QAction *acFix = nullptr;
    QAction *acSetOptimized = nullptr;
    QAction *acExclude = nullptr;
    QAction *acReset = nullptr;
    QAction *acViewDetails = nullptr;
    QAction *acViewFilter = nullptr;
    QAction *acViewRatingHistory = nullptr;
    QAction *acViewHistory = nullptr;
    QAction *acExportCSV = nullptr;
    QAction *acExportExcel = nullptr;
    QAction *acExportWord = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acExportPDF = nullptr;
    QAction *acOpenURL = nullptr;
    QAction *acLinkCopy = nullptr;
    QAction *acLinkNavigate = nullptr;
    QAction *acLinkProps = nullptr;
    QAction *acNewFilter = nullptr;
    QAction *acApplyFilter = nullptr;
    QAction *acLoadFilter = nullptr;
    QAction *acSaveFilter = nullptr;
    QAction *acNewReport = nullptr;
    QAction *acTemplate = nullptr;
    QAction *acPrint = nullptr;
    QAction *acPrintPreview = nullptr;
    QAction *acReportSettings = nullptr;
    QAction *acOpenHistory = nullptr;
    QAction *acDeleteHistory = nullptr;

    TOptimizationTreeModel *AnalysisModel() const { return m_analysisModel; }
    TProblemListModel *ProblemModel() const { return m_problemModel; }
    TPageTreeModel *PageModel() const { return m_pageModel; }

    // Enables the commands for the page, the focus and the selection.
    void UpdateActions();

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class TTarget { None, ProblemCell, ProblemList, Overall };

    void createActions();
    void createPages();
    QWidget *createDetails();
    void createFilterDock();
    void makeToolBarsReachable();
    void applyTexts();
    QStringList captions(const char *const *keys, const char *const *english, int count) const;

    void pageChanged();
    void showDetails(TsviValueItem *AItem, bool AIsGroup, bool AKeepLink = false);
    void clearDetails();
    void updateStatusLine();
    void itemChanged(TsviValueItem *AItem);

    TTarget commandTarget() const;
    TsviValueItem *problemCellItem() const;
    QModelIndex selectedIndex(QTreeView *ATree) const;
    TsviValueItem *targetItem() const;

    void fixClick();
    void applyStatus(TOptimizationStatus AStatus, TTarget ATarget);
    void openURLClick();
    void linkCopyClick();
    void linkNavigateClick();
    void linkPropsClick();
    void exportList(int AFormat);
    void exportReport(bool APdf);
    void printReport(bool APreview);

    void newFilterClick();
    void applyFilterClick();
    void loadFilterClick();
    void saveFilterClick();
    void filterGroupsChanged();
    void rebuild();

    void problemCurrentChanged(const QModelIndex &ACurrent);
    void focusProblemCell(int ANode, int AColumn);
    void showReport();
    void openHistoryEntry();
    void deleteHistoryEntry();
    QString reportFolder() const;

    TFilterBlocks *FFilterBlocks;
    bool FFiltered = false;
    QString FReportFileName;
    QString FCurrentFileName;

    TFormLang *m_lang;
    TOptimizationTreeModel *m_analysisModel;
    TProblemListModel *m_problemModel;
    TPageTreeModel *m_pageModel;
    QStandardItemModel *m_historyModel;
    QSplitter *m_mainSplit = nullptr, *m_problemsSplit = nullptr, *m_problemsPage = nullptr;
    QSplitter *m_overallPage = nullptr, *m_reportSplit = nullptr;
    QMenu *m_templateMenu = nullptr;
    TPageItemIndex m_pageIndex;
    mutable std::unique_ptr<TFilterEvaluator> m_evaluator;
    QPointer<QTreeView> m_lastTree; // the list of page 0 that had the focus last
    QString m_statusText;
    QString m_lastFilterFolder, m_lastSaveFilterFolder;
    bool m_loading = true;
};

// The one optimisation view; null until created.
extern TfrmOptimization *frmOptimization;
