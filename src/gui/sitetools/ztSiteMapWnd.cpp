/*
 * Runs the site map window: it collects URLs by crawling, typing or importing, lets the user check
 * the wanted ones, and writes them as an HTML page or an XML sitemap. TLinkCheckManager owns the
 * items, the model shows them as rows, and the tree sorts those rows through a proxy. Manager
 * signals drive the automatic checks during a crawl, and the checked rows flow through
 * CollectItems() into temporary files that the previews read and SaveAs() copies. UpdateActions()
 * and UpdateStatusLine() must follow changes to the list or the output, because buttons and counts
 * depend on both. Items may be waiting for a row, so pending ones are flushed before rows are
 * counted or read.
 */
#include "sitetools/ztSiteMapWnd.h"

#include "core/ztToolBarMenus.h"
#include "core/Html2Pdf.h"
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "sitetools/ztSiteFileAccess.h"
#include "sitetools/ztSiteMapCustomize.h"
#include "sitetools/ztSiteMapDefSettings.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztCrawlSettings.h"
#include "web/ztSiteFiles.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

// Points to the window constructed last and is cleared by the destructor if it still points to
// that window.
TfrmSiteMap *frmSiteMap = nullptr;

// The dialogs sit behind replaceable functions, so callers can substitute another way of
// answering. AURL is both the initial text and the result, and it changes only when the user
// confirms.
std::function<bool(QWidget *, QString &)> TfrmSiteMap::AskURL = [](QWidget *AParent, QString &AURL) {
    bool ok = false;
    const QString text = QInputDialog::getText(AParent, SiteMapText(QStringLiteral("IDS_17"), QStringLiteral("Add URL")),
                                               SiteMapText(QStringLiteral("IDS_18"), QStringLiteral("Enter URL:")),
                                               QLineEdit::Normal, AURL, &ok);
    if (ok)
        AURL = text;
    return ok;
};
// Cancelling gives an empty list in both modes. The single-file branch has to convert the empty
// string itself, or callers would receive a list holding one empty name.
std::function<QStringList(QWidget *, const QString &, bool)> TfrmSiteMap::AskOpenFiles =
    [](QWidget *AParent, const QString &AFilter, bool AMany) {
        if (AMany)
            return QFileDialog::getOpenFileNames(AParent, QString(), QString(), AFilter);
        const QString file = QFileDialog::getOpenFileName(AParent, QString(), QString(), AFilter);
        return file.isEmpty() ? QStringList() : QStringList{file};
    };
std::function<QString(QWidget *, const QString &, const QString &)> TfrmSiteMap::AskSaveFile =
    [](QWidget *AParent, const QString &AStart, const QString &AFilter) {
        return QFileDialog::getSaveFileName(AParent, QString(), AStart, AFilter);
    };
std::function<bool(const QUrl &)> TfrmSiteMap::OpenOutside = [](const QUrl &AURL) {
    return QDesktopServices::openUrl(AURL);
};

namespace {

const QString kSiteMapSection = QStringLiteral("Tools\\Site Map");
// Registration and removal of the project saver must use the same name, so it is kept in one
// place.
const QString kSaverName = QStringLiteral("SiteMap");

// The HTML preview reads nothing but the files beside the site map (its
// style sheet): an external template cannot show other local files.
class TSiteMapPreviewDocument : public vx::ReportTextDocument
{
public:
    using vx::ReportTextDocument::ReportTextDocument;

protected:
    // Relative names are resolved against the document's base URL first, so they face the same
    // folder test as absolute ones.
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QUrl url = name.isRelative() ? baseUrl().resolved(name) : name;
        const QString folder = baseUrl().toLocalFile();
        // The file must lie directly in the base folder. With a base of /tmp/map/, the file
        // /tmp/map/style.css yields "/tmp/map/" and loads, while /tmp/map/img/a.png yields
        // "/tmp/map/img/" and does not. The comparison needs a base URL that ends in a slash.
        if (url.isLocalFile() && !folder.isEmpty()
            && QFileInfo(url.toLocalFile()).absolutePath() + QLatin1Char('/') == folder)
            return vx::ReportTextDocument::loadResource(type, url);
        // A refused image is replaced by one transparent pixel, so the document still gets a valid
        // image to lay out; other refused resources become an empty string.
        if (type == QTextDocument::ImageResource) {
            QImage none(1, 1, QImage::Format_ARGB32);
            none.fill(Qt::transparent);
            return none;
        }
        return QString();
    }
};

// Accepts http and https only; previewLinkClicked() ignores links with other schemes, such as file
// or mailto.
bool isWebLink(const QUrl &AURL)
{
    const QString scheme = AURL.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// The build order matters: actions before the menus and toolbar that hold them, the manager and
// model before the tree, and the signal connections last, before a project is loaded into the
// finished window.
TfrmSiteMap::TfrmSiteMap(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmSiteMap"));
    frmSiteMap = this;
    FLang = new TFormLang(this, QStringLiteral("frmSiteMap"));
    setWindowTitle(text("Caption", "Site Map Generator"));

    acStart = NewViewAction(this, "acStart", text("acStart", "Start Analysis"), text("hintStart", "Scans the project's website"));
    acStart->setShortcut(Qt::Key_F9);
    acCustomScan = NewViewAction(this, "acCustomScan", text("acCustomScan", "Custom Analysis"),
                          text("hintCustom", "Scans another website or with custom settings"));
    acAddURL = NewViewAction(this, "acAddURL", text("acAddURL", "Add URL..."), text("hintAddURL", "Adds a URL to the list"));
    acAddURL->setShortcut(Qt::Key_Insert);
    acAddFiles = NewViewAction(this, "acAddFiles", text("acAddFiles", "Add Files..."), text("hintAddFiles", "Adds local files to the list"));
    acImportXML = NewViewAction(this, "acImportXML", text("acImportXML", "XML Sitemap"), text("hintImportXML", "Imports the URLs of an XML sitemap"));
    acImportTXT = NewViewAction(this, "acImportTXT", text("acImportTXT", "TXT File"), text("hintImportTXT", "Imports one URL per line of a text file"));
    acDelete = NewViewAction(this, "acDelete", text("acDelete", "Delete"), text("hintDelete", "Deletes the selected URLs"));
    acDelete->setShortcut(QKeySequence::Delete);
    acEditURLItem = NewViewAction(this, "acEditURLItem", text("acEditURLItem", "Edit..."), text("hintEdit", "Edits the selected URLs"));
    acEditURLItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    acOpenURL = NewViewAction(this, "acOpenURL", text("acOpenURL", "Open URL..."), text("hintOpenURL", "Opens the selected URLs in the browser"));
    acCopyURL = NewViewAction(this, "acCopyURL", text("acCopyURL", "Copy URL"), text("hintCopyURL", "Copies the selected URL"));
    acCopyURL->setShortcut(QKeySequence::Copy);
    acCheckAll = NewViewAction(this, "acCheckAll", text("acCheckAll", "Check All"));
    acUncheckAll = NewViewAction(this, "acUncheckAll", text("acUncheckAll", "Uncheck All"));
    acInvert = NewViewAction(this, "acInvert", text("acInvert", "Invert Checks"));
    acGenerateSitemap = NewViewAction(this, "acGenerateSitemap", text("acGenerateSitemap", "Generate"),
                               text("hintGenerate", "Generates the site map of the checked URLs"));
    acGenerateSitemap->setShortcut(Qt::Key_F5);
    acSaveAsHTML = NewViewAction(this, "acSaveAsHTML", text("acSaveAsHTML", "Save As"), text("hintSaveAs", "Saves the site map"));
    acSaveAsHTML->setShortcut(QKeySequence::SaveAs);
    acPreviewHTML = NewViewAction(this, "acPreviewHTML", text("acPreviewHTML", "Open in Browser"),
                           text("hintPreview", "Opens the HTML site map in the browser"));
    acCustomizeSiteMap = NewViewAction(this, "acCustomizeSiteMap", text("acCustomizeSiteMap", "Customize..."),
                                text("hintCustomize", "Sets what the HTML site map shows"));
    acDefSettings = NewViewAction(this, "acDefSettings", text("acDefSettings", "Default Sitemap XML Index Settings"),
                           text("hintDefSettings", "Sets the values new URLs receive"));
    acDefaultSort = NewViewAction(this, "acDefaultSort", text("acDefaultSort", "Default"));
    acSortAsc = NewViewAction(this, "acSortAsc", text("acSortAsc", "Ascending"));
    acSortDesc = NewViewAction(this, "acSortDesc", text("acSortDesc", "Descending"));
    // An action group is exclusive by default, so checking one sort action unchecks the other two.
    // SetSort() relies on that.
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : {acDefaultSort, acSortAsc, acSortDesc}) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    acDefaultSort->setChecked(true);

    LinkCheckManager = new TLinkCheckManager(); // no owner: the view frees it
    Model = new TCrawlItemModel(this);
    QStringList captions;
    const QList<TSiteMapColumnInfo> columns = SiteMapColumns();
    for (const TSiteMapColumnInfo &c : columns)
        captions << c.Caption;
    Model->SetColumns(captions);
    // The model asks this callback for the contents of each cell. The column list is captured by
    // value because it is used long after the constructor has returned. Roles not listed get an
    // invalid value, which leaves the view's default in place.
    Model->CellData = [this, columns](const TCrawlRow &row, int column, int role) -> QVariant {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return SiteMapCellText(row.Item, column);
        case TCrawlItemModel::SortRole: return SiteMapSortKey(row.Item, column);
        case Qt::DecorationRole:
            return column == smcURL && row.Item ? QVariant(CrawlItemIcon(row.Item)) : QVariant();
        case Qt::TextAlignmentRole:
            return column < columns.size() && columns.at(column).RightAligned
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        }
        return {};
    };
    // Qt runs slots in the order they were connected, so the model must be attached before this
    // window connects to OnItemAdded further down.
    Model->SetManager(LinkCheckManager);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbTools = new QToolBar(this);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    auto *startMenu = new QMenu(this);
    startMenu->addActions({acStart, acCustomScan});
    auto *addMenu = new QMenu(this);
    addMenu->addActions({acAddURL, acAddFiles});
    pmImport = new QMenu(text("acImport", "Import"), this);
    pmImport->setObjectName(QStringLiteral("pmImport"));
    pmImport->addActions({acImportXML, acImportTXT});
    auto *checkMenu = new QMenu(this);
    checkMenu->addActions({acCheckAll, acUncheckAll, acInvert});
    auto *sortMenu = new QMenu(text("acSort", "Sort Order"), this);
    sortMenu->setObjectName(QStringLiteral("pmSort"));
    sortMenu->addActions({acDefaultSort, acSortAsc, acSortDesc});
    auto *settingsMenu = new QMenu(this);
    settingsMenu->addActions({acCustomizeSiteMap, acDefSettings});
    AddDropDownButton(tbTools, acStart, startMenu);
    AddDropDownButton(tbTools, acAddURL, addMenu);
    tbTools->addAction(pmImport->menuAction());
    // An instant popup opens the import menu on a plain click, since the button has no command of
    // its own. The cast is tested because widgetForAction() can return another widget type or
    // null.
    if (auto *button = qobject_cast<QToolButton *>(tbTools->widgetForAction(pmImport->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
    tbTools->addActions({acEditURLItem, acDelete});
    AddDropDownButton(tbTools, acCheckAll, checkMenu);
    tbTools->addSeparator();
    tbTools->addActions({acGenerateSitemap, acSaveAsHTML, acPreviewHTML});
    AddDropDownButton(tbTools, sortMenu->menuAction(), sortMenu, true);
    AddDropDownButton(tbTools, acCustomizeSiteMap, settingsMenu);
    layout->addWidget(tbTools);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // The call also sets Proxy, the sorting layer between Model and the tree. Row numbers of the
    // tree and of Model can therefore differ.
    vtTransfer = NewCrawlTree(Splitter, QStringLiteral("vtTransfer"), Model, &Proxy);
    vtTransfer->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int c = 0; c < columns.size(); ++c)
        vtTransfer->header()->resizeSection(c, columns.at(c).Width);
    pcOutput = new QTabWidget(Splitter);
    pcOutput->setObjectName(QStringLiteral("pcOutput"));
    wbHTML = new QTextBrowser(pcOutput);
    wbHTML->setObjectName(QStringLiteral("wbHTML"));
    wbXML = new QTextBrowser(pcOutput);
    wbXML->setObjectName(QStringLiteral("wbXML"));
    for (QTextBrowser *b : {wbHTML, wbXML}) {
        // Links never load inside the preview; web links open outside.
        b->setOpenLinks(false);
        b->setOpenExternalLinks(false);
        connect(b, &QTextBrowser::anchorClicked, this, &TfrmSiteMap::previewLinkClicked);
    }
    wbXML->setLineWrapMode(QTextEdit::NoWrap);
    pcOutput->addTab(wbHTML, text("tsHTML", "HTML Site Map"));
    pcOutput->addTab(wbXML, text("tsXML", "Sitemap XML Index"));
    Splitter->addWidget(vtTransfer);
    Splitter->addWidget(pcOutput);
    // Extra height is shared 3 to 2: of 500 additional pixels, about 300 go to the list and 200 to
    // the previews.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    layout->addWidget(Splitter);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    pmOpenWith = new QMenu(text("miOpenWith", "Open with..."), this);
    pmOpenWith->setObjectName(QStringLiteral("pmOpenWith"));
    pmList->addActions({acEditURLItem, acOpenURL});
    pmList->addMenu(pmOpenWith);
    pmList->addActions({acCopyURL, acDelete});
    pmList->addSeparator();
    pmList->addActions({acAddURL, acAddFiles});
    pmList->addMenu(pmImport);
    pmList->addSeparator();
    pmList->addActions({acCheckAll, acUncheckAll, acInvert});
    // The program list depends on the selected URL, so it is rebuilt each time the context menu is
    // about to open.
    connect(pmList, &QMenu::aboutToShow, this, &TfrmSiteMap::fillOpenWith);
    // Adding the actions to the window itself lets their shortcuts work without a menu being open.
    // The three sort actions have no shortcut and are left out.
    for (QAction *a : {acStart, acCustomScan, acAddURL, acAddFiles, acImportXML, acImportTXT, acDelete, acEditURLItem,
                       acOpenURL, acCopyURL, acCheckAll, acUncheckAll, acInvert, acGenerateSitemap, acSaveAsHTML,
                       acPreviewHTML, acCustomizeSiteMap, acDefSettings})
        addAction(a);

    Progress = new TCrawlProgress(this, LinkCheckManager, text("IDS_Scanning", "Scanning Web Site"));
    connect(Progress, &TCrawlProgress::Completed, this, [this] { scanCompleted(); });
    // After the model's own handler: the row exists.
    connect(LinkCheckManager, &TLinkCheckManager::OnItemAdded, this, [this](TXMLUrlItem *item, bool) { itemAdded(item); });
    // m_kept refers to items by pointer, so an entry must be dropped before its item is deleted.
    // Clearing the list drops all entries in the same way.
    connect(LinkCheckManager, &TLinkCheckManager::OnItemRemoving, this, [this](TXMLUrlItem *item) { m_kept.Forget(item); });
    connect(LinkCheckManager, &TLinkCheckManager::OnListCleared, this, [this] { m_kept.Clear(); });
    connect(Model, &TCrawlItemModel::ItemUpdated, this, &TfrmSiteMap::itemUpdated);
    // Only check mark changes matter here. They are skipped during a scan and during
    // ChangeChecks(), which would otherwise recount the list for each row; scanCompleted() and
    // ChangeChecks() update once at the end instead.
    connect(Model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::CheckStateRole) && !LinkCheckManager->Scanning && !m_bulkChecks) {
                    UpdateStatusLine();
                    UpdateActions();
                }
            });
    connect(vtTransfer->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmSiteMap::UpdateActions);
    connect(vtTransfer, &QTreeView::doubleClicked, this, [this] { EditSelected(); });
    connect(vtTransfer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmList->popup(vtTransfer->viewport()->mapToGlobal(p)); });
    // Connected after both tabs exist, so adding them does not start a generation.
    connect(pcOutput, &QTabWidget::currentChanged, this, &TfrmSiteMap::outputPageChanged);

    connect(acStart, &QAction::triggered, this, &TfrmSiteMap::StartAnalysis);
    connect(acCustomScan, &QAction::triggered, this, &TfrmSiteMap::StartCustomAnalysis);
    connect(acAddURL, &QAction::triggered, this, &TfrmSiteMap::AddURL);
    connect(acAddFiles, &QAction::triggered, this, &TfrmSiteMap::AddFiles);
    connect(acImportXML, &QAction::triggered, this, &TfrmSiteMap::ImportXML);
    connect(acImportTXT, &QAction::triggered, this, &TfrmSiteMap::ImportTXT);
    connect(acDelete, &QAction::triggered, this, &TfrmSiteMap::DeleteSelected);
    connect(acEditURLItem, &QAction::triggered, this, &TfrmSiteMap::EditSelected);
    connect(acOpenURL, &QAction::triggered, this, &TfrmSiteMap::OpenURL);
    connect(acCopyURL, &QAction::triggered, this, &TfrmSiteMap::CopyURL);
    connect(acCheckAll, &QAction::triggered, this, [this] { ChangeChecks(ccCheck); });
    connect(acUncheckAll, &QAction::triggered, this, [this] { ChangeChecks(ccUncheck); });
    connect(acInvert, &QAction::triggered, this, [this] { ChangeChecks(ccInvert); });
    connect(acGenerateSitemap, &QAction::triggered, this, &TfrmSiteMap::Generate);
    connect(acSaveAsHTML, &QAction::triggered, this, &TfrmSiteMap::SaveAs);
    connect(acPreviewHTML, &QAction::triggered, this, &TfrmSiteMap::OpenInBrowser);
    connect(acCustomizeSiteMap, &QAction::triggered, this, &TfrmSiteMap::Customize);
    connect(acDefSettings, &QAction::triggered, this, &TfrmSiteMap::DefSettings);
    connect(acDefaultSort, &QAction::triggered, this, [this] { SetSort(smsDefault); });
    connect(acSortAsc, &QAction::triggered, this, [this] { SetSort(smsAscending); });
    connect(acSortDesc, &QAction::triggered, this, [this] { SetSort(smsDescending); });

    // The callback captures this window, so the destructor has to unregister it before anything it
    // uses is torn down.
    RegisterProjectSaver(kSaverName, [this](TZTProject *AProject) { SaveProject(AProject); });
    // The window may be created while a project is already open; its list is then loaded at once.
    if (CurrentProject)
        InitProject(CurrentProject);
    UpdateActions();
}

TfrmSiteMap::~TfrmSiteMap()
{
    // First of all, so that no project save can reach a half-destroyed window.
    UnregisterProjectSaver(kSaverName);
    // Another window may have taken over the global pointer since; it is cleared only if it still
    // refers to this one.
    if (frmSiteMap == this)
        frmSiteMap = nullptr;
    // Rows go first: the model must not outlive the items it shows.
    Model->SetManager(nullptr);
    delete LinkCheckManager;
    LinkCheckManager = nullptr;
    // Removes the generated files and their copies. Everything in m_tempFiles is deleted here, so
    // a file of the user must not be put on that list.
    for (const QString &file : std::as_const(m_tempFiles))
        QFile::remove(file);
}

QString TfrmSiteMap::text(const char *AKey, const char *AEnglish) const
{
    return SiteMapText(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

// Dialogs are centred on and modal to the main window when there is one, otherwise this view
// serves as the parent.
QWidget *TfrmSiteMap::dialogParent()
{
    return frmMain ? frmMain->Window() : this;
}

// ---- virtual operations ----------------------------------------------------------------

void TfrmSiteMap::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kSiteMapSection);
    // One designed width per column, in column order, is handed over together with the stored
    // settings.
    QList<int> widths;
    for (const TSiteMapColumnInfo &c : SiteMapColumns())
        widths << c.Width;
    LoadColumnWidths(vtTransfer->header(), *settings, QStringLiteral("Col_%d"), widths);
}

void TfrmSiteMap::SaveSettings()
{
    try {
        vx::updateSettings([this](QSettings &s) {
            s.beginGroup(kSiteMapSection);
            SaveColumnWidths(vtTransfer->header(), s, QStringLiteral("Col_%d"));
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // Layout only; the next start uses the designed widths.
    }
}

// Refuses to show the view without a project and tells the user so. The status text is set
// directly because UpdateStatusLine() sends it only while the view is visible, which it may not be
// yet.
bool TfrmSiteMap::Attach(int AView)
{
    if (!CurrentProject) {
        ShowViewWarning(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return false;
    }
    SetActiveView(AView);
    UpdateActions();
    UpdateStatusLine();
    if (frmMain) {
        // About to be shown: the status bar is this view's now.
        frmMain->SetStatusText(1, m_statusLine);
        frmMain->UpdateStatus();
    }
    return true;
}

// A false result keeps the view attached while a scan is running.
bool TfrmSiteMap::Deattach()
{
    return !LinkCheckManager->Scanning;
}

// Loads the list stored for the project, or leaves it empty when no file exists. The old list is
// cleared first, so a failed read cannot leave the previous project's URLs on show.
void TfrmSiteMap::InitProject(TZTProject *AProject)
{
    if (!AProject)
        return;
    FLoading = true;
    LinkCheckManager->ClearList();
    Model->LoadTree();
    m_readFailed = false;
    QString error;
    try {
        FFileName = SiteMapListFile(AProject);
        if (QFileInfo::exists(FFileName)) {
            LinkCheckManager->LoadFromFile(FFileName);
            // Damage does not throw: the URLs read up to that point stay in the list, but the flag
            // is set just as it is after an exception. SaveProject() passes it on when saving.
            m_readFailed = LinkCheckManager->LoadDamaged;
            if (m_readFailed)
                error = text("IDS_Damaged", "The file is damaged; the URLs read before the damage are shown.");
        }
    } catch (const vx::Error &e) {
        m_readFailed = true;
        error = e.message();
    }
    // A second load is needed to build the rows for what has just been read; the first one only
    // emptied the view.
    Model->LoadTree();
    LinkCheckManager->SetBaseURL(AProject->URL);
    LinkCheckManager->MaxThreadsCount = g_MaxThreads;
    LinkCheckManager->DefaultPageName = AProject->DefaultPage;
    LinkCheckManager->ReportLinks = DefaultLinkTags;
    ScanURL = AProject->URL;
    FLoading = false;
    UpdateStatusLine();
    UpdateActions();
    // The warning comes last, when the window is already consistent, because a message box lets
    // other events run while it is open.
    if (m_readFailed)
        ShowViewWarning(this, vx::formatMessage(text("IDS_ReadList", "The site map list \"%s\" could not be read: %s\n"
                                                                     "It is left as it is unless you save a new list."),
                                                {FFileName, error}));
}

// A running scan is stopped before its items are removed. Emptying FFileName also makes
// SaveProject() do nothing until another project is loaded.
void TfrmSiteMap::CloseProject()
{
    if (LinkCheckManager->Scanning)
        LinkCheckManager->Stop();
    LinkCheckManager->ClearList();
    FFileName.clear();
    m_readFailed = false;
    FSiteMapFile.clear();
    FGoogleMapFile.clear();
    wbHTML->clear();
    wbXML->clear();
    UpdateActions();
}

void TfrmSiteMap::SaveProject(TZTProject *AProject)
{
    if (!AProject || FFileName.isEmpty())
        return;
    const QString file = SiteMapListFile(AProject);
    // The failed-read flag counts only when the target is the very file that could not be read.
    // After a failed read of a.dat, saving to a.dat passes true, but saving the project under a
    // new name passes false.
    if (SaveSiteMapList(LinkCheckManager, file, AProject->URL, m_readFailed && file == FFileName)) {
        // Name and flag change only after a successful save, so a failed one leaves the protection
        // of the unread file in force.
        FFileName = file;
        m_readFailed = false;
    }
}

// The only message handled is the request to cancel the running task; the two parameters are not
// used.
void TfrmSiteMap::WindowMessage(int Msg, qintptr, qintptr)
{
    if (Msg == WM_CANCELTASK)
        Progress->Cancel();
}

// ---- crawling --------------------------------------------------------------------------

void TfrmSiteMap::StartAnalysis()
{
    if (!CurrentProject) {
        ShowViewWarning(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return;
    }
    // The project's own settings are taken over first, so values from an earlier custom scan do
    // not carry into this one.
    TakeScanSettings(CurrentProject);
    StartScan();
}

void TfrmSiteMap::StartCustomAnalysis()
{
    // No project is required here; a cancelled dialog leaves the current list alone.
    if (Tools::ShowCustomScan())
        StartScan();
}

// Shared end of both scan commands. It does nothing without an address or while a scan is running,
// and it replaces the whole list, including URLs added by hand.
void TfrmSiteMap::StartScan()
{
    if (ScanURL.isEmpty() || LinkCheckManager->Scanning)
        return;
    // A SilentAbort means that the scan is off and nothing more needs to be said, so it ends here
    // without a message.
    try {
        CheckLocalURL(ScanURL);
    } catch (const vx::SilentAbort &) {
        return;
    }
    ApplyScanSettings(LinkCheckManager, CanonicalizeURL(ScanURL, vx::urlNoEncode));
    // Set after ApplyScanSettings() so that these two values win over the general scan settings: a
    // site map scan stays with the site's own pages.
    LinkCheckManager->CheckExternalLinks = false;
    LinkCheckManager->ShowExternalLinks = false;
    // Column -1 turns sorting off, so new rows appear in the order they are found rather than
    // being moved around as the crawl goes on.
    vtTransfer->sortByColumn(-1, Qt::AscendingOrder);
    // Must be set before Start(), because itemAdded() and itemUpdated() use it to tell crawled
    // pages from URLs added by hand.
    m_crawling = true;
    LinkCheckManager->ClearList();
    LinkCheckManager->Start();
    UpdateActions();
}

void TfrmSiteMap::itemAdded(TXMLUrlItem *AItem)
{
    // A crawled page is checked once it proves to be an HTML page.
    if (m_crawling)
        SetChecked(AItem, false);
}

// Values that ImportXML() set aside in m_kept are put back first, whether or not a crawl is
// running. The automatic check needs all of this: a crawl in progress, a completed item, a
// successful HTTP status and an address with an HTML extension. A 404 page therefore stays
// unchecked.
void TfrmSiteMap::itemUpdated(TXMLUrlItem *AItem)
{
    m_kept.Restore(AItem);
    if (m_crawling && AItem->Status == tsCompleted && IsHTTPSuccess(AItem->StatusCode)
        && LinkCheckManager->IsValidHTMLExtension(AItem->Loc))
        SetChecked(AItem, true);
}

void TfrmSiteMap::scanCompleted()
{
    // From here on, added items keep the check state they were given, since itemAdded() no longer
    // unchecks them.
    m_crawling = false;
    setEnabled(true);
    UpdateActions();
    UpdateStatusLine();
}

// Common end of adding and importing: it fetches the new URLs. AAdded decides only whether the
// project counts as modified.
void TfrmSiteMap::fetchAdded(bool AAdded)
{
    if (AAdded)
        markModified();
    // StartScan() turns external links off. URLs added by hand may lie on other hosts, so the
    // option goes on again before the pending items are checked.
    LinkCheckManager->CheckExternalLinks = true;
    LinkCheckManager->CheckPendingTask();
    UpdateStatusLine();
    UpdateActions();
}

// ---- list commands -----------------------------------------------------------------------

void TfrmSiteMap::AddURL()
{
    const QString clip = QApplication::clipboard()->text().trimmed();
    QString url = IsValidURL(clip) ? CanonicalizeURL(clip, vx::urlNoEncode) : QStringLiteral("http://");
    // Cancelling short-circuits the test, so nothing is added then. An address that
    // AddSiteMapURL() turns down ends the same way, without a fetch.
    if (!AskURL(dialogParent(), url) || !AddSiteMapURL(LinkCheckManager, url)) {
        UpdateStatusLine();
        return;
    }
    fetchAdded(true);
}

void TfrmSiteMap::AddFiles()
{
    const QStringList files = AskOpenFiles(
        dialogParent(), text("IDS_FilesFilter", "HTML Pages (*.htm *.html *.php *.asp);;All Files (*)"), true);
    bool added = false;
    // The call stands to the left of the || on purpose: with added first, the remaining files
    // would be skipped after the first success.
    for (const QString &file : files)
        added = AddSiteMapURL(LinkCheckManager, SiteMapFileURL(file)) || added;
    if (added)
        fetchAdded(true);
    else
        UpdateStatusLine();
}

void TfrmSiteMap::ImportTXT()
{
    const QStringList files = AskOpenFiles(dialogParent(), text("IDS_TXTFilter", "Text Files (*.txt);;All Files (*)"), false);
    if (files.isEmpty())
        return;
    bool added = false;
    // Filled by the import and shown after any error message, so the user learns of both.
    QStringList skipped;
    try {
        added = !ImportSiteMapTXT(LinkCheckManager, files.first(), &skipped).isEmpty();
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
    warnSkipped(skipped);
    fetchAdded(added);
}

void TfrmSiteMap::ImportXML()
{
    const QStringList files =
        AskOpenFiles(dialogParent(), text("IDS_XMLFilter", "XML Sitemaps (*.xml);;All Files (*)"), false);
    if (files.isEmpty())
        return;
    bool added = false;
    QStringList skipped;
    try {
        // m_kept receives the values read from the sitemap. Fetching the page updates the item,
        // and itemUpdated() then restores them.
        added = !ImportSiteMapXML(LinkCheckManager, files.first(), &m_kept, &skipped).isEmpty();
    } catch (const vx::Error &e) {
        ShowViewWarning(this, text("IDS_38", "Error loading XML Sitemap") + QStringLiteral("\n\n") + e.message());
    }
    warnSkipped(skipped);
    fetchAdded(added);
}

void TfrmSiteMap::warnSkipped(const QStringList &ASkipped)
{
    if (ASkipped.isEmpty())
        return;
    // A long list would not fit the message box.
    const int shown = 10;
    QStringList lines = ASkipped.mid(0, shown);
    if (ASkipped.size() > shown)
        lines << vx::formatMessage(text("msgMoreSkipped", "... and %d more"), {QString::number(ASkipped.size() - shown)});
    ShowViewWarning(this, text("msgSkipped", "These entries were not imported because they are not valid web addresses:")
                              + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

// Returns each item once, in the order of the selected rows, even if several rows stand for the
// same item. Rows without an item are left out.
QList<TXMLUrlItem *> TfrmSiteMap::selectedItems() const
{
    QList<TXMLUrlItem *> items;
    for (const TCrawlRow &row : SelectedCrawlRows(vtTransfer))
        if (row.Item && !items.contains(row.Item))
            items << row.Item;
    return items;
}

void TfrmSiteMap::markModified()
{
    if (CurrentProject)
        CurrentProject->Modified = true;
}

void TfrmSiteMap::DeleteSelected()
{
    const QList<TXMLUrlItem *> items = selectedItems();
    // The confirmation is the last condition, so the user is not asked when nothing is selected or
    // a scan forbids deleting.
    if (items.isEmpty() || LinkCheckManager->Scanning
        || !AskViewConfirm(this, text("IDS_37", "Are you sure you want to delete the selected item(s)?")))
        return;
    // The index is looked up afresh for each item because every deletion shifts those behind it.
    // Deleting items 2 and 5 by their old numbers would remove the wrong second one.
    for (TXMLUrlItem *item : items) {
        const int index = LinkCheckManager->XMLUrlItems()->IndexOf(item);
        if (index >= 0)
            LinkCheckManager->DeleteURL(index);
    }
    markModified();
    UpdateStatusLine();
    UpdateActions();
}

void TfrmSiteMap::EditSelected()
{
    const QList<TXMLUrlItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    if (!Tools::EditURLProperties(items, true, false))
        return;
    // The dialog writes straight into the items, past the model, so each affected row has to be
    // told to refresh.
    for (TXMLUrlItem *item : items)
        Model->UpdateItem(item);
    markModified();
}

void TfrmSiteMap::OpenURL()
{
    // Every selected URL is opened, while CopyURL() takes only the first one.
    for (TXMLUrlItem *item : selectedItems())
        OpenInHTMLBrowser(item->Loc);
}

void TfrmSiteMap::CopyURL()
{
    const QList<TXMLUrlItem *> items = selectedItems();
    if (!items.isEmpty())
        QApplication::clipboard()->setText(items.first()->Loc);
}

// An item without a row yields an invalid index, whose data converts to 0, the value of
// Qt::Unchecked; such an item counts as not checked.
bool TfrmSiteMap::IsChecked(const TXMLUrlItem *AItem) const
{
    return Model->IndexOf(AItem).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TfrmSiteMap::SetChecked(TXMLUrlItem *AItem, bool AChecked)
{
    // Also for an item whose row is still to come.
    AItem->InSiteMap = AChecked;
    // When the row exists, the change also goes through the model so that the view and the
    // dataChanged handler hear of it.
    const QModelIndex index = Model->IndexOf(AItem);
    if (index.isValid())
        Model->setData(index, int(AChecked ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
}

void TfrmSiteMap::ChangeChecks(TCheckChange AChange)
{
    if (LinkCheckManager->Scanning)
        return;
    m_bulkChecks = true; // one status line at the end, not one per row
    Model->FlushPending(); // items added since the last batch are rows too
    // Walks the model itself rather than the sorted view, so changing a check cannot reorder the
    // rows being visited.
    for (int r = 0; r < Model->rowCount(); ++r) {
        const QModelIndex index = Model->index(r, 0);
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool want = AChange == ccCheck ? true : AChange == ccUncheck ? false : !on;
        // Rows already in the wanted state are skipped, which saves a change signal. Inverting
        // turns checked, unchecked, checked into unchecked, checked, unchecked.
        if (want != on)
            Model->setData(index, int(want ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    }
    m_bulkChecks = false;
    UpdateStatusLine();
    UpdateActions();
}

void TfrmSiteMap::fillOpenWith()
{
    UpdateActions();
    const QList<TXMLUrlItem *> items = selectedItems();
    TZTProject *project = CurrentProject;
    // Only the first selected URL counts. It must be valid and on the project's host, and the
    // project must not be marked NoAccess.
    const bool enabled = !items.isEmpty() && project && !project->NoAccess && SameHost(items.first()->Loc, project->URL)
                         && IsValidURL(items.first()->Loc);
    pmOpenWith->setEnabled(enabled);
    // Cleared even when disabled, so no entries from an earlier selection remain.
    pmOpenWith->clear();
    if (enabled)
        FillOpenWithMenu(pmOpenWith, OpenWithFileName(items.first()->Loc, project->DefaultPage),
                         [this](const QString &program) { openWith(program); });
}

void TfrmSiteMap::openWith(const QString &AProgram)
{
    // The selection is read again at the moment a program is picked; if it has become empty,
    // nothing happens.
    const QList<TXMLUrlItem *> items = selectedItems();
    if (!items.isEmpty())
        OpenSiteFileWith(this, items.first()->Loc, AProgram);
}

// ---- output ------------------------------------------------------------------------------

QList<TXMLUrlItem *> TfrmSiteMap::CollectItems() const
{
    QList<TXMLUrlItem *> items;
    Model->FlushPending(); // every item is a row before the list is read
    // This is the view's sorted model, not Model, so the items are gathered in the order shown
    // before m_sort is applied. ChangeChecks() needs no order and uses Model directly.
    const QAbstractItemModel *view = vtTransfer->model();
    for (int r = 0; r < view->rowCount(); ++r) {
        const QModelIndex index = view->index(r, 0);
        if (index.data(Qt::CheckStateRole).toInt() != Qt::Checked)
            continue;
        // Indexes belong to the proxy here, so CrawlRowAt() is needed to get back to the item.
        if (TXMLUrlItem *item = CrawlRowAt(vtTransfer, index).Item)
            items << item;
    }
    SortSiteMapItems(items, m_sort);
    return items;
}

QString TfrmSiteMap::newTempFile(const QString &ASuffix)
{
    const QString file = NewSiteMapTempFile(ASuffix);
    // Recorded at once, so the file is removed with the window even if writing to it fails
    // halfway.
    m_tempFiles << file;
    return file;
}

void TfrmSiteMap::Generate()
{
    // Generate() is also called on a tab change, a new sort order or new settings, not just by its
    // button. Refreshing the action first and then testing it applies the same conditions to all
    // callers: rows in the list and no scan running.
    UpdateActions();
    if (!acGenerateSitemap->isEnabled())
        return;
    if (pcOutput->currentIndex() == opXML)
        generateXML();
    else
        generateHTML();
    // Run again because the new output file decides whether saving and opening are available.
    UpdateActions();
}

void TfrmSiteMap::generateHTML()
{
    // The preview shows what was written; a site map that could not be
    // written is none to save or open, and the user is told why.
    QString error;
    try {
        FSiteMapFile = newTempFile(QStringLiteral(".tmp"));
        const QString title = CurrentProject ? CurrentProject->Title : text("IDS_5", "Site Map");
        WriteHTMLSiteMap(FSiteMapFile,
                         BuildSiteMapBody(CollectItems(), LinkCheckManager->BaseURL(), g_CheckerDefaultPage), title);
        // The style sheet copy beside the page is temporary too. The path comparison keeps the
        // configured style sheet itself off the removal list when it lies in the same folder, and
        // the contains() test avoids duplicates on repeated runs.
        if (QFileInfo(SiteMapCSSFile).isFile()) {
            const QString copy = QFileInfo(FSiteMapFile).absolutePath() + QLatin1Char('/') + QFileInfo(SiteMapCSSFile).fileName();
            if (QFileInfo(copy).absoluteFilePath() != QFileInfo(SiteMapCSSFile).absoluteFilePath() && !m_tempFiles.contains(copy))
                m_tempFiles << copy;
        }
    } catch (const vx::Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Having wbHTML as parent both ties the document's lifetime to the browser and marks it as one
    // made here, which the test for ours depends on.
    auto *doc = new TSiteMapPreviewDocument(wbHTML);
    if (!error.isEmpty()) {
        // With the path empty, UpdateActions() disables saving and opening while the HTML tab is
        // shown.
        FSiteMapFile.clear();
        doc->setPlainText(error);
    } else {
        // A failure to load affects only the preview, which then shows the message; the written
        // file stays available for saving.
        try {
            doc->loadHtmlFile(FSiteMapFile);
        } catch (const vx::Error &e) {
            doc->setPlainText(e.message());
        }
    }
    // An earlier preview of ours goes; the browser frees its own first one.
    QTextDocument *previous = wbHTML->document();
    // Must be worked out before setDocument(), while the previous document is still known to be
    // alive.
    const bool ours = previous && previous->parent() == wbHTML;
    wbHTML->setDocument(doc);
    if (ours)
        previous->deleteLater();
    if (!error.isEmpty())
        ShowViewWarning(this, error);
}

void TfrmSiteMap::generateXML()
{
    // The wait cursor and the frozen list are undone after the catch blocks, so a failed write
    // restores them as well. The cursor calls form a stack and must stay paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vtTransfer->setUpdatesEnabled(false);
    QString error;
    int count = 0;
    try {
        FGoogleMapFile = newTempFile(QStringLiteral(".xml"));
        const QList<TXMLUrlItem *> items = CollectItems();
        count = items.size();
        WriteXMLSiteMap(FGoogleMapFile, items);
    } catch (const vx::Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    vtTransfer->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // The preview is read back from disk, so it shows the file that SaveAs() would copy. A file
    // that cannot be opened leaves it blank.
    QFile file(FGoogleMapFile);
    wbXML->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    // A write error takes precedence over the size warning. That warning needs more than
    // kMaxSitemapURLs entries, so a list of exactly that many passes; the file is kept in either
    // case.
    if (!error.isEmpty())
        ShowViewWarning(this, error);
    else if (count > kMaxSitemapURLs)
        ShowViewWarning(this, vx::formatMessage(text("IDS_TooMany", "The sitemap holds %d URLs, more than the %d one sitemap "
                                                                    "file may hold. Search engines read only the first %d; "
                                                                    "uncheck URLs or split the list."),
                                                {QString::number(count), QString::number(kMaxSitemapURLs),
                                                 QString::number(kMaxSitemapURLs)}));
}

void TfrmSiteMap::outputPageChanged()
{
    // A tab change in a hidden window only refreshes the actions and writes no files.
    if (isVisible())
        Generate();
    UpdateActions();
}

void TfrmSiteMap::previewLinkClicked(const QUrl &AURL)
{
    if (isWebLink(AURL))
        OpenOutside(AURL);
}

void TfrmSiteMap::SaveAs()
{
    // The open tab decides which generated file is saved. Nothing is generated here, so the saved
    // copy matches the last generated state even if checks have changed since.
    const bool html = pcOutput->currentIndex() == opHTML;
    const QString source = html ? FSiteMapFile : FGoogleMapFile;
    if (source.isEmpty() || !QFileInfo::exists(source))
        return;
    QString start = html ? QStringLiteral("sitemap.html") : QStringLiteral("sitemap.xml");
    if (CurrentProject && CurrentProject->URL.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QFileInfo local(QUrl(CurrentProject->URL).toLocalFile());
        start = (local.isDir() ? local.absoluteFilePath() : local.absolutePath()) + QLatin1Char('/') + start;
    }
    const QString filter = html ? text("IDS_HTMLFilter", "HTML files (*.htm *.html);;All files (*)")
                                : text("IDS_XMLFileFilter", "XML File (*.xml);;All Files (*)");
    QString target = AskSaveFile(dialogParent(), start, filter);
    if (target.isEmpty())
        return;
    // An XML name typed without an extension gets one, so "map" becomes "map.xml"; an HTML name is
    // taken as entered.
    if (!html && QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".xml");
    try {
        vx::copyFileSafely(source, target);
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}

void TfrmSiteMap::OpenInBrowser()
{
    if (FSiteMapFile.isEmpty() || !QFileInfo::exists(FSiteMapFile))
        return;
    const QFileInfo info(FSiteMapFile);
    // The generated page ends in .tmp, which a browser would not take for HTML, so abc.tmp is
    // copied to abc.html. The copy stays in the same folder so that relative references, such as
    // the style sheet, still resolve.
    const QString copy = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".html");
    try {
        vx::copyFileSafely(FSiteMapFile, copy);
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
        return;
    }
    // Opening the same page again overwrites the same copy, so its name is recorded just once.
    if (!m_tempFiles.contains(copy))
        m_tempFiles << copy;
    if (!OpenOutside(QUrl::fromLocalFile(copy)))
        ShowViewWarning(this, vx::formatMessage(text("IDS_CannotOpen", "Could not open \"%s\"."), {copy}));
}

void TfrmSiteMap::Customize()
{
    // Generate() writes the page for the open tab, so with the XML tab in front the new HTML
    // settings show once the user switches tabs.
    if (ShowSiteMapSettings(dialogParent()))
        Generate();
}

void TfrmSiteMap::DefSettings()
{
    if (!ShowDefSiteMapSettings(LinkCheckManager, dialogParent()))
        return;
    // Cell texts are computed from the items on each paint, so a repaint is enough to show changed
    // values.
    vtTransfer->viewport()->update();
    markModified();
}

void TfrmSiteMap::SetSort(TSiteMapSort ASort)
{
    m_sort = ASort;
    QAction *checked = ASort == smsAscending ? acSortAsc : ASort == smsDescending ? acSortDesc : acDefaultSort;
    // Calling setChecked() does not emit triggered, so this cannot call SetSort() again. It keeps
    // the menu right when the order is set from code.
    checked->setChecked(true);
    Generate();
}

// ---- state -------------------------------------------------------------------------------

void TfrmSiteMap::UpdateActions()
{
    const bool scanning = LinkCheckManager->Scanning;
    // Must come before rowCount() is read below, or the first URL added by hand would leave the
    // list commands disabled. During a scan the rows are left to arrive in batches.
    if (!scanning)
        Model->FlushPending(); // items added by hand are rows at once
    const bool selected = !SelectedCrawlRows(vtTransfer).isEmpty();
    const bool hasRows = Model->rowCount() > 0;
    acStart->setEnabled(!scanning && !ScanURL.isEmpty());
    acCustomScan->setEnabled(!scanning);
    // These follow the selection alone and stay enabled during a scan; DeleteSelected() therefore
    // checks for a running scan itself.
    for (QAction *a : {acDelete, acEditURLItem, acOpenURL, acCopyURL})
        a->setEnabled(selected);
    for (QAction *a : {acGenerateSitemap, acCheckAll, acUncheckAll, acInvert})
        a->setEnabled(!scanning && hasRows);
    const QString shown = pcOutput->currentIndex() == opXML ? FGoogleMapFile : FSiteMapFile;
    // The file is looked up on disk as well, since a temporary file can disappear while the window
    // is open.
    const bool holds = !shown.isEmpty() && QFileInfo::exists(shown);
    acSaveAsHTML->setEnabled(holds);
    acPreviewHTML->setEnabled(holds);
}

void TfrmSiteMap::UpdateStatusLine()
{
    // The text is always stored, but it reaches the status bar only while this view is visible, so
    // a hidden view does not overwrite another one's text. Attach() sends the stored text when the
    // view comes up.
    m_statusLine = SiteMapStatusLine(Model->rowCount(), Model->CheckedItems().size());
    if (frmMain && CurrentProject && isVisible())
        frmMain->SetStatusText(1, m_statusLine);
}
