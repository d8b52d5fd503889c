/*
 * Runs a site crawl in a list and turns that list into report files, for views that differ in
 * their TConfig and a few virtual hooks. A start command checks the address, applies the scan
 * settings and starts Manager; the model shows its items as rows, and Progress announces the end
 * through ScanCompleted. GenerateReport writes the list to a file, reloads the history and shows
 * the file, whose name stays in ShownReport for printing and export. Manager->Scanning,
 * ShownReport and the selection decide which actions are enabled, so UpdateActions has to follow a
 * change to any of them.
 */
#include "sitetools/ztWebsiteScannerBase.h"

#include "core/ztToolBarMenus.h"
#include "core/Html2Pdf.h"
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztMainFormIntf.h"
#include "core/ztReportHistory.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "sitetools/ztSiteFileAccess.h"
#include "web/ThisAndThat.h"
#include "web/ztCrawlSettings.h"
#include "web/ztSiteFiles.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// Static, so replacing it once changes the question for every view built on this class; FindURL
// hands it to the search.
TAskFind TScanReportView::AskFind = AskFindText;

namespace {

// How long closing the view waits for a running crawl to end.
constexpr int kCloseWaitMs = 5000;

// Printing and export use the main window as owner; without one the view itself serves.
QWidget *ownerWindow(QWidget *view)
{
    return frmMain ? frmMain->Window() : view;
}

} // namespace

// m_config is set in the initializer list because text() already needs it for the first action.
// Virtual functions called from this body run this class's versions, not a derived override, since
// the derived part does not exist yet.
TScanReportView::TScanReportView(const TConfig &AConfig, QWidget *parent) : TZTCustomForm(parent), m_config(AConfig)
{
    setObjectName(m_config.ObjectName);

    acStartScan = NewViewAction(this, "acStartScan", text("acStartScan", "Start Scan"), text("hintStart", "Checks specified URL or file"));
    acStartScan->setShortcut(Qt::Key_F9);
    acCustomScan = NewViewAction(this, "acCustomScan", text("acCustomScan", "Custom Scan"),
                          text("hintCustom", "Starts analysis of other website with custom settings"));
    acStopScan = NewViewAction(this, "acStopScan", text("acStopScan", "Stop Scan"));
    acStopScan->setVisible(false); // the progress window's Cancel stops
    acProperties = NewViewAction(this, "acProperties", text("acProperties", "Properties"),
                          text("hintProperties", "Displays the found link properties"));
    acProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    acOpenURL = NewViewAction(this, "acOpenURL", text("acOpenURL", "Open URL"), text("hintOpenURL", "Navigates to selected URL"));
    acCopyURL = NewViewAction(this, "acCopyURL", text("acCopyURL", "Copy URL"), text("hintCopyURL", "Copies selected URL to clipboard"));
    acFindURL = NewViewAction(this, "acFindURL", text("acFindURL", "Find Link"), text("hintFind", "Finds specific URL in the list"));
    acFindURL->setShortcut(QKeySequence::Find);
    acGenerate = NewViewAction(this, "acGenerate", text("acGenerate", "Generate"), text("hintGenerate", "Generates a new report"));
    acTemplate = NewViewAction(this, "acTemplate", text("acTemplate", "Template"), text("hintTemplate", "Select template"));
    acPrintPreview = NewViewAction(this, "acPrintPreview", text("acPrintPreview", "Print Preview"));
    acPrint = NewViewAction(this, "acPrint", text("acPrint", "Print"));
    acPrint->setShortcut(QKeySequence::Print);
    acExportHTML = NewViewAction(this, "acExportHTML", text("acExportHTML", "to HTML File"));
    acExportPDF = NewViewAction(this, "acExportPDF", text("acExportPDF", "to PDF File"));
    acExportCSV = NewViewAction(this, "acExportCSV", text("acExportCSV", "to CSV File"));
    acExportExcel = NewViewAction(this, "acExportExcel", text("acExportExcel", "to MS Excel Spreadsheet"));
    acExportWord = NewViewAction(this, "acExportWord", text("acExportWord", "to MS Word Document"));
    acViewHistory = NewViewAction(this, "acViewHistory", text("acViewHistory", "History"), text("hintHistory", "Shows or hides the history view"));
    acViewHistory->setCheckable(true);
    acViewHistory->setChecked(true);
    acDisplay = NewViewAction(this, "acDisplay", text("acDisplay", "Display"), text("hintDisplay", "Displays the selected report"));
    acDelete = NewViewAction(this, "acDelete", text("acDelete", "Delete"), text("hintDelete", "Deletes the selected report from the disk"));

    Manager = new TLinkCheckManager(); // no owner: freed after the rows let go of it
    Model = new TCrawlItemModel(this);
    QStringList captions;
    for (const TScanColumn &c : m_config.Columns)
        captions << c.Caption;
    Model->SetColumns(captions);
    // Alignment comes from the column table, the other roles from the virtual CellData. The size
    // check keeps a column beyond the table from reading out of range; the empty QVariant leaves
    // the alignment to Qt's default.
    Model->CellData = [this](const TCrawlRow &row, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole)
            return column < m_config.Columns.size() && m_config.Columns.at(column).RightAligned
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        return CellData(row, column, role);
    };
    Model->SetShowChecks(false);
    Model->SetManager(Manager);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbTools = new QToolBar(this);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    auto *startMenu = new QMenu(this);
    // The same QAction objects sit in the toolbars and the menus, so one setEnabled in
    // UpdateActions reaches every place they appear.
    startMenu->addActions({acStartScan, acCustomScan});
    auto *listExport = new QMenu(text("acExport", "Export"), this);
    listExport->addActions({acExportPDF, acExportCSV, acExportExcel, acExportWord});
    AddDropDownButton(tbTools, acStartScan, startMenu);
    tbTools->addActions({acCustomScan, acProperties, acOpenURL, acCopyURL, acFindURL});
    // The whole button opens the menu: its own click has nothing else to do.
    AddDropDownButton(tbTools, listExport->menuAction(), listExport, true);
    tbReport = new QToolBar(this);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    auto *exportMenu = new QMenu(text("acExport", "Export"), this);
    exportMenu->addActions({acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord});
    tbReport->addActions({acGenerate, acTemplate, acPrintPreview, acPrint});
    // The whole button opens the menu: its own click has nothing else to do.
    AddDropDownButton(tbReport, exportMenu->menuAction(), exportMenu, true);
    tbReport->addActions({acViewHistory, acDisplay, acDelete});
    layout->addWidget(tbTools);
    layout->addWidget(tbReport);
    // Also added to the view itself: a shortcut needs a visible widget that holds its action, and
    // pageChanged hides one of the two toolbars. Without this, the Print shortcut would do nothing
    // on the Analysis page, where tbReport is hidden.
    for (QAction *a : {acStartScan, acCustomScan, acProperties, acOpenURL, acCopyURL, acFindURL, acGenerate, acPrint})
        addAction(a);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    AnalysisSplitter = new QSplitter(Qt::Vertical, PageControl1);
    AnalysisSplitter->setObjectName(QStringLiteral("pnlAnalysis"));
    List = NewCrawlTree(AnalysisSplitter, QStringLiteral("vtLinkChecker"), Model);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    // The designed widths; LoadSettings may replace them with stored ones.
    for (int c = 0; c < m_config.Columns.size(); ++c)
        List->header()->resizeSection(c, m_config.Columns.at(c).Width);
    AnalysisSplitter->addWidget(List);
    PageControl1->addTab(AnalysisSplitter, text("tsAnalysis", "Analysis"));

    ReportSplitter = new QSplitter(Qt::Horizontal, PageControl1);
    HistoryModel = new TReportHistoryModel(this);
    History = NewReportHistoryView(ReportSplitter, QStringLiteral("lvHistory"), HistoryModel, text("colDate", "Date"));
    Report = NewReportBrowser(ReportSplitter, QStringLiteral("wbReport"));
    ReportSplitter->addWidget(History);
    ReportSplitter->addWidget(Report);
    // Extra width goes to the report pane, so the history keeps its size when the window grows.
    ReportSplitter->setStretchFactor(1, 1);
    PageControl1->addTab(ReportSplitter, text("tsReport", "Report"));

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    pmOpenWith = new QMenu(text("miOpenWith", "Open with..."), this);
    pmOpenWith->setObjectName(QStringLiteral("pmOpenWith"));
    pmList->addActions({acProperties, acOpenURL});
    pmList->addMenu(pmOpenWith);
    pmList->addActions({acCopyURL, acFindURL});
    connect(pmList, &QMenu::aboutToShow, this, &TScanReportView::fillOpenWith);

    Progress = new TCrawlProgress(this, Manager, m_config.ProgressCaption);
    connect(Progress, &TCrawlProgress::Completed, this, [this](bool stopped) { ScanCompleted(stopped); });
    connect(Model, &TCrawlItemModel::ItemUpdated, this, [this](TXMLUrlItem *item) {
        // Qt does not support exceptions that leave a slot. One thrown by the hook is dropped
        // here, and the crawl goes on with that row lacking whatever the hook would have added.
        try {
            ItemUpdated(item);
        } catch (...) {
        }
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TScanReportView::pageChanged);
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TScanReportView::SelectionChanged);
    connect(List, &QTreeView::doubleClicked, this, &TScanReportView::EditProperties);
    connect(List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmList->popup(List->viewport()->mapToGlobal(p)); });
    connect(History, &QTreeView::clicked, this, &TScanReportView::DisplayHistory);
    connect(History->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TScanReportView::UpdateActions);

    connect(acStartScan, &QAction::triggered, this, &TScanReportView::StartScan);
    connect(acCustomScan, &QAction::triggered, this, &TScanReportView::StartCustomScan);
    connect(acStopScan, &QAction::triggered, this, &TScanReportView::StopScan);
    connect(acProperties, &QAction::triggered, this, &TScanReportView::EditProperties);
    connect(acOpenURL, &QAction::triggered, this, &TScanReportView::OpenURL);
    connect(acCopyURL, &QAction::triggered, this, &TScanReportView::CopyURL);
    connect(acFindURL, &QAction::triggered, this, &TScanReportView::FindURL);
    connect(acGenerate, &QAction::triggered, this, &TScanReportView::GenerateReport);
    connect(acTemplate, &QAction::triggered, this, &TScanReportView::ChooseTemplate);
    connect(acPrintPreview, &QAction::triggered, this,
            [this] { PrintReportDocument(Report, ownerWindow(this), true); });
    connect(acPrint, &QAction::triggered, this, [this] { PrintReportDocument(Report, ownerWindow(this), false); });
    // The position in this list becomes the export kind that ExportTo casts to TExportKind: HTML
    // gets 0, PDF 1, CSV 2. The order here therefore has to stay that of the enum.
    int kind = 0;
    for (QAction *a : {acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord})
        connect(a, &QAction::triggered, this, [this, k = kind++] { ExportTo(k); });
    connect(acViewHistory, &QAction::toggled, History, &QWidget::setVisible);
    connect(acDisplay, &QAction::triggered, this, &TScanReportView::DisplayHistory);
    connect(acDelete, &QAction::triggered, this, &TScanReportView::DeleteHistory);

    // The tabs were added before currentChanged was connected, so the first page needs this call
    // to show its toolbar and hide the other.
    pageChanged();
    // A view created while a project is already open takes its address and history now.
    if (CurrentProject)
        InitProject(CurrentProject);
}

TScanReportView::~TScanReportView()
{
    // The view is half gone: nothing of it may run while the crawl winds
    // down, and the rows let go of the items before they are freed.
    disconnect(Progress, nullptr, this, nullptr);
    disconnect(Model, nullptr, this, nullptr);
    Model->SetManager(nullptr);
    // The function holds this and calls the virtual CellData. The model is a child and is
    // destroyed only after this body, so it must not keep the function.
    Model->CellData = nullptr;
    StopAndWait(kCloseWaitMs);
    // Comes last because StopAndWait above still reads Manager.
    delete Manager;
    Manager = nullptr;
}

// The key is plain Latin-1, while the English default is read as UTF-8 and so may hold other
// characters.
QString TScanReportView::text(const char *AKey, const char *AEnglish) const
{
    return m_config.Text(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

// Cancels a running crawl and waits for it to wind down. Returns true once nothing is left
// running, at once if there is no manager or it is already idle, and false when the timeout passes
// first.
bool TScanReportView::StopAndWait(int ATimeoutMs)
{
    if (!Manager)
        return true;
    // Both conditions count: Scanning may already be off while requests are still running on the
    // channel.
    const auto idle = [this] { return !Manager->Scanning && Manager->Window()->Channel()->Running() == 0; };
    if (Manager->Scanning)
        Progress->Cancel();
    return idle() || vx::waitUntil(idle, ATimeoutMs);
}

void TScanReportView::closeEvent(QCloseEvent *AEvent)
{
    // The window closes only when its crawl has ended.
    if (StopAndWait(kCloseWaitMs))
        AEvent->accept();
    else
        AEvent->ignore();
}

// WM_CANCELTASK is the only message handled; others are ignored.
void TScanReportView::WindowMessage(int Msg, qintptr, qintptr)
{
    if (Msg == WM_CANCELTASK)
        Progress->Cancel();
}

// ---- virtual operations ----------------------------------------------------------------

void TScanReportView::LoadSettings()
{
    // The group stays open through LoadOwnSettings, so a derived view's own values are read from
    // the same section. The key names have to match those in SaveSettings.
    auto settings = vx::openSettings();
    settings->beginGroup(m_config.Section);
    QList<int> widths;
    for (const TScanColumn &c : m_config.Columns)
        widths << c.Width;
    LoadColumnWidths(List->header(), *settings, QStringLiteral("Col_%d"), widths);
    // The report pane gets the rest of the width but at least 200: with a width of 1000 and a
    // history of 200 the sizes are 200 and 800, with a width of 300 they are 200 and 200.
    // QSplitter then scales them to the space it has.
    const int history = settings->value(m_config.HistoryWidthKey, 200).toInt();
    ReportSplitter->setSizes({history, std::max(200, ReportSplitter->width() - history)});
    acViewHistory->setChecked(settings->value(QStringLiteral("acViewHistory"), true).toBool());
    // Needed besides setChecked, which emits toggled only when the state really changes.
    History->setVisible(acViewHistory->isChecked());
    LoadOwnSettings(*settings);
}

void TScanReportView::SaveSettings()
{
    try {
        vx::updateSettings([this](QSettings &s) {
            s.beginGroup(m_config.Section);
            SaveColumnWidths(List->header(), s, QStringLiteral("Col_%d"));
            s.setValue(m_config.HistoryWidthKey, ReportSplitter->sizes().value(0));
            s.setValue(QStringLiteral("acViewHistory"), acViewHistory->isChecked());
            // Called before endGroup, so a derived view's values land in the same section that
            // LoadOwnSettings reads.
            SaveOwnSettings(s);
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // Layout only; the next start uses the designed values.
    }
}

bool TScanReportView::Attach(int AView)
{
    // Brings the view back on the Analysis page with a fresh history. setCurrentIndex emits
    // nothing if that page is already current, hence the direct call of pageChanged.
    SetActiveView(AView);
    PageControl1->setCurrentIndex(0);
    LoadHistory();
    pageChanged();
    UpdateStatusLine();
    setEnabled(true);
    return true;
}

bool TScanReportView::Deattach()
{
    // A view whose crawl is running refuses to be detached.
    return !Manager->Scanning;
}

void TScanReportView::InitProject(TZTProject *AProject)
{
    // Without a project the previous ScanURL stays. LoadHistory reads CurrentProject and not the
    // parameter, so CurrentProject must be set before this is called.
    if (AProject)
        ScanURL = AProject->URL;
    PageControl1->setCurrentIndex(0);
    LoadHistory();
    UpdateActions();
}

void TScanReportView::CloseProject()
{
    // The crawl is stopped first, so that it is not still adding items while the list is emptied.
    StopAndWait(kCloseWaitMs);
    // Dropping the selection before ClearList switches off the actions that need an item while the
    // items still exist.
    List->clearSelection();
    Manager->ClearList();
    Report->clear();
    ShownReport.clear();
    HistoryModel->SetReports({});
    SelectionChanged();
}

// ---- crawling --------------------------------------------------------------------------

void TScanReportView::StartScan()
{
    // No crawl starts when the project's scan settings are not taken.
    if (TakeProjectScanSettings(this))
        StartCrawl();
}

void TScanReportView::StartCustomScan()
{
    // A custom scan also needs an open project; leaving its dialog without a yes starts nothing.
    if (!CurrentProject) {
        ShowViewWarning(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return;
    }
    if (Tools::ShowCustomScan())
        StartCrawl();
}

void TScanReportView::StartCrawl()
{
    // Shared end of both start commands. It returns without a crawl when the address is empty or
    // fails validation, or when a crawl is already running.
    UpdateActions();
    if (ScanURL.isEmpty() || Manager->Scanning)
        return;
    // A copy, so that checking and canonicalizing leave ScanURL as it was.
    QString url = ScanURL;
    if (!ValidateURL(url, false))
        return;
    PageControl1->setCurrentIndex(0);
    // Column -1 removes the sorting, so the new rows appear in the model's own order instead of
    // being moved about by the last column clicked.
    List->sortByColumn(-1, Qt::AscendingOrder);
    List->clearSelection();
    ApplyScanSettings(Manager, CanonicalizeURL(url, vx::urlNoEncode));
    // After ApplyScanSettings, so that the flags a derived view insists on are not overwritten by
    // the general settings.
    ConfigureManager();
    // The old items go before Start, otherwise the new crawl would be listed together with the
    // last one.
    Manager->ClearList();
    Model->SetLayout(TCrawlItemModel::clPlain);
    Manager->Start();
    // Start has changed Manager->Scanning, so the actions are set again.
    UpdateActions();
}

void TScanReportView::StopScan()
{
    Progress->Cancel();
    UpdateActions();
}

void TScanReportView::ScanCompleted(bool)
{
    // The flag telling a stopped crawl from a finished one is not used: both leave the view
    // enabled, with its actions and status line brought up to date.
    setEnabled(true);
    UpdateActions();
    UpdateStatusLine();
}

// Does nothing by default; a derived view overrides it to change the rows of an item, as the site
// scanner does to attach link rows.
void TScanReportView::ItemUpdated(TXMLUrlItem *) {}

void TScanReportView::SelectionChanged()
{
    UpdateActions();
}

// ---- list commands ---------------------------------------------------------------------

TXMLUrlItem *TScanReportView::selectedItem() const
{
    // With several rows selected the first one stands for all; null means nothing is selected.
    const QList<TCrawlRow> rows = SelectedCrawlRows(List);
    return rows.isEmpty() ? nullptr : rows.first().Item;
}

void TScanReportView::EditProperties()
{
    // Works on the whole selection. Depending on PropertiesViewOnly the dialog gets the real
    // items, whose rows are refreshed if it reports a change, or copies of them.
    const QList<TXMLUrlItem *> items = SelectedCrawlItems(List);
    if (items.isEmpty())
        return;
    if (!m_config.PropertiesViewOnly) {
        if (Tools::EditURLProperties(items, false, false))
            PropertiesEdited(items);
        return;
    }
    // The vector owns the copies and shown only points at them. Whatever the dialog changes is
    // lost with the copies at the end of this function, so the crawl items stay untouched; the
    // dialog must not keep the pointers after it returns.
    std::vector<std::unique_ptr<TXMLUrlItem>> copies;
    QList<TXMLUrlItem *> shown;
    for (const TXMLUrlItem *item : items) {
        copies.push_back(std::make_unique<TXMLUrlItem>());
        copies.back()->Assign(item);
        shown << copies.back().get();
    }
    Tools::EditURLProperties(shown, false, false);
}

void TScanReportView::PropertiesEdited(const QList<TXMLUrlItem *> &AItems)
{
    // Asks the model to refresh the rows of the edited items; a derived view can extend this.
    for (TXMLUrlItem *item : AItems)
        Model->UpdateItem(item);
}

void TScanReportView::OpenURL()
{
    OpenSelectedCrawlItems(List);
}

void TScanReportView::CopyURL()
{
    // Copies the address of the first selected row only, while OpenURL hands over the whole list
    // view.
    if (TXMLUrlItem *item = selectedItem())
        QApplication::clipboard()->setText(item->Loc);
}

void TScanReportView::FindURL()
{
    FindCrawlRowAsked(this, List, m_findText, AskFind);
}

void TScanReportView::fillOpenWith()
{
    // Runs each time the context menu is about to show, so the submenu and the actions fit the row
    // selected at that moment.
    UpdateActions();
    TXMLUrlItem *item = selectedItem();
    TZTProject *project = CurrentProject;
    // Opening the page in an editor needs a selected item, a project with access to its files, and
    // an address on the project's own host. A link to another site therefore gets a disabled menu.
    const bool enabled = item && project && !project->NoAccess && SameHost(item->Loc, project->URL);
    FillPageOpenWith(pmOpenWith, item ? item->Loc : QString(), enabled, this);
}

// ---- reports -----------------------------------------------------------------------------

QString TScanReportView::GenerateReport()
{
    // Returns the name of the new report file, or an empty string while a crawl runs or when
    // writing fails; ExportTo relies on that to give up.
    if (Manager->Scanning)
        return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString file;
    try {
        const QString folder = CurrentProject ? ReportFolder(CurrentProject) : g_ReportFolder;
        // mkpath also succeeds when the folder already exists, so only a real failure ends up
        // here. The error goes to the handler below, which shows it as a warning.
        if (!QDir().mkpath(folder))
            throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
        // Taken once and used for both the file and its body, so the two cannot show different
        // times.
        const TDateTime now = vx::Now();
        file = GenerateCrawlTreeReport(m_config.Prefix, folder, m_config.Title, List->model(), now, [&] {
            return CrawlTreeReportBody(m_config.Title, m_config.ResultsHeading, Manager, List->model(),
                                       m_config.BreakFirstColumn, now);
        });
    } catch (const vx::Error &e) {
        // The wait cursor is taken off before the warning, so the message box does not appear
        // under it.
        QApplication::restoreOverrideCursor();
        ShowViewWarning(this, e.message());
        return {};
    }
    QApplication::restoreOverrideCursor();
    LoadHistory();
    showReportFile(file);
    // LoadHistory has already done this, but before showReportFile set ShownReport; without the
    // second call Print could stay disabled for the first report.
    UpdateActions();
    return file;
}

void TScanReportView::ChooseTemplate()
{
    if (!frmMain)
        return;
    QMenu menu(this);
    frmMain->LoadReportTempates(&menu);
    // exec returns null when the menu is dismissed, and then no report is made. A choice writes a
    // new report at once.
    if (!menu.isEmpty() && menu.exec(QCursor::pos()))
        GenerateReport();
}

void TScanReportView::showReportFile(const QString &AFileName)
{
    // ShownReport has to name the file in the browser: printing is enabled by it, and exports
    // other than PDF pass it on.
    ShownReport = AFileName;
    ShowReportFile(Report, AFileName);
}

void TScanReportView::LoadHistory()
{
    // The prefix picks this view's own reports, for example those starting with "sitescanner_" for
    // the site scanner.
    HistoryModel->SetReports(ProjectReports(CurrentProject, m_config.Prefix));
    UpdateActions();
}

void TScanReportView::DisplayHistory()
{
    const QModelIndex current = History->currentIndex();
    // The row is checked against the report list because it is used as an index into it.
    if (current.isValid() && current.row() < HistoryModel->Reports().size())
        showReportFile(HistoryModel->Reports().at(current.row()).FileName);
    UpdateActions();
}

void TScanReportView::DeleteHistory()
{
    // The history is read again only when the call reports a deletion.
    if (DeleteSelectedReports(this, History, HistoryModel,
                              FormKeyText(QStringLiteral("frmReports"), QStringLiteral("IDS_1"),
                                          QStringLiteral("Are you sure you want to delete the selected report(s)?")),
                              Report, ShownReport))
        LoadHistory();
}

void TScanReportView::ExportTo(int AKind)
{
    const auto kind = vx::crawlkit::TExportKind(AKind);
    QString report = ShownReport;
    // The PDF is made from the report just written, by the name it was given.
    if (kind == vx::crawlkit::TExportKind::PDF) {
        // GenerateReport returns an empty name during a crawl or after an error, and the export
        // ends there instead of using an older report.
        report = GenerateReport();
        if (report.isEmpty())
            return;
    }
    vx::crawlkit::ExportReport(ownerWindow(this), kind, m_config.Title, report, List->model(), m_config.Pdf, -1);
}

void TScanReportView::pageChanged()
{
    // Page 1 is the report. Opening it writes a new report each time, but only when the view is
    // visible, so a page change in a hidden view creates no file.
    const bool report = PageControl1->currentIndex() == 1;
    tbTools->setVisible(!report);
    tbReport->setVisible(report);
    if (report && isVisible()) {
        GenerateReport();
        // GenerateReport leaves early during a crawl or on an error without loading the history,
        // so it is loaded here too.
        LoadHistory();
    }
    UpdateActions();
}

// ---- state -------------------------------------------------------------------------------

void TScanReportView::UpdateActions()
{
    // The single place that enables and disables the actions. During a crawl that already has
    // rows, Stop and Find are on, while Start, Generate and the PDF, CSV, Excel and Word exports
    // are off until it ends.
    const bool scanning = Manager->Scanning;
    const TXMLUrlItem *item = selectedItem();
    const bool hasRows = Model->rowCount() > 0;
    acStartScan->setEnabled(!ScanURL.isEmpty() && !scanning);
    acStopScan->setEnabled(scanning);
    acProperties->setEnabled(item != nullptr);
    acOpenURL->setEnabled(item != nullptr);
    acCopyURL->setEnabled(item != nullptr);
    acFindURL->setEnabled(hasRows);
    acGenerate->setEnabled(!scanning);
    const bool shown = !ShownReport.isEmpty();
    acPrintPreview->setEnabled(shown);
    acPrint->setEnabled(shown);
    // HTML export saves the report on display, so it needs one and the Report page; the exports
    // below go by the list's rows and also work from the Analysis page.
    acExportHTML->setEnabled(shown && PageControl1->currentIndex() == 1);
    for (QAction *a : {acExportPDF, acExportCSV, acExportExcel, acExportWord})
        a->setEnabled(hasRows && !scanning);
    // Display and Delete follow the selection in the history, not the one in the crawl list.
    const bool historyRow = History->selectionModel() && History->selectionModel()->hasSelection();
    acDisplay->setEnabled(historyRow);
    acDelete->setEnabled(historyRow);
}

void TScanReportView::UpdateStatusLine()
{
    // Sends whatever m_statusLine holds, so an override fills it first and then calls this.
    // Without a main window nothing is shown.
    if (frmMain)
        frmMain->SetStatusText(1, m_statusLine);
}
