#pragma once
// The duplicate content finder: crawls a site, compares the visible text of
// every pair of its HTML pages on worker threads and shows the similarities
// in a symmetric grid, the selected pair side by side, a report of the pairs
// that are at least half alike with its history, and exports.
#include "core/ztBaseForm.h"

#include <QString>

#include <functional>

class QAction;
class QListView;
class QMenu;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QWebEngineView;
class QToolButton;
class TDuplicateComparison;
class TDuplicateGridModel;
class TFormLang;
class TLinkCheckManager;
class TReportBrowser;
class TReportHistoryModel;

class TfrmDuplicateFinder : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmDuplicateFinder(QWidget *parent = nullptr);
    ~TfrmDuplicateFinder() override;

    void CloseProject() override;

    // Starts a scan; ACustom: with the crawl settings as the custom scan
    // dialog left them, else with the project's.
    void StartScan(bool ACustom);
    // Runs the comparison of the crawled HTML pages (after the crawl).
    void CompareDocuments();
    // Writes "duplicates_N.html" and shows it; its file name (empty when
    // nothing could be written).
    QString GenerateDuplicatesReport();
    void LoadHistory();
    void ShowSimilarityStatus();
    void UpdateLayout();
    // The page URL of the header cell last right-clicked (or of the current
    // row without one).
    QString GetSelectedURL() const;

    bool Comparing() const;
    TLinkCheckManager *Crawler() const { return m_crawler; }
    TDuplicateGridModel *Grid() const { return m_grid; }
    TReportHistoryModel *History() const { return m_history; }
    // The report file of a history row.
    QString HistoryFile(int ARow) const;
    QString ReportsFolder() const;
    QString LastReport() const { return m_lastReport; }

    QTabWidget *pcMain;
    QTableView *sgResults;
    QTabWidget *tsOriginal, *tsSimilar;
    QWebEngineView *wbOriginal, *wbSimilar;
    TReportBrowser *wbReport;
    QListView *lvHistory;
    QAction *acStartScan, *acCustomScan, *acOpenURL, *acCopyURL, *acOriginalPage, *acSimilarPage;
    QAction *acExportHTML, *acExportCSV, *acExportExcel;
    QAction *acGenerate, *acPrintPreview, *acPrint, *acHistory, *acDisplay, *acDelete;
    QMenu *pmTemplates;

signals:
    // The run (crawl and comparison) is over.
    void RunFinished();

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;
    void showEvent(QShowEvent *event) override;

private:
    QString text(const char *key, const char *english) const;
    void applyTexts();
    void crawlCompleted(bool AStopped);
    void comparisonFinished(bool ACancelled);
    void finishRun();
    void updateProgress();
    void pairSelected(const QModelIndex &AIndex);
    void showPane(QWebEngineView *AView, const QString &AURL);
    void headerMenu(int APage, const QPoint &AGlobal);
    void exportAs(int AKind);
    void displayHistory();
    void deleteHistory();
    void updateCommands();

    TFormLang *m_lang = nullptr;
    TLinkCheckManager *m_crawler = nullptr;
    TDuplicateComparison *m_comparison = nullptr;
    TDuplicateGridModel *m_grid = nullptr;
    TReportHistoryModel *m_history = nullptr;
    QSplitter *m_panes = nullptr;
    QSplitter *m_analysis = nullptr;
    QMenu *m_headerPopup = nullptr;
    QTimer *m_progressTimer = nullptr;
    QString m_menuURL;
    QString m_lastReport;
    int m_crawled = 0;
    bool m_aborted = false;
    bool m_crawling = false;
    bool m_comparing = false;
    bool m_progressShown = false;
    bool m_sized = false;
};

extern TfrmDuplicateFinder *frmDuplicateFinder;
