#pragma once
// The SEO analyzer view: the crawl of the project's site with every page
// rated on the page factors ("Website"), the site report with its history
// ("Report"), and the comparison pages ("Compare", "Top 10 Compare"). The
// site crawl of the current project is kept in the analysis folder's
// "analysis.dat". Settings section "SEO Analyzer".
#include "core/ztBaseForm.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QTreeView;
class QWebEngineView;
class QWidget;
class QsciScintilla;
class TAnalyzerComparePage;
class TAnalyzerSiteModel;
class TAnalyzerSortProxy;
class TAnalyzerTop10Page;
class TReportBrowser;
class TReportHistoryModel;
class TSiteCheckManager;
class TSiteCheckUrlItem;

class TfrmAnalyzer2 : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 2;
    enum TPage { pgWebsite, pgReport, pgCompare, pgTop10, PageCount };

    explicit TfrmAnalyzer2(QWidget *parent = nullptr);
    ~TfrmAnalyzer2() override;

    int GetActiveView() override;
    void SetActiveView(int Value) override;
    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;

    // One page for one keyword, without the progress window.
    void AnalyseURL(const QString &AURL, const QString &AKeyword);
    // The crawl with the project's scan settings, with the crawl values as
    // they are, after the custom scan dialog.
    void StartAnalysis();
    void RescanWebsite();
    void CustomAnalysis();
    void StopScan();
    // The selected page fetched and rated again.
    void Reanalyze();
    void OpenURL();
    void CopyURL();
    void FindURL();
    void EditHTML();
    // Starts AProgram on the site file of the selected page.
    void OpenWith(const QString &AProgram);
    // Keyword pane.
    void ResetPageKeywords();
    void ResetKeywords();
    void LoadKeywordsFromTemplate();
    void SaveKeywordsToTemplate();
    // Writes the selected page's edited keywords back (and the project's
    // when it is the site's root page).
    void StoreKeywords();
    bool KeywordsEdited() const { return m_keywordsEdited; }
    // Report page and exports.
    QString GenerateReport(); // the active page's report file, empty on failure
    void LoadHistory();
    void DisplayHistory();
    void DeleteHistory();
    void ChooseTemplate();
    void Print(bool APreview);
    void Export(int AKind); // vx::crawlkit::TExportKind
    // The name an export of the active page proposes (without extension).
    QString ExportTitle() const;

    void UpdateActions();
    void UpdateStatusText();
    QString StatusText() const { return m_statusText; }

    // The project's analysis folder (with a trailing '/'); empty without a project.
    QString GetDataFolder() const;
    // Saves the crawl into "analysis.dat" when it is the project's own site; a
    // failed write is told (the file saved before stays).
    void SaveCrawlState();
    TSiteCheckManager *SiteCheckManager() const { return m_manager; }
    TAnalyzerSiteModel *SiteModel() const { return m_model; }
    TSiteCheckUrlItem *SelectedItem() const;
    void SelectItem(const TSiteCheckUrlItem *AItem);
    // The addresses of the crawled pages.
    QStringList CrawledURLs() const;
    bool Running() const { return m_running; }
    QString LastError() const { return m_lastError; }

    // The find question (tests answer it): text, direction, match case.
    static std::function<bool(QWidget *AParent, QString &AText, bool &ADown, bool &AMatchCase)> AskFind;

    QStackedWidget *PageControl1 = nullptr;
    QToolBar *tbWebsite = nullptr;
    QToolBar *tbReport = nullptr;
    QTreeView *vtSite = nullptr;
    QTreeView *lvHistory = nullptr;
    QTabWidget *pcDetails = nullptr;
    TReportBrowser *wbAnalysis = nullptr;
    TReportBrowser *wbTOC = nullptr;
    TReportBrowser *wbReport = nullptr;
    QWebEngineView *wbPreview = nullptr;
    QsciScintilla *edSource = nullptr;
    QComboBox *cbPrimaryKeyword = nullptr;
    QPlainTextEdit *mmKeywords = nullptr;
    QWidget *pnlKeywords = nullptr;
    QWidget *pnlHistory = nullptr;
    QSplitter *spDetails = nullptr;
    QSplitter *spReport = nullptr;
    TAnalyzerComparePage *tsCompare = nullptr;
    TAnalyzerTop10Page *tsTop10 = nullptr;
    QMenu *pmList = nullptr;
    QMenu *pmOpenWith = nullptr;
    QAction *acStartAnalysis, *acCustomAnalysis, *acStopScan, *acOpenURL, *acEditHTML, *acReanalyze, *acRescan,
        *acResetKeywords, *acCopyURL, *acFindURL, *acResetPageKeywords, *acLoadTemplate, *acSaveTemplate;
    QAction *acCompare, *acHideDescription, *acAnalyzeTop10, *acFromSERP, *acListOfCompetitors;
    QAction *acGenerate, *acTemplate, *acPrint, *acPrintPreview, *acDisplay, *acDelete, *acViewHistory, *acExportHTML,
        *acExportPDF, *acExportCSV, *acExportWord, *acExportExcel;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;

private:
    QString text(const char *AKey, const char *AEnglish) const;
    void buildWebsitePage(QWidget *APage);
    void buildReportPage(QWidget *APage);
    void applyScanSettings(const QString &ABaseURL);
    void startCrawl(bool AProjectSettings);
    void bindProject(TZTProject *AProject);
    void rebuildList();
    void scanStarted();
    void urlProcessed(const QString &AURL);
    void itemUpdated(TSiteCheckUrlItem *AItem);
    void scanCompleted();
    void currentChanged(const QModelIndex &ACurrent, const QModelIndex &APrevious);
    void loadKeywordPane(TSiteCheckUrlItem *AItem);
    void showDetails();
    void showAnalysis(TSiteCheckUrlItem *AItem);
    void showSource(TSiteCheckUrlItem *AItem);
    void pageChanged();
    void refillCombos();
    void tocLinkFollowed(const QUrl &AURL);
    bool fetchSiteFile(const QString &ALocal, const QString &ARemote);
    QString localCopyOf(const TSiteCheckUrlItem *AItem) const;
    QString remoteNameOf(const TSiteCheckUrlItem *AItem) const;
    TReportBrowser *activeBrowser() const;
    QString reportsFolder() const;
    void showReportFile(const QString &AFileName);
    bool projectHasFileAccess() const;

    TSiteCheckManager *m_manager = nullptr;
    TAnalyzerSiteModel *m_model = nullptr;
    TAnalyzerSortProxy *m_proxy = nullptr;
    TReportHistoryModel *m_history = nullptr;
    QString m_lastError;
    bool m_stop = false;
    bool m_running = false;
    // A crawl of one page by AnalyseURL: never kept as the site's crawl.
    bool m_singlePage = false;
    bool m_progressShown = false;
    bool m_keywordsEdited = false;
    QPointer<TSiteCheckUrlItem> m_keywordItem; // the page the keyword pane shows
    QPointer<TSiteCheckUrlItem> m_lastSelected;
    QPointer<TSiteCheckUrlItem> m_shownPage;   // the page of the details pane
    QString m_projectFile;                      // the project last shown
    QString m_shownReport;                      // the site report shown
    QString m_findText;
    QString m_statusText;
    int m_processed = 0;
};

extern TfrmAnalyzer2 *frmAnalyzer2;
