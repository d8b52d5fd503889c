/*
 * Crawls a site, rates its pages and presents them on four stacked pages: site list, report,
 * comparison and top 10. The crawl manager holds the page items; a model and a sort proxy show
 * them, and the keyword pane, details tabs and reports work on those same items. The manager's
 * signals lead from scanStarted over itemUpdated to scanCompleted, which prunes, saves and
 * restores the selection. m_running blocks a second crawl, and m_singlePage marks a list that is
 * not the project's own crawl. The model has to be detached or cleared before the list is emptied.
 */
#include "pagetools/ztAnalyzer2.h"

#include "core/ztToolBarMenus.h"
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectLock.h"
#include "core/ztReportBrowser.h"
#include "core/ztReportHistory.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztSelectTemplate.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "core/ztUserPrompts.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "pagetools/ztAnalyzerCompare.h"
#include "pagetools/ztAnalyzerRules.h"
#include "pagetools/ztAnalyzerSiteModel.h"
#include "pagetools/ztPageToolsCommon.h"
#include "pagetools/ztSeoFactors.h"
#include "pagetools/ztSeoReports.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/ThisAndThat.h"
#include "web/ztFetchURL.h"
#include "web/ztCrawlSettings.h"
#include "web/ztFetchURLData.h"
#include "web/ztSiteMapThread.h"
#include "web/ztInternetProgress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHideEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

// Set by the constructor; the destructor clears it only if it still points to the view being
// destroyed.
TfrmAnalyzer2 *frmAnalyzer2 = nullptr;

// A replaceable hook: FindURL calls whatever is stored here, lets it change the text, the
// direction and the case flag by reference, and takes false as cancelled.
std::function<bool(QWidget *, QString &, bool &, bool &)> TfrmAnalyzer2::AskFind = AskFindText;

namespace {

const QString kAnalyzerSection = QStringLiteral("SEO Analyzer");
using vx::pagetools::kBlank;
const QString kCrawlFile = QStringLiteral("analysis.dat");
constexpr int kAnalyzerEndSoundEvent = 2;
// Tab positions in pcDetails, in the order in which buildWebsitePage adds the tabs. showDetails
// switches on them, so moving a tab means renumbering these.
constexpr int kDetailsAnalysis = 0;
constexpr int kDetailsSource = 1;
constexpr int kDetailsPreview = 2;

// Dialogs get the main window as parent when there is one, and the view itself otherwise.
QWidget *owner(QWidget *AView)
{
    return frmMain ? frmMain->Window() : AView;
}

} // namespace

// The order of construction matters. The manager and the model come first because buildWebsitePage
// attaches the tree to the model, and the actions come before the pages because the keyword
// buttons copy their text and name from them. pageChanged() and UpdateActions() run last, since
// they touch widgets of all four pages.
TfrmAnalyzer2::TfrmAnalyzer2(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmAnalyzer2"));
    setWindowTitle(text("IDS_Caption", "SEO Analyzer"));
    frmAnalyzer2 = this;

    m_manager = new TSiteCheckManager(); // no owner: the view frees it after the list
    m_manager->RatePages = true;
    m_model = new TAnalyzerSiteModel(this);
    m_model->SetCaptions({text("colURL", "URL"), text("colStatus", "Status"), text("colTitle", "Title"),
                          text("colKeywords", "Keywords"), text("colType", "Type"), text("colSize", "Size"),
                          text("colModified", "Modified on"), text("colRating", "Rating")});
    m_model->SetManager(m_manager);
    connect(m_manager, &TSiteCheckManager::OnScanStarted, this, &TfrmAnalyzer2::scanStarted);
    connect(m_manager, &TSiteCheckManager::OnURLProcessed, this, &TfrmAnalyzer2::urlProcessed);
    connect(m_manager, &TSiteCheckManager::OnScanCompleted, this, &TfrmAnalyzer2::scanCompleted);
    connect(m_model, &TAnalyzerSiteModel::ItemUpdated, this, &TfrmAnalyzer2::itemUpdated);

    acStartAnalysis = NewViewAction(this, "acStartAnalysis", text("acStartAnalysis", "Start Analysis"));
    acStartAnalysis->setShortcut(Qt::Key_F5);
    acCustomAnalysis = NewViewAction(this, "acCustomAnalysis", text("acCustomAnalysis", "Custom Analysis"),
                                     text("hintCustom", "Starts analysis of other website with custom settings"));
    acStopScan = NewViewAction(this, "acStopScan", text("acStopScan", "Stop Scan"));
    acStopScan->setShortcut(Qt::Key_Escape);
    // Escape, like Copy below, is limited to this view and its children, so the key keeps its
    // meaning in the rest of the window.
    acStopScan->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acOpenURL = NewViewAction(this, "acOpenURL", text("acOpenURL", "Open URL"), text("hintOpenURL", "Opens URL in browser"));
    acEditHTML = NewViewAction(this, "acEditHTML", text("acEditHTML", "Edit HTML"));
    acReanalyze = NewViewAction(this, "acReanalyze", text("acReanalyze", "Reanalyze"));
    acRescan = NewViewAction(this, "acRescan", text("acRescan", "Re-Scan Website"));
    acResetKeywords = NewViewAction(this, "acResetKeywords", text("acResetKeywords", "Reset Keywords"));
    acCopyURL = NewViewAction(this, "acCopyURL", text("acCopyURL", "Copy URL"));
    acCopyURL->setShortcut(QKeySequence::Copy);
    acCopyURL->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acFindURL = NewViewAction(this, "acFindURL", text("acFindURL", "Find URL"));
    acFindURL->setShortcut(QKeySequence::Find);
    acResetPageKeywords = NewViewAction(this, "btnReset", text("btnReset", "Reset"));
    acLoadTemplate = NewViewAction(this, "btnLoadTemplate", text("btnLoadTemplate", "Load from Template"));
    acSaveTemplate = NewViewAction(this, "btnSaveTemplate", text("btnSaveTemplate", "Save to Template"));
    acCompare = NewViewAction(this, "acCompare", text("acCompare", "Compare"));
    acHideDescription = NewViewAction(this, "acHideDescription", text("acHideDescription", "Hide Description"));
    acHideDescription->setCheckable(true);
    acAnalyzeTop10 = NewViewAction(this, "acAnalyzeTop10", text("acAnalyzeTop10", "Analyze Top 10"));
    acFromSERP = NewViewAction(this, "acFromSERP", text("acFromSERP", "from SERP"));
    acListOfCompetitors = NewViewAction(this, "acListOfCompetitors", text("acListOfCompetitors", "List of Competitors"));
    auto *top10Menu = new QMenu(this);
    top10Menu->addActions({acFromSERP, acListOfCompetitors});
    acAnalyzeTop10->setMenu(top10Menu);
    acGenerate = NewViewAction(this, "acGenerate", text("acGenerate", "Generate"), text("hintGenerate", "Generates a new report"));
    acTemplate = NewViewAction(this, "acTemplate", text("acTemplate", "Template"), text("hintTemplate", "Select Template"));
    acPrint = NewViewAction(this, "acPrint", text("acPrint", "Print"), text("hintPrint", "Prints the current report"));
    acPrint->setShortcut(QKeySequence::Print);
    acPrintPreview = NewViewAction(this, "acPrintPreview", text("acPrintPreview", "Print Preview"),
                                   text("hintPreview", "Displays the report print preview"));
    acDisplay = NewViewAction(this, "acDisplay", text("acDisplay", "Display"), text("hintDisplay", "Displays the selected report"));
    acDelete = NewViewAction(this, "acDelete", text("acDelete", "Delete"),
                             text("hintDelete", "Deletes the selected report from the disk"));
    acViewHistory = NewViewAction(this, "acViewHistory", text("acViewHistory", "History"),
                                  text("hintHistory", "Shows or hides the history view"));
    acViewHistory->setCheckable(true);
    // Checked before the toggled signal is connected further down: its slot uses pnlHistory, which
    // does not exist yet.
    acViewHistory->setChecked(true);
    const QString exportHint = text("hintExport", "Export to ");
    const auto exportAction = [&](const char *name, const char *caption) {
        const QString t = text(name, caption);
        return NewViewAction(this, name, t, exportHint + t);
    };
    acExportHTML = exportAction("acExportHTML", "to HTML File");
    acExportPDF = exportAction("acExportPDF", "to PDF File");
    acExportCSV = exportAction("acExportCSV", "to CSV File");
    acExportWord = exportAction("acExportWord", "to MS Word Document");
    acExportExcel = exportAction("acExportExcel", "to MS Excel Spreadsheet");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbWebsite = new QToolBar(this);
    tbWebsite->setObjectName(QStringLiteral("tbWebsite"));
    auto *startMenu = new QMenu(this);
    startMenu->addActions({acStartAnalysis, acCustomAnalysis});
    AddDropDownButton(tbWebsite, acStartAnalysis, startMenu);
    tbWebsite->addActions({acStopScan, acRescan, acReanalyze, acOpenURL, acEditHTML, acFindURL,
                           acResetKeywords});
    tbReport = new QToolBar(this);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    auto *exportMenu = new QMenu(text("acExport", "Export"), this);
    exportMenu->setObjectName(QStringLiteral("pmExport"));
    exportMenu->addActions({acExportHTML, acExportPDF, acExportCSV, acExportWord, acExportExcel});
    auto *templateMenu = new QMenu(this);
    acTemplate->setMenu(templateMenu);
    // The menu is rebuilt at each opening, so it lists the templates as they are at that moment.
    // Without a main window it stays empty.
    connect(templateMenu, &QMenu::aboutToShow, this, [this, templateMenu] {
        templateMenu->clear();
        if (frmMain)
            frmMain->LoadReportTempates(templateMenu);
    });
    tbReport->addActions({acCompare, acHideDescription, acAnalyzeTop10, acGenerate, acTemplate, acPrintPreview, acPrint});
    // The whole button opens the menu: its own click has nothing else to do.
    AddDropDownButton(tbReport, exportMenu->menuAction(), exportMenu, true);
    tbReport->addActions({acViewHistory, acDisplay, acDelete});
    layout->addWidget(tbWebsite);
    layout->addWidget(tbReport);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    auto *tsWebsite = new QWidget(PageControl1);
    tsWebsite->setObjectName(QStringLiteral("tsWebsite"));
    tsWebsite->setWindowTitle(text("tsWebsite", "Website"));
    buildWebsitePage(tsWebsite);
    auto *tsReport = new QWidget(PageControl1);
    tsReport->setObjectName(QStringLiteral("tsReport"));
    tsReport->setWindowTitle(text("tsReport", "Report"));
    buildReportPage(tsReport);
    tsCompare = new TAnalyzerComparePage(PageControl1);
    tsCompare->setObjectName(QStringLiteral("tsCompare"));
    tsCompare->setWindowTitle(text("tsCompare", "Compare"));
    tsTop10 = new TAnalyzerTop10Page(PageControl1);
    tsTop10->setObjectName(QStringLiteral("tsTop10"));
    tsTop10->setWindowTitle(text("tsTop10", "Top 10 Compare"));
    // The order of insertion is the page number. It has to match pgWebsite, pgReport, pgCompare
    // and pgTop10, which are compared with currentIndex() in many methods. The casts give the list
    // one element type.
    for (QWidget *page : {tsWebsite, tsReport, static_cast<QWidget *>(tsCompare), static_cast<QWidget *>(tsTop10)})
        PageControl1->addWidget(page);
    connect(tsCompare, &TAnalyzerComparePage::ActionsChanged, this, &TfrmAnalyzer2::UpdateActions);
    connect(tsTop10, &TAnalyzerTop10Page::ActionsChanged, this, &TfrmAnalyzer2::UpdateActions);
    // The status text shows the date of the report file, so it is refreshed when a load has ended.
    // Either browser may be null.
    for (TReportBrowser *b : {tsCompare->Browser(), tsTop10->Browser()})
        if (b)
            connect(b, &QWebEngineView::loadFinished, this, [this] { UpdateStatusText(); });

    // A shortcut needs a visible widget that holds its action. tbReport is hidden on the website
    // page and some actions sit in a menu only, so the view itself holds them too.
    for (QAction *a : {acStartAnalysis, acCustomAnalysis, acStopScan, acOpenURL, acEditHTML, acReanalyze, acRescan,
                       acResetKeywords, acCopyURL, acFindURL, acGenerate, acPrint})
        addAction(a);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    pmOpenWith = new QMenu(text("miOpenWith", "Open with..."), this);
    pmOpenWith->setObjectName(QStringLiteral("pmOpenWith"));
    pmList->addActions({acOpenURL, acCopyURL, acFindURL, acEditHTML});
    pmList->addMenu(pmOpenWith);
    pmList->addAction(acReanalyze);
    // The submenu is filled from the file name of the selected page, which is passed empty unless
    // the page can be edited and lies on the project's own host. UpdateActions comes first because
    // the state of acEditHTML is part of that condition.
    connect(pmList, &QMenu::aboutToShow, this, [this] {
        UpdateActions();
        const TSiteCheckUrlItem *item = SelectedItem();
        const bool enabled = item && acEditHTML->isEnabled() && CurrentProject && SameHost(item->Loc, CurrentProject->URL);
        FillOpenWithMenu(pmOpenWith, enabled ? ExtractURLFileName(item->Loc, CurrentProject->DefaultPage) : QString(),
                         [this](const QString &program) { OpenWith(program); });
        pmOpenWith->setEnabled(enabled && !pmOpenWith->isEmpty());
    });

    connect(acStartAnalysis, &QAction::triggered, this, &TfrmAnalyzer2::StartAnalysis);
    connect(acCustomAnalysis, &QAction::triggered, this, &TfrmAnalyzer2::CustomAnalysis);
    connect(acStopScan, &QAction::triggered, this, &TfrmAnalyzer2::StopScan);
    connect(acRescan, &QAction::triggered, this, &TfrmAnalyzer2::RescanWebsite);
    connect(acReanalyze, &QAction::triggered, this, &TfrmAnalyzer2::Reanalyze);
    connect(acOpenURL, &QAction::triggered, this, &TfrmAnalyzer2::OpenURL);
    connect(acCopyURL, &QAction::triggered, this, &TfrmAnalyzer2::CopyURL);
    connect(acFindURL, &QAction::triggered, this, &TfrmAnalyzer2::FindURL);
    connect(acEditHTML, &QAction::triggered, this, &TfrmAnalyzer2::EditHTML);
    connect(acResetKeywords, &QAction::triggered, this, &TfrmAnalyzer2::ResetKeywords);
    connect(acResetPageKeywords, &QAction::triggered, this, &TfrmAnalyzer2::ResetPageKeywords);
    connect(acLoadTemplate, &QAction::triggered, this, &TfrmAnalyzer2::LoadKeywordsFromTemplate);
    connect(acSaveTemplate, &QAction::triggered, this, &TfrmAnalyzer2::SaveKeywordsToTemplate);
    connect(acCompare, &QAction::triggered, this, [this] {
        tsCompare->Compare();
        UpdateActions();
        UpdateStatusText();
    });
    // The report is rebuilt at once only if generating is allowed at the moment; otherwise just
    // the setting is passed on.
    connect(acHideDescription, &QAction::toggled, this, [this](bool on) {
        tsCompare->SetHideDescription(on);
        if (acGenerate->isEnabled())
            GenerateReport();
    });
    const auto analyseTop10 = [this](bool competitors) {
        tsTop10->AnalyseTop10(competitors);
        UpdateActions();
        UpdateStatusText();
    };
    // The button itself acts like acFromSERP, so a click that does not open its menu takes the
    // SERP path. Only acListOfCompetitors passes true.
    connect(acAnalyzeTop10, &QAction::triggered, this, [analyseTop10] { analyseTop10(false); });
    connect(acFromSERP, &QAction::triggered, this, [analyseTop10] { analyseTop10(false); });
    connect(acListOfCompetitors, &QAction::triggered, this, [analyseTop10] { analyseTop10(true); });
    connect(acGenerate, &QAction::triggered, this, &TfrmAnalyzer2::GenerateReport);
    connect(acTemplate, &QAction::triggered, this, &TfrmAnalyzer2::ChooseTemplate);
    connect(acPrint, &QAction::triggered, this, [this] { Print(false); });
    connect(acPrintPreview, &QAction::triggered, this, [this] { Print(true); });
    connect(acDisplay, &QAction::triggered, this, &TfrmAnalyzer2::DisplayHistory);
    connect(acDelete, &QAction::triggered, this, &TfrmAnalyzer2::DeleteHistory);
    connect(acViewHistory, &QAction::toggled, this, [this](bool on) { pnlHistory->setVisible(on); });
    // kind counts up with the loop: HTML 0, PDF 1, CSV 2, Excel 3, Word 4. Export() casts the
    // number to TExportKind, so this order must follow that enum; the menu's order is a different
    // one, with Word before Excel.
    int kind = 0;
    for (QAction *a : {acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord})
        connect(a, &QAction::triggered, this, [this, k = kind++] { Export(k); });

    pageChanged();
    UpdateActions();
}

TfrmAnalyzer2::~TfrmAnalyzer2()
{
    if (frmAnalyzer2 == this)
        frmAnalyzer2 = nullptr;
    // The list goes first: the model must not outlive the items it shows.
    m_model->SetManager(nullptr);
    // Children of the view, the model among them, are destroyed after this body has run. The
    // manager is therefore gone before the model, which must already be detached from it.
    delete m_manager;
    m_manager = nullptr;
}

QString TfrmAnalyzer2::text(const char *AKey, const char *AEnglish) const
{
    return SeoAnalyzerText(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

// The splitters are nested: spDetails puts the tree and the keyword pane, side by side, above the
// details tabs. The height of the lower part is what the settings keep as pnlDetails.
void TfrmAnalyzer2::buildWebsitePage(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    layout->setContentsMargins(0, 0, 0, 0);
    spDetails = new QSplitter(Qt::Vertical, APage);
    spDetails->setObjectName(QStringLiteral("pnlDetails"));
    layout->addWidget(spDetails);

    auto *top = new QSplitter(Qt::Horizontal, spDetails);
    vtSite = new QTreeView(top);
    vtSite->setObjectName(QStringLiteral("vtSite"));
    m_proxy = new TAnalyzerSortProxy(vtSite);
    m_proxy->setSourceModel(m_model);
    vtSite->setModel(m_proxy);
    vtSite->setUniformRowHeights(true);
    vtSite->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtSite->setAllColumnsShowFocus(true);
    vtSite->setSortingEnabled(true);
    vtSite->header()->setSortIndicatorShown(true);
    vtSite->header()->setSectionsMovable(false);
    vtSite->header()->setMinimumSectionSize(20);
    vtSite->setContextMenuPolicy(Qt::CustomContextMenu);
    // One width for each column of the model. The loop reads this array up to ColumnCount, so a
    // new column needs an entry here and in the list in LoadSettings.
    const int widths[] = {300, 100, 150, 150, 90, 90, 120, 100};
    for (int c = 0; c < TAnalyzerSiteModel::ColumnCount; ++c)
        vtSite->header()->resizeSection(c, widths[c]);
    connect(vtSite, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmList->popup(vtSite->viewport()->mapToGlobal(p)); });
    connect(vtSite, &QTreeView::doubleClicked, this, &TfrmAnalyzer2::OpenURL);
    // Connected after setModel, which creates this selection model. A later setModel would create
    // another one without this connection.
    connect(vtSite->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmAnalyzer2::currentChanged);
    // The site's root stays open: its pages are what the list is for.
    const auto expandRoot = [this] {
        if (m_proxy->rowCount() > 0)
            vtSite->expand(m_proxy->index(0, 0));
    };
    // The root row can turn up by insertion or by a reset, and sorting changes the layout, so all
    // three signals lead to the same expansion.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, expandRoot);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, expandRoot);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, expandRoot);
    top->addWidget(vtSite);

    pnlKeywords = new QWidget(top);
    pnlKeywords->setObjectName(QStringLiteral("pnlKeywords"));
    auto *kw = new QVBoxLayout(pnlKeywords);
    auto *caption = new QLabel(text("lblKeywordsPane", "Keywords"), pnlKeywords);
    caption->setStyleSheet(QStringLiteral("font-weight: bold"));
    kw->addWidget(caption);
    cbPrimaryKeyword = new QComboBox(pnlKeywords);
    cbPrimaryKeyword->setObjectName(QStringLiteral("cbPrimaryKeyword"));
    cbPrimaryKeyword->setEditable(true);
    cbPrimaryKeyword->setInsertPolicy(QComboBox::NoInsert);
    mmKeywords = new QPlainTextEdit(pnlKeywords);
    mmKeywords->setObjectName(QStringLiteral("mmKeywords"));
    // Only the control gets the stretch: with 0 the combo box keeps its own height, with 1 the
    // keyword field takes the rest of the pane.
    const auto labelled = [&](const QString &ACaption, QWidget *AControl, int AStretch) {
        auto *label = new QLabel(ACaption, pnlKeywords);
        label->setBuddy(AControl);
        kw->addWidget(label);
        kw->addWidget(AControl, AStretch);
    };
    labelled(text("lblPrimary", "Primary Keyword/Phrase:"), cbPrimaryKeyword, 0);
    labelled(text("lblAlternative", "Alternative Keywords for the Page:"), mmKeywords, 1);
    for (QAction *a : {acResetPageKeywords, acLoadTemplate, acSaveTemplate}) {
        auto *button = new QPushButton(a->text(), pnlKeywords);
        button->setObjectName(a->objectName());
        // Each button forwards its click to the action and copies the action's enabled state, so
        // loadKeywordPane controls the buttons by enabling the actions alone.
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
        kw->addWidget(button);
    }
    // A change counts as an edit only while a page is bound to the pane. Without that test,
    // filling the fields could mark the page as edited, and StoreKeywords would then write the
    // text back as if the user had typed it.
    const auto edited = [this] {
        if (m_keywordItem)
            m_keywordsEdited = true;
    };
    connect(cbPrimaryKeyword, &QComboBox::editTextChanged, this, edited);
    connect(mmKeywords, &QPlainTextEdit::textChanged, this, edited);
    top->addWidget(pnlKeywords);
    top->setStretchFactor(0, 1);

    pcDetails = new QTabWidget(spDetails);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    auto *analysis = new QSplitter(Qt::Horizontal, pcDetails);
    analysis->setObjectName(QStringLiteral("tsSEOAnalysis"));
    wbTOC = new TReportBrowser(analysis);
    wbTOC->setObjectName(QStringLiteral("wbTOC"));
    wbAnalysis = new TReportBrowser(analysis);
    wbAnalysis->setObjectName(QStringLiteral("wbAnalysis"));
    analysis->addWidget(wbTOC);
    analysis->addWidget(wbAnalysis);
    analysis->setStretchFactor(1, 3);
    // A click on an entry changes the address of wbTOC, which tocLinkFollowed turns into a jump
    // inside wbAnalysis.
    connect(wbTOC, &QWebEngineView::urlChanged, this, &TfrmAnalyzer2::tocLinkFollowed);
    connect(wbAnalysis, &QWebEngineView::loadFinished, this, [this] { UpdateActions(); });
    pcDetails->addTab(analysis, text("tsSEOAnalysis", "SEO Analysis"));

    edSource = new QsciScintilla(pcDetails);
    edSource->setObjectName(QStringLiteral("edSource"));
    edSource->setLexer(new QsciLexerHTML(edSource));
    edSource->setReadOnly(true);
    edSource->setUtf8(true);
    edSource->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edSource, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (frmMain && frmMain->EditPopupMenu())
            frmMain->EditPopupMenu()->popup(edSource->mapToGlobal(pos));
    });
    pcDetails->addTab(edSource, text("tsPageSource", "Page Source"));

    wbPreview = vx::pagetools::NewPagePreview(pcDetails, QStringLiteral("wbPreview"), QStringLiteral("PagePreview"));
    pcDetails->addTab(wbPreview, text("tsPreview", "Page Preview"));
    connect(pcDetails, &QTabWidget::currentChanged, this, &TfrmAnalyzer2::showDetails);
    spDetails->addWidget(top);
    spDetails->addWidget(pcDetails);
    spDetails->setStretchFactor(0, 1);
    spDetails->setStretchFactor(1, 1);
}

// The history stands left of the report and only the report stretches. DisplayHistory uses the
// view's row directly as an index into m_history->Reports(), so the two have to keep the same
// order.
void TfrmAnalyzer2::buildReportPage(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    layout->setContentsMargins(0, 0, 0, 0);
    spReport = new QSplitter(Qt::Horizontal, APage);
    layout->addWidget(spReport);
    pnlHistory = new QWidget(spReport);
    pnlHistory->setObjectName(QStringLiteral("pnlHistory"));
    auto *h = new QVBoxLayout(pnlHistory);
    h->setContentsMargins(0, 0, 0, 0);
    m_history = new TReportHistoryModel(this);
    lvHistory = NewReportHistoryView(pnlHistory, QStringLiteral("lvHistory"), m_history, text("colDate", "Date"));
    h->addWidget(lvHistory);
    connect(lvHistory, &QTreeView::doubleClicked, this, &TfrmAnalyzer2::DisplayHistory);
    connect(lvHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmAnalyzer2::UpdateActions);
    wbReport = new TReportBrowser(spReport);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    connect(wbReport, &QWebEngineView::loadFinished, this, [this] { UpdateStatusText(); });
    spReport->addWidget(pnlHistory);
    spReport->addWidget(wbReport);
    spReport->setStretchFactor(1, 1);
}

// ---- view operations ---------------------------------------------------------------------

int TfrmAnalyzer2::GetActiveView()
{
    return PageControl1->currentIndex();
}

// A value outside 0 to PageCount - 1 is ignored and leaves page and caption as they are.
// pageChanged() runs only on a real switch, because on the report page it generates a new report.
// Caption and status text are refreshed either way.
void TfrmAnalyzer2::SetActiveView(int Value)
{
    if (Value < 0 || Value >= PageCount)
        return;
    FActiveView = Value;
    // The caption above the docked view and in the history names the page.
    setWindowTitle(text("IDS_Caption", "SEO Analyzer") + QStringLiteral(": ") + PageControl1->widget(Value)->windowTitle());
    if (PageControl1->currentIndex() != Value) {
        PageControl1->setCurrentIndex(Value);
        pageChanged();
    }
    UpdateStatusText();
}

void TfrmAnalyzer2::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kAnalyzerSection);
    LoadColumnWidths(vtSite->header(), *settings, QStringLiteral("Col_%d"), {300, 100, 150, 150, 90, 90, 120, 100});
    const int history = CheckedColumnWidth(settings->value(QStringLiteral("pnlHistory"), 200).toInt());
    // The report gets what the history leaves, but at least 400. At a width of 900 and a history
    // of 200 that is 700; at a width of 500 it is 400, and the splitter fits the two into its real
    // size.
    spReport->setSizes({history, qMax(400, spReport->width() - history)});
    acViewHistory->setChecked(settings->value(QStringLiteral("acViewHistory"), true).toBool());
    // Set explicitly, because toggled is not emitted when the stored value equals the present one.
    pnlHistory->setVisible(acViewHistory->isChecked());
    const int details = CheckedColumnWidth(settings->value(QStringLiteral("pnlDetails"), 250).toInt());
    spDetails->setSizes({qMax(200, spDetails->height() - details), details});
    if (tsTop10 && tsTop10->Grid())
        LoadColumnWidths(tsTop10->Grid()->header(), *settings, QStringLiteral("ColT_%d"), {200});
}

// Everything is written in one updateSettings call, under the same keys and the same section that
// LoadSettings reads.
void TfrmAnalyzer2::SaveSettings()
{
    try {
        vx::updateSettings([this](QSettings &s) {
            s.beginGroup(kAnalyzerSection);
            SaveColumnWidths(vtSite->header(), s, QStringLiteral("Col_%d"));
            // A width of 0 is not stored, so the earlier value stays and the pane returns with it.
            // The details height below follows the same rule.
            if (pnlHistory->width() > 0)
                s.setValue(QStringLiteral("pnlHistory"), pnlHistory->width());
            s.setValue(QStringLiteral("acViewHistory"), acViewHistory->isChecked());
            if (pcDetails->height() > 0)
                s.setValue(QStringLiteral("pnlDetails"), pcDetails->height());
            if (tsTop10 && tsTop10->Grid())
                SaveColumnWidths(tsTop10->Grid()->header(), s, QStringLiteral("ColT_%d"));
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // Layout only; the next start uses the designed sizes.
    }
}

// Without an open project the view refuses to be shown and says why, since its crawl file and
// reports live in the project's folders.
bool TfrmAnalyzer2::Attach(int AView)
{
    if (!CurrentProject) {
        ShowViewWarning(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return false;
    }
    SetActiveView(AView);
    return true;
}

// The view can be left only when neither its own crawl nor a run of the comparison or top 10 page
// is active.
bool TfrmAnalyzer2::Deattach()
{
    return !m_running && !tsCompare->Running() && !tsTop10->Running();
}

// Returns the Analysis subfolder of the project with a trailing slash, so a file name can be
// appended directly: folder p gives p/Analysis/ and the crawl file p/Analysis/analysis.dat.
// Without a project or a project folder the result is empty, which has to be tested before a name
// is appended. The folder is not created here.
QString TfrmAnalyzer2::GetDataFolder() const
{
    if (!CurrentProject)
        return {};
    const QString folder = GetProjectFolder(CurrentProject);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Analysis")) + QLatin1Char('/');
}

// Replaces the list by the project's saved crawl, or by a lone root page if there is no file or it
// cannot be read. Nothing happens during a crawl. The steps depend on each other: the model is
// detached before the list is emptied, the scan settings are applied before BaseURL() names the
// root node, and bindProject comes last because it needs both the base address and a first item.
void TfrmAnalyzer2::InitProject(TZTProject *AProject)
{
    if (!AProject || m_running)
        return;
    const QString folder = GetDataFolder();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    m_model->SetManager(nullptr);
    m_manager->ClearList();
    const QString file = folder + kCrawlFile;
    if (!folder.isEmpty() && QFileInfo::exists(file)) {
        try {
            m_manager->LoadFromFile(file);
        } catch (...) {
            // A broken file leaves the project's root page only.
            m_manager->ClearList();
        }
    }
    m_singlePage = false;
    vtSite->sortByColumn(0, Qt::AscendingOrder);
    applyScanSettings(AProject->URL);
    if (m_manager->XMLUrlItems()->Count() == 0)
        m_manager->NewNode(m_manager->BaseURL());
    m_model->SetManager(m_manager);
    m_proxy->sort(0, Qt::AscendingOrder);
    bindProject(AProject);
    // showEvent compares this name with the current one to tell whether the list belongs to the
    // open project.
    m_projectFile = CurrentProjectFileName;
    // The page the pane was bound to went with the old list, so the pane is emptied and starts
    // without an edit mark.
    loadKeywordPane(nullptr);
    UpdateActions();
}

// Copies the project's keywords to the first item, the site's root page; StoreKeywords carries an
// edited list back the other way. showEvent calls this again for the same project, so keywords
// changed elsewhere in the project reach the list.
void TfrmAnalyzer2::bindProject(TZTProject *AProject)
{
    TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
    if (!AProject || items->Count() == 0)
        return;
    TSiteCheckUrlItem *first = items->GetItem(0);
    // A crawl of another site keeps its own first page.
    if (!SameAnalyzerURL(m_manager->BaseURL(), AProject->URL))
        return;
    // The crawler's own spelling of the address: the root page stays one item.
    first->Loc = m_manager->BaseURL();
    first->OptimKeywords = CleanKeywordLines(AProject->Keywords()->List());
    first->PrimaryKeyword = AProject->PrimaryKeyword();
    first->ReportLinks = TLinkTags{ltA, ltAREA, ltFRAME, ltIFRAME};
    m_model->UpdateItem(first);
}

// A running crawl is stopped first, because it would go on adding to the list that is being
// emptied. After that the list, the browsers, the history and both comparison pages are reset, and
// the actions are updated last from the empty state.
void TfrmAnalyzer2::CloseProject()
{
    if (m_running)
        StopScan();
    m_projectFile.clear();
    // Cleared before the model: a change of the current row would call currentChanged, and
    // StoreKeywords returns at once when no page is bound.
    m_keywordItem = nullptr;
    m_shownPage = nullptr;
    m_lastSelected = nullptr;
    m_model->Clear();
    m_manager->ClearList();
    for (TReportBrowser *b : {wbAnalysis, wbTOC, wbReport})
        b->load(QUrl(kBlank));
    wbPreview->load(QUrl(kBlank));
    edSource->clear();
    m_shownReport.clear();
    m_history->SetReports({});
    tsCompare->CloseProject();
    tsTop10->CloseProject();
    loadKeywordPane(nullptr);
    UpdateActions();
}

// Another project file means a fresh load. For the same project only the root page's keywords are
// bound again, and not during a crawl or over a single page looked at by AnalyseURL. pageChanged()
// is repeated because it prepares a page's data only while the view is visible, which it was not
// in the constructor.
void TfrmAnalyzer2::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    if (!CurrentProject)
        return;
    if (CurrentProjectFileName != m_projectFile)
        InitProject(CurrentProject);
    else if (!m_running && !m_singlePage)
        bindProject(CurrentProject);
    m_projectFile = CurrentProjectFileName;
    LoadHistory();
    pageChanged();
    UpdateStatusText();
    // Selecting the root row fills the keyword pane and the details through currentChanged.
    if (!vtSite->currentIndex().isValid() && m_proxy->rowCount() > 0)
        vtSite->setCurrentIndex(m_proxy->index(0, 0));
}

void TfrmAnalyzer2::hideEvent(QHideEvent *event)
{
    try {
        // Keywords are stored first, so the crawl file written next contains the last edits.
        StoreKeywords();
        SaveCrawlState();
    } catch (...) {
        // Hiding never fails; the next crawl is saved again.
    }
    TZTCustomForm::hideEvent(event);
}

// WM_CANCELTASK stops both comparison pages and then the crawl; other messages are ignored. Events
// are processed once more so that what the stopped work has queued is delivered before the caller
// goes on.
void TfrmAnalyzer2::WindowMessage(int Msg, qintptr, qintptr)
{
    if (Msg == WM_CANCELTASK) {
        tsCompare->Stop();
        tsTop10->Stop();
        if (m_running)
            StopScan();
        QCoreApplication::processEvents();
    }
}

// ---- crawling ----------------------------------------------------------------------------

void TfrmAnalyzer2::applyScanSettings(const QString &ABaseURL)
{
    // The shared crawl values come first and the choices of this view after them, so external
    // links are neither checked nor shown, whatever the crawl settings say. AnalyseURL and
    // Reanalyze narrow the scan level only after this call for the same reason.
    ApplyCrawlValues(m_manager, ABaseURL);
    m_manager->ValidHTMLExtensions()->SetList(g_ValidHTMLExtensions);
    m_manager->CheckExternalLinks = false;
    m_manager->ShowExternalLinks = false;
}

// Common path of StartAnalysis and RescanWebsite. With true the project's scan settings are taken
// first, and a refusal ends the start; with false ScanURL and the other settings stay as they are,
// which is what CustomAnalysis needs. The address is not a parameter: it is read from the global
// ScanURL and checked here.
void TfrmAnalyzer2::startCrawl(bool AProjectSettings)
{
    UpdateActions();
    if (m_running)
        return;
    if (AProjectSettings && !TakeProjectScanSettings(this))
        return;
    if (!IsValidURL(ScanURL)) {
        ShowViewWarning(this, vx::formatMessage(text("IDS_24", "Could not validate URL: %s"), {ScanURL}));
        return;
    }
    // After a single page was looked at, the site's own crawl comes back
    // first: analysing the site again keeps its pages' keywords.
    if (m_singlePage && CurrentProject)
        InitProject(CurrentProject);
    m_stop = false;
    // Set before anything that may process events, so a second start returns at the test above and
    // acStopScan becomes available.
    m_running = true;
    m_processed = 0;
    UpdateActions();
    // Edits still in the pane go to their page now, since the crawl rates a page by the keywords
    // stored on it.
    StoreKeywords();
    // The result is kept because the progress window need not appear: the paths that end a crawl
    // hide it only if it was shown.
    m_progressShown = ShowProgress(this, text("IDS_Scanning", "Scanning Web Site"), QString());
    // Read before applyScanSettings hands the new address to the manager; afterwards the old site
    // could not be compared with the new one. A list of 12 pages of the same site goes to
    // Reanalyze(), while an empty list or another site goes to Start().
    const QString before = m_manager->BaseURL();
    const bool sameSite = !m_singlePage && SameAnalyzerURL(before, ScanURL) && m_manager->XMLUrlItems()->Count() > 0;
    m_singlePage = false;
    applyScanSettings(ScanURL);
    // The same site again keeps its pages and the keywords edited on them.
    if (sameSite)
        m_manager->Reanalyze();
    else
        m_manager->Start();
    showDetails();
}

void TfrmAnalyzer2::StartAnalysis()
{
    startCrawl(true);
}

void TfrmAnalyzer2::RescanWebsite()
{
    startCrawl(false);
}

void TfrmAnalyzer2::CustomAnalysis()
{
    // RescanWebsite and not StartAnalysis: taking the project's settings now would replace those
    // chosen in the dialog.
    if (!m_running && Tools::ShowCustomScan())
        RescanWebsite();
}

// Looks at one address apart from the project's crawl. The list is emptied, one node is made by
// hand and Reanalyze() handles it with level 0 and a limit of one page, so its links are not
// followed. m_singlePage then keeps SaveCrawlState from writing over the project's crawl file and
// makes the next startCrawl load that file first. The call is ignored during a crawl or for an
// empty address.
void TfrmAnalyzer2::AnalyseURL(const QString &AURL, const QString &AKeyword)
{
    if (m_running || AURL.isEmpty())
        return;
    m_stop = false;
    m_running = true;
    m_processed = 0;
    UpdateActions();
    StoreKeywords();
    // Edits were stored just above. Now the remembered pages are forgotten, because they go with
    // the list that is cleared next.
    m_keywordItem = nullptr;
    m_shownPage = nullptr;
    m_lastSelected = nullptr;
    m_model->Clear();
    m_manager->ClearList();
    applyScanSettings(AURL);
    m_manager->MaxScanLevel = 0;
    m_manager->MaxPagesCount = 1;
    m_singlePage = true;
    TSiteCheckUrlItem *item = m_manager->NewNode(AURL);
    item->Loc = AURL;
    item->PrimaryKeyword = AKeyword;
    m_model->UpdateItem(item);
    SetActiveView(pgWebsite);
    m_manager->Reanalyze();
    if (m_proxy->rowCount() > 0)
        vtSite->setCurrentIndex(m_proxy->index(0, 0));
}

// Serves the user's stop and the closing of a project. m_stop lets a rating that is under way in
// itemUpdated give up; the manager is stopped next, and events are processed so that its last
// signals arrive before unfinished pages are marked.
void TfrmAnalyzer2::StopScan()
{
    m_stop = true;
    if (m_manager->Scanning)
        m_manager->Stop();
    QCoreApplication::processEvents();
    TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i) {
        TSiteCheckUrlItem *item = items->GetItem(i);
        // Pages still waiting or being worked on become aborted; finished and failed ones keep
        // their status.
        if (item->Status == tsPending || item->Status == tsActive) {
            item->Status = tsAborted;
            m_model->UpdateItem(item);
        }
    }
    m_running = false;
    // The window goes even when the crawler has nothing left to report.
    if (m_progressShown)
        HideProgress();
    // scanCompleted clears the same flag and may have run inside processEvents above, in which
    // case the window was hidden there and not a second time here.
    m_progressShown = false;
    setEnabled(true);
    UpdateActions();
}

void TfrmAnalyzer2::scanStarted()
{
    // Kept for scanCompleted, which sorts the list again and then returns to this page.
    m_lastSelected = SelectedItem();
    UpdateActions();
    QCoreApplication::processEvents();
}

// The total is the present length of the list, which can grow while links are found: 5 of 40 may
// be followed by 6 of 55.
void TfrmAnalyzer2::urlProcessed(const QString &AURL)
{
    ++m_processed;
    if (m_progressShown)
        UpdateProgress(AURL, m_processed, m_manager->XMLUrlItems()->Count());
}

// Called for updates of an item in the model, but only completed pages and those skipped for
// NOINDEX are rated; in other states there is no finished page to judge. The lambda passes m_stop
// on, so StopScan can end a rating early.
void TfrmAnalyzer2::itemUpdated(TSiteCheckUrlItem *AItem)
{
    if (!AItem || (AItem->Status != tsCompleted && AItem->Status != tsSkipNOINDEX))
        return;
    try {
        // The crawl worker rated the page as it arrived, unless the keywords
        // changed meanwhile or the item came another way.
        if (!AItem->SeoRated)
            AnalyseSeoPage(AItem->OptimizationItems(), *AItem, [this] { return m_stop; }, &m_lastError);
        AItem->UpdateRating();
        m_model->RefreshItem(AItem);
    } catch (...) {
        // One page that cannot be rated leaves its old rating; the crawl goes on.
    }
}

// Closes a crawl: prune, save, hide the progress window, then sort and select. m_running must be
// false before SaveCrawlState, which does not save during a crawl, and before UpdateActions, which
// would keep the commands disabled.
void TfrmAnalyzer2::scanCompleted()
{
    // Failed pages nothing links to go, except the site's first page.
    TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
    // Runs backwards so that a deletion does not shift the items still to be visited. With 5 items
    // the order is 4, 3, 2, 1; item 0 is the first page and is left out.
    for (int i = items->Count() - 1; i > 0; --i) {
        TSiteCheckUrlItem *item = items->GetItem(i);
        if (item->Status == tsFailed && item->InLinks()->Count() == 0)
            m_manager->DeleteURL(i);
    }
    m_running = false;
    setEnabled(true);
    SaveCrawlState();
    if (m_progressShown)
        HideProgress();
    m_progressShown = false;
    QCoreApplication::processEvents();
    UpdateActions();
    refillCombos();
    m_proxy->sort(vtSite->header()->sortIndicatorSection(), vtSite->header()->sortIndicatorOrder());
    // The remembered page may have been pruned in the loop above. It has no index in the model
    // then, and the first row is selected instead.
    if (m_lastSelected && m_model->IndexOf(m_lastSelected).isValid())
        SelectItem(m_lastSelected);
    else if (m_proxy->rowCount() > 0)
        vtSite->setCurrentIndex(m_proxy->index(0, 0));
    // Needed even if the selection is the same as before: currentChanged passes over a page that
    // is already in the pane, although the crawl may have changed what is known about it.
    loadKeywordPane(SelectedItem());
    showDetails();
    UpdateStatusText();
    PlayEventSound(kAnalyzerEndSoundEvent);
}

// Only the project's own crawl is written. A running crawl, a single page from AnalyseURL and a
// custom scan of another site all return here, so they cannot replace the saved file.
void TfrmAnalyzer2::SaveCrawlState()
{
    if (!CurrentProject || m_running || m_singlePage || !SameAnalyzerURL(m_manager->BaseURL(), CurrentProject->URL))
        return;
    const QString folder = GetDataFolder();
    if (folder.isEmpty())
        return;
    // The last saved crawl stays when this one cannot be written (the safe
    // save sees to that); the user is told, and the next save tries again.
    const auto tell = [this](const QString &AReason) {
        ShowViewWarning(this, text("IDS_CrawlNotSaved", "The crawl of the site could not be kept for the next "
                                                        "session.")
                                  + QLatin1Char('\n') + AReason);
    };
    if (!QDir().mkpath(folder)) {
        tell(QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    try {
        m_manager->SaveToFile(folder + kCrawlFile);
    } catch (const vx::Error &e) {
        // The failure goes no further than a warning, so scanCompleted still hides the progress
        // window and restores the list.
        tell(e.message());
    }
}

QStringList TfrmAnalyzer2::CrawledURLs() const
{
    QStringList urls;
    const TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i)
        urls << items->GetItem(i)->Loc;
    return urls;
}

// ---- site list and keyword pane ------------------------------------------------------------

TSiteCheckUrlItem *TfrmAnalyzer2::SelectedItem() const
{
    // The tree works with indexes of the sorted proxy, which have to be mapped back before the
    // model is asked. The result can be null even with a current row, because some rows of the
    // tree stand for no page.
    const QModelIndex current = vtSite->currentIndex();
    return current.isValid() ? m_model->ItemAt(m_proxy->mapToSource(current)) : nullptr;
}

// Does nothing for a page that is not in the model, so the present selection stays.
void TfrmAnalyzer2::SelectItem(const TSiteCheckUrlItem *AItem)
{
    const QModelIndex index = m_proxy->mapFromSource(m_model->IndexOf(AItem));
    if (!index.isValid())
        return;
    vtSite->setCurrentIndex(index);
    vtSite->scrollTo(index);
}

// Edits are stored before the pane is refilled; the other way round they would be lost, since
// loadKeywordPane overwrites the fields and clears the edit flag. Moving to another cell of the
// same page changes nothing, so the details are not built again.
void TfrmAnalyzer2::currentChanged(const QModelIndex &ACurrent, const QModelIndex &)
{
    TSiteCheckUrlItem *item = ACurrent.isValid() ? m_model->ItemAt(m_proxy->mapToSource(ACurrent)) : nullptr;
    if (item != m_keywordItem) {
        StoreKeywords();
        loadKeywordPane(item);
        showDetails();
    }
    UpdateActions();
}

// Binds the pane to a page, or empties it for null. Whatever stands in the fields is overwritten
// without being saved, so a caller that wants to keep edits calls StoreKeywords first. The page is
// bound last, after the edit flag was cleared, so the filling itself never counts as an edit.
void TfrmAnalyzer2::loadKeywordPane(TSiteCheckUrlItem *AItem)
{
    m_keywordItem = nullptr; // no edit marks while the pane is filled
    const QSignalBlocker b1(cbPrimaryKeyword), b2(mmKeywords);
    cbPrimaryKeyword->clear();
    if (AItem) {
        mmKeywords->setPlainText(AItem->OptimKeywords.join(QLatin1Char('\n')));
        cbPrimaryKeyword->addItems(AItem->OptimKeywords);
        // Set after addItems, which makes the first entry current: with the keywords a and b and
        // the primary keyword b, the field would otherwise show a.
        cbPrimaryKeyword->setEditText(AItem->PrimaryKeyword);
    } else {
        mmKeywords->clear();
        cbPrimaryKeyword->setEditText(QString());
    }
    for (QAction *a : {acResetPageKeywords, acLoadTemplate, acSaveTemplate})
        a->setEnabled(AItem != nullptr);
    m_keywordsEdited = false;
    m_keywordItem = AItem;
}

// Writes the pane back to its page if something was edited; a second call does nothing, because
// the flag is cleared at the end. The first item stands for the project's root page, so its
// keyword list is also copied to the project, which is then marked as modified. This applies only
// while the list belongs to the project's own site.
void TfrmAnalyzer2::StoreKeywords()
{
    TSiteCheckUrlItem *item = m_keywordItem;
    if (!item || !m_keywordsEdited)
        return;
    const QStringList lines = CleanKeywordLines(mmKeywords->toPlainText().split(QLatin1Char('\n')));
    item->OptimKeywords = lines;
    item->PrimaryKeyword = cbPrimaryKeyword->currentText().trimmed();
    TZTProject *project = CurrentProject;
    const TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
    if (project && items->Count() > 0 && items->GetItem(0) == item
        && SameAnalyzerURL(m_manager->BaseURL(), project->URL)) {
        project->Keywords()->SetList(lines);
        project->Modified = true;
    }
    m_keywordsEdited = false;
}

void TfrmAnalyzer2::ResetPageKeywords()
{
    if (!m_keywordItem
        || !AskViewConfirm(this, text("IDS_452", "Are you sure you want to reset the keywords for this page? In this "
                                                 "case, the keywords you added to the program will be deleted and be "
                                                 "substituted by the keywords from the meta tag \"keywords\". ")))
        return;
    // Only the pane changes here. The flag makes the next StoreKeywords write the text to the
    // page, which happens when another page is selected, the view is hidden or a crawl starts.
    mmKeywords->setPlainText(CleanKeywordLines(MetaKeywordLines(m_keywordItem->Keywords)).join(QLatin1Char('\n')));
    m_keywordsEdited = true;
}

void TfrmAnalyzer2::ResetKeywords()
{
    if (!AskViewConfirm(this, text("IDS_453", "Are you sure you want to reset all keywords? In this case, the keywords "
                                              "you added will be deleted for all pages and be substituted by the "
                                              "keywords from the meta tag \"keywords\". ")))
        return;
    try {
        TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
        for (int i = 0; i < items->Count(); ++i)
            items->GetItem(i)->OptimKeywords = CleanKeywordLines(MetaKeywordLines(items->GetItem(i)->Keywords));
    } catch (...) {
    }
    // An edit still waiting in the pane is dropped and not stored, as it would replace the
    // keywords just taken from the meta tags.
    m_keywordsEdited = false;
    loadKeywordPane(SelectedItem());
}

void TfrmAnalyzer2::LoadKeywordsFromTemplate()
{
    if (!m_keywordItem || !KeywordsTemplates)
        return;
    // The cast gives null for a cancelled choice as well as for a template of another kind, so one
    // test covers both.
    auto *chosen = dynamic_cast<TKeywordsTemplateItem *>(SelectTemplate(KeywordsTemplates->Templates(), QString(), owner(this)));
    if (!chosen)
        return;
    TKeywordLines lines;
    chosen->KeywordsToStrings(lines);
    QStringList texts;
    for (const auto &line : lines)
        texts << line.Text;
    // The template replaces the text of the pane and is not added to it. As with a reset, the page
    // itself is changed by the next StoreKeywords.
    mmKeywords->setPlainText(CleanKeywordLines(texts).join(QLatin1Char('\n')));
    m_keywordsEdited = true;
}

void TfrmAnalyzer2::SaveKeywordsToTemplate()
{
    if (!m_keywordItem || !KeywordsTemplates)
        return;
    // Taken from the pane and not from the page, so edits not yet stored are included.
    const QStringList lines = CleanKeywordLines(mmKeywords->toPlainText().split(QLatin1Char('\n')));
    if (lines.isEmpty()) {
        ShowViewInfo(this, text("IDS_88", "Please add at least one keyword."));
        return;
    }
    try {
        // The target is chosen inside the callback, so the choice and the change belong to one
        // ChangeLocked call. Without a chosen item no keywords are written.
        KeywordsTemplates->ChangeLocked([&] {
            auto *item = dynamic_cast<TKeywordsTemplateItem *>(
                SelectTemplateForSave(KeywordsTemplates->Templates(), m_keywordItem->Loc, owner(this)));
            if (item)
                item->StringsToKeywordItems(lines);
        });
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}

// ---- details pane --------------------------------------------------------------------------

void TfrmAnalyzer2::showDetails()
{
    // Only the tab in front is filled, because each one costs a report, a page load or perhaps a
    // download; switching tabs calls this again. Without a selected page all tabs are emptied, so
    // nothing of an earlier page stays visible.
    TSiteCheckUrlItem *item = SelectedItem();
    if (!item) {
        m_shownPage = nullptr;
        for (TReportBrowser *b : {wbAnalysis, wbTOC})
            b->load(QUrl(kBlank));
        wbPreview->load(QUrl(kBlank));
        edSource->clear();
        UpdateActions();
        return;
    }
    switch (pcDetails->currentIndex()) {
    case kDetailsAnalysis:
        showAnalysis(item);
        break;
    case kDetailsSource:
        showSource(item);
        break;
    case kDetailsPreview:
        if (IsValidURL(item->Loc))
            vx::pagetools::ShowPagePreview(wbPreview, QUrl(item->Loc));
        break;
    }
    UpdateActions();
}

void TfrmAnalyzer2::showAnalysis(TSiteCheckUrlItem *AItem)
{
    // Held in the member and not only in AItem: if the list is emptied while the browser
    // navigates, the test after NavigateBlank can see it in the member, whereas the parameter
    // would still look valid. GenerateReport also prefers this page to the selected one.
    m_shownPage = AItem;
    const QString folder = GetDataFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    wbAnalysis->NavigateBlank();
    if (!m_shownPage)
        return; // the list changed while the browser was waited for
    try {
        const TSeoAnalysedPage page{AItem, AItem->OptimizationItems()};
        wbTOC->ShowFile(GeneratePageTOC(folder, page));
        wbAnalysis->ShowFile(GeneratePageReport(folder, page));
    } catch (const vx::Error &e) {
        // The message is escaped because it can contain characters that HTML would read as markup.
        wbAnalysis->ShowText(QStringLiteral("<p>%1</p>").arg(EscapeHTML(e.message())));
    }
}

void TfrmAnalyzer2::tocLinkFollowed(const QUrl &AURL)
{
    // The table of contents steers the report beside it.
    if (!AURL.hasFragment() || wbAnalysis->url().isEmpty())
        return;
    // The report keeps its own address and only the fragment is exchanged: report.htm#a becomes
    // report.htm#b for an entry ending in #b. Addresses without a fragment, such as the first load
    // of the contents, were turned away above.
    QUrl target = wbAnalysis->url().adjusted(QUrl::RemoveFragment);
    target.setFragment(AURL.fragment());
    wbAnalysis->load(target);
}

// Uses the file the crawl has kept, and downloads the page only if there is none. A successful
// download is remembered in CachedFile, so the next look needs no network. A failed one shows its
// error text in the editor and leaves CachedFile unchanged; a file that cannot be opened gives an
// empty editor.
void TfrmAnalyzer2::showSource(TSiteCheckUrlItem *AItem)
{
    QString file = AItem->CachedFile;
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        // Not kept by the crawl: fetched into the cache under the address's checksum.
        if (!IsValidURL(AItem->Loc)) {
            edSource->clear();
            return;
        }
        file = CacheFileName(AItem->Loc);
        QString error;
        if (!DownloadURLToFile(this, CurrentProject, AItem->Loc, file, error, true)) {
            edSource->setText(error);
            return;
        }
        AItem->CachedFile = file;
    }
    QFile f(file);
    edSource->setText(f.open(QIODevice::ReadOnly) ? vx::decodeUtf8OrSystem(f.readAll()) : QString());
}

// ---- page commands -------------------------------------------------------------------------

void TfrmAnalyzer2::OpenURL()
{
    if (const TSiteCheckUrlItem *item = SelectedItem(); item && IsValidURL(item->Loc))
        OpenInHTMLBrowser(item->Loc);
}

void TfrmAnalyzer2::CopyURL()
{
    if (const TSiteCheckUrlItem *item = SelectedItem(); item && IsValidURL(item->Loc))
        QApplication::clipboard()->setText(item->Loc);
}

// Searches the addresses of the tree without going round at the end. The text of the last search
// is offered again, but a cancelled or empty prompt does not replace it.
void TfrmAnalyzer2::FindURL()
{
    QString find = m_findText;
    bool down = true, matchCase = false;
    const bool asked = AskFind(owner(this), find, down, matchCase);
    // Runs 50 ms later, after the prompt has closed, and also when it was cancelled. The main
    // window is looked up again at that time because it may be gone.
    RunDelayed([] {
        if (frmMain && frmMain->Window())
            frmMain->Window()->activateWindow();
    }, 50);
    if (!asked || find.isEmpty())
        return;
    m_findText = find;
    // Every node in the order shown, from the selected one on.
    QModelIndexList nodes;
    // Visits a parent before its children, which is the order of a fully opened tree. Rows in
    // closed branches are included; scrollTo opens the branch of a match.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_proxy->rowCount(parent); ++r) {
            nodes << m_proxy->index(r, 0, parent);
            walk(nodes.last());
        }
    };
    walk({});
    if (nodes.isEmpty())
        return;
    // The current cell may lie in any column, while nodes holds column 0 only, so indexOf would
    // not find it without this step.
    const QModelIndex current = vtSite->currentIndex().siblingAtColumn(0);
    const int start = qMax(0, nodes.indexOf(current));
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int step = 1; step <= nodes.size(); ++step) {
        // The search begins beside the starting row: with 5 nodes and start 2, downwards it looks
        // at 3 and 4, upwards at 1 and 0, and leaves the loop at the first index outside the list.
        const int i = down ? start + step : start - step;
        if (i < 0 || i >= nodes.size())
            break;
        const QModelIndex source = m_proxy->mapToSource(nodes.at(i));
        const TSiteCheckUrlItem *item = m_model->ItemAt(source);
        // Rows that stand for no page have no address and are compared by their caption.
        if ((item ? item->Loc : m_model->CaptionAt(source)).contains(find, cs)) {
            vtSite->setCurrentIndex(nodes.at(i));
            vtSite->scrollTo(nodes.at(i));
            return;
        }
    }
    ShowTextNotFound(this, find);
}

void TfrmAnalyzer2::Reanalyze()
{
    TSiteCheckUrlItem *item = SelectedItem();
    if (!item || m_running)
        return;
    try {
        // Stored first, so the page is rated with the keywords now in the pane.
        StoreKeywords();
        applyScanSettings(m_manager->BaseURL()); // one page of the crawl shown
        m_running = true;
        UpdateActions();
        m_progressShown = ShowProgress(this, text("IDS_Scanning", "Scanning Web Site"), item->Loc);
        // Level 0 keeps the scan to this page. It is set after applyScanSettings, so the shared
        // values do not replace it.
        m_manager->MaxScanLevel = 0;
        m_lastSelected = item; // the page stays selected when the crawl's end is reported
        m_manager->RescanItem(item);
    } catch (...) {
    }
    // RescanItem returns after the page was handled; the crawl's end may not follow.
    if (m_running) {
        // scanCompleted has not run in this case, so the part of its clean-up that is needed is
        // done here: flag, progress window and panes. Nothing is pruned, sorted or saved on this
        // path. An exception caught above ends here too.
        m_running = false;
        if (m_progressShown)
            HideProgress();
        m_progressShown = false;
        setEnabled(true);
        loadKeywordPane(SelectedItem());
        showDetails();
        UpdateActions();
    }
}

bool TfrmAnalyzer2::projectHasFileAccess() const
{
    return CurrentProject && !CurrentProject->NoAccess;
}

QString TfrmAnalyzer2::localCopyOf(const TSiteCheckUrlItem *AItem) const
{
    return AnalyzerLocalCopy(GetDataFolder(), AItem->Loc, CurrentProject ? CurrentProject->DefaultPage : QString());
}

// Gives the page's path on the server if the project can reach its files, and the page's address
// otherwise. fetchSiteFile treats an empty path as a page outside the site.
QString TfrmAnalyzer2::remoteNameOf(const TSiteCheckUrlItem *AItem) const
{
    if (!CurrentProject || CurrentProject->NoAccess)
        return AItem->Loc;
    return CurrentProject->GetFileNameOnServer(AItem->Loc);
}

// Fetches a page's file to a local path and creates the folders for it. An empty name on either
// side means that the address belongs to no file of the site; this ends with a warning before a
// folder is made or a transfer begins.
bool TfrmAnalyzer2::fetchSiteFile(const QString &ALocal, const QString &ARemote)
{
    if (ALocal.isEmpty() || ARemote.isEmpty()) {
        ShowViewWarning(this, text("IDS_OutsideSite", "The page's file lies outside the site's folder."));
        return false;
    }
    QDir().mkpath(QFileInfo(ALocal).absolutePath());
    return Tools::GetRemoteFile(ALocal, ARemote, false);
}

void TfrmAnalyzer2::EditHTML()
{
    // The test below relies on the state of acEditHTML, which may be older than the present
    // selection.
    UpdateActions();
    TSiteCheckUrlItem *item = SelectedItem();
    if (!item || !acEditHTML->isEnabled())
        return;
    const QString local = localCopyOf(item);
    const QString remote = remoteNameOf(item);
    if (!fetchSiteFile(local, remote))
        return;
    THTMLEditorRequest request;
    request.LocalFile = local;
    request.RemoteFile = remote;
    request.IsRemote = true;
    // The project is looked at again, as it may have changed while the editor was open.
    if (Tools::ShowHTMLEditor(request) && CurrentProject)
        CurrentProject->Modified = true;
}

void TfrmAnalyzer2::OpenWith(const QString &AProgram)
{
    TSiteCheckUrlItem *item = SelectedItem();
    if (!item || !CurrentProject)
        return;
    QString file;
    // For a local site the program gets the site's own file, so what it saves is already in place.
    // For other sites a copy is fetched first, and a failed fetch ends the command.
    if (CurrentProject->LocationType == tlLocal) {
        file = CurrentProject->GetFileNameOnServer(item->Loc);
    } else {
        file = localCopyOf(item);
        // An address of a folder can lead to a directory, which cannot receive a download: docs
        // becomes docs/temp.htm.
        if (QFileInfo(file).isDir())
            file = QDir(file).filePath(QStringLiteral("temp.htm"));
        if (!fetchSiteFile(file, remoteNameOf(item)))
            return;
    }
    if (file.isEmpty() || !StartWithProgram(AProgram, file))
        ShowViewWarning(this, vx::formatMessage(text("IDS_CannotStart", "Could not start \"%s\"."), {AProgram}));
}

// ---- reports -------------------------------------------------------------------------------

QString TfrmAnalyzer2::reportsFolder() const
{
    return CurrentProject ? ReportFolder(CurrentProject) : QString();
}

// The name is kept beside the browser because Export needs it on the report page and DeleteHistory
// passes it on.
void TfrmAnalyzer2::showReportFile(const QString &AFileName)
{
    m_shownReport = AFileName;
    wbReport->ShowFile(AFileName);
}

// Makes the report of the page in front and returns its file name, or an empty string if there is
// none; Export and Print stop on that. Comparison and top 10 make their own. On the website page
// the report of one page is written to the data folder but not loaded here. Only the project's
// report goes on to the code after the switch, is shown in wbReport and has the history read
// again.
QString TfrmAnalyzer2::GenerateReport()
{
    switch (PageControl1->currentIndex()) {
    case pgCompare: return tsCompare->GenerateReport();
    case pgTop10: return tsTop10->GenerateReport();
    case pgWebsite: {
        // The page on display goes before the selected one, so the file agrees with the report the
        // user is looking at.
        TSiteCheckUrlItem *item = m_shownPage ? m_shownPage.data() : SelectedItem();
        if (!item || GetDataFolder().isEmpty())
            return {};
        try {
            QDir().mkpath(GetDataFolder());
            return GeneratePageReport(GetDataFolder(), TSeoAnalysedPage{item, item->OptimizationItems()});
        } catch (const vx::Error &e) {
            ShowViewWarning(this, e.message());
            return {};
        }
    }
    default:
        break;
    }
    if (!CurrentProject || m_running)
        return {};
    wbReport->NavigateBlank();
    // Override cursors are stacked, so each way out needs its own restore. On an error it comes
    // before the warning, which would otherwise open under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString file;
    try {
        // An empty list is filled from the saved crawl or with the root page, so the report has a
        // page to describe.
        if (m_manager->XMLUrlItems()->Count() == 0)
            InitProject(CurrentProject);
        TSeoSiteReportInput input;
        input.Project = CurrentProject;
        const TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
        for (int i = 0; i < items->Count(); ++i)
            input.Pages << items->GetItem(i);
        input.Now = vx::Now();
        QDir().mkpath(reportsFolder());
        file = GenerateAnalysisReport(input);
    } catch (const vx::Error &e) {
        QApplication::restoreOverrideCursor();
        ShowViewWarning(this, e.message());
        return {};
    }
    QApplication::restoreOverrideCursor();
    showReportFile(file);
    LoadHistory();
    UpdateActions();
    return file;
}

void TfrmAnalyzer2::LoadHistory()
{
    m_history->SetReports(ProjectReports(CurrentProject, SeoReportPrefix));
    UpdateActions();
}

void TfrmAnalyzer2::DisplayHistory()
{
    const QModelIndex current = lvHistory->currentIndex();
    if (current.isValid() && current.row() < m_history->Reports().size())
        showReportFile(m_history->Reports().at(current.row()).FileName);
}

// The callback blanks the viewer in case the report on display is deleted. The history is read
// again only when the call returns true.
void TfrmAnalyzer2::DeleteHistory()
{
    if (DeleteSelectedReports(this, lvHistory, m_history,
                              text("IDS_1", "Are you sure you want to delete the selected report(s)?"), m_shownReport,
                              [this] { wbReport->load(QUrl(kBlank)); }))
        LoadHistory();
}

void TfrmAnalyzer2::ChooseTemplate()
{
    if (!CurrentProject || !ReportTemplates)
        return;
    TBaseTemplateItem *chosen = SelectTemplate(ReportTemplates->Templates(), CurrentProject->ReportTemplate(), owner(this));
    if (!chosen)
        return;
    // The choice is kept in the project, hence the modified mark. If generating is allowed at the
    // moment, a report with the new template follows at once.
    CurrentProject->SetReportTemplate(chosen->Name);
    CurrentProject->Modified = true;
    if (acGenerate->isEnabled())
        GenerateReport();
}

// May return null, since the comparison and top 10 pages need not have a browser; Print tests for
// it.
TReportBrowser *TfrmAnalyzer2::activeBrowser() const
{
    switch (PageControl1->currentIndex()) {
    case pgWebsite: return wbAnalysis;
    case pgReport: return wbReport;
    case pgCompare: return tsCompare->Browser();
    case pgTop10: return tsTop10->Browser();
    }
    return nullptr;
}

void TfrmAnalyzer2::Print(bool APreview)
{
    TReportBrowser *browser = activeBrowser();
    if (!browser)
        return;
    // The top 10 report is made anew before it is printed, and an empty name cancels the printing.
    // The other pages print what their browser shows.
    if (PageControl1->currentIndex() == pgTop10 && tsTop10->GenerateReport().isEmpty())
        return;
    try {
        if (APreview)
            browser->PrintPreview(owner(this));
        else
            browser->Print(owner(this));
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}

QString TfrmAnalyzer2::ExportTitle() const
{
    const QWidget *page = PageControl1->currentWidget();
    return ExportFileTitle(page ? page->windowTitle() : QString(), PageControl1->widget(pgReport)->windowTitle());
}

void TfrmAnalyzer2::Export(int AKind)
{
    using vx::crawlkit::TExportKind;
    const auto kind = TExportKind(AKind);
    const int page = PageControl1->currentIndex();
    QString report;
    // Starts from the file each page already has; it stays empty if no report was made yet.
    switch (page) {
    case pgWebsite: report = wbAnalysis->CurrentFile(); break;
    case pgReport: report = m_shownReport; break;
    case pgCompare: report = tsCompare->ReportFile(); break;
    case pgTop10: report = tsTop10->ReportFile(); break;
    }
    // PDF needs a fresh report on each page, and so does HTML on the top 10 page. HTML from the
    // website page, for example, uses the file already shown in wbAnalysis.
    if (kind == TExportKind::PDF || (kind == TExportKind::HTML && page == pgTop10)) {
        report = GenerateReport();
        if (report.isEmpty())
            return;
    }
    // Table exports read a model and not a file: the grid on the top 10 page, elsewhere the proxy,
    // which gives the pages in the order the user has sorted them. UpdateActions offers these
    // kinds on the report and top 10 pages only.
    const QAbstractItemModel *table = page == pgTop10 ? static_cast<const QAbstractItemModel *>(tsTop10->GridModel())
                                                      : static_cast<const QAbstractItemModel *>(m_proxy);
    vx::crawlkit::ExportReport(owner(this), kind, ExportTitle(), report, table, TPdfOptions{page != pgTop10, -1}, -1);
}

// ---- pages, actions and status --------------------------------------------------------------

void TfrmAnalyzer2::refillCombos()
{
    tsCompare->RefillURLCombos(m_manager);
    tsTop10->RefillURLCombos(m_manager);
}

// Shows the toolbar and actions that belong to the page in front and then prepares its data. The
// second part is skipped while the view is hidden, so no report is generated during construction
// or by SetActiveView on a hidden view; showEvent calls this again.
void TfrmAnalyzer2::pageChanged()
{
    const int page = PageControl1->currentIndex();
    // Painting is held back while the toolbars and actions change one by one, so the steps between
    // are not drawn.
    setUpdatesEnabled(false);
    tbWebsite->setVisible(page == pgWebsite);
    tbReport->setVisible(page != pgWebsite);
    acViewHistory->setVisible(page == pgReport);
    acCompare->setVisible(page == pgCompare);
    acHideDescription->setVisible(page == pgCompare);
    acAnalyzeTop10->setVisible(page == pgTop10);
    acDisplay->setVisible(page == pgReport);
    acDelete->setVisible(page == pgReport);
    setUpdatesEnabled(true);
    if (isVisible()) {
        switch (page) {
        case pgReport:
            if (CurrentProject && !m_running)
                GenerateReport();
            break;
        case pgCompare:
            tsCompare->RefillURLCombos(m_manager);
            break;
        case pgTop10:
            tsTop10->RefillURLCombos(m_manager);
            tsTop10->RefillEngineCombo();
            break;
        }
    }
    // Each page has a help context of its own: page 2 gives 3002.
    SetHelpContext(3000 + page);
    UpdateActions();
}

// Derives the state of the actions from m_running, the selection, the page in front and the open
// project, so it has to be called after any of these changes. The result is more than display:
// GenerateReport is started elsewhere only if acGenerate is enabled, and EditHTML relies on
// acEditHTML.
void TfrmAnalyzer2::UpdateActions()
{
    const int page = PageControl1->currentIndex();
    const TSiteCheckUrlItem *item = SelectedItem();
    acStartAnalysis->setEnabled(!m_running);
    acCustomAnalysis->setEnabled(!m_running);
    acRescan->setEnabled(!m_running);
    acStopScan->setEnabled(m_running);
    acOpenURL->setEnabled(!m_running && item);
    acCopyURL->setEnabled(item != nullptr);
    acReanalyze->setEnabled(!m_running && item);
    acFindURL->setEnabled(m_proxy->rowCount() > 0);
    acResetKeywords->setEnabled(!m_running && m_model->rowCount() > 0);
    // Builds on acOpenURL, which therefore has to be set first: a selected page and no crawl, and
    // in addition a project with access to its files.
    acEditHTML->setEnabled(acOpenURL->isEnabled() && projectHasFileAccess());
    // html also decides about generating and printing, while tables stands for CSV, Excel and
    // Word. With 10 pages in the list the report page sets all three; a comparison with items sets
    // html and pdf only.
    bool html = false, pdf = false, tables = false;
    switch (page) {
    case pgWebsite:
        html = pdf = wbAnalysis->HasReport();
        break;
    case pgReport:
        html = pdf = tables = m_model->rowCount() > 0;
        break;
    case pgCompare:
        html = pdf = tsCompare->HasItems();
        break;
    case pgTop10:
        html = pdf = tables = tsTop10->HasItems();
        break;
    }
    acExportHTML->setEnabled(html);
    acExportPDF->setEnabled(pdf);
    for (QAction *a : {acExportCSV, acExportExcel, acExportWord})
        a->setEnabled(tables);
    acGenerate->setEnabled(html && !m_running);
    acPrint->setEnabled(html);
    acPrintPreview->setEnabled(html);
    acTemplate->setEnabled(CurrentProject != nullptr);
    const bool comparing = tsCompare->Running() || tsTop10->Running();
    acCompare->setEnabled(!comparing && tsCompare->CanCompare());
    acFromSERP->setEnabled(!comparing && tsTop10->CanAnalyseFromSERP());
    acListOfCompetitors->setEnabled(!comparing && tsTop10->CanAnalyseCompetitors());
    // Follows acFromSERP because a click on the button runs the same analysis.
    acAnalyzeTop10->setEnabled(acFromSERP->isEnabled());
    // A disabled button says what is missing.
    const auto explain = [](QAction *AAction, const QString &AMissing, bool ABusy) {
        // The ampersand that marks the shortcut letter is removed for the tooltip. The missing
        // input is added after a colon, except during a run, when the action is disabled for
        // another reason.
        const QString plain = AAction->text().remove(QLatin1Char('&'));
        AAction->setToolTip(AMissing.isEmpty() || ABusy ? plain : plain + QStringLiteral(": ") + AMissing);
    };
    explain(acCompare, tsCompare->MissingForCompare(), comparing);
    explain(acFromSERP, tsTop10->MissingForTop10(false), comparing);
    explain(acAnalyzeTop10, tsTop10->MissingForTop10(false), comparing);
    explain(acListOfCompetitors, tsTop10->MissingForTop10(true), comparing);
    const bool historyRow = lvHistory->selectionModel() && lvHistory->selectionModel()->hasSelection();
    acDisplay->setEnabled(historyRow);
    acDelete->setEnabled(historyRow);
}

// Builds the text for the page in front and keeps it in m_statusText. The main window gets it only
// while this view is visible, so a load that ends in a hidden view does not overwrite the status
// of another one.
void TfrmAnalyzer2::UpdateStatusText()
{
    const QString none = text("IDS_NA", "N/A");
    // A report not made yet and a file deleted since both give N/A in place of an empty date.
    const auto fileDate = [&none](const QString &file) {
        const QFileInfo info(file);
        return file.isEmpty() || !info.exists() ? none : info.lastModified().toString(DateTimeFormat);
    };
    const QString created = text("IDS_307", "Report created on: %s");
    switch (PageControl1->currentIndex()) {
    case pgWebsite: {
        // Values up to 1.0 count as not analyzed and are shown as N/A.
        const TDateTime last = m_manager->LastAnalyzed;
        m_statusText = vx::formatMessage(text("IDS_305", "Analyzed documents: %d; Last analyzed: %s"),
                                         {QString::number(m_manager->XMLUrlItems()->Count()),
                                          last > 1.0 ? vx::toQDateTime(last).toString(DateTimeFormat) : none});
        break;
    }
    case pgReport:
        m_statusText = vx::formatMessage(created, {fileDate(wbReport->CurrentFile())});
        break;
    case pgCompare:
        m_statusText = vx::formatMessage(created, {fileDate(tsCompare->Browser() ? tsCompare->Browser()->CurrentFile() : QString())});
        break;
    case pgTop10: {
        const TDateTime last = tsTop10->LastTop10Time();
        m_statusText = vx::formatMessage(created, {last > 0 ? vx::toQDateTime(last).toString(DateTimeFormat) : none});
        break;
    }
    }
    if (frmMain && isVisible())
        frmMain->SetStatusText(1, m_statusText);
}
