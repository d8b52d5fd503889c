#pragma once
// The site map generator view: the URL list of the project's site (its own
// crawl, URLs and files added by hand, imported TXT and XML sitemaps) with
// a check mark per URL, and the checked URLs turned into an HTML site map
// and a Sitemaps XML index, each previewed on its own page. The list is the
// project's "sitemap.dat", saved with the project.
#include "core/ztBaseForm.h"
#include "sitetools/ztSiteMapList.h"
#include "sitetools/ztSiteMapOutput.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeView;
class QUrl;
class TCrawlItemModel;
class TCrawlProgress;
class TCrawlSortProxy;
class TFormLang;
class TLinkCheckManager;
class TXMLUrlItem;

class TfrmSiteMap : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;
    static constexpr int kView = 5;
    // The output pages.
    enum { opHTML = 0, opXML = 1 };

    explicit TfrmSiteMap(QWidget *parent = nullptr);
    ~TfrmSiteMap() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;

    // Writes the list with the project (only the project's own site's list).
    void SaveProject(TZTProject *AProject);

    // Commands.
    void StartAnalysis();
    void StartCustomAnalysis();
    void StartScan();
    void AddURL();
    void AddFiles();
    void ImportXML();
    void ImportTXT();
    void DeleteSelected();
    void EditSelected();
    void OpenURL();
    void CopyURL();
    enum TCheckChange { ccUncheck, ccCheck, ccInvert };
    void ChangeChecks(TCheckChange AChange);
    void Generate();
    void SaveAs();
    void OpenInBrowser();
    void Customize();
    void DefSettings();
    void SetSort(TSiteMapSort ASort);
    void UpdateActions();
    void UpdateStatusLine();

    // The checked URLs in the tree's order, then sorted by the sort action.
    QList<TXMLUrlItem *> CollectItems() const;
    QString SiteMapFile() const { return FSiteMapFile; }
    QString GoogleMapFile() const { return FGoogleMapFile; }
    QString StatusLine() const { return m_statusLine; }
    // Whether the checked state of the item's row is on.
    bool IsChecked(const TXMLUrlItem *AItem) const;
    void SetChecked(TXMLUrlItem *AItem, bool AChecked);

    // Questions to the user (tests answer them).
    static std::function<bool(QWidget *AParent, QString &AURL)> AskURL;
    static std::function<QStringList(QWidget *AParent, const QString &AFilter, bool AMany)> AskOpenFiles;
    static std::function<QString(QWidget *AParent, const QString &AStart, const QString &AFilter)> AskSaveFile;
    // Opens a file or address outside the program.
    static std::function<bool(const QUrl &AURL)> OpenOutside;

    TLinkCheckManager *LinkCheckManager = nullptr;
    TCrawlItemModel *Model = nullptr;
    TCrawlSortProxy *Proxy = nullptr;
    TCrawlProgress *Progress = nullptr;
    QTreeView *vtTransfer = nullptr;
    QTabWidget *pcOutput = nullptr;
    QTextBrowser *wbHTML = nullptr;
    QTextBrowser *wbXML = nullptr;
    QSplitter *Splitter = nullptr;
    QToolBar *tbTools = nullptr;
    QMenu *pmList = nullptr;
    QMenu *pmOpenWith = nullptr;
    QMenu *pmImport = nullptr;
    QAction *acStart, *acCustomScan, *acAddURL, *acAddFiles, *acImportXML, *acImportTXT, *acDelete, *acEditURLItem,
        *acOpenURL, *acCopyURL, *acCheckAll, *acUncheckAll, *acInvert;
    QAction *acGenerateSitemap, *acSaveAsHTML, *acPreviewHTML, *acCustomizeSiteMap, *acDefSettings, *acDefaultSort,
        *acSortAsc, *acSortDesc;

protected:
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;

private:
    void itemAdded(TXMLUrlItem *AItem);
    void itemUpdated(TXMLUrlItem *AItem);
    void scanCompleted();
    // After URLs were added by hand or imported: fetch them for their data
    // (AAdded: the list changed).
    void fetchAdded(bool AAdded);
    // Tells which imported entries were left out.
    void warnSkipped(const QStringList &ASkipped);
    void generateHTML();
    void generateXML();
    void outputPageChanged();
    void previewLinkClicked(const QUrl &AURL);
    void fillOpenWith();
    void openWith(const QString &AProgram);
    void markModified();
    QString newTempFile(const QString &ASuffix);
    QList<TXMLUrlItem *> selectedItems() const;
    QWidget *dialogParent();
    QString text(const char *AKey, const char *AEnglish) const;

    QString FFileName;
    QString FSiteMapFile;
    QString FGoogleMapFile;
    bool FLoading = false;
    bool m_crawling = false;
    bool m_readFailed = false;
    bool m_bulkChecks = false;
    TSiteMapSort m_sort = smsDefault;
    TKeptLastmods m_kept;
    QStringList m_tempFiles;
    QString m_statusLine;
    TFormLang *FLang = nullptr;
};

extern TfrmSiteMap *frmSiteMap;
