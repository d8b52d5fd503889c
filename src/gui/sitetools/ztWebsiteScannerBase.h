#pragma once
// What the site scanner and the PageRank calculator share: one crawler of
// their own with its list on an "Analysis" page, and a "Report" page with
// the report history, print and exports. Each view adds its columns and
// cell texts, its crawl settings and what it does when a crawl ends.
#include "core/ztBaseForm.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztPdfOptions.h"
#include "sitetools/ztWebsiteScannerTools.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QSettings;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeView;
class TCrawlItemModel;
class TCrawlProgress;
class TLinkCheckManager;
class TReportHistoryModel;
class TXMLUrlItem;

class TScanReportView : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;

    struct TConfig
    {
        QString ObjectName;     // "frmWebsiteScanner"
        QString Section;        // settings group
        QString HistoryWidthKey;
        QString Prefix;         // report files
        QString Title;          // report title, export names
        QString ResultsHeading; // heading over the report's table
        QString ProgressCaption;
        QList<TScanColumn> Columns;
        TPdfOptions Pdf;
        bool BreakFirstColumn = false;
        // The properties dialog only shows the pages: it gets copies, so
        // nothing it changes reaches the crawl's items.
        bool PropertiesViewOnly = false;
        std::function<QString(const QString &AKey, const QString &AEnglish)> Text;
    };

    TScanReportView(const TConfig &AConfig, QWidget *parent = nullptr);
    ~TScanReportView() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;

    // Commands.
    void StartScan();       // with the project's scan settings
    void StartCustomScan(); // after the custom scan dialog
    void StartCrawl();      // with the crawl values as they are
    void StopScan();
    void EditProperties();
    void OpenURL();
    void CopyURL();
    void FindURL();
    void ChooseTemplate();
    QString GenerateReport(); // the file shown, empty on failure
    void LoadHistory();
    void DisplayHistory();
    void DeleteHistory();
    void ExportTo(int AKind); // vx::crawlkit::TExportKind
    virtual void UpdateActions();
    virtual void UpdateStatusLine();
    QString StatusLine() const { return m_statusLine; }
    // Stops a running crawl and waits for it at most ATimeoutMs; true when
    // no crawl runs any more.
    bool StopAndWait(int ATimeoutMs);

    static TAskFind AskFind;

    TLinkCheckManager *Manager = nullptr;
    TCrawlItemModel *Model = nullptr;
    TCrawlProgress *Progress = nullptr;
    QTabWidget *PageControl1 = nullptr; // "Analysis" and "Report"
    QSplitter *AnalysisSplitter = nullptr;
    QTreeView *List = nullptr;
    QSplitter *ReportSplitter = nullptr;
    QTreeView *History = nullptr;
    TReportHistoryModel *HistoryModel = nullptr;
    QTextBrowser *Report = nullptr;
    QString ShownReport;
    QToolBar *tbTools = nullptr;
    QToolBar *tbReport = nullptr;
    QMenu *pmList = nullptr;
    QMenu *pmOpenWith = nullptr;
    QAction *acStartScan, *acCustomScan, *acStopScan, *acProperties, *acOpenURL, *acCopyURL, *acFindURL;
    QAction *acGenerate, *acTemplate, *acPrintPreview, *acPrint, *acExportHTML, *acExportPDF, *acExportCSV,
        *acExportExcel, *acExportWord, *acViewHistory, *acDisplay, *acDelete;

protected:
    QString text(const char *AKey, const char *AEnglish) const;
    // The view's own crawl settings, after the common ones.
    virtual void ConfigureManager() = 0;
    virtual QVariant CellData(const TCrawlRow &ARow, int AColumn, int ARole) const = 0;
    virtual void ScanCompleted(bool AStopped);
    virtual void ItemUpdated(TXMLUrlItem *AItem);
    virtual void SelectionChanged();
    // Whether the properties dialog's result changes what the rows show.
    virtual void PropertiesEdited(const QList<TXMLUrlItem *> &AItems);
    virtual void LoadOwnSettings(QSettings &) {}
    virtual void SaveOwnSettings(QSettings &) {}
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;
    void closeEvent(QCloseEvent *AEvent) override;

    TConfig m_config;
    QString m_statusLine;

private:
    void pageChanged();
    void showReportFile(const QString &AFileName);
    void fillOpenWith();
    TXMLUrlItem *selectedItem() const;

    QString m_findText;
};
