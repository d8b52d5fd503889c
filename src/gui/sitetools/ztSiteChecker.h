#pragma once
// The site checker view: link validator, HTML validator, load-time checker
// and code shrinker, each with its own crawler, list, source pane and report
// page with history and exports. Settings section "Site Checker".
#include "core/ztBaseForm.h"
#include "sitetools/ztSiteCheckerTools.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeView;
class TCrawlItemModel;
class TCrawlProgress;
class TFormLang;
class TLinkCheckManager;
class TReportHistoryModel;
class TXMLUrlItem;

class TfrmSiteChecker : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;

    explicit TfrmSiteChecker(QWidget *parent = nullptr);
    ~TfrmSiteChecker() override;

    int GetActiveView() override;
    void SetActiveView(int Value) override;
    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;

    // One tool: its crawler, rows and panes.
    struct TTool
    {
        TSiteTool Kind = stLinkValidator;
        TLinkCheckManager *Manager = nullptr;
        TCrawlItemModel *Model = nullptr;
        TCrawlProgress *Progress = nullptr;
        QTabWidget *Pages = nullptr; // the list page and the "Report" page
        QSplitter *ListSplitter = nullptr;
        QLabel *LimitNotice = nullptr; // shown when a crawl limit cut the crawl short
        QTreeView *List = nullptr;
        QPlainTextEdit *Source = nullptr; // none for the load-time checker
        QString SourceURL;
        QTreeView *History = nullptr;
        TReportHistoryModel *HistoryModel = nullptr;
        QTextBrowser *Report = nullptr;
        QString ShownReport;
    };
    TTool &Tool(int AIndex) { return m_tools[std::size_t(AIndex)]; }
    TTool &Visible() { return m_tools[std::size_t(m_current)]; }
    int CurrentTool() const { return m_current; }

    // Commands.
    void StartAnalysis();       // with the project's scan settings
    void StartCustomAnalysis(); // after the custom scan dialog
    // Starts the visible tool with the crawl values as they are.
    void StartTool();
    void StopScan();
    void EditProperties();
    void EditHTML(); // the repair loop
    void OpenURL();
    void CopyURL();
    void FindURL();
    QString GenerateReport(); // the file written, empty on failure
    void LoadHistory();
    void DisplayHistory();
    void DeleteHistory();
    void SaveCompressed();
    void SaveAllCompressed();
    void OpenCompressedInBrowser();
    void UpdateActions();
    void UpdateStatusLine();
    QString StatusLine() const { return m_statusLine; }

    // Local files and folders asked of the user (tests answer them).
    static std::function<QString(QWidget *AParent, const QString &ACaption)> AskFolder;
    static std::function<QString(QWidget *AParent, const QString &ACaption, const QString &AName, const QString &AFilter)>
        AskSaveFile;
    static std::function<bool(QWidget *AParent, QString &AText, bool &ADown, bool &AMatchCase)> AskFind;

    QTabWidget *PageControl1 = nullptr;
    QToolBar *tbTools = nullptr;
    QToolBar *tbReport = nullptr;
    QMenu *pmList = nullptr;
    QMenu *pmOpenWith = nullptr;
    QAction *acStartAnalysis, *acCustomAnalysis, *acStopScan, *acProperties, *acEditHTML, *acOpenURL, *acCopyURL,
        *acFindURL, *acViewHTML, *acOpenInBrowser, *acSave, *acSaveAll, *acUpload, *acUploadAll;
    QAction *acGenerate, *acTemplate, *acPrintPreview, *acPrint, *acExportHTML, *acExportPDF, *acExportCSV, *acExportExcel,
        *acExportWord, *acViewHistory, *acDisplay, *acDelete;

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;

private:
    void buildTool(int AIndex);
    void itemUpdated(int ATool, TXMLUrlItem *AItem);
    void scanCompleted(int ATool, bool AStopped);
    void showSource(int ATool);
    void showLimitNotice(int ATool);
    void showReportFile(int ATool, const QString &AFileName);
    void subPageChanged(int ATool);
    void fillOpenWith();
    void exportTo(int AKind);
    void chooseTemplate();
    void print(bool APreview);
    QString text(const char *AKey, const char *AEnglish) const;
    QString reportsFolder() const;
    TXMLUrlItem *selectedItem() const;

    std::array<TTool, SiteToolCount> m_tools;
    int m_current = 0;
    bool m_showBalloon = true;
    QString m_statusLine;
    QString m_findText;
    TFormLang *FLang = nullptr;
};

extern TfrmSiteChecker *frmSiteChecker;
