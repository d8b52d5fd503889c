/*
 * Lets the user collect, verify, filter and report the pages that link to the project's site. The
 * analyzer's manager holds the items; m_model presents them, and m_proxy applies m_filter to what
 * the tree, the report and the text export use, while the summary counts the whole list. A
 * verification needs ConfigureCrawl, then prepared items, then startVerification; the manager's
 * signals come back through itemUpdated for one item and scanCompleted for the run. After a change
 * to the list, RefreshProject must run before UpdateStatusBar, which formats the statistics that
 * it leaves in m_stats.
 */
#include "offpage/ztBackLinks.h"

#include "core/Html2Pdf.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztUtilsText.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztInputQueryDlg.h"
#include "core/ztMainFormIntf.h"
#include "core/ztOptionsForm.h"
#include "core/ztReportHistory.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsExport.h"
#include "core/ztUtilsExt.h"
#include "offpage/ztBackLinksAnalyzer.h"
#include "offpage/ztBackLinksCharts.h"
#include "offpage/ztBackLinksImportWizard.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/ThisAndThat.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztFetchURL.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

// The constructor points this at the newest form, and the destructor clears it only while it still
// points at the form being destroyed.
TfrmBackLinks *frmBackLinks = nullptr;

namespace {
const QString kBackLinksSection = QStringLiteral("Tools/Back Links");

QAction *action(QObject *parent, const char *name, const QString &text, bool checkable = false)
{
    auto *a = new QAction(text, parent);
    // The object name has a use beyond lookup: buildFilter derives the names of its buttons from
    // it and relies on the two-letter prefix.
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}

// A page with a tool bar above its content; the layout takes the content.
QToolBar *pageWithToolBar(QWidget *parent, const char *name, QWidget *&page, QVBoxLayout *&layout)
{
    page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(page);
    bar->setObjectName(QString::fromLatin1(name));
    layout->addWidget(bar);
    return bar;
}

QWidget *dialogParent(QWidget *self)
{
    return frmMain ? frmMain->Window() : self;
}
} // namespace

// A replaceable hook for both the open and the save dialog. Its callers take an empty string as a
// cancelled dialog and do nothing.
std::function<QString(QWidget *, const QString &, const QString &, bool)> TfrmBackLinks::AskFilterFile =
    [](QWidget *parent, const QString &caption, const QString &filter, bool save) {
        const QString start = g_DocumentsPath;
        return save ? QFileDialog::getSaveFileName(parent, caption, start, filter)
                    : QFileDialog::getOpenFileName(parent, caption, start, filter);
    };

// A replaceable hook whose text is both the preset and the answer. The default dialog asks for the
// text alone, so it always reports a downward search that ignores case; a replacement may set
// either flag differently. Empty text counts as a cancel.
std::function<bool(QWidget *, QString &, bool &, bool &)> TfrmBackLinks::AskFind =
    [](QWidget *parent, QString &text, bool &down, bool &matchCase) {
        bool ok = false;
        text = QInputDialog::getText(parent, QObject::tr("Find Backlink"), QObject::tr("Find what:"),
                                     QLineEdit::Normal, text, &ok);
        down = true;
        matchCase = false;
        return ok && !text.isEmpty();
    };

// The argument is the preset on entry and the user's answer on return; false means that the answer
// must not be used.
std::function<bool(QString &)> TfrmBackLinks::AskURL = [](QString &url) {
    return ShowInputQuery(QObject::tr("Add URL"), QObject::tr("Enter URL:"), url);
};

bool TBacklinksProxy::filterAcceptsRow(int ARow, const QModelIndex &AParent) const
{
    // Child rows pass without a test, so a top-level row that is accepted keeps whatever stands
    // below it. With the filter not applied the conditions stay stored but hide nothing.
    if (!Filter || !Filter->Applied || AParent.isValid())
        return true;
    const auto *model = qobject_cast<const TCrawlItemModel *>(sourceModel());
    const TXMLUrlItem *item = model ? model->ItemAt(model->index(ARow, 0, AParent)) : nullptr;
    // A row without an item has nothing to test against the conditions and stays visible.
    return !item || Filter->Accepts(item);
}

// The order of construction matters. The analyzer comes first because the model and the progress
// object use its manager. buildSummary precedes buildList because the report page, built inside
// buildList, adds its export action to the summary's tool bar. UpdateActions comes last because it
// reads the proxy, the tabs and nearly all the actions.
TfrmBackLinks::TfrmBackLinks(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmBackLinks"));
    setWindowTitle(tr("Backlinks Analyzer"));
    m_analyzer = new TBackLinksAnalyzer(QString(), this);
    m_model = new TCrawlItemModel(this);
    m_model->SetColumns(BacklinkColumnCaptions());
    m_model->SetShowChecks(false);
    // One callback serves all the roles, so the text on display and the key used for sorting can
    // differ for the same cell. An empty QVariant leaves a role unset.
    m_model->CellData = [](const TCrawlRow &row, int column, int role) -> QVariant {
        if (!row.Item)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return BacklinkCellText(row.Item, column);
        case TCrawlItemModel::SortRole: return BacklinkSortKey(row.Item, column);
        case Qt::TextAlignmentRole: return BacklinkColumnAlignment(column);
        case Qt::DecorationRole:
            // Icons belong to the first column. The content type is searched rather than compared,
            // so "text/html; charset=utf-8" matches as well; a completed PDF with no target keeps
            // its ordinary icon because the missing link is an error for HTML pages alone.
            if (column != 0)
                return {};
            // A verified page without a link to the site shows the error icon.
            if (row.Item->Status == tsCompleted && row.Item->Target.isEmpty()
                && row.Item->ContentType.contains(QLatin1String("text/html")))
                return QIcon::fromTheme(QStringLiteral("dialog-error"));
            return CrawlItemIcon(row.Item);
        }
        return {};
    };
    m_model->SetManager(m_analyzer->Manager());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(Pages);
    buildSummary();
    buildList();

    m_progress = new TCrawlProgress(this, m_analyzer->Manager(), tr("Backlinks Analyzer"));
    // The signal's flag is dropped: the same clean-up runs whichever value the run ended with.
    connect(m_progress, &TCrawlProgress::Completed, this, [this](bool) { scanCompleted(); });
    connect(m_analyzer->Manager(), &TLinkCheckManager::OnUpdateTreeNode, this,
            [this](TXMLUrlItem *item, void *) { itemUpdated(item); });
    frmBackLinks = this;
    UpdateActions();
}

TfrmBackLinks::~TfrmBackLinks()
{
    // Stopped first, while the form and its child objects still exist, because the manager's
    // signals lead back into this form.
    m_analyzer->Manager()->Stop();
    if (frmBackLinks == this)
        frmBackLinks = nullptr;
}

void TfrmBackLinks::buildSummary()
{
    QWidget *page = nullptr;
    QVBoxLayout *v = nullptr;
    tbSummary = pageWithToolBar(Pages, "tbSummary", page, v);
    acPageRankDiagram = action(this, "acPageRankDiagram", tr("PageRank Diagram"), true);
    acDomainAuthorityDiagram = action(this, "acDomainAuthorityDiagram", tr("Domain Authority Diagram"), true);
    acGeography = action(this, "acGeography", tr("Geography of Backlinks"), true);
    acNoFollowDiagram = action(this, "acNoFollowDiagram", tr("NoFollow Diagramm"), true);
    // The actions are checked before their toggled signals are connected at the end of this
    // method, so the check marks agree with the panels, which start visible, without a handler
    // running.
    for (QAction *a : {acPageRankDiagram, acDomainAuthorityDiagram, acNoFollowDiagram, acGeography}) {
        a->setChecked(true);
        tbSummary->addAction(a);
    }

    auto *grid = new QSplitter(Qt::Vertical, page);
    v->addWidget(grid, 1);
    auto *row1 = new QSplitter(Qt::Horizontal, grid);
    auto *row2 = new QSplitter(Qt::Horizontal, grid);
    lvStatistics = new QTreeView(row1);
    lvStatistics->setObjectName(QStringLiteral("lvStatistics"));
    lvStatistics->setRootIsDecorated(false);
    m_statsModel = new QStandardItemModel(0, 2, this);
    m_statsModel->setHorizontalHeaderLabels({tr("Statistics"), tr("Value")});
    lvStatistics->setModel(m_statsModel);
    lvStatistics->header()->resizeSection(0, 190);
    lvStatistics->header()->setStretchLastSection(true);
    lvStatistics->setMinimumWidth(280);
    pnPageRank = new TBacklinkPyramid(row1);
    pnPageRank->setObjectName(QStringLiteral("pnPageRank"));
    pnDomainAuthority = new TBacklinkPyramid(row1);
    pnDomainAuthority->setObjectName(QStringLiteral("pnDomainAuthority"));

    auto *noFollowChart = new QChart;
    m_noFollowPie = new QPieSeries(noFollowChart);
    // The chart takes ownership of the series and the chart view takes ownership of the chart, so
    // m_noFollowPie stays valid as long as the view. RefreshProject refills this same series
    // instead of making a new one.
    noFollowChart->addSeries(m_noFollowPie);
    noFollowChart->setTitle(tr("NoFollow Backlinks"));
    noFollowChart->legend()->setAlignment(Qt::AlignRight);
    auto *noFollowView = new QChartView(noFollowChart, row2);
    noFollowView->setRenderHint(QPainter::Antialiasing);
    pnNoFollow = noFollowView;
    pnNoFollow->setObjectName(QStringLiteral("pnNoFollow"));

    pnGeography = new QWidget(row2);
    pnGeography->setObjectName(QStringLiteral("pnGeography"));
    auto *geo = new QHBoxLayout(pnGeography);
    geo->setContentsMargins(0, 0, 0, 0);
    lvCountries = new QTreeView(pnGeography);
    lvCountries->setObjectName(QStringLiteral("lvCountries"));
    lvCountries->setRootIsDecorated(false);
    lvCountries->setSortingEnabled(true);
    m_countryModel = new QStandardItemModel(0, 3, this);
    m_countryModel->setHorizontalHeaderLabels({tr("Country"), tr("Links"), tr("Share")});
    // Sorting reads the UserRole value that RefreshProject stores in each cell. Sorted as display
    // text, 10 links would come before 9.
    m_countryModel->setSortRole(Qt::UserRole);
    lvCountries->setModel(m_countryModel);
    auto *countryChart = new QChart;
    m_countryPie = new QPieSeries(countryChart);
    countryChart->addSeries(m_countryPie);
    countryChart->setTitle(tr("Geographical Origin of Backlinks"));
    countryChart->legend()->setAlignment(Qt::AlignRight);
    auto *countryView = new QChartView(countryChart, pnGeography);
    countryView->setRenderHint(QPainter::Antialiasing);
    geo->addWidget(lvCountries, 1);
    geo->addWidget(countryView, 1);

    connect(acPageRankDiagram, &QAction::toggled, pnPageRank, &QWidget::setVisible);
    connect(acDomainAuthorityDiagram, &QAction::toggled, pnDomainAuthority, &QWidget::setVisible);
    connect(acNoFollowDiagram, &QAction::toggled, pnNoFollow, &QWidget::setVisible);
    connect(acGeography, &QAction::toggled, pnGeography, &QWidget::setVisible);
    Pages->addWidget(page);
}

// Builds the Analysis tab, then the Report tab, and connects the signals last. The filter panel,
// the column menus and the report page add their own parts to widgets that are created here, so
// they are called only once the tool bar, the tree and the proxy exist.
void TfrmBackLinks::buildList()
{
    pcList = new QTabWidget(Pages);
    pcList->setObjectName(QStringLiteral("pcList"));

    // Analysis tab: tool bar, list, filter panel.
    QWidget *analysis = nullptr;
    QVBoxLayout *v = nullptr;
    tbList = pageWithToolBar(pcList, "tbList", analysis, v);

    acRetrieve = action(this, "acRetrieve", tr("Retrieve Backlinks"));
    acOmitInternal = action(this, "acOmitInternal", tr("External only"), true);
    acAutoAnalyze = action(this, "acAutoAnalyze", tr("Analyze Automatically"), true);
    acSources = action(this, "acSources", tr("Backlinks Sources"));
    acWebmasterTools = action(this, "acWebmasterTools", tr("Google Webmaster Tools"));
    acAnalyzeAll = action(this, "acAnalyzeAll", tr("Analyze All"));
    acAnalyzeSelected = action(this, "acAnalyzeSelected", tr("Analyze Selected"));
    acAddBacklink = action(this, "acAddBacklink", tr("Add Backlink"));
    acAddBacklink->setShortcut(QKeySequence(Qt::Key_Insert));
    acDeleteBacklink = action(this, "acDeleteBacklink", tr("Delete Backlink"));
    acDeleteBacklink->setShortcut(QKeySequence::Delete);
    acDeleteInvalid = action(this, "acDeleteInvalid", tr("Delete invalid URLs"));
    acEditBacklink = action(this, "acEditBacklink", tr("Edit Backlink"));
    acEditBacklink->setShortcut(QKeySequence(Qt::Key_F2));
    acProperties = action(this, "acProperties", tr("Properties"));
    acOpenBacklink = action(this, "acOpenBacklink", tr("Open Backlink"));
    acCopyBacklink = action(this, "acCopyBacklink", tr("Copy Backlink"));
    acCopyBacklink->setShortcut(QKeySequence::Copy);
    acFindBacklink = action(this, "acFindBacklink", tr("Find Backlink"));
    acFindBacklink->setShortcut(QKeySequence::Find);
    acImport = action(this, "acImport", tr("Import"));
    acFilter = action(this, "acFilter", tr("Filter"), true);
    acExpandAll = action(this, "acExpandAll", tr("Expand All"));
    acCollapseAll = action(this, "acCollapseAll", tr("Collapse All"));
    auto *retrieveMenu = new QMenu(this);
    retrieveMenu->addActions({acOmitInternal, acAutoAnalyze});
    retrieveMenu->addSeparator();
    retrieveMenu->addActions({acSources, acWebmasterTools});
    // The menu hangs on the arrow part of the button: a click on the button itself retrieves, and
    // the arrow opens the options and the other sources.
    acRetrieve->setMenu(retrieveMenu);
    tbList->addAction(acRetrieve);
    if (auto *b = qobject_cast<QToolButton *>(tbList->widgetForAction(acRetrieve)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    tbList->addActions({acAnalyzeAll, acAnalyzeSelected});
    tbList->addSeparator();
    tbList->addActions({acAddBacklink, acEditBacklink, acDeleteBacklink, acDeleteInvalid, acImport});
    tbList->addSeparator();
    tbList->addActions({acProperties, acOpenBacklink, acFindBacklink, acFilter});
    for (QAction *a : {acCopyBacklink, acExpandAll, acCollapseAll})
        addAction(a);

    auto *splitter = new QSplitter(Qt::Horizontal, analysis);
    splitter->setObjectName(QStringLiteral("spFilter"));
    v->addWidget(splitter, 1);
    vtBackLinks = NewCrawlTree(splitter, QStringLiteral("vtBackLinks"), m_model);
    m_proxy = new TBacklinksProxy(vtBackLinks);
    // The proxy keeps a pointer to the form's own filter, not a copy. A change in m_filter is
    // therefore what the next test of a row sees, but rows already tested stay as they are until
    // Refilter is called.
    m_proxy->Filter = &m_filter;
    m_proxy->setSourceModel(m_model);
    // The proxy replaces the model given to NewCrawlTree. Setting a model also gives the view a
    // new selection model, so the selectionChanged connection further down must come after this
    // line.
    vtBackLinks->setModel(m_proxy);
    // F2 and a double click open dialogs in this view, so in-place editing stays off.
    vtBackLinks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtBackLinks->setContextMenuPolicy(Qt::ActionsContextMenu);
    vtBackLinks->addActions({acAnalyzeSelected, acAddBacklink, acEditBacklink, acDeleteBacklink, acProperties,
                             acOpenBacklink, acCopyBacklink, acFindBacklink});
    const QList<int> widths = BacklinkColumnWidths();
    for (int c = 0; c < widths.size(); ++c)
        vtBackLinks->header()->resizeSection(c, widths[c]);
    splitter->addWidget(vtBackLinks);
    buildColumnMenus();
    buildFilter();
    splitter->addWidget(pnFilter);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({800, 380});
    pnFilter->setVisible(false);
    pcList->addTab(analysis, tr("Analysis"));
    buildReport();
    Pages->addWidget(pcList);

    connect(acRetrieve, &QAction::triggered, this, &TfrmBackLinks::RetrieveBacklinks);
    // These two toggles write the process-wide settings at once; SaveSettings later stores the
    // state of the actions.
    connect(acOmitInternal, &QAction::toggled, this, [](bool on) { g_BacklinksOmitInternal = on; });
    connect(acAutoAnalyze, &QAction::toggled, this, [](bool on) { g_BacklinksAuto = on; });
    connect(acSources, &QAction::triggered, this, [] { ShowOptionsDialog(5); });
    connect(acWebmasterTools, &QAction::triggered, this, &TfrmBackLinks::ImportWebmasterConsole);
    connect(acAnalyzeAll, &QAction::triggered, this, &TfrmBackLinks::AnalyzeAll);
    connect(acAnalyzeSelected, &QAction::triggered, this, &TfrmBackLinks::AnalyzeSelected);
    connect(acAddBacklink, &QAction::triggered, this, &TfrmBackLinks::AddBacklink);
    connect(acDeleteBacklink, &QAction::triggered, this, &TfrmBackLinks::DeleteBacklinks);
    connect(acDeleteInvalid, &QAction::triggered, this, &TfrmBackLinks::DeleteInvalid);
    connect(acEditBacklink, &QAction::triggered, this, &TfrmBackLinks::editBacklink);
    connect(acProperties, &QAction::triggered, this, &TfrmBackLinks::EditProperties);
    connect(vtBackLinks, &QTreeView::doubleClicked, this, &TfrmBackLinks::EditProperties);
    // Opens one browser page for each selected row, whereas the copy action below takes the
    // address of the first selected row alone.
    connect(acOpenBacklink, &QAction::triggered, this, [this] {
        for (TXMLUrlItem *item : selectedItems())
            OpenInHTMLBrowser(item->Loc);
    });
    connect(acCopyBacklink, &QAction::triggered, this, [this] {
        const QList<TXMLUrlItem *> items = selectedItems();
        if (!items.isEmpty())
            QApplication::clipboard()->setText(items.first()->Loc);
    });
    connect(acFindBacklink, &QAction::triggered, this, &TfrmBackLinks::findBacklink);
    connect(acImport, &QAction::triggered, this, &TfrmBackLinks::ImportFile);
    connect(acFilter, &QAction::toggled, pnFilter, &QWidget::setVisible);
    connect(acExpandAll, &QAction::triggered, vtBackLinks, &QTreeView::expandAll);
    connect(acCollapseAll, &QAction::triggered, vtBackLinks, &QTreeView::collapseAll);
    // The selection decides which actions are enabled, so they are worked out again after each
    // change of it.
    connect(vtBackLinks->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmBackLinks::UpdateActions);
    // Connected after both tabs were added, because adding the first tab to an empty tab widget
    // changes the current index and would run this handler during construction. Each later switch
    // to the Report tab writes a new report while a project is open, so the page matches the list
    // at that moment.
    connect(pcList, &QTabWidget::currentChanged, this, [this](int index) {
        tbList->setVisible(index == 0);
        if (index == 1 && CurrentProject)
            GenerateReport();
        UpdateActions();
    });
}

void TfrmBackLinks::buildColumnMenus()
{
    pmVisibleColumns = new QMenu(tr("Visible Columns"), this);
    pmVisibleColumns->setObjectName(QStringLiteral("pmVisibleColumns"));
    pmFixedColumns = new QMenu(tr("Fixed Columns"), this);
    pmFixedColumns->setObjectName(QStringLiteral("pmFixedColumns"));
    const QStringList captions = BacklinkColumnCaptions();
    // The position of an action in either menu equals its column number. LoadSettings depends on
    // this when it fetches the action for column c with actions().at(c), so no separator or other
    // entry may be put in between.
    for (int c = 0; c < captions.size(); ++c) {
        QAction *visible = pmVisibleColumns->addAction(captions[c]);
        visible->setCheckable(true);
        // Checked before the connection is made, so building the menu does not touch the header.
        visible->setChecked(true);
        connect(visible, &QAction::toggled, this, [this, c](bool on) { vtBackLinks->header()->setSectionHidden(c, !on); });
        QAction *fixed = pmFixedColumns->addAction(captions[c]);
        fixed->setCheckable(true);
        // m_fixed is brought up to date before the columns are arranged, since ArrangeFixedColumns
        // works from that set and not from the check marks.
        connect(fixed, &QAction::toggled, this, [this, c](bool on) {
            if (on)
                m_fixed.insert(c);
            else
                m_fixed.remove(c);
            ArrangeFixedColumns();
        });
    }
    auto *view = new QMenu(tr("View"), this);
    view->addMenu(pmVisibleColumns);
    view->addMenu(pmFixedColumns);
    auto *acView = action(this, "acView", tr("View"));
    acView->setMenu(view);
    tbList->addAction(acView);
    if (auto *b = qobject_cast<QToolButton *>(tbList->widgetForAction(acView)))
        b->setPopupMode(QToolButton::InstantPopup);
    vtBackLinks->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vtBackLinks->header(), &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &p) { view->popup(vtBackLinks->header()->mapToGlobal(p)); });
}

void TfrmBackLinks::ArrangeFixedColumns()
{
    // Rebuilds the whole column order from m_fixed, so releasing a column sends it back among the
    // others and any order made by dragging is replaced.
    QHeaderView *h = vtBackLinks->header();
    // Fixed columns first in their index order, the others at their own places after them.
    QList<int> order(m_fixed.begin(), m_fixed.end());
    std::sort(order.begin(), order.end());
    for (int c = 0; c < bcColumnCount; ++c)
        if (!m_fixed.contains(c))
            order << c;
    // moveSection takes visual positions, which shift with every move, so the current one is
    // looked up each time. Filling from the left never disturbs a finished place: with columns 1
    // and 4 fixed out of five, 0 1 2 3 4 becomes 1 0 2 3 4 and then 1 4 0 2 3.
    for (int pos = 0; pos < order.size(); ++pos)
        h->moveSection(h->visualIndex(order[pos]), pos);
    // Fixed columns that together are wider than the visible area are each cut to three quarters,
    // once per call. In an area of 600, widths of 400 and 300 become 300 and 225, so 525 in all.
    // Hidden columns have size 0 and add nothing.
    int width = 0;
    for (int c : std::as_const(m_fixed))
        width += h->sectionSize(c);
    if (width > vtBackLinks->viewport()->width())
        for (int c : std::as_const(m_fixed))
            h->resizeSection(c, h->sectionSize(c) * 3 / 4);
}

void TfrmBackLinks::buildFilter()
{
    pnFilter = new QWidget;
    pnFilter->setObjectName(QStringLiteral("pnFilter"));
    auto *v = new QVBoxLayout(pnFilter);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Condition:"), pnFilter));
    cbLogic = new QComboBox(pnFilter);
    cbLogic->setObjectName(QStringLiteral("cbLogic"));
    // The order is part of the logic: readFilterRows takes index 1 as OR, and rebuildFilterRows
    // sets the same index.
    cbLogic->addItems({tr("AND"), tr("OR")});
    top->addWidget(cbLogic, 1);
    v->addLayout(top);
    auto *rows = new QWidget(pnFilter);
    m_filterRows = new QVBoxLayout(rows);
    m_filterRows->setContentsMargins(0, 0, 0, 0);
    // The stretch must remain the last entry of the layout, because addFilterRow inserts before
    // the last entry.
    m_filterRows->addStretch(1); // rows stand at the top
    auto *scroll = new QScrollArea(pnFilter);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    v->addWidget(scroll, 1);
    acAddCondition = action(this, "acAddCondition", tr("Add new condition"));
    acApplyFilter = action(this, "acApplyFilter", tr("Apply Filter"));
    acCancelFilter = action(this, "acCancelFilter", tr("Cancel"));
    acLoadFilter = action(this, "acLoadFilter", tr("Load Filter..."));
    acSaveFilter = action(this, "acSaveFilter", tr("Save Filter..."));
    for (QAction *a : {acAddCondition, acApplyFilter, acCancelFilter, acLoadFilter, acSaveFilter}) {
        auto *b = new QPushButton(a->text(), pnFilter);
        // Replaces the action's prefix, so acApplyFilter gives btApplyFilter.
        b->setObjectName(QStringLiteral("bt") + a->objectName().mid(2));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        v->addWidget(b);
    }
    connect(acAddCondition, &QAction::triggered, this, [this] {
        // Reads the panel first: m_filter may lag behind what the user has typed, and the blank
        // row has to follow the current ones. The other row widgets are left alone, so their input
        // is kept.
        readFilterRows();
        m_filter.Rows.append(TBacklinkFilterRow{});
        addFilterRow(m_filter.Rows.last());
    });
    connect(acApplyFilter, &QAction::triggered, this, [this] { ApplyFilter(true); });
    connect(acCancelFilter, &QAction::triggered, this, [this] { ApplyFilter(false); });
    const QString filter = tr("Filter Files (*.filter)") + QStringLiteral(";;") + tr("All Files (*)");
    connect(acLoadFilter, &QAction::triggered, this, [this, filter] {
        const QString file = AskFilterFile(dialogParent(this), tr("Load Filter..."), filter, false);
        if (!file.isEmpty())
            LoadFilter(file);
    });
    connect(acSaveFilter, &QAction::triggered, this, [this, filter] {
        QString file = AskFilterFile(dialogParent(this), tr("Save Filter..."), filter, true);
        if (file.isEmpty())
            return;
        // A name without a suffix gets one, so "links" becomes "links.filter" while "links.txt"
        // stays. This happens after the dialog has closed, on the name that it returned.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".filter");
        SaveFilter(file);
    });
    // m_filter has no rows at this point, so this call creates the one blank row that the panel
    // starts with.
    rebuildFilterRows();
}

// Builds the widgets for one condition from ARow. The row's data lives in the widgets from then
// on: ARow is not kept, and readFilterRows finds the controls again by the object names set here,
// so a name changed here must be changed there too.
void TfrmBackLinks::addFilterRow(const TBacklinkFilterRow &ARow)
{
    auto *row = new QWidget;
    auto *h = new QGridLayout(row);
    h->setContentsMargins(0, 0, 0, 6);
    auto *column = new QComboBox(row);
    column->setObjectName(QStringLiteral("cbColumn"));
    column->addItems(BacklinkColumnCaptions());
    auto *condition = new QComboBox(row);
    condition->setObjectName(QStringLiteral("cbCondition"));
    auto *value = new QLineEdit(ARow.Value, row);
    value->setObjectName(QStringLiteral("edValue"));
    auto *remove = new QPushButton(tr("Remove"), row);
    remove->setObjectName(QStringLiteral("btRemove"));
    // Two lines a row, so the panel stays narrow.
    h->addWidget(column, 0, 0);
    h->addWidget(condition, 0, 1);
    h->addWidget(value, 1, 0);
    h->addWidget(remove, 1, 1);
    h->setColumnStretch(0, 1);
    h->setColumnStretch(1, 1);
    // The conditions on offer depend on the column, so an entry's position says nothing about its
    // meaning. Each entry therefore carries its condition code as item data, and the wanted code
    // is searched for; a code that the column does not offer falls back to the first entry.
    const auto fillConditions = [condition](int col, int selected) {
        condition->clear();
        const QStringList names = BacklinkConditionNames();
        for (int code : BacklinkConditionsFor(col))
            condition->addItem(names[code], code);
        const int at = condition->findData(selected);
        condition->setCurrentIndex(at >= 0 ? at : 0);
    };
    // Set before the change signal is connected, so the list is filled once, with the stored
    // condition selected.
    column->setCurrentIndex(ARow.Column);
    fillConditions(ARow.Column, ARow.Condition);
    // The code -1 stands for no wanted condition: a change of column starts at the first condition
    // offered. Using the row as context ends the connection together with the row.
    connect(column, &QComboBox::currentIndexChanged, row, [fillConditions](int col) { fillConditions(col, -1); });
    // The last remaining row is emptied but kept, so the panel always offers a row to type in. A
    // removed row leaves the list at once and is destroyed later, because the button whose click
    // is being handled is a child of that row.
    connect(remove, &QPushButton::clicked, this, [this, row, value] {
        value->clear();
        if (m_filterRowWidgets.size() > 1) {
            m_filterRowWidgets.removeOne(row);
            row->deleteLater();
        }
        // Updates m_filter without filtering again; the list follows when the filter is next
        // applied.
        readFilterRows();
    });
    m_filterRows->insertWidget(m_filterRows->count() - 1, row);
    m_filterRowWidgets.append(row);
}

// Makes the panel the source of m_filter: the logic and all the rows are replaced, while Applied
// is left as it was. It reads m_filterRowWidgets, whose order is the order in which the conditions
// are stored.
void TfrmBackLinks::readFilterRows()
{
    m_filter.OrLogic = cbLogic->currentIndex() == 1;
    m_filter.Rows.clear();
    for (QWidget *row : std::as_const(m_filterRowWidgets)) {
        TBacklinkFilterRow r;
        r.Column = row->findChild<QComboBox *>(QStringLiteral("cbColumn"))->currentIndex();
        r.Condition = row->findChild<QComboBox *>(QStringLiteral("cbCondition"))->currentData().toInt();
        r.Value = row->findChild<QLineEdit *>(QStringLiteral("edValue"))->text();
        m_filter.Rows.append(r);
    }
}

// The opposite direction of readFilterRows: throws the row widgets away and builds new ones from
// m_filter. Input that was not read before is lost. The rows are deleted directly, so this must
// not be called from a signal of a control inside a row.
void TfrmBackLinks::rebuildFilterRows()
{
    for (QWidget *row : std::as_const(m_filterRowWidgets))
        delete row;
    m_filterRowWidgets.clear();
    // An empty filter gets one blank row in m_filter itself, so the stored rows and the widgets
    // stay equal in number.
    if (m_filter.Rows.isEmpty())
        m_filter.Rows.append(TBacklinkFilterRow{});
    cbLogic->setCurrentIndex(m_filter.OrLogic ? 1 : 0);
    for (const TBacklinkFilterRow &row : std::as_const(m_filter.Rows))
        addFilterRow(row);
}

void TfrmBackLinks::buildReport()
{
    QWidget *page = nullptr;
    QVBoxLayout *v = nullptr;
    tbReport = pageWithToolBar(pcList, "tbReport", page, v);
    acGenerate = action(this, "acGenerate", tr("Generate"));
    acGenerate->setShortcut(QKeySequence::Refresh);
    auto *acTemplate = action(this, "acTemplate", tr("Template"));
    // The menu of stored report templates; choosing one makes it the project's.
    auto *templates = new QMenu(this);
    // Filled anew on each opening, so templates added or removed since the last time are taken
    // into account. Without a main window the menu stays empty.
    connect(templates, &QMenu::aboutToShow, this, [templates] {
        templates->clear();
        if (frmMain)
            frmMain->LoadReportTempates(templates);
    });
    connect(templates, &QMenu::triggered, this, [this] {
        // A new template changes the report at once only when the Report tab is open; otherwise
        // the next switch to that tab generates one with a project open.
        if (pcList->currentIndex() == 1)
            GenerateReport();
    });
    acTemplate->setMenu(templates);
    acPrintPreview = action(this, "acPrintPreview", tr("Print Preview"));
    acPrint = action(this, "acPrint", tr("Print"));
    acPrint->setShortcut(QKeySequence::Print);
    acHistory = action(this, "acHistory", tr("History"), true);
    acHistory->setChecked(true);
    acDisplay = action(this, "acDisplay", tr("Display"));
    acDelete = action(this, "acDelete", tr("Delete"));
    auto *exportMenu = new QMenu(this);
    acExportHTML = exportMenu->addAction(tr("to HTML File"));
    acExportPDF = exportMenu->addAction(tr("to PDF File"));
    acExportCSV = exportMenu->addAction(tr("to CSV File"));
    acExportExcel = exportMenu->addAction(tr("to MS Excel Spreadsheet"));
    acExportWord = exportMenu->addAction(tr("to MS Word Document"));
    acExportText = exportMenu->addAction(tr("to Text File"));
    auto *acExport = action(this, "acExport", tr("Export"));
    acExport->setMenu(exportMenu);
    tbReport->addActions({acGenerate, acTemplate, acPrintPreview, acPrint, acExport, acHistory});
    // Template and Export have no handler of their own, so a click anywhere on these buttons has
    // to open the menu.
    if (auto *b = qobject_cast<QToolButton *>(tbReport->widgetForAction(acTemplate)))
        b->setPopupMode(QToolButton::InstantPopup);
    if (auto *b = qobject_cast<QToolButton *>(tbReport->widgetForAction(acExport)))
        b->setPopupMode(QToolButton::InstantPopup);
    // The summary's band exports the list too.
    tbSummary->addSeparator();
    // The same action stands on both tool bars, so the two buttons share one menu and the enabled
    // states set in UpdateActions.
    tbSummary->addAction(acExport);

    auto *splitter = new QSplitter(Qt::Horizontal, page);
    v->addWidget(splitter, 1);
    lvHistory = new QTreeView(splitter);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setRootIsDecorated(false);
    lvHistory->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_historyModel = new TReportHistoryModel(this);
    lvHistory->setModel(m_historyModel);
    lvHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvHistory->addActions({acDisplay, acDelete});
    wbReport = new QTextBrowser(splitter);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    // The report page never navigates by itself, which would replace the report. Web links go to
    // the browser, and a link with another scheme, such as file or mailto, does nothing.
    wbReport->setOpenLinks(false);
    connect(wbReport, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            OpenInHTMLBrowser(url.toString());
    });
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 900});
    pcList->addTab(page, tr("Report"));

    connect(acGenerate, &QAction::triggered, this, &TfrmBackLinks::GenerateReport);
    connect(acPrintPreview, &QAction::triggered, this,
            [this] { PrintReportDocument(wbReport, dialogParent(this), true); });
    connect(acPrint, &QAction::triggered, this, [this] { PrintReportDocument(wbReport, dialogParent(this), false); });
    connect(acHistory, &QAction::toggled, lvHistory, &QWidget::setVisible);
    // Shared by the Display action and a double click. The row is checked against the list of
    // reports because the action can be triggered when no row is current or the history is empty.
    const auto display = [this] {
        const QModelIndex i = lvHistory->currentIndex();
        if (i.isValid() && i.row() < m_historyModel->Reports().size())
            showReport(m_historyModel->Reports().at(i.row()).FileName);
    };
    connect(acDisplay, &QAction::triggered, this, display);
    connect(lvHistory, &QTreeView::doubleClicked, this, display);
    connect(acDelete, &QAction::triggered, this, [this] {
        const QModelIndexList rows = lvHistory->selectionModel()->selectedRows();
        if (rows.isEmpty() || !AskViewConfirm(this, tr("Are you sure you want to delete the selected report(s)?")))
            return;
        // The names are collected before anything is deleted, since row numbers have a meaning
        // only against the current report list. LoadHistory then replaces that list, also after a
        // partial failure, so reports that could not be deleted remain listed.
        QStringList files;
        for (const QModelIndex &i : rows)
            files << m_historyModel->Reports().at(i.row()).FileName;
        const QStringList failed = DeleteReportFiles(files);
        if (!failed.isEmpty())
            ShowViewWarning(this, tr("These reports could not be deleted:\n%1").arg(failed.join(QLatin1Char('\n'))));
        LoadHistory();
    });
    using vx::crawlkit::TExportKind;
    connect(acExportHTML, &QAction::triggered, this, [this] { exportTo(TExportKind::HTML); });
    connect(acExportPDF, &QAction::triggered, this, [this] { exportTo(TExportKind::PDF); });
    connect(acExportCSV, &QAction::triggered, this, [this] { exportTo(TExportKind::CSV); });
    connect(acExportExcel, &QAction::triggered, this, [this] { exportTo(TExportKind::Excel); });
    connect(acExportWord, &QAction::triggered, this, [this] { exportTo(TExportKind::Word); });
    connect(acExportText, &QAction::triggered, this, &TfrmBackLinks::exportText);
}

// ---- view operations ----------------------------------------------------------

void TfrmBackLinks::LoadSettings()
{
    // Restores the columns and options by checking the menu actions, so the same handlers run as
    // for a click. setChecked signals only a real change: a column that stays visible causes no
    // work.
    auto settings = vx::openSettings();
    settings->beginGroup(kBackLinksSection);
    // A column is at least as wide as its caption.
    QList<int> widths = BacklinkColumnWidths();
    const QStringList captions = BacklinkColumnCaptions();
    // These are the defaults for widths that were never stored. A column of 60 whose caption
    // measures 80 pixels starts at 84.
    for (int c = 0; c < widths.size(); ++c)
        widths[c] = std::max(widths[c], vtBackLinks->header()->fontMetrics().horizontalAdvance(captions[c]) + 4);
    // Widths are restored before the fixed columns below, because ArrangeFixedColumns measures the
    // current widths and may reduce them.
    LoadColumnWidths(vtBackLinks->header(), *settings, QStringLiteral("Col_%d"), widths);
    for (int c = 0; c < bcColumnCount; ++c) {
        pmVisibleColumns->actions().at(c)->setChecked(settings->value(QStringLiteral("Vis_%1").arg(c), true).toBool());
        pmFixedColumns->actions().at(c)->setChecked(settings->value(QStringLiteral("Fix_%1").arg(c), false).toBool());
    }
    // A missing entry keeps the value that the process-wide setting already has. The variables are
    // assigned before the actions are checked, so the toggled handlers write back the same values.
    g_BacklinksOmitInternal = settings->value(QStringLiteral("acOmitInternal"), g_BacklinksOmitInternal).toBool();
    g_BacklinksAuto = settings->value(QStringLiteral("acAutoAnalyze"), g_BacklinksAuto).toBool();
    acOmitInternal->setChecked(g_BacklinksOmitInternal);
    acAutoAnalyze->setChecked(g_BacklinksAuto);
}

void TfrmBackLinks::SaveSettings()
{
    try {
        vx::updateSettings([this](QSettings &s) {
            s.beginGroup(kBackLinksSection);
            SaveColumnWidths(vtBackLinks->header(), s, QStringLiteral("Col_%d"));
            for (int c = 0; c < bcColumnCount; ++c) {
                // Visibility is taken from the header, which is what the user sees, and the key
                // names must match those that LoadSettings reads.
                s.setValue(QStringLiteral("Vis_%1").arg(c), !vtBackLinks->header()->isSectionHidden(c));
                s.setValue(QStringLiteral("Fix_%1").arg(c), m_fixed.contains(c));
            }
            s.setValue(QStringLiteral("acOmitInternal"), acOmitInternal->isChecked());
            s.setValue(QStringLiteral("acAutoAnalyze"), acAutoAnalyze->isChecked());
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // Settings that cannot be written keep their old values.
    }
}

// View 0 is the summary; any other value shows the page with the Analysis and Report tabs.
void TfrmBackLinks::SetActiveView(int Value)
{
    TZTCustomForm::SetActiveView(Value);
    Pages->setCurrentIndex(Value == 0 ? 0 : 1);
}

bool TfrmBackLinks::Attach(int AView)
{
    if (!CurrentProject) {
        ShowViewWarning(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return false;
    }
    if (CurrentProject->URL.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        ShowViewWarning(this, tr("The backlinks of a local web site cannot be analysed."));
        return false;
    }
    // The project is loaded when the analyzer has no list file name yet. Later calls keep the list
    // in memory, so changes that were not saved survive a switch to another view and back.
    if (m_analyzer->ListFileName().isEmpty())
        InitProject(CurrentProject);
    SetActiveView(AView);
    setWindowTitle(tr("Backlinks:") + QLatin1Char(' ') + (AView == 0 ? tr("Summary") : tr("Backlinks List")));
    SetHelpContext(AView == 0 ? 91 : 63);
    // The list view may have changed the items since the summary was last filled, so its figures
    // are computed again on entry.
    if (AView == 0)
        RefreshProject();
    UpdateStatusBar();
    if (frmMain)
        frmMain->UpdateStatus();
    return true;
}

bool TfrmBackLinks::Deattach()
{
    // False while a scan runs, so the caller learns that the view is still busy; the scan itself
    // is not stopped here.
    return !m_analyzer->Manager()->Scanning;
}

void TfrmBackLinks::InitProject(TZTProject *AProject)
{
    // The analyzer must have its items first, because LoadTable builds the rows and the statistics
    // from its manager. LoadHistory goes by the global CurrentProject and not by AProject.
    m_analyzer->InitProject(AProject);
    LoadTable();
    LoadHistory();
}

void TfrmBackLinks::CloseProject()
{
    // The analyzer is closed first; the tree, the report and the remembered report name are then
    // emptied, so a later export cannot pick up the closed project's report. RefreshProject
    // recomputes the summary from what the manager holds now.
    m_analyzer->CloseProject();
    m_model->Clear();
    wbReport->clear();
    m_shownReport.clear();
    LoadHistory();
    RefreshProject();
}

void TfrmBackLinks::SaveProject(TZTProject *AProject)
{
    m_analyzer->SaveProject(AProject);
}

void TfrmBackLinks::WindowMessage(int Msg, qintptr, qintptr)
{
    if (Msg == WM_CANCELTASK) {
        // Two kinds of work can be running: the flag stops what RetrieveBacklinks would do after
        // its request, and Cancel goes to the verification run.
        m_aborted = true;
        m_progress->Cancel();
    }
}

// ---- list -----------------------------------------------------------------------

QList<TXMLUrlItem *> TfrmBackLinks::selectedItems() const
{
    // Rows without an item are skipped, so the result can be shorter than the selection. The
    // pointers refer to the manager's own items and must not be used after those are deleted.
    QList<TXMLUrlItem *> items;
    for (const TCrawlRow &row : SelectedCrawlRows(vtBackLinks))
        if (row.Item)
            items << row.Item;
    return items;
}

QList<TXMLUrlItem *> TfrmBackLinks::shownItems() const
{
    // Walks the proxy from top to bottom, so the result leaves out filtered rows and follows the
    // sorting on screen. The report is built from this list.
    QList<TXMLUrlItem *> items;
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        if (TXMLUrlItem *item = CrawlRowAt(vtBackLinks, m_proxy->index(r, 0)).Item)
            items << item;
    return items;
}

void TfrmBackLinks::markModified()
{
    if (CurrentProject)
        CurrentProject->Modified = true;
}

void TfrmBackLinks::LoadTable()
{
    // The rows are rebuilt first, then filtered, and the figures come last, because the status
    // line uses the statistics that RefreshProject computes.
    m_model->LoadTree();
    m_proxy->Refilter();
    RefreshProject();
    UpdateStatusBar();
}

void TfrmBackLinks::RefreshProject()
{
    // Takes the items from the manager rather than the proxy, so an applied filter does not change
    // the summary.
    QList<TXMLUrlItem *> all;
    TXMLUrlItems *items = m_analyzer->Manager()->XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i)
        all << items->Items(i);
    m_stats = ComputeBacklinkStatistics(all);

    // The rows are removed instead of clearing the model, which would also drop the column
    // headings.
    m_statsModel->removeRows(0, m_statsModel->rowCount());
    for (const auto &[caption, value] : BacklinkStatisticsRows(m_stats)) {
        auto *v = new QStandardItem(value);
        m_statsModel->appendRow({new QStandardItem(caption), v});
    }
    const QString heading = tr("Total analyzed: %1 of %2").arg(m_stats.Analysed).arg(m_stats.Available);
    // Both pyramids take six classes, and the captions below follow the same order: index 0 is the
    // lowest class and index 5 the open-ended top one.
    std::array<int, 6> pr{}, da{};
    for (int i = 0; i < 6; ++i) {
        pr[std::size_t(i)] = m_stats.PageRankClasses[i];
        da[std::size_t(i)] = m_stats.DomainAuthorityClasses[i];
    }
    pnPageRank->SetData(heading, pr,
                        {tr("PageRank 1 or 0"), tr("PageRank %1").arg(2), tr("PageRank %1").arg(3),
                         tr("PageRank %1").arg(4), tr("PageRank %1").arg(5), tr("PageRank 6 or more")});
    pnDomainAuthority->SetData(heading, da,
                               {tr("Less than 20"), tr("Between %1 and %2").arg(20).arg(30),
                                tr("Between %1 and %2").arg(30).arg(40), tr("Between %1 and %2").arg(40).arg(50),
                                tr("Between %1 and %2").arg(50).arg(60), tr("More than 60")});
    m_noFollowPie->clear();
    m_noFollowPie->append(tr("Follow:") + QLatin1Char(' ') + QString::number(m_stats.Follow), m_stats.Follow);
    m_noFollowPie->append(tr("NoFollow:") + QLatin1Char(' ') + QString::number(m_stats.NoFollow), m_stats.NoFollow);

    m_countryModel->removeRows(0, m_countryModel->rowCount());
    m_countryPie->clear();
    for (const TBacklinkCountry &c : CountBacklinkCountries(all)) {
        // The code "--" marks links of unknown origin. They get a translated name in the table, no
        // flag, and "N/A" as their slice.
        const bool unknown = c.Code == QLatin1String("--");
        auto *name = new QStandardItem(unknown ? tr("Unknown") : BacklinkCountryName(c.Code));
        // The sort key is in lower case so that upper and lower case do not separate names.
        name->setData(name->text().toLower(), Qt::UserRole);
        if (!unknown && DM) {
            const int id = DM->CountryAbbrToID(c.Code);
            // The flag is set only for an index inside the image list; a country without one is
            // still listed by name.
            if (id >= 0 && id < DM->imlCountries.Count())
                name->setIcon(QIcon(QPixmap::fromImage(DM->imlCountries.Image(id))));
        }
        auto *links = new QStandardItem(QString::number(c.Count));
        links->setData(c.Count, Qt::UserRole);
        auto *share = new QStandardItem(c.Share);
        // The share is text, so it is sorted by the count behind it, which gives the same order.
        share->setData(c.Count, Qt::UserRole);
        m_countryModel->appendRow({name, links, share});
        // The table lists all counted countries, while the pie takes those marked for it.
        if (c.InPie)
            m_countryPie->append(unknown ? QStringLiteral("N/A") : c.Code, c.Count);
    }
    // Each refill puts the table back in the order of country names, whatever column the user had
    // sorted by.
    lvCountries->sortByColumn(0, Qt::AscendingOrder);
    // Label visibility is applied to the slices that exist at the time of the call, so it is set
    // again after each refill.
    for (QPieSeries *pie : {m_noFollowPie, m_countryPie})
        pie->setLabelsVisible(true);

    if (CurrentProject && ExcludeTrailingSlash(CurrentProject->URL).compare(
                              ExcludeTrailingSlash(m_analyzer->Manager()->BaseURL()), Qt::CaseInsensitive) == 0) {
        CurrentProject->Summary()->Backlinks = m_stats.Available;
        CurrentProject->Summary()->UniqueIPs = m_stats.UniqueIPs;
        CurrentProject->Summary()->UniqueDomains = m_stats.UniqueDomains;
        CurrentProject->Summary()->NoFollowLinks = m_stats.NoFollow;
        CurrentProject->Summary()->AverageDomainAuthority = m_stats.AverageDomainAuthority;
    }
}

void TfrmBackLinks::UpdateStatusBar()
{
    // Formats m_stats as it stands and computes nothing. The line is kept in m_statusLine even
    // when there is no main window or project to receive it. A failure to save the rank cache
    // stays in it until the next retrieval or full analysis clears the message.
    m_statusLine = BacklinkStatusLine(m_stats);
    if (m_cacheFailure.size())
        m_statusLine += QStringLiteral("; ") + tr("Rank cache not saved: %1").arg(m_cacheFailure);
    if (frmMain && CurrentProject) {
        frmMain->SetStatusText(1, m_statusLine);
        frmMain->SetFiltered(m_filter.Applied);
    }
}

void TfrmBackLinks::UpdateActions()
{
    // Three facts decide: whether a scan runs, whether rows are selected, and whether the filter
    // lets any row through. Reading or opening items stays possible during a scan, while deleting
    // or starting more work does not. A filter that hides all rows disables Analyze All as well,
    // since rows are counted in the proxy.
    const bool scanning = m_analyzer->Manager()->Scanning;
    const bool selected = vtBackLinks->selectionModel() && vtBackLinks->selectionModel()->hasSelection();
    const bool rows = m_proxy->rowCount() > 0;
    for (QAction *a : {acProperties, acOpenBacklink, acCopyBacklink, acEditBacklink})
        a->setEnabled(selected);
    for (QAction *a : {acAnalyzeSelected, acDeleteBacklink})
        a->setEnabled(selected && !scanning);
    for (QAction *a : {acGenerate, acFindBacklink, acExportPDF, acExportCSV, acExportExcel, acExportWord,
                       acExportText, acExpandAll, acCollapseAll})
        a->setEnabled(rows);
    for (QAction *a : {acAnalyzeAll, acDeleteInvalid})
        a->setEnabled(rows && !scanning);
    for (QAction *a : {acRetrieve, acImport, acAddBacklink})
        a->setEnabled(!scanning);
    // HTML export needs the Report tab to be open, which is why a change of tab has to call this
    // method too.
    acExportHTML->setEnabled(rows && pcList->currentIndex() == 1);
}

void TfrmBackLinks::itemUpdated(TXMLUrlItem *AItem)
{
    // Once per verification of the item.
    if (!AItem || AItem->Status != tsCompleted || m_verified.contains(AItem))
        return;
    // The manager can signal the same item repeatedly. The set makes the later signals harmless
    // within one run, and startVerification empties it so that a new run counts the item again.
    m_verified.insert(AItem);
    const QString failure = m_analyzer->ItemVerified(AItem);
    // A success does not erase an earlier failure, so one failed write in a run still reaches the
    // status line.
    if (!failure.isEmpty())
        m_cacheFailure = failure;
    m_model->UpdateItem(AItem);
}

void TfrmBackLinks::scanCompleted()
{
    // Verification fills in values that the conditions test, so rows may now belong in or out of
    // the filtered list. With no filter applied there is nothing to decide again.
    if (m_filter.Applied)
        m_proxy->Refilter();
    RefreshProject();
    UpdateStatusBar();
    markModified();
    UpdateActions();
}

// Expects ConfigureCrawl to have been called and the items to be prepared; ACount only says how
// many there are and does not choose them. It returns 0 without touching the manager when nothing
// waits, so callers can pass the result of PreparePending directly.
int TfrmBackLinks::startVerification(int ACount)
{
    m_runCount = ACount;
    m_verified.clear();
    if (ACount == 0)
        return 0;
    TLinkCheckManager *m = m_analyzer->Manager();
    // A manager stopped by an earlier cancel has to be released before it is told to look for
    // waiting work.
    m->Stopped = false;
    UpdateActions();
    m->CheckPendingTask();
    return ACount;
}

void TfrmBackLinks::RetrieveBacklinks()
{
    if (!CurrentProject || m_analyzer->Manager()->Scanning)
        return;
    // A cancel from an earlier run must not count for this one. The flag is set in WindowMessage
    // while events are being processed and is read after the request has returned.
    m_aborted = false;
    m_cacheFailure.clear();
    const bool shown = ShowProgress(this, windowTitle(), tr("Retrieving links..."));
    UpdateProgress(tr("Retrieving links..."), 0, 100);
    int count = 0;
    QString error;
    // With the service switched off nothing is retrieved, but the automatic analysis further down
    // still runs on the links already in the list.
    if (g_UseSEOmoz) {
        count = m_analyzer->RetrieveBacklinks(CurrentProject->URL, error);
        RefreshProject();
        UpdateStatusBar();
    }
    UpdateProgress(tr("Retrieving links..."), 10, 100);
    // Gives a cancel that is still waiting in the event queue the chance to arrive before
    // m_aborted is tested.
    QCoreApplication::processEvents();
    if (shown)
        HideProgress();
    // Said once, and only when the service was asked.
    if (g_UseSEOmoz && count == 0 && !m_aborted) {
        // The service may report the very same sentence as its error; comparing the two keeps it
        // from appearing twice in one message.
        const QString none = tr("No new back links were found.");
        ShowViewInfo(this, error == none ? none : none + QLatin1Char('\n') + error);
    }
    if (count > 0)
        markModified();
    // Does not depend on new links having been found: PreparePending returns the number of waiting
    // items, and 0 starts nothing.
    if (g_BacklinksAuto && !m_aborted) {
        m_analyzer->ConfigureCrawl(CurrentProject->URL);
        m_analyzer->Manager()->DefaultPageName = CurrentProject->DefaultPage;
        startVerification(m_analyzer->PreparePending());
    }
    UpdateActions();
}

void TfrmBackLinks::AnalyzeAll()
{
    if (!CurrentProject || m_analyzer->Manager()->Scanning)
        return;
    // An empty list gets a message, whereas a list with nothing left to verify ends quietly,
    // because startVerification(0) does nothing.
    if (m_analyzer->Manager()->XMLUrlItems()->Count() == 0) {
        ShowViewWarning(this, tr("No back links to the web site found."));
        return;
    }
    m_cacheFailure.clear();
    m_analyzer->ConfigureCrawl(CurrentProject->URL);
    startVerification(m_analyzer->PreparePending());
}

void TfrmBackLinks::AnalyzeSelected()
{
    if (!CurrentProject || m_analyzer->Manager()->Scanning)
        return;
    const QList<TXMLUrlItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    // The crawl is configured before the items are prepared, as in the other methods that start a
    // verification. Here the selected items are prepared one by one instead of all pending ones,
    // so the count is the size of the selection.
    m_analyzer->ConfigureCrawl(CurrentProject->URL);
    for (TXMLUrlItem *item : items)
        m_analyzer->PrepareItem(item);
    startVerification(int(items.size()));
}

void TfrmBackLinks::AddBacklink()
{
    if (!CurrentProject)
        return;
    QString url = QApplication::clipboard()->text().trimmed();
    url = IsValidURL(url) ? CanonicalizeURL(url, vx::UrlFlags(vx::urlNoEncode)) : QStringLiteral("http://");
    if (!AskURL(url) || !IsValidURL(url.trimmed()))
        return;
    TXMLUrlItem *item = m_analyzer->AddBacklink(url, bsManual);
    // A null result means that no item was added, so the project is not marked as changed and no
    // verification starts.
    if (!item)
        return;
    markModified();
    m_analyzer->ConfigureCrawl(CurrentProject->URL);
    m_analyzer->PrepareItem(item);
    startVerification(1);
    SelectCrawlItem(vtBackLinks, item);
    RefreshProject();
    UpdateStatusBar();
}

void TfrmBackLinks::DeleteBacklinks()
{
    const QList<TXMLUrlItem *> items = selectedItems();
    // The question comes last, so the user is not asked when nothing is selected or a scan blocks
    // the deletion anyway.
    if (items.isEmpty() || m_analyzer->Manager()->Scanning
        || !AskViewConfirm(this, tr("Are you sure you want to delete the selected items?")))
        return;
    // The selected items themselves: two rows may share an address.
    TLinkCheckManager *m = m_analyzer->Manager();
    bool deleted = false;
    for (TXMLUrlItem *item : items) {
        // The index is looked up again for each item because every deletion moves the later ones
        // up: of the items at 2 and 5, the second stands at 4 once the first is gone. An item no
        // longer in the list gives a negative index and is skipped.
        const int index = m->XMLUrlItems()->IndexOf(item);
        if (index >= 0) {
            m->DeleteURL(index);
            deleted = true;
        }
    }
    RefreshProject();
    UpdateStatusBar();
    if (deleted)
        markModified();
    UpdateActions();
}

void TfrmBackLinks::DeleteInvalid()
{
    if (m_analyzer->Manager()->Scanning
        || !AskViewConfirm(this, tr("This will delete all not existing URLs and web pages with no links to your "
                                    "site. Continue?")))
        return;
    m_analyzer->DeleteInvalid();
    RefreshProject();
    UpdateStatusBar();
    markModified();
    UpdateActions();
}

void TfrmBackLinks::editBacklink()
{
    // Changes the address of the first selected item only. A cancel or an unchanged address ends
    // quietly, and an invalid one is reported and leaves the item as it was. The item is not
    // verified again here, so its other values still come from the earlier check.
    const QList<TXMLUrlItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    QString url = items.first()->Loc;
    if (!AskURL(url) || url == items.first()->Loc)
        return;
    if (!IsValidURL(url)) {
        ShowViewWarning(this, tr("Error: Invalid URL"));
        return;
    }
    items.first()->SetLoc(url);
    m_model->UpdateItem(items.first());
    markModified();
}

void TfrmBackLinks::EditProperties()
{
    const QList<TXMLUrlItem *> items = selectedItems();
    // False covers both a cancelled dialog and a properties tool that is not registered, and in
    // either case the project is not marked as changed. The flags leave out the site map part and
    // include the additional one.
    if (!items.isEmpty() && Tools::EditURLProperties(items, false, true)) {
        for (TXMLUrlItem *item : items)
            m_model->UpdateItem(item);
        markModified();
    }
}

void TfrmBackLinks::findBacklink()
{
    QString text;
    bool down = true, matchCase = false;
    if (!AskFind(dialogParent(this), text, down, matchCase))
        return;
    // The search works on the tree, so rows hidden by the filter are not found, and a hit is
    // handled by FindCrawlRow itself.
    if (!FindCrawlRow(vtBackLinks, text, down, matchCase))
        ShowViewInfo(this, vx::DMText(QStringLiteral("IDS_TextNotFound")).arg(text));
}

void TfrmBackLinks::ImportFile()
{
    if (!CurrentProject)
        return;
    // The import writes straight into the manager, so the whole tree is loaded again instead of
    // single rows being updated.
    if (ImportBacklinks(m_analyzer->Manager(), dialogParent(this))) {
        LoadTable();
        markModified();
    }
}

void TfrmBackLinks::ImportWebmasterConsole()
{
    if (!CurrentProject)
        return;
    QStringList lines;
    bool analyse = false;
    if (!ImportWebmasterToolsLinks(lines, analyse, dialogParent(this)))
        return;
    // The lines go through the analyzer, which records where they came from. The project is marked
    // as changed and the figures are refreshed before the optional analysis, so both hold even if
    // that analysis does not start.
    m_analyzer->AddLines(lines, bsWebmasterConsole);
    markModified();
    RefreshProject();
    UpdateStatusBar();
    if (analyse)
        AnalyzeAll();
}

void TfrmBackLinks::ApplyFilter(bool AApplied)
{
    // Also runs for Cancel: the conditions typed so far are kept in m_filter, and merely stop
    // being applied.
    readFilterRows();
    m_filter.Applied = AApplied;
    m_proxy->Refilter();
    UpdateStatusBar();
    // The report contains the filtered rows, so an open report is out of date as soon as the
    // filter changes.
    if (pcList->currentIndex() == 1)
        GenerateReport();
    LoadHistory();
    UpdateActions();
}

void TfrmBackLinks::LoadFilter(const QString &AFileName)
{
    try {
        m_filter.Load(AFileName);
    } catch (const vx::Error &e) {
        // A failed load does not end the method: the panel and the list are brought in line with
        // whatever m_filter holds now, so they cannot disagree with it.
        ShowViewWarning(this, tr("Error loading filter") + QStringLiteral("\n") + e.message());
    }
    m_filterFolder = QFileInfo(AFileName).absolutePath();
    rebuildFilterRows();
    m_proxy->Refilter();
    if (pcList->currentIndex() == 1)
        GenerateReport();
    LoadHistory();
    UpdateStatusBar();
}

void TfrmBackLinks::SaveFilter(const QString &AFileName)
{
    // Saves what stands in the panel, even if it has not been applied yet.
    readFilterRows();
    try {
        m_filter.Save(AFileName);
        m_filterFolder = QFileInfo(AFileName).absolutePath();
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}

// ---- report ---------------------------------------------------------------------

QString TfrmBackLinks::GenerateReport()
{
    QString file;
    try {
        // Without a project the report goes to the general report folder and carries no site
        // address.
        const QString folder = CurrentProject ? ReportFolder(CurrentProject) : g_ReportFolder;
        file = GenerateBacklinksReport(shownItems(), CurrentProject ? CurrentProject->URL : QString(), folder,
                                       vx::Now());
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
        // The empty result tells the caller that there is no file; the report on display and the
        // history stay as they were.
        return {};
    }
    LoadHistory();
    showReport(file);
    return file;
}

void TfrmBackLinks::showReport(const QString &AFileName)
{
    // Remembered so that exportTo can reuse the file instead of writing another report.
    m_shownReport = AFileName;
    ShowReportFile(wbReport, AFileName);
}

void TfrmBackLinks::LoadHistory()
{
    // The prefix picks the backlinks reports out of the project's reports. The list is read again
    // on each call, so it also reflects files that were deleted in between.
    m_historyModel->SetReports(ProjectReports(CurrentProject, QStringLiteral("backlinks_")));
}

void TfrmBackLinks::exportTo(vx::crawlkit::TExportKind AKind)
{
    QString report = m_shownReport;
    // A PDF is always made from a new report. The other kinds reuse the report on display, even an
    // older one chosen from the history, and generate one only when none has been displayed. The
    // proxy is passed along as well, so table data follows the current filter and sorting.
    if (AKind == vx::crawlkit::TExportKind::PDF || report.isEmpty())
        report = GenerateReport();
    vx::crawlkit::ExportReport(dialogParent(this), AKind, tr("Backlinks Report"), report, m_proxy);
}

void TfrmBackLinks::exportText()
{
    const QString file = vx::crawlkit::AskSaveFileName(dialogParent(this), tr("to Text File"),
                                                       tr("Backlinks Report") + QStringLiteral(".txt"),
                                                       tr("Text Files (*.txt)"));
    if (file.isEmpty())
        return;
    try {
        // Writes from the proxy and needs no report, so the file holds the filtered rows in their
        // order on screen.
        ExportTreeToText(*m_proxy, file, 0);
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}
