/*
 * Declares the form that puts the backlink list on screen, together with the proxy that decides
 * which of its rows are shown. The form keeps one set of conditions and one set of totals, and
 * hands out the first by reference and the second as a copy. The proxy only points to a filter and
 * does not notice when its contents change, so new conditions need a Refilter() before the rows
 * agree with them. Items travel as plain pointers, which the lists and sets declared here do not
 * own.
 */
#pragma once
// The backlinks analyzer view: the summary (statistics, two stepped
// diagrams, the nofollow pie, the countries) and the list of the project's
// backlinks with its filter, verification crawl and report with history.
// Settings section "Tools\Back Links".
#include "core/ztBaseForm.h"
#include "core/ztCrawlViewKit.h"
#include "offpage/ztBackLinksList.h"

#include <QPointer>
#include <QSet>

#include <functional>

// Pointers and references need no more than these names. TBacklinkFilter and TBacklinksStatistics
// are held by value further down, so their full definitions have to come in through the includes.
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPieSeries;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeView;
class QVBoxLayout;
class TBackLinksAnalyzer;
class TBacklinkPyramid;
class TCrawlItemModel;
class TReportHistoryModel;
class TXMLUrlItem;

// The list's rows as the filter lets them through, sorted as the header says.
class TBacklinksProxy : public TCrawlSortProxy
{
    Q_OBJECT
public:
    using TCrawlSortProxy::TCrawlSortProxy;
    // Borrowed, not owned: the filter must outlive the proxy or be taken out of here first.
    const TBacklinkFilter *Filter = nullptr;
    // Qt tests a row again when the source model reports a change to it, but an edit inside the
    // filter raises no such signal. This call makes the proxy ask filterAcceptsRow() about its
    // rows again.
    void Refilter() { invalidateFilter(); }

protected:
    // ARow counts in the source model under AParent, so it is not the row number seen in the
    // sorted view.
    bool filterAcceptsRow(int ARow, const QModelIndex &AParent) const override;
};

class TfrmBackLinks : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 4;

    explicit TfrmBackLinks(QWidget *parent = nullptr);
    ~TfrmBackLinks() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;
    void SetActiveView(int Value) override;

    // Writes the list beside the project; vx::Error when that fails.
    void SaveProject(TZTProject *AProject);

    TBackLinksAnalyzer *Analyzer() const { return m_analyzer; }
    TCrawlItemModel *Model() const { return m_model; }
    QTreeView *List() const { return vtBackLinks; }
    // Gives access to the live conditions, not a copy. Writing through the reference changes
    // m_filter at once but does not refilter the list.
    TBacklinkFilter &Filter() { return m_filter; }
    // Returns a snapshot; a copy kept by the caller does not follow later changes to m_stats.
    TBacklinksStatistics Statistics() const { return m_stats; }

    // Commands.
    void RetrieveBacklinks();
    void AnalyzeAll();
    void AnalyzeSelected();
    void AddBacklink();
    void DeleteBacklinks();
    void DeleteInvalid();
    void EditProperties();
    void ImportFile();
    void ImportWebmasterConsole();
    void ApplyFilter(bool AApplied);
    void LoadFilter(const QString &AFileName);
    void SaveFilter(const QString &AFileName);
    QString GenerateReport();
    void LoadHistory();
    void LoadTable();
    void RefreshProject();
    void UpdateStatusBar();
    void UpdateActions();
    // Fixed columns first, in index order; narrowed when they fill the list.
    void ArrangeFixedColumns();
    QString StatusLine() const { return m_statusLine; }

    // Files and texts asked of the user (tests answer them).
    static std::function<QString(QWidget *, const QString &ACaption, const QString &AFilter, bool ASave)> AskFilterFile;
    // AText, ADown and AMatchCase are references, so they can carry the previous search in and the
    // new one out. The function is static: a replacement serves all forms until it is set back.
    static std::function<bool(QWidget *, QString &AText, bool &ADown, bool &AMatchCase)> AskFind;
    static std::function<bool(QString &AURL)> AskURL;

    QStackedWidget *Pages = nullptr;
    QTabWidget *pcList = nullptr;
    QToolBar *tbList = nullptr, *tbReport = nullptr, *tbSummary = nullptr;
    QTreeView *vtBackLinks = nullptr, *lvStatistics = nullptr, *lvCountries = nullptr, *lvHistory = nullptr;
    QWidget *pnFilter = nullptr, *pnNoFollow = nullptr, *pnGeography = nullptr;
    TBacklinkPyramid *pnPageRank = nullptr, *pnDomainAuthority = nullptr;
    QComboBox *cbLogic = nullptr;
    QMenu *pmVisibleColumns = nullptr, *pmFixedColumns = nullptr;
    QTextBrowser *wbReport = nullptr;
    // These pointers have no initial value, unlike the widgets above, so they may be read only
    // after they have been set; a null test says nothing before that.
    QAction *acRetrieve, *acOmitInternal, *acAutoAnalyze, *acSources, *acWebmasterTools, *acAnalyzeAll,
        *acAnalyzeSelected, *acAddBacklink, *acDeleteBacklink, *acDeleteInvalid, *acEditBacklink, *acProperties,
        *acOpenBacklink, *acCopyBacklink, *acFindBacklink, *acImport, *acFilter;
    QAction *acAddCondition, *acApplyFilter, *acCancelFilter, *acLoadFilter, *acSaveFilter;
    QAction *acGenerate, *acPrintPreview, *acPrint, *acHistory, *acDisplay, *acDelete, *acExportHTML, *acExportPDF,
        *acExportCSV, *acExportExcel, *acExportWord, *acExportText;
    QAction *acPageRankDiagram, *acDomainAuthorityDiagram, *acGeography, *acNoFollowDiagram, *acExpandAll,
        *acCollapseAll;

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;

private:
    void buildSummary();
    void buildList();
    void buildReport();
    void buildFilter();
    void buildColumnMenus();
    void addFilterRow(const TBacklinkFilterRow &ARow);
    void readFilterRows();
    void rebuildFilterRows();
    void itemUpdated(TXMLUrlItem *AItem);
    void scanCompleted();
    int startVerification(int ACount);
    void showReport(const QString &AFileName);
    void exportTo(vx::crawlkit::TExportKind AKind);
    void exportText();
    void findBacklink();
    void editBacklink();
    // The list is a copy but its pointers are borrowed. Use it before anything deletes the items,
    // and fetch it again afterwards.
    QList<TXMLUrlItem *> selectedItems() const;
    QList<TXMLUrlItem *> shownItems() const;
    void markModified();

    TBackLinksAnalyzer *m_analyzer = nullptr;
    TCrawlItemModel *m_model = nullptr;
    TBacklinksProxy *m_proxy = nullptr;
    TCrawlProgress *m_progress = nullptr;
    TReportHistoryModel *m_historyModel = nullptr;
    QStandardItemModel *m_statsModel = nullptr, *m_countryModel = nullptr;
    QPieSeries *m_noFollowPie = nullptr, *m_countryPie = nullptr;
    QVBoxLayout *m_filterRows = nullptr;
    // Clearing this list does not delete the widgets in it; they have to be disposed of
    // separately.
    QList<QWidget *> m_filterRowWidgets;
    TBacklinkFilter m_filter;
    TBacklinksStatistics m_stats;
    QString m_statusLine, m_shownReport, m_filterFolder, m_cacheFailure;
    // A QSet has no fixed order, so code that needs the columns in index order must sort them
    // first.
    QSet<int> m_fixed;
    // Membership goes by address alone. Entries must not outlast their items, since a new item
    // could get the address of a deleted one and pass for recorded.
    QSet<const TXMLUrlItem *> m_verified; // items of this run already recorded
    bool m_aborted = false;
    int m_runCount = 0;
};

extern TfrmBackLinks *frmBackLinks;
