/*
 * Shows a project's analysis on three pages: the open problems with the tree of crawled pages, the
 * full check tree, and the written report with its history. LoadTable is the centre: it builds the
 * lists from the current project, leaves out what the filter hides and refreshes the status line.
 * Commands find their item through commandTarget, change its status and pass it to itemChanged,
 * which keeps both lists in step. The lists hold pointers into the project's analysis, so they are
 * cleared before it goes away. UpdateActions has to follow changes of page, selection, filter or
 * report.
 */
#include "analysis/ztOptimization.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztFilterBlock.h"
#include "analysis/ztNoFixEditor.h"
#include "analysis/ztOptimizationModels.h"
#include "core/AppInfo.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztToolRegistry.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsExport.h"
#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/WebBrowser2.h"
#include "web/ztRankThread.h"
#include "web/ztSiteMapTypes.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

// The first form constructed registers itself here and its destructor takes the entry out; the
// callbacks set in the constructor test it at every call.
TfrmOptimization *frmOptimization = nullptr;

// Receives the form and returns the path of the report it wrote. While it is empty acNewReport
// stays disabled and GenerateAnalysisReport fails with a message.
std::function<QString(TfrmOptimization &)> TfrmOptimization::ReportBuilder;
// Returns true when the settings were accepted; while it is empty acReportSettings stays disabled.
std::function<bool(QWidget *)> TfrmOptimization::ReportSettingsEditor;

// The exports and saveFilterClick ask for their file through this object, so another chooser can
// be put in its place. An empty result means cancelled.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)>
    TfrmOptimization::SaveFileDialog = [](QWidget *parent, const QString &caption, const QString &proposed,
                                          const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    };
// The counterpart for loading a filter, with the start folder in place of a proposed name.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)>
    TfrmOptimization::OpenFileDialog = [](QWidget *parent, const QString &caption, const QString &folder,
                                          const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };

using vx::optimization::ShowWarning;

namespace {

const QString kOptimizationSection = QStringLiteral("Optimization");

// Keys, captions and widths are parallel arrays in column order: entry i of each describes column
// i, so a new column needs an entry in all three.
constexpr const char *kAnalysisKeys[] = {"colElement", "colDescription", "colImportance", "colStatus", "colValue"};
constexpr const char *kAnalysisCaptions[] = {"Element", "Description", "Importance", "Optimization Status", "Value"};
// Widths for a column that has no stored value yet; LoadSettings reads them as defaults.
constexpr int kAnalysisWidths[] = {200, 300, 150, 200, 70};
constexpr const char *kProblemKeys[] = {"colProblem", "colCategory", "colDocument", "colImportance"};
constexpr const char *kProblemCaptions[] = {"Problem Description", "Category", "Document", "Importance"};
constexpr int kProblemWidths[] = {400, 300, 200, 150};
constexpr const char *kPageKeys[] = {"colURL", "colHTMLValidator", "colLinkValidator", "colTotalSize"};
constexpr const char *kPageCaptions[] = {"URL", "HTML Validator", "Link Validator", "Total Size"};
constexpr int kPageWidths[] = {350, 100, 100, 100};

// The values index the extension and filter arrays in exportList, so the order must be the same
// there.
enum { ExportCSV, ExportExcel, ExportWord };

// The current cell of the page tree may rest only on a cell that shows a
// finding; a click elsewhere in a row moves to its first such cell.
class TProblemCellSelection : public QItemSelectionModel
{
public:
    using QItemSelectionModel::QItemSelectionModel;
    // Asked before the current cell moves; false refuses the move and leaves the current cell and
    // the selection as they are.
    std::function<bool(const QModelIndex &)> Allow;
    // Lets focusProblemCell set a cell without asking Allow.
    bool Bypass = false;

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // An invalid index passes unasked, so the current cell can still be cleared.
        if (!Bypass && Allow && index.isValid() && !Allow(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
};

// Creates a tree with the settings the lists share. Sorting is off here and is switched on by
// createPages after the sort indicator is set, because enabling it sorts at once by that
// indicator.
QTreeView *makeTree(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setModel(model);
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->setSortingEnabled(false);
    tree->header()->setSectionsClickable(true);
    tree->header()->setSortIndicatorShown(false);
    tree->header()->setStretchLastSection(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// The text comes from analysis data, so it is shown as plain text: markup in a page title appears
// as typed instead of being rendered.
QLabel *detailLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *captionLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Puts the counts into the %d places from left to right, in the order optimized, not optimized,
// excluded, unknown. A translation must keep that order. With counts 5, 2, 0, 1 the text
// "Optimized: %d; Not optimized: %d" becomes "Optimized: 5; Not optimized: 2".
QString formatCounts(QString text, const TStatusCounts &c)
{
    for (int n : {c.Optimized, c.NotOptimized, c.Excluded, c.Unknown}) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        // A text with fewer places than counts is no error; the remaining counts are dropped.
        if (at < 0)
            break;
        text.replace(at, 2, QString::number(n));
    }
    return text;
}



bool openDocument(const QString &fileName)
{
    // A registered prompt replaces the desktop's own way of opening the file.
    if (vx::DMUserPrompts::OpenDocument)
        return vx::DMUserPrompts::OpenDocument(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// A rating history line "<date text>=<rating>": its day, short, for the axis.
QString chartLabel(const QString &dateText)
{
    // Cuts the time off after the first blank. A text without a blank, or with one at its very
    // start, is kept whole.
    const qsizetype blank = dateText.indexOf(QLatin1Char(' '));
    const QString day = blank > 0 ? dateText.left(blank) : dateText;
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // A day that is not in ISO form is shown as it was stored instead of being lost.
    return date.isValid() ? QLocale().toString(date, QLocale::NarrowFormat) : day;
}

} // namespace

// ---- creation ------------------------------------------------------------------------------------

TfrmOptimization::TfrmOptimization(QWidget *parent)
    : TZTCustomForm(parent), FFilterBlocks(new TFilterBlocks(this))
{
    setObjectName(QStringLiteral("frmOptimization"));
    setWindowTitle(QStringLiteral("Analysis && Errors Recognition: Analysis Report"));
    m_analysisModel = new TOptimizationTreeModel(this);
    m_problemModel = new TProblemListModel(this);
    m_pageModel = new TPageTreeModel(this);
    m_historyModel = new QStandardItemModel(this);

    // The actions come first because the bars, the context menus and the filter dock take them as
    // parts; the models above must exist before the trees are made in createPages.
    createActions();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbCommands);
    layout->addWidget(tbReport);
    m_mainSplit = new QSplitter(Qt::Vertical, this);
    m_mainSplit->setObjectName(QStringLiteral("splitMain"));
    m_mainSplit->setChildrenCollapsible(false);
    layout->addWidget(m_mainSplit, 1);
    createPages();
    createFilterDock();
    // Needs the buttons of all three bars, so it follows createFilterDock, where the filter bar is
    // made.
    makeToolBarsReachable();

    m_lang = new TFormLang(this, QStringLiteral("frmOptimization"));
    applyTexts();
    // Connected after the first applyTexts. The lists are loaded again on a language change
    // because details and status line hold translated text.
    connect(m_lang, &TFormLang::LanguageApplied, this, [this] {
        applyTexts();
        LoadTable();
    });

    PageControl->setCurrentWidget(tsOverall);
    // A further form does not displace the first one.
    if (!frmOptimization)
        frmOptimization = this;
    // What the analysis view asks of this one after a run.
    TOptimizationLinks::ReloadTable = [] {
        // The test is made at call time, so the callback does nothing once the form is gone.
        if (frmOptimization)
            frmOptimization->LoadTable();
    };
    TOptimizationLinks::RefreshChart = [] {
        if (frmOptimization)
            frmOptimization->GenerateChart();
    };
    TOptimizationLinks::GenerateReport = [](QString &AError) {
        if (!frmOptimization) {
            AError = QStringLiteral("The analysis report is not available.");
            return false;
        }
        // Passing the error pointer makes the form hand the reason to the caller instead of
        // showing a warning box.
        const bool written = frmOptimization->GenerateAnalysisReport(&AError);
        // The history is read again even after a failure, so it matches the folder in either case.
        frmOptimization->LoadHistory();
        return written;
    };
    // Until here pageChanged returns at once, so the tab change above had no effect; the call that
    // follows sets up bars and details pane for the chosen page.
    m_loading = false;
    pageChanged();
    clearDetails();
    UpdateActions();
}

TfrmOptimization::~TfrmOptimization()
{
    if (frmOptimization == this)
        frmOptimization = nullptr;
}

void TfrmOptimization::createActions()
{
    // Creates an action, connects it and adds it to the form. Adding it to a widget is what makes
    // its shortcut work; SP_CustomBase as the icon stands for no icon.
    const auto action = [this](const char *name, const char *text, auto slot, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(icon));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    // The panes are made after the actions: each toggle asks for its pane when used.
    const auto toggle = [this](const char *name, const char *text, std::function<QWidget *()> pane) {
        // Starts checked, before the connection is made, so creating the toggle does not call for
        // a pane.
        auto *a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
        // The pane is looked up at the time of the switch and may not exist yet, hence the test
        // for null.
        connect(a, &QAction::toggled, this, [pane](bool on) {
            if (QWidget *w = pane())
                w->setVisible(on);
        });
        return a;
    };

    acFix = action("acFix", "Fix Problem", &TfrmOptimization::fixClick, QStyle::SP_DialogApplyButton);
    // The target is worked out when the action runs, from the page and the list used last.
    acSetOptimized = action("acSetOptimized", "Set Optimized", [this] { applyStatus(osOptimized, commandTarget()); },
                            QStyle::SP_DialogYesButton);
    acExclude = action("acExclude", "Exclude Element", [this] { applyStatus(osExcluded, commandTarget()); },
                       QStyle::SP_DialogCancelButton);
    // Reset always works on the check tree.
    acReset = action("acReset", "Reset Element", [this] { applyStatus(osUnknown, TTarget::Overall); },
                     QStyle::SP_DialogResetButton);
    acViewDetails = toggle("acViewDetails", "Details", [this] { return dockDetails; });
    acViewRatingHistory = toggle("acViewRatingHistory", "Rating History", [this] { return dockRatingHistory; });
    acViewFilter = toggle("acViewFilter", "Filter", [this] { return dockFilter; });
    acViewHistory = toggle("acViewHistory", "History", [this] { return pnlHistory; });
    // This fires the toggle before the panel is made, so nothing is hidden here; createPages hides
    // the new panel itself.
    acViewHistory->setChecked(false);
    acExportCSV = action("acExportCSV", "Export to CSV...", [this] { exportList(ExportCSV); });
    acExportExcel = action("acExportExcel", "MS Excel Spreadsheet...", [this] { exportList(ExportExcel); });
    acExportWord = action("acExportWord", "MS Word Document...", [this] { exportList(ExportWord); });
    acExportHTML = action("acExportHTML", "HTML File...", [this] { exportReport(false); });
    acExportPDF = action("acExportPDF", "PDF File...", [this] { exportReport(true); });
    acOpenURL = action("acOpenURL", "Open URL", &TfrmOptimization::openURLClick);
    acLinkCopy = action("acLinkCopy", "Copy URL", &TfrmOptimization::linkCopyClick);
    acLinkCopy->setShortcut(QKeySequence::Copy);
    // Works while the focus is in a widget that carries the action or in one of its children.
    // createPages narrows this to the page tree.
    acLinkCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acLinkNavigate = action("acLinkNavigate", "Open URL in Browser", &TfrmOptimization::linkNavigateClick);
    acLinkNavigate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    acLinkNavigate->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acLinkProps = action("acLinkProps", "Properties...", &TfrmOptimization::linkPropsClick);
    acNewFilter = action("acNewFilter", "New Filter Condition", &TfrmOptimization::newFilterClick,
                         QStyle::SP_FileDialogNewFolder);
    acApplyFilter = action("acApplyFilter", "Apply Filter", &TfrmOptimization::applyFilterClick,
                           QStyle::SP_DialogApplyButton);
    // Triggering a checkable action flips its check mark by itself; UpdateActions sets the mark
    // back to the real filter state afterwards.
    acApplyFilter->setCheckable(true);
    acLoadFilter = action("btnLoadFilter", "Load Filter...", &TfrmOptimization::loadFilterClick,
                          QStyle::SP_DialogOpenButton);
    acSaveFilter = action("btnSaveFilter", "Save Filter...", &TfrmOptimization::saveFilterClick,
                          QStyle::SP_DialogSaveButton);
    // The history is read after the report is written, so that the new file can appear in it.
    acNewReport = action("acNewReport", "Generate", [this] {
        GenerateAnalysisReport();
        LoadHistory();
    }, QStyle::SP_BrowserReload);
    acTemplate = new QAction(QStringLiteral("Template"), this);
    acTemplate->setObjectName(QStringLiteral("acTemplate"));
    m_templateMenu = new QMenu(this);
    m_templateMenu->setObjectName(QStringLiteral("pmTemplates"));
    acTemplate->setMenu(m_templateMenu);
    // The menu is filled each time it opens, so it follows the templates present then; without a
    // main window it stays empty.
    connect(m_templateMenu, &QMenu::aboutToShow, this, [this] {
        m_templateMenu->clear();
        if (frmMain)
            frmMain->LoadReportTempates(m_templateMenu);
    });
    // Listens to the menu as a whole, because its entries are replaced at every opening and could
    // not keep connections of their own.
    connect(m_templateMenu, &QMenu::triggered, this, [this] {
        // The main window's items switch the project's template.
        GenerateAnalysisReport();
        LoadHistory();
    });
    acPrintPreview = action("acPrintPreview", "Print Preview", [this] { printReport(true); });
    acPrint = action("acPrint", "Print", [this] { printReport(false); });
    acPrint->setShortcut(QKeySequence::Print);
    acPrint->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acReportSettings = action("acReportSettings", "Report Settings", [this] {
        if (ReportSettingsEditor && ReportSettingsEditor(this)) {
            // The settings are the project's even when the report cannot be written.
            if (CurrentProject)
                CurrentProject->Modified = true;
            GenerateAnalysisReport();
        }
    });
    acOpenHistory = action("acOpenHistory", "Display", &TfrmOptimization::openHistoryEntry);
    acDeleteHistory = action("acDeleteHistory", "Delete", &TfrmOptimization::deleteHistoryEntry,
                             QStyle::SP_TrashIcon);
    acDeleteHistory->setShortcut(QKeySequence::Delete);
    // Delete works only while a widget carrying the action has the focus itself, so the key does
    // not remove a report from elsewhere on the page.
    acDeleteHistory->setShortcutContext(Qt::WidgetShortcut);

    // Command bar (pages 0 and 1) and report bar (page 2).
    tbCommands = new QToolBar(this);
    tbCommands->setObjectName(QStringLiteral("tbCommands"));
    tbCommands->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbCommands->addActions({acFix, acSetOptimized, acExclude, acReset});
    tbCommands->addSeparator();
    tbCommands->addActions({acViewDetails, acViewFilter, acViewRatingHistory});
    tbCommands->addSeparator();
    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("pmExport"));
    exportMenu->addActions({acExportCSV, acExportExcel, acExportWord});
    auto *exportButton = new QToolButton(tbCommands);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setMenu(exportMenu);
    tbCommands->addWidget(exportButton);

    tbReport = new QToolBar(this);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    tbReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbReport->addAction(acNewReport);
    tbReport->addAction(acTemplate);
    // Without this mode a click on the button would trigger the action, which has no slot; the
    // menu would open only after holding the button down.
    if (auto *b = qobject_cast<QToolButton *>(tbReport->widgetForAction(acTemplate)))
        b->setPopupMode(QToolButton::InstantPopup);
    tbReport->addActions({acPrintPreview, acPrint});
    auto *reportExportMenu = new QMenu(this);
    reportExportMenu->setObjectName(QStringLiteral("pmReportExport"));
    reportExportMenu->addActions({acExportHTML, acExportPDF});
    reportExportMenu->addSeparator();
    reportExportMenu->addActions({acExportCSV, acExportExcel, acExportWord});
    auto *reportExportButton = new QToolButton(tbReport);
    reportExportButton->setObjectName(QStringLiteral("btnReportExport"));
    reportExportButton->setText(QStringLiteral("Export"));
    reportExportButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    reportExportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reportExportButton->setPopupMode(QToolButton::InstantPopup);
    reportExportButton->setMenu(reportExportMenu);
    tbReport->addWidget(reportExportButton);
    tbReport->addSeparator();
    tbReport->addActions({acViewHistory, acViewFilter, acReportSettings});
}

// Runs once, on the buttons that exist at that time; a button added later keeps its default focus
// policy.
void TfrmOptimization::makeToolBarsReachable()
{
    // Tool bar buttons take no focus by default: Tab should reach them too.
    for (QToolBar *bar : {tbCommands, tbReport, tbFilter})
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            button->setFocusPolicy(Qt::TabFocus);
}

// Translates count captions by key, with the English text as the fallback. Both arrays must hold
// at least count entries.
QStringList TfrmOptimization::captions(const char *const *keys, const char *const *english, int count) const
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << m_lang->Tr(QString::fromLatin1(keys[i]), QString::fromLatin1(english[i]));
    return list;
}

// Builds the three pages and connects their lists. The details pane is created on page 1, but it
// serves page 0 as well: pageChanged moves it between the two.
void TfrmOptimization::createPages()
{
    PageControl = new QTabWidget(m_mainSplit);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    m_mainSplit->addWidget(PageControl);

    // Page 0: the problem list above the page tree, the details at the right.
    tsProblems = new QWidget(PageControl);
    tsProblems->setObjectName(QStringLiteral("tsProblems"));
    auto *problemsLayout = new QVBoxLayout(tsProblems);
    problemsLayout->setContentsMargins(2, 2, 2, 2);
    m_problemsPage = new QSplitter(Qt::Horizontal, tsProblems);
    m_problemsPage->setObjectName(QStringLiteral("splitProblemsPage"));
    problemsLayout->addWidget(m_problemsPage);
    m_problemsSplit = new QSplitter(Qt::Vertical, m_problemsPage);
    m_problemsSplit->setObjectName(QStringLiteral("splitProblems"));
    pcProblems = new QTabWidget(m_problemsSplit);
    pcProblems->setObjectName(QStringLiteral("pcProblems"));
    vtAnalysisSimple = makeTree(pcProblems, "vtAnalysisSimple", m_problemModel);
    vtAnalysisSimple->setRootIsDecorated(false);
    vtAnalysisSimple->setSelectionMode(QAbstractItemView::SingleSelection);
    vtAnalysisSimple->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *simplePage = new QWidget(pcProblems);
    simplePage->setObjectName(QStringLiteral("tsSimple"));
    auto *simpleLayout = new QVBoxLayout(simplePage);
    simpleLayout->setContentsMargins(0, 0, 0, 0);
    simpleLayout->addWidget(vtAnalysisSimple);
    pcProblems->addTab(simplePage, QStringLiteral("Common/Homepage Problems"));
    m_problemsSplit->addWidget(pcProblems);
    vtProblems = makeTree(m_problemsSplit, "vtProblems", m_pageModel);
    vtProblems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtProblems->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtProblems->setAllColumnsShowFocus(false);
    // Needs the model already set on the tree, since setting a model gives the view a new
    // selection model and would replace this one.
    auto *cellSelection = new TProblemCellSelection(m_pageModel, vtProblems);
    // Decides where the current cell may rest. A finding is accepted, a "-" beside the current
    // cell is refused, and any other cell leads to the first finding of its row. If the row shows
    // "-", "3 problems", "-" after its address and is not current, a click on the address ends on
    // "3 problems".
    cellSelection->Allow = [this, cellSelection](const QModelIndex &index) {
        const QStringList texts = m_pageModel->RowTexts(index);
        const int column = index.column();
        if (column != pgURL && column < texts.size() && texts.at(column) != QLatin1String("-"))
            return true;
        const QModelIndex current = cellSelection->currentIndex();
        if (column != pgURL && current.isValid() && current.row() == index.row()
            && current.parent() == index.parent())
            return false; // a "-" beside the current cell: stay
        const int first = FirstFocusableColumn(texts);
        if (first < 0)
            return true; // nothing to move to: the row is selected as it is
        // The move is posted rather than made here, because this runs inside the view's own
        // attempt to change the current cell. The column travels as first parameter, the node as
        // second; a node number stays usable where an index might not.
        PostWindowMessage(this, WM_FOCUSPROBLEMCELL, first, m_pageModel->NodeOf(index));
        return false;
    };
    // Set before the connections further down: they attach to the selection model the tree has at
    // that moment.
    vtProblems->setSelectionModel(cellSelection);
    vtProblems->header()->setSortIndicatorShown(true);
    vtProblems->header()->setSortIndicator(pgURL, Qt::AscendingOrder);
    // Enabling sorting sorts by the indicator, which is why the address column is chosen first.
    vtProblems->setSortingEnabled(true);
    m_problemsSplit->addWidget(vtProblems);
    m_problemsPage->addWidget(m_problemsSplit);
    m_problemsPage->setStretchFactor(0, 3);
    PageControl->addTab(tsProblems, QStringLiteral("Problems found"));

    // Page 1: the check tree with the details.
    tsOverall = new QWidget(PageControl);
    tsOverall->setObjectName(QStringLiteral("tsOverall"));
    auto *overallLayout = new QVBoxLayout(tsOverall);
    overallLayout->setContentsMargins(2, 2, 2, 2);
    m_overallPage = new QSplitter(Qt::Horizontal, tsOverall);
    m_overallPage->setObjectName(QStringLiteral("splitOverall"));
    overallLayout->addWidget(m_overallPage);
    vtAnalysis = makeTree(m_overallPage, "vtAnalysis", m_analysisModel);
    vtAnalysis->setSelectionMode(QAbstractItemView::SingleSelection);
    vtAnalysis->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_overallPage->addWidget(vtAnalysis);
    // Holds the details above and the rating history below, so both move together when the page
    // changes.
    dockDetails = new QSplitter(Qt::Vertical, m_overallPage);
    dockDetails->setObjectName(QStringLiteral("dockDetails"));
    dockDetails->setChildrenCollapsible(false);
    dockDetails->addWidget(createDetails());
    dockRatingHistory = new QWidget(dockDetails);
    dockRatingHistory->setObjectName(QStringLiteral("dockRatingHistory"));
    auto *ratingLayout = new QVBoxLayout(dockRatingHistory);
    ratingLayout->setContentsMargins(0, 0, 0, 0);
    auto *ratingTitle = captionLabel(dockRatingHistory, "lblRatingHistory", "Rating History");
    ratingLayout->addWidget(ratingTitle);
    Chart = new QChartView(dockRatingHistory);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMinimumHeight(220);
    Chart->chart()->legend()->hide();
    ratingLayout->addWidget(Chart);
    dockDetails->addWidget(dockRatingHistory);
    dockDetails->setStretchFactor(0, 3);
    dockDetails->setStretchFactor(1, 2);
    m_overallPage->addWidget(dockDetails);
    m_overallPage->setStretchFactor(0, 3);
    m_overallPage->setStretchFactor(1, 1);
    PageControl->addTab(tsOverall, QStringLiteral("Overall view"));

    // Page 2: the report with its history.
    tsReport = new QWidget(PageControl);
    tsReport->setObjectName(QStringLiteral("tsReport"));
    auto *reportLayout = new QVBoxLayout(tsReport);
    reportLayout->setContentsMargins(2, 2, 2, 2);
    m_reportSplit = new QSplitter(Qt::Horizontal, tsReport);
    m_reportSplit->setObjectName(QStringLiteral("splitReport"));
    reportLayout->addWidget(m_reportSplit);
    pnlReport = new QStackedWidget(m_reportSplit);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    // The first page of the stack, shown until a report exists; showReport adds the browser when
    // it is first needed.
    lblNoReport = new QLabel(pnlReport);
    lblNoReport->setObjectName(QStringLiteral("lblNoReport"));
    lblNoReport->setAlignment(Qt::AlignCenter);
    lblNoReport->setWordWrap(true);
    lblNoReport->setText(QStringLiteral("The analysis report is not available yet."));
    pnlReport->addWidget(lblNoReport);
    m_reportSplit->addWidget(pnlReport);
    pnlHistory = new QWidget(m_reportSplit);
    pnlHistory->setObjectName(QStringLiteral("pnlHistory"));
    auto *historyLayout = new QVBoxLayout(pnlHistory);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(captionLabel(pnlHistory, "lblHistory", "History"));
    lvHistory = makeTree(pnlHistory, "lvHistory", m_historyModel);
    lvHistory->setRootIsDecorated(false);
    lvHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    lvHistory->addAction(acDeleteHistory);
    historyLayout->addWidget(lvHistory);
    // The history toggle was switched off before this panel existed, so the panel is brought in
    // line here.
    pnlHistory->setVisible(false);
    m_reportSplit->addWidget(pnlHistory);
    m_reportSplit->setStretchFactor(0, 4);
    PageControl->addTab(tsReport, QStringLiteral("Report"));

    // Sorting through the models: unsorted until a header is clicked; a
    // click on the sorted column turns the order, a new column starts ascending.
    for (QTreeView *tree : {vtAnalysis, vtAnalysisSimple}) {
        // Section -1 means no sorted column, so enabling sorting leaves the order in which the
        // lists were built.
        tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
        tree->header()->setSortIndicatorShown(true);
        tree->setSortingEnabled(true);
        // A double click goes through the action, so it does nothing while the action is disabled,
        // for example on a group.
        connect(tree, &QTreeView::doubleClicked, this, [this] { acFix->trigger(); });
        // Both trees feed the same details pane. The problem list has no groups, so it always
        // passes false for the group flag.
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, tree](const QModelIndex &current) {
                    if (tree == vtAnalysis)
                        showDetails(m_analysisModel->ItemOf(current), m_analysisModel->IsGroup(current));
                    else
                        showDetails(m_problemModel->ItemOf(current), false);
                    UpdateActions();
                });
        connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
        // The filter notes which list had the focus last and makes Enter run the fix.
        tree->installEventFilter(this);
    }
    vtProblems->installEventFilter(this);
    connect(vtProblems->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { problemCurrentChanged(current); });
    connect(vtProblems->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    // A single click and the keyboard's activation both open the entry; where a click activates
    // too, the report is simply shown again.
    connect(lvHistory, &QTreeView::clicked, this, [this] { openHistoryEntry(); });
    connect(lvHistory, &QTreeView::activated, this, [this] { openHistoryEntry(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

    // Context menus of the lists.
    auto *itemMenu = new QMenu(this);
    itemMenu->setObjectName(QStringLiteral("pmItems"));
    itemMenu->addActions({acFix, acSetOptimized, acExclude, acReset});
    itemMenu->addSeparator();
    itemMenu->addAction(acOpenURL);
    auto *pageMenu = new QMenu(this);
    pageMenu->setObjectName(QStringLiteral("pmPages"));
    pageMenu->addActions({acFix, acSetOptimized, acExclude});
    pageMenu->addSeparator();
    pageMenu->addActions({acOpenURL, acLinkCopy, acLinkNavigate, acLinkProps});
    // The page tree has its own menu with the link commands and without reset, which works on the
    // check tree alone.
    for (QTreeView *tree : {vtAnalysis, vtAnalysisSimple, vtProblems}) {
        QMenu *menu = tree == vtProblems ? pageMenu : itemMenu;
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree, menu](const QPoint &pos) {
            // Focus first: for the lists of page 0 it sets m_lastTree, and UpdateActions and the
            // menu's commands depend on that.
            tree->setFocus();
            UpdateActions();
            menu->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
    // Copy and open work on the page tree only.
    vtProblems->addActions({acLinkCopy, acLinkNavigate});
    // The helper in createActions added these actions to the form, where their shortcuts would
    // work from every child. Taken off here, they belong to the page tree's focus.
    removeAction(acLinkCopy);
    removeAction(acLinkNavigate);
    auto *historyMenu = new QMenu(this);
    historyMenu->addActions({acOpenHistory, acDeleteHistory});
    connect(lvHistory, &QWidget::customContextMenuRequested, this, [this, historyMenu](const QPoint &pos) {
        historyMenu->popup(lvHistory->viewport()->mapToGlobal(pos));
    });
}

// Returns the scroll area around the details. The pane's labels are filled by showDetails and
// emptied by clearDetails.
QWidget *TfrmOptimization::createDetails()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbDetails"));
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(240);
    pnlDetails = new QWidget(scroll);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *layout = new QVBoxLayout(pnlDetails);
    auto *head = new QHBoxLayout;
    head->addWidget(captionLabel(pnlDetails, "lblDetailsTitle", "Optimization Details"), 1);
    imgStatus = new QLabel(pnlDetails);
    imgStatus->setObjectName(QStringLiteral("imgStatus"));
    imgStatus->setAlignment(Qt::AlignRight | Qt::AlignTop);
    head->addWidget(imgStatus);
    layout->addLayout(head);
    const auto row = [&](const char *captionName, const char *caption, const char *name) {
        layout->addWidget(captionLabel(pnlDetails, captionName, caption));
        QLabel *label = detailLabel(pnlDetails, name);
        layout->addWidget(label);
        return label;
    };
    lblElement = row("lblElementCaption", "Element:", "lblElement");
    lblDescription = row("lblDescriptionCaption", "Description:", "lblDescription");
    lblImportance = row("lblImportanceCaption", "Importance:", "lblImportance");
    lblDetails = row("lblDetailsCaption", "Analysis Data:", "lblDetails");
    lblRecomendations = row("lblRecomendationsCaption", "Recommendations:", "lblRecomendations");
    lblReadMore = new QLabel(pnlDetails);
    lblReadMore->setObjectName(QStringLiteral("lblReadMore"));
    lblReadMore->setTextFormat(Qt::RichText);
    lblReadMore->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblReadMore, &QLabel::linkActivated, this, [this] {
        // The link itself carries only "#"; the real address is kept in the tool tip, where
        // showDetails put it. It is tested again before the browser is called.
        const QString target = lblReadMore->toolTip();
        if (IsWebAddress(target))
            OpenInHTMLBrowser(target);
    });
    layout->addWidget(lblReadMore);
    layout->addStretch();
    scroll->setWidget(pnlDetails);
    pnlDetails->installEventFilter(this);
    // A mouse press goes to the label under the pointer and not to the panel, so each label needs
    // the filter. The link is left out, so a press on it does not send the focus to the tree.
    for (QLabel *label : pnlDetails->findChildren<QLabel *>())
        if (label != lblReadMore)
            label->installEventFilter(this);
    return scroll;
}

// Comes after createPages: the dock must be the second part of the main splitter, since the
// settings read and write its height at position 1.
void TfrmOptimization::createFilterDock()
{
    dockFilter = new QWidget(m_mainSplit);
    dockFilter->setObjectName(QStringLiteral("dockFilter"));
    auto *layout = new QVBoxLayout(dockFilter);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(0);
    tbFilter = new QToolBar(dockFilter);
    tbFilter->setObjectName(QStringLiteral("tbFilter"));
    tbFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbFilter->setIconSize(QSize(16, 16));
    tbFilter->addWidget(captionLabel(tbFilter, "lblFilter", "Filter"));
    tbFilter->addSeparator();
    tbFilter->addActions({acNewFilter, acApplyFilter, acLoadFilter, acSaveFilter});
    layout->addWidget(tbFilter);
    FilterStrip = new TFilterStrip(FFilterBlocks, dockFilter);
    FilterStrip->setObjectName(QStringLiteral("FilterStrip"));
    layout->addWidget(FilterStrip, 1);
    // The strip changes the shared filter blocks and reports it here, so that lists and report can
    // follow.
    connect(FilterStrip, &TFilterStrip::GroupsChanged, this, &TfrmOptimization::filterGroupsChanged);
    m_mainSplit->addWidget(dockFilter);
    // Extra height goes to the pages; the filter strip keeps its own.
    m_mainSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 0);
    m_mainSplit->setSizes({600, 110});
}

// Sets every text the form composes itself. Models, filter strip and chart must exist, so the
// constructor calls it last of its building steps.
void TfrmOptimization::applyTexts()
{
    m_lang->Apply();
    m_analysisModel->SetHeaders(captions(kAnalysisKeys, kAnalysisCaptions, acAnalysisColumns));
    m_problemModel->SetHeaders(captions(kProblemKeys, kProblemCaptions, pcProblemColumns));
    m_pageModel->SetHeaders(captions(kPageKeys, kPageCaptions, pgPageColumns));
    m_pageModel->SetCountFormats(m_lang->Tr(QStringLiteral("IDS_58"), QStringLiteral("%d problems")),
                                 m_lang->Tr(QStringLiteral("IDS_59"), QStringLiteral("%d broken links")));
    m_historyModel->setHorizontalHeaderLabels({m_lang->Tr(QStringLiteral("colDate"), QStringLiteral("Date"))});
    // The filter offers the check tree's columns under their translated names, so this follows
    // SetHeaders; Rebuild then redraws the groups with them.
    FilterStrip->SetColumns(OptimizationFilterColumns(m_analysisModel->Headers()));
    FilterStrip->Rebuild();
    Chart->chart()->setTitle(QString());
}

// ---- settings ---------------------------------------------------------------------------------------

void TfrmOptimization::LoadSettings()
{
    // Applies the stored layout. Switching an action here shows or hides its pane through the
    // toggle made in createActions.
    const auto settings = vx::openSettings();
    settings->beginGroup(kOptimizationSection);
    const auto widths = [&](QTreeView *tree, const char *prefix, const int *design, int count) {
        for (int i = 0; i < count; ++i) {
            // Keys are prefix and column number, such as ColA_0 for the first column of the check
            // tree; SaveSettings must write the same ones.
            const QString key = QStringLiteral("%1_%2").arg(QString::fromLatin1(prefix)).arg(i);
            const int stored = settings->value(key, design[i]).toInt();
            // A stored width goes through CheckedColumnWidth, since the settings could hold any
            // number.
            tree->header()->resizeSection(i, CheckedColumnWidth(stored));
        }
    };
    widths(vtAnalysis, "ColA", kAnalysisWidths, acAnalysisColumns);
    widths(vtProblems, "ColB", kPageWidths, pgPageColumns);
    widths(vtAnalysisSimple, "ColC", kProblemWidths, pcProblemColumns);
    acViewHistory->setChecked(settings->value(QStringLiteral("acViewHistory"), false).toBool());
    acViewRatingHistory->setChecked(settings->value(QStringLiteral("acViewRatingHistory"), true).toBool());
    acViewFilter->setChecked(settings->value(QStringLiteral("acViewFilter"), true).toBool());
    acViewDetails->setChecked(true); // the details always come back
    const int historyWidth = settings->value(QStringLiteral("pnlHistoryAnalysis"), 220).toInt();
    // The report gets what the history leaves, but at least 200: a form 900 wide with a history of
    // 220 gives 680 and 220, one 350 wide gives 200 and 220.
    m_reportSplit->setSizes({std::max(200, width() - historyWidth), historyWidth});
    const int filterHeight = settings->value(QStringLiteral("dockFilter"), 110).toInt();
    m_mainSplit->setSizes({std::max(200, height() - filterHeight), filterHeight});
    m_problemsSplit->restoreState(settings->value(QStringLiteral("SplitProblems")).toByteArray());
    const int detailsWidth = settings->value(QStringLiteral("DetailsWidth"), 300).toInt();
    // The width is only noted on both splitters; pageChanged uses it when it moves the details
    // pane into one of them.
    for (QSplitter *page : {m_problemsPage, m_overallPage})
        page->setProperty("detailsWidth", detailsWidth);
    dockDetails->restoreState(settings->value(QStringLiteral("SplitDetails")).toByteArray());
    m_lastFilterFolder = settings->value(QStringLiteral("FilterFolder")).toString();
    settings->endGroup();
}

void TfrmOptimization::SaveSettings()
{
    const auto settings = vx::openSettings();
    settings->beginGroup(kOptimizationSection);
    // Writes the widths under the keys LoadSettings reads.
    const auto widths = [&](QTreeView *tree, const char *prefix, int count) {
        for (int i = 0; i < count; ++i)
            settings->setValue(QStringLiteral("%1_%2").arg(QString::fromLatin1(prefix)).arg(i),
                               tree->header()->sectionSize(i));
    };
    widths(vtAnalysis, "ColA", acAnalysisColumns);
    widths(vtProblems, "ColB", pgPageColumns);
    widths(vtAnalysisSimple, "ColC", pcProblemColumns);
    settings->setValue(QStringLiteral("acViewHistory"), acViewHistory->isChecked());
    settings->setValue(QStringLiteral("acViewRatingHistory"), acViewRatingHistory->isChecked());
    settings->setValue(QStringLiteral("acViewFilter"), acViewFilter->isChecked());
    // A splitter reports size 0 for a hidden part, so the width is saved only while the panel
    // shows; otherwise the last good value stays.
    if (pnlHistory->isVisible())
        settings->setValue(QStringLiteral("pnlHistoryAnalysis"), m_reportSplit->sizes().value(1));
    if (dockFilter->isVisible())
        settings->setValue(QStringLiteral("dockFilter"), m_mainSplit->sizes().value(1));
    settings->setValue(QStringLiteral("SplitProblems"), m_problemsSplit->saveState());
    settings->setValue(QStringLiteral("SplitDetails"), dockDetails->saveState());
    // The details pane lies in one of two splitters; its width must be read from the one that
    // holds it now.
    QSplitter *page = dockDetails->parentWidget() == m_problemsPage ? m_problemsPage : m_overallPage;
    if (dockDetails->isVisible())
        settings->setValue(QStringLiteral("DetailsWidth"), page->sizes().value(page->indexOf(dockDetails)));
    settings->setValue(QStringLiteral("FilterFolder"), m_lastFilterFolder);
    settings->endGroup();
}

// ---- view operations ----------------------------------------------------------------------------------

bool TfrmOptimization::Attach(int AView)
{
    Q_UNUSED(AView)
    if (!CurrentProject) {
        // The box belongs to the main window where there is one, since this view is not yet
        // attached.
        ShowWarning(frmMain ? frmMain->Window() : this,
             DM ? DM->siLang->GetText(QStringLiteral("IDS_NoProject"))
                : QStringLiteral("No project loaded. Please open an existing or create a new project."));
        return false;
    }
    try {
        LoadTable();
        const QModelIndex first = m_analysisModel->index(0, 0);
        if (first.isValid()) {
            // Selecting the first row gives the commands a target at once; rows as a unit are
            // needed because selectedIndex asks whether the whole row is selected.
            vtAnalysis->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect
                                                                     | QItemSelectionModel::Rows);
            vtAnalysis->setFocus();
        }
        showDetails(m_analysisModel->ItemOf(first), m_analysisModel->IsGroup(first));
        return true;
    } catch (const std::exception &) {
        // An exception while the lists are built makes attaching fail instead of reaching the
        // caller.
        return false;
    }
}

// Leaving the view empties it completely, so Attach has to load everything again.
bool TfrmOptimization::Deattach()
{
    // The analysis view may replace the analysis while this one is away:
    // no list keeps pointers into it.
    CloseProject();
    return true;
}

// Clears the models and the page index before the project's data can go, as they point into it.
void TfrmOptimization::CloseProject()
{
    m_analysisModel->Clear();
    m_problemModel->Clear();
    m_pageModel->Clear();
    m_pageIndex.Clear();
    clearDetails();
    // With no remembered file name the next LoadTable counts the project as new and builds the
    // page tree too.
    FCurrentFileName.clear();
    UpdateActions();
}

void TfrmOptimization::Refresh()
{
    update();
    LoadTable();
}

// True means that the item is hidden: the filter is on and the item does not match it. Without a
// filter, or for a null item, nothing is hidden.
bool TfrmOptimization::IsFiltered(const TsviValueItem *AItem) const
{
    if (!FFiltered || !AItem)
        return false;
    // Built at the first question and kept for the following ones, so the blocks are not evaluated
    // anew per item. Whoever changes the blocks must reset it, or old conditions go on deciding.
    if (!m_evaluator)
        m_evaluator = std::make_unique<TFilterEvaluator>(FFilterBlocks);
    return !m_evaluator->Matches(FilterSubjectOf(AItem));
}

// The same rule for a top-10 entry, answered by the same evaluator, so both kinds follow one
// filter state.
bool TfrmOptimization::IsFilteredTop10(const TTop10Item *AItem) const
{
    if (!FFiltered || !AItem)
        return false;
    if (!m_evaluator)
        m_evaluator = std::make_unique<TFilterEvaluator>(FFilterBlocks);
    return !m_evaluator->Matches(FilterSubjectOf(AItem));
}

// Rebuilds the lists from the current project. With AWithPages false the page tree is kept if it
// still fits, because the filter does not act on it.
void TfrmOptimization::LoadTable(bool AWithPages)
{
    // The pages are rebuilt on request, without a project, for another project file, or when the
    // tree is still empty.
    const bool pages = AWithPages || !CurrentProject || FCurrentFileName != CurrentProjectFileName
                       || m_pageModel->rowCount() == 0;
    // The old rows are dropped before anything new is built, so no list shows items of the former
    // state meanwhile.
    m_analysisModel->Clear();
    m_problemModel->Clear();
    if (pages) {
        m_pageModel->Clear();
        m_pageIndex.Clear();
    }
    clearDetails();
    if (!CurrentProject) {
        UpdateActions();
        return;
    }
    FCurrentFileName = CurrentProjectFileName;
    // Submission items are loaded at most once per project, before the lists are built from the
    // analysis.
    if (!CurrentProject->EngineSubmissionItems()->Loaded && DM)
        DM->LoadEnginesToSubmission(CurrentProject, CurrentProject->EngineSubmissionItems());

    // The blocks may have changed since the last build, so the filter is compiled anew for this
    // run.
    m_evaluator.reset();
    TOptimizationLists lists;
    // One pass gives both the check tree and the problem list; the function passed in tells which
    // items to leave out.
    BuildOptimizationLists(CurrentProject->AnalysisItem(),
                           [this](const TsviValueItem *item) { return IsFiltered(item); }, lists);
    m_analysisModel->SetTree(std::move(lists.Tree));
    m_problemModel->SetItems(std::move(lists.Problems), CurrentProject->URL);
    // Lists the user sorted stay sorted.
    for (QTreeView *tree : {vtAnalysis, vtAnalysisSimple}) {
        // Fresh data arrives in build order. Section -1 means that the user has not chosen a
        // column, and then that order stays.
        if (tree->header()->sortIndicatorSection() >= 0)
            tree->model()->sort(tree->header()->sortIndicatorSection(), tree->header()->sortIndicatorOrder());
    }
    // Opens the groups so that their elements show, while the elements' own sub-items stay closed.
    vtAnalysis->expandToDepth(0);

    if (pages) {
        TPageTree tree;
        // Without a registered crawl source the builder gets a null pointer instead of page data.
        const auto &crawl = OptimizationHooks().CrawlSource;
        BuildPageTree(crawl ? crawl() : nullptr, CurrentProject->URL, tree);
        m_pageModel->SetTree(std::move(tree));
        vtProblems->expand(m_pageModel->index(0, 0));
        m_pageModel->sort(vtProblems->header()->sortIndicatorSection(), vtProblems->header()->sortIndicatorOrder());
        // The index leads from a page and a column to the analysis item behind the cell;
        // problemCellItem depends on it, so it is rebuilt together with the tree.
        m_pageIndex.Build(CurrentProject->AnalysisItem());
    }

    updateStatusLine();
    UpdateActions();
}

// ---- pages and details ------------------------------------------------------------------------------------

void TfrmOptimization::pageChanged()
{
    if (m_loading)
        return;
    // Painting stops while the pane moves and the bars change, so the steps between are not seen.
    setUpdatesEnabled(false);
    const int page = PageControl->currentIndex();
    // Page 1 is also the choice for page 2, but there the pane is not moved.
    QSplitter *host = page == 0 ? m_problemsPage : m_overallPage;
    // Page 2 has no details, so the pane stays where it was; coming back to the same page moves
    // nothing and keeps the width the user dragged.
    if (page != 2 && dockDetails->parentWidget() != host) {
        const int width = host->property("detailsWidth").isValid() ? host->property("detailsWidth").toInt() : 300;
        host->addWidget(dockDetails);
        host->setStretchFactor(host->indexOf(dockDetails), 1);
        // A host 1000 wide and a noted width of 300 give 700 and 300; a narrower host still leaves
        // the lists at least 200.
        host->setSizes({std::max(200, host->width() - width), width});
        // Changing the parent can change what is shown, so the state of the Details toggle is
        // applied again.
        dockDetails->setVisible(acViewDetails->isChecked());
    }
    tbCommands->setVisible(page != 2);
    tbReport->setVisible(page == 2);
    setUpdatesEnabled(true);
    // The report is written when its page is really on screen; a hidden form waits for showEvent,
    // which calls this method again.
    if (isVisible() && page == 2)
        GenerateAnalysisReport();
    // Page 0 starts with the problem list as the commands' target until the page tree gets the
    // focus.
    if (page == 0)
        m_lastTree = vtAnalysisSimple;
    UpdateActions();
}

// The texts are emptied, but the link is only hidden; showDetails sets it anew when it is next
// offered.
void TfrmOptimization::clearDetails()
{
    for (QLabel *l : {lblElement, lblDescription, lblImportance, lblDetails, lblRecomendations})
        l->clear();
    imgStatus->clear();
    lblReadMore->hide();
}

// Fills the details pane; null empties it. With AKeepLink the "Read more" link stays as it was,
// which the cells of the page tree use.
void TfrmOptimization::showDetails(TsviValueItem *AItem, bool AIsGroup, bool AKeepLink)
{
    if (!AItem) {
        clearDetails();
        return;
    }
    lblElement->setText(AItem->Title);
    lblDescription->setText(AItem->Description);
    // A group has no importance of its own to show, and below its data is replaced by a hint to
    // pick a sub-element.
    lblImportance->setText(AIsGroup ? QString() : ImportanceName(AItem->Importance));
    const QImage image = DM ? DM->GetPNGStatus(AItem->OptimizationStatus) : QImage();
    imgStatus->setPixmap(image.isNull() ? vx::optimization::StatusIcon(AItem->OptimizationStatus).pixmap(24, 24)
                                        : QPixmap::fromImage(image));
    if (AIsGroup) {
        lblDetails->setText(m_lang->Tr(QStringLiteral("IDS_7"), QStringLiteral("Select a sub-element to see its analysis data.")));
        lblRecomendations->setText(m_lang->Tr(QStringLiteral("IDS_8"),
                                              QStringLiteral("Select a sub-element to see the corresponding recommendations.")));
    } else {
        // Uses the same text function as the item dialog, so both show the same analysis data.
        lblDetails->setText(ItemDataWithFindings(AItem));
        lblRecomendations->setText(AItem->Recommendation);
    }
    if (AKeepLink)
        return;
    const QString target = ReadMoreTarget(AItem);
    // The tool tip is more than help for the user: the link's slot reads the address from it.
    lblReadMore->setToolTip(target);
    lblReadMore->setText(QStringLiteral("<a href=\"#\">%1</a>")
                             .arg(m_lang->Tr(QStringLiteral("IDS_ReadMore"), QStringLiteral("Read more... (web site)"))
                                      .toHtmlEscaped()));
    // A link that could not open anything is not offered.
    lblReadMore->setVisible(IsWebAddress(target));
}

void TfrmOptimization::updateStatusLine()
{
    // The counts come from the check tree as it is loaded, so items hidden by the filter are not
    // counted.
    m_statusText = formatCounts(m_lang->Tr(QStringLiteral("IDS_50"),
                                           QStringLiteral("Optimized: %d elements; Not optimized: %d elements; "
                                                          "Excluded: %d elements; Not analysed: %d elements")),
                                CountElementStatus(m_analysisModel->Tree()));
    if (frmMain)
        frmMain->SetStatusText(1, m_statusText);
}

// Call this after every change of an item's status, with the status already set: it redraws the
// check tree and decides whether the item stays in the problem list.
void TfrmOptimization::itemChanged(TsviValueItem *AItem)
{
    m_analysisModel->ItemChanged(AItem);
    // Only a not optimized item stays listed. Optimized, excluded and reset items all leave the
    // list.
    if (AItem->OptimizationStatus == osNotoptimized)
        m_problemModel->ItemChanged(AItem);
    else
        m_problemModel->RemoveItem(AItem); // the to-do list keeps only open problems
}

// ---- command targets and enabling ----------------------------------------------------------------------------

QModelIndex TfrmOptimization::selectedIndex(QTreeView *ATree) const
{
    // Prefers the current row, but only if it is selected too, since the current cell can rest on
    // a row the user has deselected. Otherwise the first selected row counts; with none the result
    // is an invalid index.
    const QModelIndex current = ATree->selectionModel()->currentIndex();
    if (current.isValid() && ATree->selectionModel()->isRowSelected(current.row(), current.parent()))
        return current;
    const QModelIndexList rows = ATree->selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

// Tells which list the commands work on. On page 0 this is the list that had the focus last, so
// clicking a button, which may take the focus, does not change the target.
TfrmOptimization::TTarget TfrmOptimization::commandTarget() const
{
    switch (PageControl->currentIndex()) {
    case 0: return m_lastTree == vtProblems ? TTarget::ProblemCell : TTarget::ProblemList;
    case 1: return TTarget::Overall;
    default: return TTarget::None;
    }
}

// The item behind the current cell: the row gives the page and the column the kind of finding.
// Null when the row is not selected or the index has no item for the cell.
TsviValueItem *TfrmOptimization::problemCellItem() const
{
    const QModelIndex current = vtProblems->selectionModel()->currentIndex();
    if (!current.isValid() || !vtProblems->selectionModel()->isRowSelected(current.row(), current.parent()))
        return nullptr;
    return m_pageIndex.ItemOf(m_pageModel->PageOf(current), current.column());
}

TsviValueItem *TfrmOptimization::targetItem() const
{
    switch (commandTarget()) {
    case TTarget::ProblemCell: return problemCellItem();
    case TTarget::ProblemList: return m_problemModel->ItemOf(selectedIndex(vtAnalysisSimple));
    case TTarget::Overall: {
        const QModelIndex i = selectedIndex(vtAnalysis);
        // A group is no target for the fix, so it counts as no item.
        return m_analysisModel->IsGroup(i) ? nullptr : m_analysisModel->ItemOf(i);
    }
    case TTarget::None: break;
    }
    return nullptr;
}

// Sets the state of every command from page, selection, filter and report, changing none of these
// itself, so it may be called at any time, also twice in a row.
void TfrmOptimization::UpdateActions()
{
    const int page = PageControl->currentIndex();
    bool fix = false, status = false, reset = false;
    switch (commandTarget()) {
    case TTarget::ProblemCell:
        fix = status = problemCellItem() != nullptr;
        break;
    case TTarget::ProblemList:
        fix = status = selectedIndex(vtAnalysisSimple).isValid();
        break;
    case TTarget::Overall: {
        const QModelIndex i = selectedIndex(vtAnalysis);
        fix = i.isValid() && !m_analysisModel->IsGroup(i);
        // A group can take a status, which applyStatus passes to its elements, but it cannot be
        // fixed.
        status = reset = i.isValid();
        break;
    }
    case TTarget::None: break;
    }
    acFix->setEnabled(fix);
    acSetOptimized->setEnabled(status);
    acExclude->setEnabled(status);
    acReset->setEnabled(reset);
    acViewDetails->setEnabled(page != 2);
    // Page 0 exports the problem list, so an empty list disables the export; the other pages
    // export the check tree.
    const bool exports = page != 0 || m_problemModel->Count() > 0;
    for (QAction *a : {acExportCSV, acExportExcel, acExportWord})
        a->setEnabled(exports);
    // FReportFileName is empty after a failed report, so nothing old can be exported in its place.
    acExportHTML->setEnabled(page == 2 && !FReportFileName.isEmpty());
    acExportPDF->setEnabled(page == 2 && !FReportFileName.isEmpty());
    // Printing needs the browser on top of the stack; with the "no report" label there the command
    // stays off.
    acPrint->setEnabled(page == 2 && wbAnalysis && pnlReport->currentWidget() == wbAnalysis);
    acPrintPreview->setEnabled(acPrint->isEnabled());
    acReportSettings->setEnabled(bool(ReportSettingsEditor));
    acNewReport->setEnabled(bool(ReportBuilder) && CurrentProject);
    const bool pageSelected = !vtProblems->selectionModel()->selectedRows().isEmpty();
    acLinkCopy->setEnabled(pageSelected);
    acLinkNavigate->setEnabled(pageSelected);
    acLinkProps->setEnabled(pageSelected && bool(ToolProviders().EditURLProperties));
    // The page tree needs a selected row and must have been used last; openURLClick makes the same
    // distinction.
    acOpenURL->setEnabled((page == 0 && m_lastTree == vtProblems && pageSelected)
                          || (page == 1 && selectedIndex(vtAnalysis).isValid()));
    // Brings the mark back in line after a click. With no filter group a click leaves the filter
    // off, and the mark the click had set goes out again. Setting it emits no trigger, so this
    // does not start applyFilterClick.
    acApplyFilter->setChecked(FFiltered);
    acDeleteHistory->setEnabled(lvHistory->currentIndex().isValid());
    acOpenHistory->setEnabled(lvHistory->currentIndex().isValid());
}

// ---- status commands ------------------------------------------------------------------------------------------

void TfrmOptimization::fixClick()
{
    TsviValueItem *item = targetItem();
    if (!item || !CurrentProject)
        return;
    // An item whose analysis has not completed has no data to work on, so the dialog is not opened
    // for it.
    if (item->Status != visCompleted) {
        ShowWarning(this, m_lang->Tr(QStringLiteral("IDS_5"), QStringLiteral("There is no data available for optimization. "
                                                                      "Please execute analysis for this element.")));
        return;
    }
    const bool decided = ShowNoFixEditor(item, this);
    // A fix inside the dialog may have changed the item even when it was closed.
    itemChanged(item);
    // The cell's own details are refreshed here because its current index has not changed and no
    // selection signal will do it.
    if (commandTarget() == TTarget::ProblemCell)
        showDetails(item, false, true);
    updateStatusLine();
    if (decided)
        CurrentProject->Modified = true;
    UpdateActions();
}

// Sets the status on the target's selected item, or on all elements of a selected group, then
// refreshes lists, details and status line. No selection changes nothing and does not mark the
// project as modified.
void TfrmOptimization::applyStatus(TOptimizationStatus AStatus, TTarget ATarget)
{
    if (!CurrentProject)
        return;
    switch (ATarget) {
    case TTarget::ProblemCell:
    case TTarget::ProblemList: {
        const bool cell = ATarget == TTarget::ProblemCell;
        // Fetched before the status is set: itemChanged may take the row out, after which the
        // selection no longer leads to this item.
        TsviValueItem *item = cell ? problemCellItem() : m_problemModel->ItemOf(selectedIndex(vtAnalysisSimple));
        if (!item)
            return;
        SetOptimizationStatus(CurrentProject, item, AStatus);
        itemChanged(item);
        if (cell)
            showDetails(item, false, true);
        break;
    }
    case TTarget::Overall: {
        // An element or sub-item itself; a group passes it to its elements.
        const QModelIndex i = selectedIndex(vtAnalysis);
        const int node = m_analysisModel->NodeOf(i);
        if (node < 0)
            return;
        const auto &tree = m_analysisModel->Tree();
        // A copy of the node numbers, not a reference into the tree, so the loop does not depend
        // on the tree's own list.
        std::vector<int> nodes{node};
        // For a group with three elements the loop runs three times, once per element, and the
        // group node itself gets no status here.
        if (tree.IsGroup(node))
            nodes = tree.Nodes[size_t(node)].Children;
        for (const int n : nodes) {
            SetOptimizationStatus(CurrentProject, tree.Nodes[size_t(n)].Item, AStatus);
            itemChanged(tree.Nodes[size_t(n)].Item);
        }
        showDetails(m_analysisModel->ItemOf(i), tree.IsGroup(node));
        break;
    }
    case TTarget::None: return;
    }
    updateStatusLine();
    CurrentProject->Modified = true;
    UpdateActions();
}

// ---- addresses -----------------------------------------------------------------------------------------------------

void TfrmOptimization::openURLClick()
{
    QString address;
    // Same split as in commandTarget: on page 0 the address comes from the page tree, on page 1
    // from the item's title. With the problem list in use the address stays empty.
    if (PageControl->currentIndex() == 0 && m_lastTree == vtProblems) {
        const int node = m_pageModel->NodeOf(selectedIndex(vtProblems));
        if (node >= 0)
            address = m_pageModel->Tree().Address(node);
    } else if (PageControl->currentIndex() == 1) {
        if (const TsviValueItem *item = m_analysisModel->ItemOf(selectedIndex(vtAnalysis)))
            address = item->Title;
    }
    // Only web pages are opened: a title or caption is outside text.
    if (IsWebAddress(address))
        OpenInHTMLBrowser(address);
}

// Copies one address, that of the first selected row that stands for a page; rows for which PageOf
// gives null are passed over.
void TfrmOptimization::linkCopyClick()
{
    const QModelIndexList rows = vtProblems->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows) {
        if (const TXMLUrlItem *page = m_pageModel->PageOf(row)) {
            QApplication::clipboard()->setText(page->Loc);
            return;
        }
    }
}

// Opens every selected page whose address is a web address, one browser call per page, and passes
// over the other rows.
void TfrmOptimization::linkNavigateClick()
{
    const QModelIndexList rows = vtProblems->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows) {
        const TXMLUrlItem *page = m_pageModel->PageOf(row);
        if (page && IsWebAddress(page->Loc))
            OpenInHTMLBrowser(page->Loc);
    }
}

void TfrmOptimization::linkPropsClick()
{
    // Rows without a page are left out, and with no page left the dialog is not opened. When it
    // was accepted, layoutChanged makes the tree read its rows again, as the pages were edited
    // behind the model's back.
    QList<TXMLUrlItem *> pages;
    for (const QModelIndex &row : vtProblems->selectionModel()->selectedRows()) {
        if (TXMLUrlItem *page = m_pageModel->PageOf(row))
            pages << page;
    }
    // Both optional groups of the dialog stay hidden here.
    if (!pages.isEmpty() && Tools::EditURLProperties(pages, false, false))
        m_pageModel->layoutChanged();
}

// ---- exports --------------------------------------------------------------------------------------------------------

void TfrmOptimization::exportList(int AFormat)
{
    // The tab's text serves as the proposed name, without the & that marks its shortcut key:
    // "Problems found.csv" on page 0.
    const QString page = PageControl->currentIndex() == 2
                             ? m_lang->Tr(QStringLiteral("IDS_2"), QStringLiteral("Analysis Report"))
                             : PageControl->tabText(PageControl->currentIndex()).remove(QLatin1Char('&'));
    // In the order of the export values: AFormat indexes both arrays.
    static const char *const extensions[] = {"csv", "xlsx", "rtf"};
    static const char *const filters[] = {"CSV Files (*.csv)", "MS Excel Spreadsheet (*.xlsx)",
                                          "MS Word Document (*.rtf)"};
    const QString folder = g_DocumentsPath.isEmpty() ? QDir::homePath() : g_DocumentsPath;
    const QString fileName = SaveFileDialog(this, QString(), QDir(folder).filePath(page + QLatin1Char('.') + QString::fromLatin1(extensions[AFormat])),
                                            QString::fromLatin1(filters[AFormat]));
    if (fileName.isEmpty())
        return;
    // Page 0 exports the problems, pages 1 and 2 the check tree. The models themselves are
    // exported, so the file has the rows and order now shown.
    const QAbstractItemModel &model = PageControl->currentIndex() == 0
                                          ? static_cast<const QAbstractItemModel &>(*m_problemModel)
                                          : static_cast<const QAbstractItemModel &>(*m_analysisModel);
    const QString title = m_lang->Tr(QStringLiteral("IDS_15"), QStringLiteral("Analysis Report"));
    try {
        TExportDecoration decoration;
        // CSV is plain data and takes no logo, header or footer. The report files are prepared
        // before the logo's name is asked for.
        if (DM && AFormat != ExportCSV) {
            DM->PrepareReportFiles(TempFolder);
            decoration = {DM->GetLogoFileName(), DM->GetHeaderString(), DM->GetFooterString()};
        }
        switch (AFormat) {
        case ExportCSV: ExportTreeToCSV(model, fileName, -1); break;
        case ExportExcel: ExportTreeToExcel(model, fileName, title, -1, decoration); break;
        default: ExportTreeToWord(model, fileName, title, -1, decoration); break;
        }
    } catch (const vx::Error &e) {
        ShowWarning(this, e.message());
        // After a failure the file is not opened, as it may be missing or incomplete.
        return;
    }
    openDocument(fileName);
}

// Exports the report file that is shown, which may be an older one from the history, without
// writing a new one.
void TfrmOptimization::exportReport(bool APdf)
{
    if (FReportFileName.isEmpty())
        return;
    const QString title = m_lang->Tr(QStringLiteral("IDS_2"), QStringLiteral("Analysis Report"));
    const QString folder = g_DocumentsPath.isEmpty() ? QDir::homePath() : g_DocumentsPath;
    const QString fileName = SaveFileDialog(this, QString(), QDir(folder).filePath(title + (APdf ? QStringLiteral(".pdf") : QStringLiteral(".html"))),
                                            APdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("HTML Files (*.html *.htm)"));
    if (fileName.isEmpty())
        return;
    // An HTML export copies the page through SaveBrowserPage; its error text is shown only when it
    // fails.
    if (!APdf) {
        QString error;
        if (!SaveBrowserPage(FReportFileName, fileName, &error))
            ShowWarning(this, error);
        return;
    }
    // Conversion needs the data module; its failures come back through the function passed here.
    if (DM)
        DM->HTML2PDF(FReportFileName, fileName, {}, [this](const QString &AText) { ShowWarning(this, AText); });
}

void TfrmOptimization::printReport(bool APreview)
{
    if (!wbAnalysis)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Turns the browser's asynchronous printing into a call that returns when it has finished. The
    // printer lives on the stack and the preview needs its pages when the slot returns, so neither
    // could stand an early return.
    const auto printInto = [this](QPrinter *target) {
        QEventLoop loop;
        bool ok = false;
        const auto done = connect(wbAnalysis, &QWebEngineView::printFinished, &loop, [&](bool success) {
            ok = success;
            loop.quit();
        });
        wbAnalysis->print(target);
        // Waits for printFinished. The connection is made before print is called, so the signal is
        // not missed.
        loop.exec();
        disconnect(done);
        if (!ok)
            ShowWarning(this, m_lang->Tr(QStringLiteral("IDS_PrintFailed"), QStringLiteral("The report could not be printed.")));
    };
    if (APreview) {
        QPrintPreviewDialog preview(&printer, this);
        // The preview asks for a new rendering whenever its settings change, and each time goes
        // through the same waiting function.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, printInto);
        preview.exec();
        return;
    }
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printInto(&printer);
}

// ---- filter ------------------------------------------------------------------------------------------------------------

void TfrmOptimization::newFilterClick()
{
    FilterStrip->NewGroup();
}

// Follows a change in the filter strip. The lists are rebuilt only if the filter was on; editing
// groups with the filter off costs nothing but a refresh of the commands.
void TfrmOptimization::filterGroupsChanged()
{
    m_evaluator.reset();
    // Remembered before it may be cleared: when the last group goes, FFiltered is already false,
    // yet the hidden rows must come back.
    const bool wasFiltered = FFiltered;
    if (FFilterBlocks->Count() == 0)
        FFiltered = false;
    if (frmMain)
        frmMain->SetFiltered(FFiltered);
    // Deleting the last group shows the lists without a filter again.
    if (wasFiltered)
        rebuild();
    UpdateActions();
}

void TfrmOptimization::applyFilterClick()
{
    // Works as a switch: on becomes off, off becomes on only if there is a group to apply.
    FFiltered = !FFiltered && FFilterBlocks->Count() > 0;
    m_evaluator.reset();
    if (frmMain)
        frmMain->SetFiltered(FFiltered);
    rebuild();
    UpdateActions();
}

// Lists first, then the report, then the history, so that a report file just written is among the
// entries read. The page tree is kept, since the filter does not touch it.
void TfrmOptimization::rebuild()
{
    LoadTable(false);
    GenerateAnalysisReport();
    LoadHistory();
}

void TfrmOptimization::loadFilterClick()
{
    const QString folder = m_lastFilterFolder.isEmpty() ? g_DocumentsPath : m_lastFilterFolder;
    const QString fileName = OpenFileDialog(this, QString(), folder, QStringLiteral("Filter Files (*.filter)"));
    if (fileName.isEmpty())
        return;
    // Kept for the next time and saved with the settings; saving a filter remembers a folder of
    // its own.
    m_lastFilterFolder = QFileInfo(fileName).absolutePath();
    try {
        LoadFilterFile(FFilterBlocks, fileName);
    } catch (const vx::Error &e) {
        ShowWarning(this, e.message(), m_lang->Tr(QStringLiteral("IDS_54"), QStringLiteral("Error loading filter")));
    }
    // Runs after a failed load as well: evaluator, strip and lists then follow whatever the blocks
    // hold.
    m_evaluator.reset();
    if (FFilterBlocks->Count() == 0)
        FFiltered = false;
    FilterStrip->Rebuild();
    // Loading does not switch the filter on. The lists change only if it was on already.
    if (FFiltered)
        LoadTable(false);
    GenerateAnalysisReport();
    LoadHistory();
    UpdateActions();
}

void TfrmOptimization::saveFilterClick()
{
    const QString folder = m_lastSaveFilterFolder.isEmpty() ? g_DocumentsPath : m_lastSaveFilterFolder;
    QString fileName = SaveFileDialog(this, QString(), folder, QStringLiteral("Filter Files (*.filter)"));
    if (fileName.isEmpty())
        return;
    // A name without an ending gets the usual one: "mine" becomes "mine.filter", while "mine.v2"
    // keeps v2 as its ending.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".filter");
    m_lastSaveFilterFolder = QFileInfo(fileName).absolutePath();
    try {
        SaveFilterFile(FFilterBlocks, fileName);
    } catch (const vx::Error &e) {
        ShowWarning(this, e.message());
    }
}

// ---- the page tree's cells -------------------------------------------------------------------------------------------

void TfrmOptimization::problemCurrentChanged(const QModelIndex &ACurrent)
{
    // A cell without an item leaves the details as they are instead of emptying them.
    if (TsviValueItem *item = m_pageIndex.ItemOf(m_pageModel->PageOf(ACurrent), ACurrent.column()))
        showDetails(item, false, true);
    UpdateActions();
}

// Carries out the move that the page tree's selection check asked for by message.
void TfrmOptimization::focusProblemCell(int ANode, int AColumn)
{
    // The tree may have been rebuilt between posting and arrival, so the node is looked up again
    // and an invalid index ends the move.
    const QModelIndex index = m_pageModel->IndexOfNode(ANode, AColumn);
    if (!index.isValid())
        return;
    // The cast holds because createPages gave this tree a selection model of that class.
    auto *selection = static_cast<TProblemCellSelection *>(vtProblems->selectionModel());
    // With the check bypassed this move can neither be refused nor post a further message. It is
    // switched back at once, so the user's own moves are checked again.
    selection->Bypass = true;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->Bypass = false;
    vtProblems->scrollTo(index);
}

void TfrmOptimization::WindowMessage(int Msg, qintptr WParam, qintptr LParam)
{
    // The parameters arrive in the order they were posted: column first, node second.
    if (Msg == WM_FOCUSPROBLEMCELL)
        focusProblemCell(int(LParam), int(WParam));
}

bool TfrmOptimization::event(QEvent *e)
{
    // A posted message comes as an event whose type is the message number, which is what allows
    // the cast below.
    if (int(e->type()) == WM_FOCUSPROBLEMCELL) {
        auto *m = static_cast<TWindowMessageEvent *>(e);
        WindowMessage(m->Msg(), m->WParam, m->LParam);
        return true;
    }
    return TZTCustomForm::event(e);
}

bool TfrmOptimization::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two lists of page 0 are noted, as only there the commands have two possible
    // targets. The event goes on to the list.
    if (event->type() == QEvent::FocusIn && (watched == vtProblems || watched == vtAnalysisSimple)) {
        m_lastTree = static_cast<QTreeView *>(watched);
        UpdateActions();
    } else if (event->type() == QEvent::KeyPress && (watched == vtAnalysis || watched == vtAnalysisSimple)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // True ends the key press here, so the tree does not act on Enter as well. With the fix
        // disabled the tree gets the key as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && acFix->isEnabled()) {
            acFix->trigger();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress
               && (watched == pnlDetails || (watched->isWidgetType() && pnlDetails->isAncestorOf(static_cast<QWidget *>(watched))))) {
        // A click into the details gives the focus back to the page's tree.
        (PageControl->currentIndex() == 0 ? vtProblems : vtAnalysis)->setFocus();
    }
    return TZTCustomForm::eventFilter(watched, event);
}

// Brings the form up to date at each showing, since the project or its reports may have changed
// while it was hidden.
void TfrmOptimization::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    LoadHistory();
    if (const auto &reload = OptimizationHooks().ReloadAnalysisHistory)
        reload();
    GenerateChart();
    // The form counts as visible by now, so if the report page is in front its report is written
    // here.
    pageChanged();
}

// ---- the report page ---------------------------------------------------------------------------------------------------

QString TfrmOptimization::reportFolder() const
{
    // The name is appended directly, so GetProjectFolder has to end with a separator. Without a
    // project the result is empty, which callers must test.
    return CurrentProject ? GetProjectFolder(CurrentProject) + QStringLiteral("Reports/") : QString();
}

// Writes the report, notes its file and redraws the report page if it is in view. Returns false on
// failure; the reason goes to AError when the caller gave one, otherwise a box appears only for an
// error the builder raised.
bool TfrmOptimization::GenerateAnalysisReport(QString *AError)
{
    GenerateChart();
    QString file, error;
    bool told = false; // a failure with a reason the user should read
    if (!CurrentProject)
        error = m_lang->Tr(QStringLiteral("IDS_5"), QStringLiteral("There is no data available for optimization."));
    else if (!ReportBuilder)
        error = QStringLiteral("The analysis report is not available in this version of the program.");
    else {
        try {
            file = ReportBuilder(*this);
            // A builder that returns without an exception is still checked: no name or no file on
            // disk counts as a failure.
            if (file.isEmpty() || !QFileInfo::exists(file))
                error = QStringLiteral("The analysis report could not be written.");
        } catch (const vx::SilentAbort &) {
            // A cancel by the user needs no box, so told stays false.
            error = QStringLiteral("The analysis report was cancelled.");
        } catch (const vx::Error &e) {
            error = e.message();
            told = true;
        }
    }
    // A failed run empties the name, so export and print turn off rather than work on the former
    // report.
    FReportFileName = error.isEmpty() ? file : QString();
    if (isVisible() && PageControl->currentIndex() == 2)
        showReport();
    UpdateActions();
    if (error.isEmpty())
        return true;
    if (AError)
        *AError = error;
    else if (told) // otherwise the empty report page says it
        ShowWarning(this, error);
    return false;
}

void TfrmOptimization::showReport()
{
    // Also covers a history file that has been removed from disk since the list was read.
    if (FReportFileName.isEmpty() || !QFileInfo::exists(FReportFileName)) {
        pnlReport->setCurrentWidget(lblNoReport);
        return;
    }
    // The browser is created at the first report and used again afterwards; until then the pointer
    // is null, which printReport and UpdateActions test.
    if (!wbAnalysis) {
        wbAnalysis = new TWebBrowser2(pnlReport);
        wbAnalysis->setObjectName(QStringLiteral("wbAnalysis"));
        wbAnalysis->SetSilent(true);
        pnlReport->addWidget(wbAnalysis);
    }
    wbAnalysis->Navigate(QUrl::fromLocalFile(FReportFileName).toString());
    pnlReport->setCurrentWidget(wbAnalysis);
}

// Draws the rating history from scratch at every call. Without a project the chart stays empty.
void TfrmOptimization::GenerateChart()
{
    QChart *chart = Chart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    if (!CurrentProject)
        return;
    auto *set = new QBarSet(QString());
    const int color = CurrentProject->ChartColor; // stored as blue, green, red bytes
    // The lowest byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
    set->setColor(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    QStringList labels;
    for (const QString &line : CurrentProject->RatingHistory()->List()) {
        // A line must have "=" and a number after it. "<day> 10:30=72.5" gives a bar of 72.5
        // labelled with its day; a line with "=n/a" is skipped before label or bar is added.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool ok = false;
        const double value = line.mid(eq + 1).trimmed().toDouble(&ok);
        if (!ok)
            continue;
        labels << chartLabel(line.left(eq));
        *set << value;
    }
    auto *series = new QBarSeries(chart);
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis(chart);
    x->append(labels);
    x->setLabelsAngle(-90); // dates stay readable in the narrow pane
    x->setTitleText(m_lang->Tr(QStringLiteral("IDS_Date"), QStringLiteral("Date")));
    auto *y = new QValueAxis(chart);
    // A fixed scale from 0 to 100 keeps charts comparable, however high the ratings are.
    y->setRange(0, 100);
    y->setTitleText(m_lang->Tr(QStringLiteral("IDS_Value"), QStringLiteral("Value")));
    // An axis must belong to the chart before a series can be attached to it, and the series was
    // added above for the same reason.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

void TfrmOptimization::LoadHistory()
{
    // Only the rows are removed; clearing the whole model would also drop the header text that
    // applyTexts set.
    m_historyModel->removeRows(0, m_historyModel->rowCount());
    const QString folder = reportFolder();
    // An empty path would make QDir list the current directory, so the method stops here.
    if (folder.isEmpty())
        return;
    // The name pattern is the one the history commands put together again from the stored number.
    const QStringList files = QDir(folder).entryList({QStringLiteral("analysis_*.html")}, QDir::Files);
    for (const QString &name : files) {
        QString number = name;
        number.remove(QStringLiteral("analysis_"), Qt::CaseInsensitive).remove(QStringLiteral(".html"), Qt::CaseInsensitive);
        // A name without a plain number, such as analysis_old.html, converts to 0 and is skipped.
        const qint64 n = number.toLongLong();
        if (n <= 0)
            continue;
        // The number counts minutes and 1440 minutes make a day: 3600 becomes 2.5, two and a half
        // days on the scale toQDateTime reads.
        const QDateTime when = vx::toQDateTime(double(n) / 1440.0);
        auto *entry = new QStandardItem(QLocale().toString(when, QLocale::ShortFormat));
        // The number is kept beside the displayed text, because the text depends on the locale and
        // could not be turned back into a file name.
        entry->setData(n, Qt::UserRole);
        entry->setEditable(false);
        m_historyModel->appendRow(entry);
    }
    UpdateActions();
}

void TfrmOptimization::openHistoryEntry()
{
    const QModelIndex i = lvHistory->currentIndex();
    if (!i.isValid())
        return;
    // Makes the older report the current one, so printing and exporting act on it until another is
    // opened or written.
    FReportFileName = reportFolder() + QStringLiteral("analysis_%1.html").arg(i.data(Qt::UserRole).toLongLong());
    showReport();
    UpdateActions();
}

void TfrmOptimization::deleteHistoryEntry()
{
    const QModelIndex i = lvHistory->currentIndex();
    if (!i.isValid())
        return;
    if (QMessageBox::question(this, QString::fromLatin1(vx::kProductTitle),
                              m_lang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Are you sure you want to delete the selected report(s)?")))
        != QMessageBox::Yes)
        return;
    const QString file = reportFolder() + QStringLiteral("analysis_%1.html").arg(i.data(Qt::UserRole).toLongLong());
    // The row goes only when the file is really gone; if deleting fails the entry stays and the
    // list still matches the folder.
    if (QFile::remove(file))
        m_historyModel->removeRow(i.row());
    UpdateActions();
}
