#pragma once
// The ranking view: page 0 chooses the URLs, keywords and engines to query
// (navigation group 5, view 0 "Query Search Engines"); page 1 shows the rank
// status of a URL over the history with its chart, the queries of a run and
// the runs; page 2 the ranking report with its history (view 1 "Ranking
// Status" shows pages 1 and 2 as tabs). The check itself runs in
// TRankingQueryRun (base), here through the embedded Chromium browser.
#include "core/ztBaseForm.h"
#include "core/ztRankingData.h"
#include "ranking/ztRankingQuery.h"
#include "ranking/ztRankingReport.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSplitter;
class QStringListModel;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QTreeView;
class TKeywordCheckModel;
class TEngineTreeModel;
class TFormLang;
class TQueryDetailsModel;
class TRankStatusModel;

class TfrmRanking : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int MaxKeywords = 500;
    static constexpr int MaxURLs = 10;

    explicit TfrmRanking(QWidget *parent = nullptr);
    ~TfrmRanking() override;

    // ---- the view base --------------------------------------------------------
    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;

    // ---- the check --------------------------------------------------------------
    // Runs every checked keyword on every checked engine; returns when done.
    TRankingQueryRun::Result acStartQueryExecute();
    void acStopQueryExecute();
    bool Running() const { return m_run->Running(); }
    // The queries shown: the last run's, or the run picked in the history.
    TEngineQueryItems *QueryItems() const { return FCurrentQueryItems; }
    // The browser of the queries (tests give a stand-in; not owned then).
    void SetBrowser(TRankingBrowser *ABrowser);
    TRankingQueryRun *Run() const { return m_run.get(); }
    TRankingData *History() const { return m_history.get(); }

    // Reads the lists, engines and histories from the project (also what
    // showing the view does).
    void LoadFromProject();
    // The chart, the table and the query tree for the filter boxes' choice.
    void UpdateMainView();
    void FillFilterLists();
    void ShowStatusText();
    void UpdateActions();
    // Writes the report of the run shown and shows it (on the report page).
    void GenerateRankingReport();
    QString GenerateRankingReport2();
    QString ReportsFolder() const;
    QString AnalysisFolder() const;

    // Keyword and URL list rules: false for an empty or listed entry and,
    // beyond the limit, after a message (not when silent).
    bool CanAddKeyword(const QString &AKeyword, bool ASilent);
    bool CanAddURL(const QString &AURL) const;

    // Where the save dialogs go (tests answer them): the caption, the file
    // name proposed and the filter; an empty answer cancels.
    static std::function<QString(QWidget *AParent, const QString &ACaption, const QString &AName,
                                 const QString &AFilter)>
        AskSaveFileName;
    static std::function<QString(QWidget *AParent, const QString &ACaption, const QString &AFilter)>
        AskOpenFileName;
    // The folder dialog of the HTML export; an empty answer cancels.
    static std::function<QString(QWidget *AParent, const QString &ACaption)> AskFolderName;

    // ---- widgets and actions (named as the key table names them) ------------------------
    QTabWidget *PageControl1 = nullptr;
    QToolBar *tbCommands = nullptr;
    QToolBar *tbStatus = nullptr;
    QToolBar *tbReport = nullptr;
    QTreeView *vtEngines = nullptr;
    QComboBox *cbURL = nullptr;
    QListView *lvURLs = nullptr;
    QLineEdit *edtKeyword = nullptr;
    QListView *lvKeywords = nullptr;
    QComboBox *cbWebsite = nullptr;
    QComboBox *cbKeyword = nullptr;
    QComboBox *cbEngine = nullptr;
    QTableView *vtRankStatus = nullptr;
    QChartView *chRanking = nullptr;
    QTreeView *vtQueryDetails = nullptr;
    QListView *lvQueryHistory = nullptr;
    QTextBrowser *wbReport = nullptr;
    QListView *lvReportHistory = nullptr;
    QMenu *pmOpenWith = nullptr;

    QAction *acStartQuery, *acStopQuery;
    QAction *acAddURL, *acDeleteURL, *acClear, *acOpenURLs, *acClipboard, *acSaveURL, *acOpenURL, *acCopyURL,
        *acSelectAll, *acInvertSelect;
    QAction *acAddKeyword, *acDeleteKeyword, *acKeywClear, *acKeywCilpboard, *acLoadKeywordsBox, *acLoadKeywordsFile,
        *acSaveKeywords, *acCheckAll, *acUncheckAll, *acInvertChecks_K;
    QAction *acQueryCheckAll, *acQueryUncheckAll, *acQueryInvertCheck;
    QAction *acOpenURLTable, *acCopyURLTable, *acFindURL, *acViewRankHistory, *acViewChart, *acOpenURLQueryDetails,
        *acCopyURLQueryDetails, *acDisplay, *acDelete;
    QAction *acNewReport, *acTemplate, *acPrintPreview, *acPrint, *acOpenHistory, *acDeleteHistory, *acViewHistory,
        *acExportHTML, *acExportPDF, *acExportCSV, *acExportExcel, *acExportWord;

    TEngineTreeModel *EngineModel() const { return m_engines; }
    TKeywordCheckModel *KeywordModel() const { return m_keywords; }
    QStringListModel *URLModel() const { return m_urls; }
    TRankStatusModel *RankStatusModel() const { return m_rankStatus; }
    TQueryDetailsModel *QueryDetailsModel() const { return m_queryDetails; }
    TURLRankingItems *URLRankingItems() const { return m_urlRankingItems; }
    QChart *Chart() const;
    // The report history shown, oldest first.
    const QList<TReportHistoryEntry> &ReportHistory() const { return m_reportHistory; }

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    // "Open URL" and "Copy URL" of the URL AURL gives (nothing when empty).
    void connectURLActions(QAction *AOpen, QAction *ACopy, const std::function<QString()> &AURL);
    void createWidgets();
    QWidget *createQueryPage();
    QWidget *createStatusPage();
    QWidget *createReportPage();
    QListView *historyList(QWidget *AParent, const char *AName, QStringListModel *AModel,
                           const QList<QAction *> &AActions);
    void applyTexts();
    QString text(const char *key, const char *english) const;
    void warn(const QString &AText);
    void inform(const QString &AText);
    void message(const QString &AText, int AIcon);
    bool confirm(const QString &AText);

    // page 0
    void LoadURLs();
    void LoadKeywords();
    void LoadEngines();
    void SaveListsToProject();
    void SaveSelectedEngines();
    void addURL();
    void deleteURLs();
    void clearURLs();
    int addURLLines(const QStringList &ALines);
    void addKeyword();
    // Appends the keywords (checked) while CanAddKeyword allows; stops at the limit.
    void addKeywords(const QStringList &AKeywords, bool AReplace);
    void saveLines(const QStringList &ALines, const QString &ACaption);
    QStringList readLines(const QString &ACaption);
    QStringList selectedURLs() const;

    // page 1
    void LoadRankHistory();
    void ShowQueryItems(TEngineQueryItems *AQueries);
    void displayHistory();
    void deleteHistory();
    void queryRowChosen(const QModelIndex &AIndex);
    void findURL();
    void fillOpenWith();
    void OpenWithProgram(const QString &AProgram);
    QString selectedTableURL() const;
    QString selectedHitURL() const;

    // page 2
    void LoadHistory2();
    void showReportFile(const QString &AFileName);
    void openReportHistory();
    void deleteReportHistory();
    void chooseTemplate();
    void exportTo(QAction *AAction);
    void printReport(bool APreview);

    void PageControlChange();
    void registerUnattendedJob();
    TEngineQueryItems *projectQueries() const;

    TFormLang *m_lang = nullptr;
    std::unique_ptr<TRankingData> m_history;
    std::unique_ptr<TRankingBrowser> m_ownBrowser;
    TRankingBrowser *m_browser = nullptr;
    std::unique_ptr<TRankingQueryRun> m_run;

    TEngineTreeModel *m_engines = nullptr;
    TKeywordCheckModel *m_keywords = nullptr;
    QStringListModel *m_urls = nullptr;
    TRankStatusModel *m_rankStatus = nullptr;
    TQueryDetailsModel *m_queryDetails = nullptr;
    QStringListModel *m_queryHistory = nullptr;
    QStringListModel *m_reportHistoryModel = nullptr;
    QList<TReportHistoryEntry> m_reportHistory;
    TURLRankingItems *m_urlRankingItems = nullptr;

    QSplitter *m_queryPageSplitter = nullptr;
    QSplitter *m_statusSplitter = nullptr;
    QSplitter *m_statusTopSplitter = nullptr;
    QSplitter *m_statusBottomSplitter = nullptr;
    QSplitter *m_reportSplitter = nullptr;
    QLabel *lblURLs = nullptr;
    QLabel *lblKeywords = nullptr;
    QMenu *pmExport = nullptr;
    QMenu *pmReportExport = nullptr;

    bool FLoading = false;
    QPointer<TEngineQueryItems> FCurrentQueryItems; // the project's, which may go first
    TDateTime FQueryDateTime = 0;
    QString m_shownReport;
    QString m_findText;
    bool m_findMatchCase = false;
    bool m_findDown = true;
    bool m_engineSortAscending = false;
    bool m_tableSortAscending = false;
};

// The view, from its creation to its end; null before and after.
extern TfrmRanking *frmRanking;
