/*
 * Crawls a site, compares its HTML pages pair by pair and presents the result as a grid, two page
 * previews, a report and exports. A run passes through StartScan, the crawler's signals,
 * crawlCompleted, CompareDocuments and comparisonFinished; a finished, stopped or cancelled run
 * ends in finishRun, which emits RunFinished. The flags m_crawling, m_comparing, m_progressShown
 * and m_aborted carry the phase between these steps, because both the crawl and the comparison
 * report back through signals. Page i of the crawl is row i and column i + 1 of the grid, and the
 * selection, context menus and previews rely on that numbering.
 */
#include "pagetools/ztDuplicateFinder.h"

#include "core/ztToolBarMenus.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztAnalysProgress.h"
#include "core/ztReportBrowser.h"
#include "core/ztReportSaveDialogs.h"
#include "core/ztReportHistory.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztSelectTemplate.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsBrowser.h"
#include "core/ztUtilsExport.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "pagetools/ztDuplicateGrid.h"
#include "pagetools/ztDuplicateReport.h"
#include "platform/Errors.h"
#include "pagetools/ztPageToolsCommon.h"
#include "web/ThisAndThat.h"
#include "web/ztCrawlSettings.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

TfrmDuplicateFinder *frmDuplicateFinder = nullptr;

namespace {

using vx::pagetools::kBlank;

// The caption becomes the text of tab 0, which pairSelected and CloseProject later rewrite, so
// each tab widget must keep its pane as the first tab.
QWebEngineView *newPane(QTabWidget *tabs, const QString &name, const QString &caption)
{
    // A pane shows its one page.
    QWebEngineView *view = vx::pagetools::NewPagePreview(tabs, name, QStringLiteral("Duplicates"));
    tabs->addTab(view, caption);
    return view;
}

// A view that has loaded nothing has an empty URL, and one that was reset sits on kBlank; neither
// needs to be blanked again by CloseProject.
bool holdsDocument(QWebEngineView *view)
{
    return !view->url().isEmpty() && view->url().toString() != kBlank;
}

} // namespace

// The order matters here: actions and widgets first, then the language object that text() depends
// on, then the connections, and updateCommands last, when everything it touches exists.
TfrmDuplicateFinder::TfrmDuplicateFinder(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmDuplicateFinder"));
    setWindowTitle(QStringLiteral("Duplicate Content Finder"));
    // Has no parent, unlike the objects below, so the destructor must delete it.
    m_crawler = new TLinkCheckManager(nullptr);
    m_comparison = new TDuplicateComparison(this);
    m_grid = new TDuplicateGridModel(this);
    m_history = new TReportHistoryModel(this);
    m_progressTimer = new QTimer(this);
    // Milliseconds: while a comparison runs, progress is polled five times a second instead of
    // being signalled for each pair.
    m_progressTimer->setInterval(200);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);

    // Without a key the action gets an empty shortcut. The shortcut context limits keys such as F5
    // or Delete to the time when the focus is inside this form, and addAction is what ties the
    // action to the form for that purpose.
    auto action = [this](const char *name, const char *caption, QKeySequence key = {}) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    // The last argument tells whether the button's own action is absent from its menu: false for
    // acStartScan, which is the first entry of scanMenu, true for acExport, which is not listed in
    // exportMenu.
    auto dropDown = [](QToolBar *bar, QAction *main, QMenu *menu) {
        return AddDropDownButton(bar, main, menu, !menu->actions().contains(main));
    };

    // A page of the view: its tool bar above its content.
    auto newPage = [this](const char *name, QVBoxLayout *&pageLayout) {
        auto *page = new QWidget(pcMain);
        page->setObjectName(QString::fromLatin1(name));
        pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        return page;
    };

    // ---- Analysis
    QVBoxLayout *aLayout = nullptr;
    QWidget *analysis = newPage("tsAnalysis", aLayout);
    auto *bar = new QToolBar(analysis);
    acStartScan = action("acStartScan", "Start Scan", QKeySequence(Qt::Key_F9));
    acCustomScan = action("acCustomScan", "Custom Scan");
    auto *scanMenu = new QMenu(this);
    scanMenu->addAction(acStartScan);
    scanMenu->addAction(acCustomScan);
    dropDown(bar, acStartScan, scanMenu);
    acOpenURL = action("acOpenURL", "Open URL");
    acCopyURL = action("acCopyURL", "Copy URL", QKeySequence::Copy);
    acOriginalPage = action("acOriginalPage", "Original Page");
    acSimilarPage = action("acSimilarPage", "Similar Page");
    // Checked before the toggled signals are connected. UpdateLayout would otherwise run here,
    // while m_panes is still null.
    for (QAction *a : {acOriginalPage, acSimilarPage}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    bar->addActions({acOpenURL, acCopyURL, acOriginalPage, acSimilarPage});
    acExportHTML = action("acExportHTML", "to HTML File");
    acExportCSV = action("acExportCSV", "to CSV File");
    acExportExcel = action("acExportExcel", "to MS Excel Spreadsheet");
    auto *exportMenu = new QMenu(this);
    exportMenu->addActions({acExportHTML, acExportCSV, acExportExcel});
    auto *acExport = action("acExport", "Export");
    dropDown(bar, acExport, exportMenu);
    aLayout->addWidget(bar);

    m_analysis = new QSplitter(Qt::Vertical, analysis);
    m_analysis->setObjectName(QStringLiteral("spAnalysis"));
    sgResults = new QTableView(m_analysis);
    sgResults->setObjectName(QStringLiteral("sgResults"));
    sgResults->setModel(m_grid);
    sgResults->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are selected rather than rows, because a cell stands for a pair: its row is one page
    // and its column the other.
    sgResults->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgResults->verticalHeader()->hide();
    sgResults->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgResults->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    sgResults->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row height follows the form's font, with 4 pixels to spare.
    sgResults->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_panes = new QSplitter(Qt::Horizontal, m_analysis);
    tsOriginal = new QTabWidget(m_panes);
    tsOriginal->setObjectName(QStringLiteral("tsOriginal"));
    tsSimilar = new QTabWidget(m_panes);
    tsSimilar->setObjectName(QStringLiteral("tsSimilar"));
    wbOriginal = newPane(tsOriginal, QStringLiteral("wbOriginal"), QStringLiteral("Original Page"));
    wbSimilar = newPane(tsSimilar, QStringLiteral("wbSimilar"), QStringLiteral("Similar Page"));
    m_analysis->setStretchFactor(0, 1);
    m_analysis->setStretchFactor(1, 1);
    aLayout->addWidget(m_analysis, 1);
    pcMain->addTab(analysis, QStringLiteral("Analysis"));

    // ---- Report
    QVBoxLayout *rLayout = nullptr;
    QWidget *report = newPage("tsReport", rLayout);
    auto *rBar = new QToolBar(report);
    acGenerate = action("acGenerate", "Generate", QKeySequence(Qt::Key_F5));
    auto *acTemplate = action("acTemplate", "Template");
    pmTemplates = new QMenu(this);
    pmTemplates->setObjectName(QStringLiteral("pmTemplates"));
    acPrintPreview = action("acPrintPreview", "Print Preview");
    acPrint = action("acPrint", "Print", QKeySequence::Print);
    acHistory = action("acHistory", "History");
    acHistory->setCheckable(true);
    acHistory->setChecked(true);
    rBar->addAction(acGenerate);
    // A click picks a template; the arrow lists them.
    dropDown(rBar, acTemplate, pmTemplates)->setPopupMode(QToolButton::MenuButtonPopup);
    rBar->addActions({acPrintPreview, acPrint});
    auto *reportExport = new QMenu(this);
    // The same three action objects as in the Analysis menu, so updateCommands enables or disables
    // both menus at once.
    reportExport->addActions({acExportHTML, acExportCSV, acExportExcel});
    dropDown(rBar, action("acReportExport", "Export"), reportExport);
    rBar->addAction(acHistory);
    rLayout->addWidget(rBar);
    auto *rSplit = new QSplitter(Qt::Horizontal, report);
    lvHistory = new QListView(rSplit);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setModel(m_history);
    lvHistory->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the list shows its own actions as the context menu, which is why acDisplay
    // and acDelete are added to it below.
    lvHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    acDisplay = action("acDisplay", "Display");
    acDelete = action("acDelete", "Delete", QKeySequence::Delete);
    lvHistory->addActions({acDisplay, acDelete});
    wbReport = new TReportBrowser(rSplit);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    rSplit->setStretchFactor(1, 4);
    rLayout->addWidget(rSplit, 1);
    pcMain->addTab(report, QStringLiteral("Report"));

    // From here on text() may be called; it dereferences m_lang, so no earlier line of the
    // constructor can use it.
    m_lang = new TFormLang(this, QStringLiteral("frmDuplicateFinder"));
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmDuplicateFinder::applyTexts);
    m_lang->Apply();
    applyTexts();

    // The crawler says "started" and "completed" again when a late message of
    // a finished worker arrives; only the run this view started counts.
    connect(m_crawler, &TLinkCheckManager::OnScanStarted, this, [this] {
        if (!m_crawling || m_progressShown)
            return;
        m_crawled = 0;
        updateCommands();
        QCoreApplication::processEvents();
        ShowAnalysisProgress(this, windowTitle(), text("IDS_21", "Scanning website"));
        m_progressShown = true;
    });
    connect(m_crawler, &TLinkCheckManager::OnScanCompleted, this, [this] {
        if (!m_crawling)
            return;
        // Cleared before the call, so that a repeated "completed" signal stops at the check above
        // and cannot start a second comparison.
        m_crawling = false;
        crawlCompleted(m_crawler->Stopped);
    });
    connect(m_crawler, &TLinkCheckManager::OnURLProcessed, this, [this](const QString &url) {
        ++m_crawled;
        // The grid grows with the crawl; its headers name the pages found.
        QStringList urls, paths;
        // The lists are rebuilt in the crawler's own order, so a header index is also an index
        // into XMLUrlItems.
        for (int i = 0; i < m_crawler->XMLUrlItems()->Count(); ++i) {
            urls << m_crawler->XMLUrlItems()->Items(i)->Loc;
            paths << ExtractURLPath(urls.last(), g_CheckerDefaultPage);
        }
        m_grid->SetPages(urls, paths);
        // The divisor is one more than the number of items, which avoids a division by zero while
        // the list is empty. With 10 URLs processed and 19 items, 10 * 25 / 20 gives 12.
        UpdateAnalysisProgress(url, text("IDS_21", "Scanning website"), m_crawled,
                               m_crawler->XMLUrlItems()->Count(),
                               m_crawled * 25 / (m_crawler->XMLUrlItems()->Count() + 1), 50);
    });
    // Copies a row as soon as it is ready, so the grid fills during the comparison;
    // comparisonFinished takes all rows once more.
    connect(m_comparison, &TDuplicateComparison::RowCompared, this, [this](int row) {
        m_grid->TakeRow(m_comparison->Matrix(), row);
    });
    connect(m_comparison, &TDuplicateComparison::Finished, this, &TfrmDuplicateFinder::comparisonFinished);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmDuplicateFinder::updateProgress);

    connect(acStartScan, &QAction::triggered, this, [this] { StartScan(false); });
    connect(acCustomScan, &QAction::triggered, this, [this] {
        if (Tools::ShowCustomScan())
            StartScan(true);
    });
    connect(acOriginalPage, &QAction::toggled, this, &TfrmDuplicateFinder::UpdateLayout);
    connect(acSimilarPage, &QAction::toggled, this, &TfrmDuplicateFinder::UpdateLayout);
    connect(acOpenURL, &QAction::triggered, this, [this] {
        const QString url = GetSelectedURL();
        if (!url.isEmpty())
            OpenInHTMLBrowser(url);
    });
    connect(acCopyURL, &QAction::triggered, this, [this] {
        const QString url = GetSelectedURL();
        if (!url.isEmpty())
            QApplication::clipboard()->setText(url);
    });
    connect(sgResults->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Moving to another cell ends the hold of an earlier right-click, so Open URL and
                // Copy URL follow the current row again.
                m_menuURL.clear();
                pairSelected(current);
            });
    connect(sgResults->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A click beyond the last section yields index -1; headerMenu ignores page numbers outside
        // the grid.
        const int page = TDuplicateGridModel::PageOfColumn(sgResults->horizontalHeader()->logicalIndexAt(pos));
        headerMenu(page, sgResults->horizontalHeader()->mapToGlobal(pos));
    });
    connect(sgResults, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = sgResults->indexAt(pos);
        // Column 0 names the page of its row, so the row number is the page number. The position
        // is relative to the viewport, not to the view with its headers.
        if (index.isValid() && index.column() == 0)
            headerMenu(index.row(), sgResults->viewport()->mapToGlobal(pos));
    });
    m_headerPopup = new QMenu(this);
    m_headerPopup->addActions({acOpenURL, acCopyURL});

    connect(acExportHTML, &QAction::triggered, this, [this] { exportAs(0); });
    connect(acExportCSV, &QAction::triggered, this, [this] { exportAs(1); });
    connect(acExportExcel, &QAction::triggered, this, [this] { exportAs(2); });
    connect(acGenerate, &QAction::triggered, this, &TfrmDuplicateFinder::GenerateDuplicatesReport);
    // The menu is filled each time it is about to open, so it needs no refresh when the templates
    // change.
    connect(pmTemplates, &QMenu::aboutToShow, this, [this] {
        if (frmMain)
            frmMain->LoadReportTempates(pmTemplates);
    });
    connect(pmTemplates, &QMenu::triggered, this, [this] { GenerateDuplicatesReport(); });
    // The chosen name is stored in the project before the report is generated. Cancelling the
    // selection leaves the project and the shown report as they are.
    connect(acTemplate, &QAction::triggered, this, [this] {
        if (!CurrentProject || !ReportTemplates)
            return;
        TBaseTemplateItem *chosen = SelectTemplate(ReportTemplates->Templates(), CurrentProject->ReportTemplate(), this);
        if (!chosen)
            return;
        CurrentProject->SetReportTemplate(chosen->Name);
        GenerateDuplicatesReport();
    });
    connect(acPrint, &QAction::triggered, this, [this] {
        // The error has to be caught inside the slot, since Qt does not support exceptions
        // travelling through its event loop.
        try {
            wbReport->Print(this);
        } catch (const vx::Error &e) {
            if (vx::DMUserPrompts::Warning)
                vx::DMUserPrompts::Warning(e.message());
        }
    });
    connect(acPrintPreview, &QAction::triggered, this, [this] {
        try {
            wbReport->PrintPreview(this);
        } catch (const vx::Error &e) {
            if (vx::DMUserPrompts::Warning)
                vx::DMUserPrompts::Warning(e.message());
        }
    });
    connect(acHistory, &QAction::toggled, lvHistory, &QWidget::setVisible);
    connect(acDisplay, &QAction::triggered, this, &TfrmDuplicateFinder::displayHistory);
    connect(lvHistory, &QAbstractItemView::doubleClicked, this, &TfrmDuplicateFinder::displayHistory);
    connect(acDelete, &QAction::triggered, this, &TfrmDuplicateFinder::deleteHistory);
    // Page 1 is the Report tab, the second one added. Each switch to it generates a report, except
    // while the form is hidden.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1 && isVisible())
            GenerateDuplicatesReport();
    });
    updateCommands();
}

// The comparison is waited for before anything is torn down. Objects parented to the form, the
// comparison among them, are deleted afterwards by QObject.
TfrmDuplicateFinder::~TfrmDuplicateFinder()
{
    m_comparison->Wait();
    delete m_crawler;
    // Another instance may have taken the global pointer, so it is reset only when it still refers
    // to this one.
    if (frmDuplicateFinder == this)
        frmDuplicateFinder = nullptr;
}

QString TfrmDuplicateFinder::text(const char *key, const char *english) const
{
    return m_lang->Tr(QString::fromLatin1(key), QString::fromUtf8(english));
}

// Runs on each language change and each non-spontaneous show. The corner text is the header of
// column 0, so that section alone is announced as changed, and only when the grid has pages.
void TfrmDuplicateFinder::applyTexts()
{
    m_grid->Corner = text("IDS_12", "Original | Similar");
    if (m_grid->PageCount() > 0)
        emit m_grid->headerDataChanged(Qt::Horizontal, 0, 0);
}

// True from CompareDocuments until finishRun; during the crawl it is still false.
bool TfrmDuplicateFinder::Comparing() const
{
    return m_comparing;
}

// Writing a report and listing the history both go through here, so the history looks in the
// folder the reports were written to.
QString TfrmDuplicateFinder::ReportsFolder() const
{
    return CurrentProject ? ReportFolder(CurrentProject) : g_ReportFolder;
}

void TfrmDuplicateFinder::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not throw the user back to the first tab.
    if (event->spontaneous())
        return;
    applyTexts();
    // Done on the first show only, so that a splitter position set by the user survives hiding and
    // showing. The splitter may still be small at this point, hence the minimum of 400. A height
    // of 401 is split into 200 and 201, so no pixel is lost.
    if (!m_sized) {
        const int height = std::max(m_analysis->height(), 400);
        m_analysis->setSizes({height / 2, height - height / 2});
        m_sized = true;
    }
    if (CurrentProject)
        LoadHistory();
    // Selecting page 0 does not generate a report, as the tab handler reacts to page 1 alone.
    pcMain->setCurrentIndex(0);
    ShowSimilarityStatus();
    setEnabled(true);
}

// ---- the run ------------------------------------------------------------------------

void TfrmDuplicateFinder::StartScan(bool ACustom)
{
    // One run at a time: a call during a crawl or a comparison returns before it can clear the
    // results.
    if (m_crawler->Scanning || m_comparing)
        return;
    // Resets the view before the URL is checked, so a call that ends for lack of a URL still
    // leaves an empty grid.
    CloseProject();
    if (!ACustom)
        TakeScanSettings(CurrentProject);
    if (ScanURL.isEmpty())
        return;
    if (acOriginalPage->isChecked())
        showPane(wbOriginal, ScanURL);
    // A cancelled earlier run leaves this set, and crawlCompleted would then end the new run
    // without comparing.
    m_aborted = false;
    m_crawled = 0;
    try {
        // Must come before the assignments below, which override whatever the general scan
        // settings put into the same fields.
        ApplyScanSettings(m_crawler, CanonicalizeURL(ScanURL, vx::urlNoEncode));
        // Only the site's own HTML pages are compared.
        m_crawler->CheckExternalLinks = false;
        m_crawler->ShowExternalLinks = false;
        m_crawler->HTMLPagesOnly = true;
        m_crawler->ClearList();
        // Set before Start, because the "started" and "completed" handlers ignore signals while it
        // is false.
        m_crawling = true;
        m_crawler->Start();
    } catch (const vx::Error &e) {
        // The run never began, so signals that still arrive must not be taken for it.
        m_crawling = false;
        setEnabled(true);
        if (vx::DMUserPrompts::Warning)
            vx::DMUserPrompts::Warning(e.message());
    }
    updateCommands();
}

// A stopped or cancelled crawl skips the comparison, but finishRun still closes the progress
// display and emits RunFinished.
void TfrmDuplicateFinder::crawlCompleted(bool AStopped)
{
    if (m_aborted || AStopped) {
        finishRun();
        return;
    }
    CompareDocuments();
}

void TfrmDuplicateFinder::CompareDocuments()
{
    if (m_aborted) {
        finishRun();
        return;
    }
    TXMLUrlItems *items = m_crawler->XMLUrlItems();
    // Goes backwards because a deletion shifts the later entries down: after removing entry 5,
    // entries 0 to 4 keep their indexes. The type is searched for rather than compared, as it can
    // carry a suffix such as "; charset=utf-8".
    for (int i = items->Count() - 1; i >= 0; --i)
        if (!items->Items(i)->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive))
            m_crawler->DeleteURL(i);
    // The three lists are filled in one pass and share their index; the comparison's row i must
    // describe the same page as the grid's row i.
    QStringList urls, paths, files;
    for (int i = 0; i < items->Count(); ++i) {
        const TXMLUrlItem *item = items->Items(i);
        urls << item->Loc;
        paths << ExtractURLPath(item->Loc, g_CheckerDefaultPage);
        files << item->CachedFile;
    }
    // Set again although the crawl already did so, since the deletions above may have changed the
    // numbering.
    m_grid->SetPages(urls, paths);
    // Page columns as wide as their path, room for a value, at most 100
    // pixels; the fixed column as wide as the widest path, at most 200.
    const QFontMetrics metrics(sgResults->font());
    // Each measured text gets 12 extra pixels. If the value needs 70, a path of 40 gets a column
    // of 70, one of 85 gets 85 and one of 300 gets 100.
    const int valueWidth = metrics.horizontalAdvance(QStringLiteral("100.00 %")) + 12;
    int widest = metrics.horizontalAdvance(m_grid->Corner) + 12;
    for (int i = 0; i < paths.size(); ++i) {
        const int width = metrics.horizontalAdvance(paths[i]) + 12;
        widest = std::max(widest, width);
        sgResults->setColumnWidth(i + 1, std::min(std::max(width, valueWidth), 100));
    }
    sgResults->setColumnWidth(0, std::min(widest, 200));
    m_comparing = true;
    // The whole form is locked during the comparison; pausing and cancelling arrive through
    // WindowMessage, and finishRun unlocks it.
    setEnabled(false);
    // After a crawl the progress display is normally still open and is reused. It is opened here
    // when the comparison is started without one.
    if (!m_progressShown)
        ShowAnalysisProgress(this, windowTitle(), text("IDS_15", "Analyzing content"));
    m_progressShown = true;
    UpdateAnalysisProgress(QString(), text("IDS_15", "Analyzing content"), 0, 1, 50, 100);
    m_comparison->Start(files);
    m_progressTimer->start();
    updateCommands();
}

void TfrmDuplicateFinder::updateProgress()
{
    // At least 1, since with no pairs the division below would fail. The 64-bit type matters as
    // well: 3,000,000 pairs times 1000 no longer fits into 32 bits.
    const qint64 total = std::max<qint64>(m_comparison->PairsTotal(), 1);
    const qint64 done = m_comparison->PairsDone();
    // The comparison fills the second half of the overall scale: 30 of 59 pairs give 30 * 50 / 60
    // + 50 = 75. Dividing by total + 1 keeps the value at 99 or below until finishRun hides the
    // display.
    UpdateAnalysisProgress(QString(), text("IDS_15", "Analyzing content"), int(done * 1000 / total), 1000,
                           int(done * 50 / (total + 1)) + 50, 100, true);
    ShowSimilarityStatus();
}

// Cancelled and complete comparisons are treated alike. All rows are copied again, so the result
// does not depend on a RowCompared signal for each, and Finish receives the label for pairs
// without a value.
void TfrmDuplicateFinder::comparisonFinished(bool ACancelled)
{
    Q_UNUSED(ACancelled);
    for (int i = 0; i < m_grid->PageCount(); ++i)
        m_grid->TakeRow(m_comparison->Matrix(), i);
    m_grid->Finish(text("IDS_NotCompared", "not compared"));
    finishRun();
}

void TfrmDuplicateFinder::finishRun()
{
    // Cleared first, because updateCommands and ShowSimilarityStatus below read it: the scan
    // commands come back and the count of unreadable pages may appear.
    m_comparing = false;
    m_progressTimer->stop();
    setEnabled(true);
    if (m_progressShown) {
        HideAnalysisProgress();
        // Must be reset, or the "started" handler of the next run would return without opening the
        // display.
        m_progressShown = false;
    }
    QCoreApplication::processEvents();
    PlayEventSound(2);
    updateCommands();
    ShowSimilarityStatus();
    // Emitted last, so that receivers find the form enabled and its commands and status up to
    // date.
    emit RunFinished();
}

void TfrmDuplicateFinder::WindowMessage(int Msg, qintptr WParam, qintptr LParam)
{
    Q_UNUSED(LParam);
    if (Msg == WM_ANALYSISCONTROL) {
        // A WParam of 1 pauses, any other value resumes. The request goes to the crawler while it
        // scans, otherwise to the comparison.
        const bool pause = WParam == 1;
        if (m_crawler->Scanning)
            m_crawler->SetPaused(pause);
        else
            m_comparison->SetPaused(pause);
    } else if (Msg == WM_CANCELTASK) {
        // Set before events are processed below: a crawl that completes in that moment then ends
        // in finishRun instead of starting the comparison.
        m_aborted = true;
        m_comparison->Cancel();
        QCoreApplication::processEvents();
        // Asked only after the events have run, as the crawl may have ended by itself meanwhile.
        if (m_crawler->Scanning)
            m_crawler->Stop();
    }
}

void TfrmDuplicateFinder::ShowSimilarityStatus()
{
    if (!frmMain)
        return;
    // The two placeholders are filled one after the other, so the second search finds what was the
    // second "%d". 12 pages with 3 critical pairs give "Compared documents: 12; Critical: 3". A
    // translation lacking a placeholder is shown without that number.
    QString status = text("IDS_74", "Compared documents: %d; Critical: %d");
    const int first = int(status.indexOf(QLatin1String("%d")));
    if (first >= 0)
        status.replace(first, 2, QString::number(m_grid->PageCount()));
    const int second = int(status.indexOf(QLatin1String("%d")));
    if (second >= 0)
        status.replace(second, 2, QString::number(m_grid->Matrix().CountAtLeast(DuplicateThreshold)));
    const int unread = int(m_comparison->UnreadPages().size());
    // Left out while comparing, when the number of unread pages is not yet final.
    if (!m_comparing && unread > 0)
        status += QStringLiteral("; ") + text("IDS_Unread", "pages that could not be read: %1").arg(unread);
    frmMain->SetStatusText(1, status);
}

// ---- the pair panes -------------------------------------------------------------------

void TfrmDuplicateFinder::pairSelected(const QModelIndex &AIndex)
{
    // Column 0 has no page, and a cell on the diagonal would pair a page with itself; both leave
    // the panes unchanged. Row 2 with column 5 shows page 2 as the original and page 4 as the
    // similar one.
    const int page = TDuplicateGridModel::PageOfColumn(AIndex.column());
    if (!AIndex.isValid() || page < 0 || page == AIndex.row())
        return;
    const QString original = m_grid->URL(AIndex.row());
    const QString similar = m_grid->URL(page);
    tsOriginal->setTabText(0, text("IDS_13", "Original Page: %s").replace(QLatin1String("%s"), original));
    tsSimilar->setTabText(0, text("IDS_14", "Similar Page: %s").replace(QLatin1String("%s"), similar));
    // The tab texts change in any case, but a pane that is switched off loads nothing.
    if (acOriginalPage->isChecked())
        showPane(wbOriginal, original);
    if (acSimilarPage->isChecked())
        showPane(wbSimilar, similar);
    sgResults->viewport()->update();
}

void TfrmDuplicateFinder::showPane(QWebEngineView *AView, const QString &AURL)
{
    // The user-input conversion also accepts an address typed without its scheme, as a scan URL
    // may be.
    vx::pagetools::ShowPagePreview(AView, QUrl::fromUserInput(AURL));
}

void TfrmDuplicateFinder::UpdateLayout()
{
    tsOriginal->setVisible(acOriginalPage->isChecked());
    tsSimilar->setVisible(acSimilarPage->isChecked());
    // With both panes off their splitter is hidden too, which leaves the full height to the grid.
    m_panes->setVisible(acOriginalPage->isChecked() || acSimilarPage->isChecked());
}

QString TfrmDuplicateFinder::GetSelectedURL() const
{
    // A right-clicked header takes precedence over the current cell until another cell becomes
    // current or the project is closed.
    if (!m_menuURL.isEmpty())
        return m_menuURL;
    const QModelIndex current = sgResults->currentIndex();
    return current.isValid() ? m_grid->URL(current.row()) : QString();
}

void TfrmDuplicateFinder::headerMenu(int APage, const QPoint &AGlobal)
{
    if (APage < 0 || APage >= m_grid->PageCount())
        return;
    // Must outlive this call: popup returns at once, and the chosen action reads the URL later
    // through GetSelectedURL.
    m_menuURL = m_grid->URL(APage);
    acOpenURL->setToolTip(m_menuURL);
    acCopyURL->setToolTip(m_menuURL);
    m_headerPopup->popup(AGlobal);
}

// Reads the state but does not watch it, so code that changes the scan state or the grid's pages
// has to call it afterwards. The HTML export is not restricted here because exportAs can generate
// a missing report itself.
void TfrmDuplicateFinder::updateCommands()
{
    const bool busy = m_crawler->Scanning || m_comparing;
    const bool results = m_grid->PageCount() > 0;
    acStartScan->setEnabled(!busy);
    acCustomScan->setEnabled(!busy);
    acOpenURL->setEnabled(results);
    acCopyURL->setEnabled(results);
    acExportCSV->setEnabled(results && !busy);
    acExportExcel->setEnabled(results && !busy);
}

// ---- report, history, exports --------------------------------------------------------

QString TfrmDuplicateFinder::GenerateDuplicatesReport()
{
    // The old report goes first, so after a failure it cannot be mistaken for the new one.
    wbReport->NavigateBlank();
    const QString title = text("IDS_22", "Duplicated Pages Report");
    try {
        const QString folder = ReportsFolder();
        TReportBrowser::AllowFolder(folder);
        PrepareReportFiles(folder, CurrentReportTemplate());
        const QString file = ReportHistoryFileName(folder, DuplicatesReportPrefix, vx::Now());
        // The callback supplies the table for the report's frame. It captures locals by reference
        // and passes a pointer to the grid's matrix, so it must not be kept beyond this call.
        GenerateFramedReport(QStringLiteral("DEFAULT_REPORT"), file, title, "REPORTCONTENT", [&] {
            TDuplicateReportInput in;
            in.BaseURL = m_crawler->BaseURL();
            in.URLs = m_grid->URLs();
            in.CrawledCount = m_crawler->XMLUrlItems()->Count();
            in.Matrix = &m_grid->Matrix();
            in.Now = vx::Now();
            in.Text = [this](const QString &key) { return m_lang->Tr(key, key); };
            return BuildBacklinksTable(in);
        });
        // Reached only when writing succeeded; after an error the previous name stays and the
        // function returns an empty string.
        m_lastReport = file;
        wbReport->ShowFile(file);
        if (CurrentProject)
            LoadHistory();
        return file;
    } catch (const vx::Error &e) {
        vx::pagetools::Warn(this, e.message());
    }
    return QString();
}

void TfrmDuplicateFinder::LoadHistory()
{
    // The prefix is the one used for writing, which keeps other reports in the same folder out of
    // this list.
    m_history->SetReports(ListStoredReports(ReportsFolder(), DuplicatesReportPrefix));
}

QString TfrmDuplicateFinder::HistoryFile(int ARow) const
{
    // Rows outside the list, such as -1 for an invalid index, give an empty name.
    return ARow >= 0 && ARow < m_history->Reports().size() ? m_history->Reports().at(ARow).FileName : QString();
}

void TfrmDuplicateFinder::displayHistory()
{
    const QModelIndex index = lvHistory->currentIndex();
    if (!index.isValid())
        return;
    m_lastReport = HistoryFile(index.row());
    wbReport->ShowFile(m_lastReport);
}

void TfrmDuplicateFinder::deleteHistory()
{
    QModelIndexList rows = lvHistory->selectionModel()->selectedRows();
    if (rows.isEmpty() && lvHistory->currentIndex().isValid())
        rows << lvHistory->currentIndex();
    // Deletion needs an explicit yes; when no confirmation handler is installed, nothing is
    // deleted.
    if (rows.isEmpty() || !vx::DMUserPrompts::Confirm
        || !vx::DMUserPrompts::Confirm(text("IDS_DeleteReports", "Are you sure you want to delete the selected report(s)?")))
        return;
    // Highest row first, since removing a row moves the later ones up: with rows 1 and 3 selected,
    // removing 1 first would leave the other report at row 2.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
    for (const QModelIndex &row : rows) {
        // The entry leaves the list only when the deletion reports nothing back, so a file that
        // could not be removed stays visible.
        if (DeleteReportFiles({HistoryFile(row.row())}).isEmpty())
            m_history->RemoveReport(row.row());
    }
}

void TfrmDuplicateFinder::exportAs(int AKind)
{
    TReportSaveDialogs &dialogs = ReportSaveDialogs();
    // 0 stands for HTML, 1 for CSV and anything else for Excel. The dialogs are shared objects, so
    // the suggested file name is set anew before each use.
    TSaveDialog &dialog = AKind == 0 ? dialogs.SaveHTML : AKind == 1 ? dialogs.SaveCSV : dialogs.SaveXLS;
    const QString title = text("IDS_22", "Duplicated Pages Report");
    // HTML saves the page in the report browser, so one must exist first; CSV and Excel are
    // written from the grid itself.
    if (AKind == 0 && !wbReport->HasReport())
        GenerateDuplicatesReport();
    dialog.FileName = title + QLatin1Char('.') + dialog.DefaultExt;
    if (!dialog.Execute(this))
        return;
    if (AKind == 0) {
        SaveBrowserPage(wbReport, dialog.FileName); // shows its own failures
        return;
    }
    try {
        if (AKind == 1)
            ExportTreeToCSV(*m_grid, dialog.FileName, -1);
        else
            ExportTreeToExcel(*m_grid, dialog.FileName, title, -1);
        if (vx::DMUserPrompts::OpenDocument)
            vx::DMUserPrompts::OpenDocument(dialog.FileName);
    } catch (const vx::Error &e) {
        vx::pagetools::Warn(this, e.message());
    }
}

void TfrmDuplicateFinder::CloseProject()
{
    // The comparison has to be over before the crawler's list and the grid are cleared.
    m_comparison->Wait();
    if (m_crawler->Scanning) {
        // Set before Stop, so that the completion of this crawl leads to finishRun and not to a
        // comparison of the cleared list.
        m_aborted = true;
        m_crawler->Stop();
    }
    m_crawler->ClearList();
    m_crawler->SetBaseURL(QString());
    m_grid->Clear();
    m_menuURL.clear();
    tsOriginal->setTabText(0, text("IDS_10", "Original Page"));
    tsSimilar->setTabText(0, text("IDS_11", "Similar Page"));
    // The cast gives the list a single element type, as the report browser's pointer type differs
    // from the other two.
    for (QWebEngineView *view : {wbOriginal, wbSimilar, static_cast<QWebEngineView *>(wbReport)})
        if (holdsDocument(view))
            view->load(QUrl(kBlank));
    m_lastReport.clear();
    updateCommands();
    ShowSimilarityStatus();
}
