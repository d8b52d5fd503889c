/*
 * Runs several crawling tools in one form, each with its own manager, model, list page and report
 * page. StartTool passes the address and settings to the manager of the shown tool; itemUpdated
 * adds child rows while pages arrive, and scanCompleted finishes the rows and totals.
 * GenerateReport then turns the rows into a file that the history, print and export commands work
 * with. m_current selects the tool that Visible() returns, and the commands act on that one.
 * UpdateActions has to run after a change of state, because some commands test whether an action
 * is enabled before they go on.
 */
#include "sitetools/ztSiteChecker.h"

#include "core/ztToolBarMenus.h"
#include "core/Html2Pdf.h"
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "sitetools/ztSiteFileAccess.h"
#include "web/ThisAndThat.h"
#include "web/ztCrawlSettings.h"
#include "web/ztFetchURL.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteFiles.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor. A form created later takes the pointer
// over from an earlier one.
TfrmSiteChecker *frmSiteChecker = nullptr;

// The pickers are static, so a replacement holds for the whole class. An empty string means
// cancelled, and SaveAllCompressed then stops without a message.
std::function<QString(QWidget *, const QString &)> TfrmSiteChecker::AskFolder = [](QWidget *AParent,
                                                                                   const QString &ACaption) {
    return QFileDialog::getExistingDirectory(AParent, ACaption);
};
// SaveCompressed passes the caption, a proposed file name and the filter, and saves nothing when
// the result is empty.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> TfrmSiteChecker::AskSaveFile =
    [](QWidget *AParent, const QString &ACaption, const QString &AName, const QString &AFilter) {
        return QFileDialog::getSaveFileName(AParent, ACaption, AName, AFilter);
    };
// The text and both flags are passed by reference, so the answer comes back through them.
std::function<bool(QWidget *, QString &, bool &, bool &)> TfrmSiteChecker::AskFind = AskFindText;

namespace {

const QString kSiteCheckerSection = QStringLiteral("Site Checker");
constexpr int kSiteCheckerEndSoundEvent = 2;
// The editor's working modes the repair loop opens it in.
constexpr int faNone = 0;
// Goes with the line and column of one validator message in EditHTML. The editor reads the same
// number, so it cannot be changed here alone.
constexpr int faValidator = 9;
// Goes with the broken address in ExtraData and the referring page in BaseURL.
constexpr int faBrokenLinks = 16;

// Reads a whole file as text. An empty name and a file that cannot be opened both give an empty
// string, so showSource ends up with an empty editor instead of an error.
QString loadText(const QString &fileName)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return vx::decodeUtf8OrSystem(bytes);
}

} // namespace

// Creates the actions first, then the toolbars and menus that hold them, then the tools, and
// connects the commands after that. The slots reach into m_tools through Visible(), so no command
// may fire before buildTool has run for the tools.
TfrmSiteChecker::TfrmSiteChecker(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmSiteChecker"));
    frmSiteChecker = this;
    FLang = new TFormLang(this, QStringLiteral("frmSiteChecker"));

    acStartAnalysis = NewViewAction(this, "acStartAnalysis", text("acStartAnalysis", "Start Analysis"),
                             text("hintStart", "Checks specified URL or file"));
    acStartAnalysis->setShortcut(Qt::Key_F5);
    acCustomAnalysis = NewViewAction(this, "acCustomAnalysis", text("acCustomAnalysis", "Custom Analysis"),
                              text("hintCustom", "Starts analysis of other website with custom settings"));
    acStopScan = NewViewAction(this, "acStopScan", text("acStopScan", "Stop Scan"), text("hintStop", "Stops the current processing"));
    acProperties = NewViewAction(this, "acProperties", text("acProperties", "Properties"),
                          text("hintProperties", "Displays the found link properties"));
    acProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    acEditHTML = NewViewAction(this, "acEditHTML", text("IDS_68", "Correct error"), text("hintEdit", "Edits selected HTML document"));
    acOpenURL = NewViewAction(this, "acOpenURL", text("acOpenURL", "Open URL"), text("hintOpenURL", "Navigates to selected URL"));
    acCopyURL = NewViewAction(this, "acCopyURL", text("acCopyURL", "Copy URL"), text("hintCopyURL", "Copies selected URL to clipboard"));
    acCopyURL->setShortcut(QKeySequence::Copy);
    acFindURL = NewViewAction(this, "acFindURL", text("acFindURL", "Find URL"), text("hintFind", "Finds specific URL in the list"));
    acFindURL->setShortcut(QKeySequence::Find);
    acViewHTML = NewViewAction(this, "acViewHTML", text("acViewHTML", "View HTML"), text("hintViewHTML", "View HTML document"));
    acViewHTML->setCheckable(true);
    acOpenInBrowser = NewViewAction(this, "acOpenInBrowser", text("acOpenInBrowser", "Open in Browser"),
                             text("hintOpenInBrowser", "Previews compressed HTML in browser"));
    acSave = NewViewAction(this, "acSave", text("acSave", "Save"), text("hintSave", "Saves compressed HTML"));
    acSaveAll = NewViewAction(this, "acSaveAll", text("acSaveAll", "Save all"), text("hintSaveAll", "Saves all compressed HTMLs"));
    acUpload = NewViewAction(this, "acUpload", text("acUpload", "Upload"), text("hintUpload", "Uploads selected to FTP server"));
    acUploadAll = NewViewAction(this, "acUploadAll", text("acUploadAll", "Upload all"), text("hintUploadAll", "Uploads all files to FTP server"));
    acGenerate = NewViewAction(this, "acGenerate", text("acGenerate", "Generate"), text("hintGenerate", "Generates a new report"));
    acTemplate = NewViewAction(this, "acTemplate", text("acTemplate", "Template"), text("hintTemplate", "Select Template"));
    acPrintPreview = NewViewAction(this, "acPrintPreview", text("acPrintPreview", "Print Preview"),
                            text("hintPreview", "Displays the report print preview"));
    acPrint = NewViewAction(this, "acPrint", text("acPrint", "Print"), text("hintPrint", "Prints the current report"));
    acPrint->setShortcut(QKeySequence::Print);
    acExportHTML = NewViewAction(this, "acExportHTML", text("acExportHTML", "to HTML File"), text("hintExportHTML", "Export to HTML File"));
    acExportPDF = NewViewAction(this, "acExportPDF", text("acExportPDF", "to PDF File"));
    acExportCSV = NewViewAction(this, "acExportCSV", text("acExportCSV", "to CSV File"));
    acExportExcel = NewViewAction(this, "acExportExcel", text("acExportExcel", "to MS Excel Spreadsheet"));
    acExportWord = NewViewAction(this, "acExportWord", text("acExportWord", "to MS Word Document"));
    acViewHistory = NewViewAction(this, "acViewHistory", text("acViewHistory", "History"), text("hintHistory", "Shows or hides the history view"));
    acViewHistory->setCheckable(true);
    // Set before toggled is connected further down, because the slot would look for a history view
    // that does not exist yet.
    acViewHistory->setChecked(true);
    acDisplay = NewViewAction(this, "acDisplay", text("acDisplay", "Display"), text("hintDisplay", "Displays the selected report"));
    acDelete = NewViewAction(this, "acDelete", text("acDelete", "Delete"), text("hintDelete", "Deletes the selected report from the disk"));
    acUpload->setVisible(false);
    acUploadAll->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbTools = new QToolBar(this);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    auto *startMenu = new QMenu(this);
    startMenu->addActions({acStartAnalysis, acCustomAnalysis});
    AddDropDownButton(tbTools, acStartAnalysis, startMenu);
    tbTools->addActions({acProperties, acEditHTML, acOpenURL, acFindURL, acViewHTML, acOpenInBrowser,
                         acSave, acSaveAll});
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
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->hide(); // the navigation bar chooses the tool
    layout->addWidget(PageControl1);
    // An action added to the form keeps its shortcut working when no visible toolbar holds it.
    // acCopyURL, for one, is otherwise only in the context menu, and tbTools is hidden on the
    // report page.
    for (QAction *a : {acStartAnalysis, acCustomAnalysis, acStopScan, acProperties, acEditHTML, acOpenURL, acCopyURL,
                       acFindURL, acViewHTML, acOpenInBrowser, acSave, acSaveAll, acGenerate, acPrint})
        addAction(a);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    pmOpenWith = new QMenu(text("miOpenWith", "Open with..."), this);
    pmOpenWith->setObjectName(QStringLiteral("pmOpenWith"));
    pmList->addActions({acProperties, acOpenURL, acEditHTML});
    pmList->addMenu(pmOpenWith);
    pmList->addActions({acCopyURL, acFindURL});
    // The programs offered depend on the selected page, so the submenu is filled again whenever
    // the context menu is about to open.
    connect(pmList, &QMenu::aboutToShow, this, &TfrmSiteChecker::fillOpenWith);

    // Tool number, place in m_tools, tab in PageControl1 and TSiteTool value are all the same
    // number. SetActiveView uses the tool number as the tab index, so the tools have to be built
    // in this order.
    for (int i = 0; i < SiteToolCount; ++i)
        buildTool(i);

    connect(acStartAnalysis, &QAction::triggered, this, &TfrmSiteChecker::StartAnalysis);
    connect(acCustomAnalysis, &QAction::triggered, this, &TfrmSiteChecker::StartCustomAnalysis);
    connect(acStopScan, &QAction::triggered, this, &TfrmSiteChecker::StopScan);
    connect(acProperties, &QAction::triggered, this, &TfrmSiteChecker::EditProperties);
    connect(acEditHTML, &QAction::triggered, this, &TfrmSiteChecker::EditHTML);
    connect(acOpenURL, &QAction::triggered, this, &TfrmSiteChecker::OpenURL);
    connect(acCopyURL, &QAction::triggered, this, &TfrmSiteChecker::CopyURL);
    connect(acFindURL, &QAction::triggered, this, &TfrmSiteChecker::FindURL);
    connect(acViewHTML, &QAction::toggled, this, [this](bool on) {
        // The load time tool has no source editor, so there is nothing to switch.
        if (Visible().Source) {
            // Shown first and filled second: showSource returns at once while the editor is
            // hidden.
            Visible().Source->setVisible(on);
            showSource(m_current);
        }
    });
    connect(acOpenInBrowser, &QAction::triggered, this, &TfrmSiteChecker::OpenCompressedInBrowser);
    connect(acSave, &QAction::triggered, this, &TfrmSiteChecker::SaveCompressed);
    connect(acSaveAll, &QAction::triggered, this, &TfrmSiteChecker::SaveAllCompressed);
    connect(acGenerate, &QAction::triggered, this, &TfrmSiteChecker::GenerateReport);
    connect(acTemplate, &QAction::triggered, this, &TfrmSiteChecker::chooseTemplate);
    connect(acPrintPreview, &QAction::triggered, this, [this] { print(true); });
    connect(acPrint, &QAction::triggered, this, [this] { print(false); });
    int kind = 0;
    // k counts along the list: HTML 0, PDF 1, CSV 2, Excel 3, Word 4. exportTo casts it to
    // TExportKind, so the order here has to follow that enum.
    for (QAction *a : {acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord})
        connect(a, &QAction::triggered, this, [this, k = kind++] { exportTo(k); });
    connect(acViewHistory, &QAction::toggled, this, [this](bool on) { Visible().History->setVisible(on); });
    connect(acDisplay, &QAction::triggered, this, &TfrmSiteChecker::DisplayHistory);
    connect(acDelete, &QAction::triggered, this, &TfrmSiteChecker::DeleteHistory);

    // The page signals were connected after the tabs were added, so none has set the toolbars yet;
    // this call does it for the first tool.
    subPageChanged(0);
    // A project that was opened before this form existed is taken over now, as InitProject would
    // have done at its opening.
    if (CurrentProject)
        InitProject(CurrentProject);
}

TfrmSiteChecker::~TfrmSiteChecker()
{
    // A later form may own the global pointer by now, and that one must stay.
    if (frmSiteChecker == this)
        frmSiteChecker = nullptr;
    for (TTool &tool : m_tools) {
        // Rows go first: the model must not outlive the items it shows.
        tool.Model->SetManager(nullptr);
        delete tool.Manager;
        tool.Manager = nullptr;
    }
}

QString TfrmSiteChecker::text(const char *AKey, const char *AEnglish) const
{
    return SiteCheckerText(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

// Sets up one tool: manager, model, list page, report page and the signals between them. The slots
// capture the index and look the tool up again, so a signal reaches the tool it came from even
// while another one is shown.
void TfrmSiteChecker::buildTool(int AIndex)
{
    TTool &tool = m_tools[std::size_t(AIndex)];
    tool.Kind = TSiteTool(AIndex);
    tool.Manager = new TLinkCheckManager(); // no owner: the view frees it
    tool.Model = new TCrawlItemModel(this);
    const QList<TSiteToolColumn> columns = SiteToolColumns(tool.Kind);
    QStringList captions;
    for (const TSiteToolColumn &c : columns)
        captions << c.Caption;
    tool.Model->SetColumns(captions);
    const TSiteTool kind = tool.Kind;
    // kind and columns are captured by value, because the model calls this long after the local
    // variables here are gone.
    tool.Model->CellData = [kind, columns](const TCrawlRow &row, int column, int role) -> QVariant {
        switch (role) {
        case Qt::DisplayRole: return SiteToolCellText(kind, row, column);
        // Sorting uses a key of its own, so the order of the rows does not hang on the displayed
        // text.
        case TCrawlItemModel::SortRole: return SiteToolSortKey(kind, row, column);
        case Qt::DecorationRole:
            // Only page rows have an icon, and only in the first column; child rows have a Depth
            // above 0.
            return column == 0 && row.Depth == 0 && row.Item ? QVariant(CrawlItemIcon(row.Item)) : QVariant();
        case Qt::TextAlignmentRole:
            // The column is checked against the list because the model may ask for one without a
            // definition; it then gets the default alignment.
            return column < columns.size() && columns.at(column).RightAligned
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        }
        return {};
    };
    tool.Model->SetShowChecks(false);
    tool.Model->SetManager(tool.Manager);
    // Indexed by the tool number, so a further tool needs its name here at the same place. Index 2
    // gives the object names pcLoadTime and vtLoadTime, while the history and report views use the
    // number itself, as in lvHistory2.
    static const char *names[] = {"LinkValidator", "HTMLValidator", "LoadTime", "Shrinker"};
    tool.Pages = new QTabWidget(PageControl1);
    tool.Pages->setObjectName(QStringLiteral("pc%1").arg(QLatin1String(names[AIndex])));
    PageControl1->addTab(tool.Pages, SiteToolReportTitle(AIndex));

    tool.ListSplitter = new QSplitter(Qt::Vertical);
    tool.List = NewCrawlTree(tool.ListSplitter, QStringLiteral("vt%1").arg(QLatin1String(names[AIndex])), tool.Model);
    tool.List->setContextMenuPolicy(Qt::CustomContextMenu);
    // The designed widths. LoadSettings hands the same numbers to LoadColumnWidths together with
    // the stored layout.
    for (int c = 0; c < columns.size(); ++c)
        tool.List->header()->resizeSection(c, columns.at(c).Width);
    tool.ListSplitter->addWidget(tool.List);
    // The load time tool gets no source editor and its Source stays null, which is why the other
    // methods test the pointer before using it.
    if (tool.Kind != stLoadTime) {
        tool.Source = new QPlainTextEdit(tool.ListSplitter);
        tool.Source->setObjectName(QStringLiteral("seSource%1").arg(AIndex));
        tool.Source->setReadOnly(true);
        tool.Source->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Stays hidden until View HTML is switched on. Nothing is read from disk for a hidden
        // editor.
        tool.Source->setVisible(false);
        tool.ListSplitter->addWidget(tool.Source);
    }
    // The list page: a notice when a crawl limit cut the crawl short, then the list.
    auto *listPage = new QWidget(tool.Pages);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    tool.LimitNotice = new QLabel(listPage);
    tool.LimitNotice->setObjectName(QStringLiteral("lblLimit%1").arg(AIndex));
    tool.LimitNotice->setWordWrap(true);
    tool.LimitNotice->setTextFormat(Qt::PlainText);
    tool.LimitNotice->setMargin(6);
    tool.LimitNotice->setFrameShape(QFrame::StyledPanel);
    tool.LimitNotice->setBackgroundRole(QPalette::ToolTipBase);
    tool.LimitNotice->setForegroundRole(QPalette::ToolTipText);
    tool.LimitNotice->setAutoFillBackground(true);
    tool.LimitNotice->setVisible(false);
    listLayout->addWidget(tool.LimitNotice);
    // The stretch gives all spare height to the list, so the notice takes no more than its text
    // needs.
    listLayout->addWidget(tool.ListSplitter, 1);
    // The list page is index 0 and the report page index 1. subPageChanged, UpdateActions and
    // GenerateReport compare with or set these numbers, so no page may be put before them.
    tool.Pages->addTab(listPage, SiteToolReportTitle(AIndex));

    auto *reportSplitter = new QSplitter(Qt::Horizontal, tool.Pages);
    tool.HistoryModel = new TReportHistoryModel(this);
    tool.History = NewReportHistoryView(reportSplitter, QStringLiteral("lvHistory%1").arg(AIndex), tool.HistoryModel,
                                        text("colDate", "Date"));
    tool.Report = NewReportBrowser(reportSplitter, QStringLiteral("wbReport%1").arg(AIndex));
    reportSplitter->addWidget(tool.History);
    reportSplitter->addWidget(tool.Report);
    // Index 1 is the report: it takes the extra width when the form grows, and the history keeps
    // its own.
    reportSplitter->setStretchFactor(1, 1);
    tool.Pages->addTab(reportSplitter, text("tsReport", "Report"));

    tool.Progress = new TCrawlProgress(this, tool.Manager, text("IDS_Scanning", "Scanning Web Site"));
    // The index goes along because a crawl can end after the user has changed to another tool.
    connect(tool.Progress, &TCrawlProgress::Completed, this, [this, AIndex](bool stopped) { scanCompleted(AIndex, stopped); });
    connect(tool.Model, &TCrawlItemModel::ItemUpdated, this, [this, AIndex](TXMLUrlItem *item) { itemUpdated(AIndex, item); });
    // Connected only after both pages are in place: adding the first tab already emits
    // currentChanged, and the report widgets that subPageChanged works with through UpdateActions
    // would still be missing.
    connect(tool.Pages, &QTabWidget::currentChanged, this, [this, AIndex] { subPageChanged(AIndex); });
    // The source editor follows the selection, and most commands depend on the selected row.
    connect(tool.List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, AIndex] {
        showSource(AIndex);
        UpdateActions();
    });
    connect(tool.List, &QTreeView::doubleClicked, this, [this, AIndex](const QModelIndex &index) {
        const TCrawlRow row = CrawlRowAt(Tool(AIndex).List, index);
        if (Tool(AIndex).Kind == stHTMLValidator && row.Depth > 0) {
            // A message: the source at its line and column.
            const TValidationInfo *info = row.Item ? qobject_cast<const TValidationInfo *>(row.Item->ExtraData()) : nullptr;
            // Tag is the index of the message in the details of the page. A row without validation
            // data or with an index out of range is ignored.
            if (!info || row.Tag < 0 || row.Tag >= info->Details()->Count() || !Tool(AIndex).Source)
                return;
            // Checking the action makes the editor visible through its toggled slot. Only then can
            // showSource load the text, and the cursor can be placed only in loaded text.
            acViewHTML->setChecked(true);
            showSource(AIndex);
            const TValidationDetail *d = info->Details()->Items(row.Tag);
            QPlainTextEdit *editor = Tool(AIndex).Source;
            QTextCursor cursor(editor->document()->findBlockByLineNumber(std::max(0, d->LineNum - 1)));
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::max(0, d->ColNum - 1));
            editor->setTextCursor(cursor);
            editor->centerCursor();
            editor->setFocus();
            return;
        }
        EditProperties();
    });
    connect(tool.List, &QWidget::customContextMenuRequested, this, [this, AIndex](const QPoint &p) {
        pmList->popup(Tool(AIndex).List->viewport()->mapToGlobal(p));
    });
    connect(tool.History, &QTreeView::doubleClicked, this, &TfrmSiteChecker::DisplayHistory);
    connect(tool.History->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmSiteChecker::UpdateActions);
}

// ---- virtual operations ----------------------------------------------------------------

int TfrmSiteChecker::GetActiveView()
{
    return SiteToolView(TSiteTool(m_current));
}

// A view that belongs to none of the tools gives a negative number and leaves the current tool as
// it is. FActiveView is read back from m_current afterwards, so it names the tool really shown and
// not the one asked for.
void TfrmSiteChecker::SetActiveView(int Value)
{
    const int tool = SiteToolOfView(Value);
    if (tool >= 0) {
        m_current = tool;
        PageControl1->setCurrentIndex(tool);
    }
    FActiveView = GetActiveView();
    UpdateStatusLine();
}

// Reads the options and the column widths of each tool, with the designed widths as the fallback
// list. The lists must exist already, since the widths go straight to their headers.
void TfrmSiteChecker::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kSiteCheckerSection);
    m_showBalloon = settings->value(QStringLiteral("ShowBalloon"), true).toBool();
    ShrinkerOptionFlags = ShrinkerOptionFlagsSetting(settings->value(QStringLiteral("ShrinkerOptionFlags")).toString());
    for (int i = 0; i < SiteToolCount; ++i) {
        QList<int> widths;
        for (const TSiteToolColumn &c : SiteToolColumns(TSiteTool(i)))
            widths << c.Width;
        // arg fills in only %1 and leaves %d for the column number, so the first tool uses the
        // pattern Col_1_%d. SaveSettings has to build the same pattern.
        LoadColumnWidths(m_tools[std::size_t(i)].List->header(), *settings, QStringLiteral("Col_%1_%d").arg(i + 1), widths);
    }
}

void TfrmSiteChecker::SaveSettings()
{
    try {
        // Everything is written in one updateSettings call, under the keys that LoadSettings
        // reads.
        vx::updateSettings([this](QSettings &s) {
            s.beginGroup(kSiteCheckerSection);
            s.setValue(QStringLiteral("ShowBalloon"), m_showBalloon);
            s.setValue(QStringLiteral("ShrinkerOptionFlags"), ShrinkerOptionFlags);
            for (int i = 0; i < SiteToolCount; ++i)
                SaveColumnWidths(m_tools[std::size_t(i)].List->header(), s, QStringLiteral("Col_%1_%d").arg(i + 1));
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // Layout only; the next start uses the designed widths.
    }
}

// Makes the tool of a view the shown one and adapts the shared actions and the title to it.
// Without a project it warns and returns false, before anything has been changed.
bool TfrmSiteChecker::Attach(int AView)
{
    if (!CurrentProject) {
        ShowViewWarning(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return false;
    }
    SetActiveView(AView);
    TTool &tool = Visible();
    acViewHistory->setChecked(tool.History->isVisible() || !isVisible());
    acViewHTML->setVisible(tool.Source != nullptr);
    acViewHTML->setChecked(tool.Source && tool.Source->isVisible());
    const bool shrinker = tool.Kind == stShrinker;
    // These three work on the compressed files that only the shrinker makes.
    for (QAction *a : {acOpenInBrowser, acSave, acSaveAll})
        a->setVisible(shrinker);
    // The same action has two captions: in the link and HTML validators it leads to a reported
    // error, in the other tools it just opens the page.
    acEditHTML->setText(tool.Kind == stLinkValidator || tool.Kind == stHTMLValidator ? text("IDS_68", "Correct error")
                                                                                     : text("IDS_73", "Edit HTML"));
    setWindowTitle(text("IDS_Tools", "Tools:") + QLatin1Char(' ') + PageControl1->tabText(m_current));
    // The toolbars are shared, so they have to follow the page that was last open in this tool. If
    // that is the report page, a new report may be written here.
    subPageChanged(m_current);
    if (frmMain)
        frmMain->UpdateStatus();
    return true;
}

bool TfrmSiteChecker::Deattach()
{
    // False while the shown tool is crawling, so the caller can see that the view should not be
    // left yet.
    return !Visible().Manager->Scanning;
}

void TfrmSiteChecker::InitProject(TZTProject *AProject)
{
    // Without a project the former address stays.
    if (AProject)
        ScanURL = AProject->URL;
    // Back to the list page in each tool, so a report page left open does not stay in front for
    // the new project.
    for (TTool &tool : m_tools)
        tool.Pages->setCurrentIndex(0);
    LoadHistory();
    UpdateActions();
}

// Empties the tools of everything that belongs to the project. A running crawl is stopped first,
// then its list is cleared. ShownReport and SourceURL go too: they would otherwise let print,
// export and showSource treat old content as current.
void TfrmSiteChecker::CloseProject()
{
    for (TTool &tool : m_tools) {
        if (tool.Manager->Scanning)
            tool.Manager->Stop();
        tool.Manager->ClearList();
        tool.LimitNotice->setVisible(false);
        tool.SourceURL.clear();
        if (tool.Source)
            tool.Source->clear();
        tool.Report->clear();
        tool.ShownReport.clear();
        tool.HistoryModel->SetReports({});
    }
    UpdateActions();
}

void TfrmSiteChecker::WindowMessage(int Msg, qintptr, qintptr)
{
    // Only the crawl of the shown tool is cancelled; one running in another tool goes on.
    if (Msg == WM_CANCELTASK)
        Visible().Progress->Cancel();
}

// ---- crawling --------------------------------------------------------------------------

void TfrmSiteChecker::StartAnalysis()
{
    // A false result means that the settings were not taken over, and no crawl starts.
    if (TakeProjectScanSettings(this))
        StartTool();
}

void TfrmSiteChecker::StartCustomAnalysis()
{
    if (Tools::ShowCustomScan())
        StartTool();
}

// Starts a crawl of the shown tool at ScanURL, for the project and the custom analysis alike. An
// empty or invalid address and a crawl already running in this tool end it without a message, and
// the old results are still there then.
void TfrmSiteChecker::StartTool()
{
    UpdateActions();
    TTool &tool = Visible();
    if (ScanURL.isEmpty() || tool.Manager->Scanning)
        return;
    // ValidateURL gets a copy, so ScanURL keeps the address as it was given.
    QString url = ScanURL;
    if (!ValidateURL(url, false))
        return;
    // The rows of the new crawl appear on the list page, so it is brought to the front.
    tool.Pages->setCurrentIndex(0);
    // Column -1 takes the sorting away, and the rows follow the order of the model while they
    // arrive.
    if (tool.Kind == stLinkValidator)
        tool.List->sortByColumn(-1, Qt::AscendingOrder);
    // Forgetting the address makes showSource read the file again, even when the same page is
    // selected after the new crawl.
    tool.SourceURL.clear();
    if (tool.Source)
        tool.Source->clear();
    // The settings are in place before Start, and the old items are gone before new ones come in.
    ApplySiteToolSettings(tool.Manager, tool.Kind, CanonicalizeURL(url, vx::urlNoEncode));
    tool.Manager->ClearList();
    // Called after ClearList, so the notice is worked out from the emptied manager and not from
    // the crawl before.
    showLimitNotice(m_current);
    tool.Model->SetLayout(TCrawlItemModel::clPlain);
    tool.Manager->Start();
    UpdateActions();
}

void TfrmSiteChecker::StopScan()
{
    Visible().Progress->Cancel();
}

// Gives a page its child rows as soon as the manager reports it, then refreshes the source editor
// if it shows this page. It runs during the crawl, so rows may still be incomplete; scanCompleted
// builds those of the link validator and the load time tool again.
void TfrmSiteChecker::itemUpdated(int ATool, TXMLUrlItem *AItem)
{
    // Qt does not support exceptions passing out of a slot, so an error ends the update of this
    // one item here and the crawl goes on.
    try {
        TTool &tool = Tool(ATool);
        switch (tool.Kind) {
        case stLinkValidator:
            // Only a failed address has children, the pages that link to it.
            if (AItem->Status == tsFailed)
                tool.Model->SetChildren(AItem, LinkValidatorChildren(AItem));
            break;
        case stHTMLValidator: {
            const QList<TCrawlChild> children = ValidatorChildren(AItem);
            // An empty list is also set when the page has validation data: a page that has become
            // valid must lose its old messages. Without such data the rows are left alone.
            if (!children.isEmpty() || qobject_cast<const TValidationInfo *>(AItem->ExtraData()))
                tool.Model->SetChildren(AItem, children);
            break;
        }
        case stLoadTime:
            // Its child rows are made from the whole crawl in scanCompleted, and there is no
            // source editor to refresh.
            return;
        case stShrinker:
            ShrinkerItemDone(AItem);
            break;
        }
        if (tool.Source && tool.Source->isVisible() && tool.SourceURL == AItem->Loc) {
            // With the address still set, showSource would take the text for current and return.
            // The direct call is needed as well, because selecting an item that is already
            // selected sends no signal.
            tool.SourceURL.clear();
            SelectCrawlItem(tool.List, AItem);
            showSource(ATool);
        }
    } catch (...) {
    }
}

// Shows one line for each notice and hides the label when there is none. StartTool and
// scanCompleted both call it, so the notice always fits the latest crawl.
void TfrmSiteChecker::showLimitNotice(int ATool)
{
    TTool &tool = Tool(ATool);
    const QStringList notices = SiteToolLimitNotices(tool.Kind, tool.Manager);
    tool.LimitNotice->setText(notices.join(QLatin1Char('\n')));
    tool.LimitNotice->setVisible(!notices.isEmpty());
}

// Finishes the list after a crawl, both for a complete one and for one that was stopped. The link
// validator leaves early, since its status line has to wait for the statistics.
void TfrmSiteChecker::scanCompleted(int ATool, bool AStopped)
{
    TTool &tool = Tool(ATool);
    setEnabled(true);
    showLimitNotice(ATool);
    // The children of an item are worked out with the manager as well, so they are built when the
    // crawl is over.
    if (tool.Kind == stLoadTime)
        for (TXMLUrlItem *item : tool.Model->TopItems())
            tool.Model->SetChildren(item, LoadTimeChildren(item, tool.Manager));
    if (tool.Kind == stLinkValidator) {
        // Pages found linking to a broken address after it failed are referrers too.
        for (TXMLUrlItem *item : tool.Model->TopItems())
            if (item->Status == tsFailed)
                tool.Model->SetChildren(item, LinkValidatorChildren(item));
        // The statistics once per crawl, counted in slices on later passes of
        // the event loop so that a large site never freezes the window; the
        // totals and the status line read them. A new crawl drops the count.
        UpdateActions();
        tool.Manager->PrepareStatisticsLater(this, [this, ATool, AStopped] {
            // A stopped crawl has seen only part of the site, so its totals are not stored for the
            // project.
            if (!AStopped)
                StoreLinkTotals(CurrentProject, Tool(ATool).Manager, true);
            UpdateStatusLine();
        });
        return;
    }
    UpdateActions();
    UpdateStatusLine();
}

// ---- commands ----------------------------------------------------------------------------

TXMLUrlItem *TfrmSiteChecker::selectedItem() const
{
    // With several rows selected the first one counts. A child row gives its own Item, so copying
    // the address of a "Linked from:" row copies the referring page.
    const QList<TCrawlRow> rows = SelectedCrawlRows(m_tools[std::size_t(m_current)].List);
    return rows.isEmpty() ? nullptr : rows.first().Item;
}

void TfrmSiteChecker::EditProperties()
{
    const QList<TXMLUrlItem *> items = SelectedCrawlItems(Visible().List);
    if (items.isEmpty())
        return;
    // The rows are refreshed only when the dialog reports a change.
    if (Tools::EditURLProperties(items, false, false))
        for (TXMLUrlItem *item : items)
            Visible().Model->UpdateItem(item);
}

// Fetches the selected page into a local file, opens the editor on it at the place of the error,
// and crawls the page again once the editor reports success. Any step that fails ends the command,
// and the list stays as it was.
void TfrmSiteChecker::EditHTML()
{
    // The enabled state tested below may be older than the selection, so it is worked out again
    // first.
    UpdateActions();
    TTool &tool = Visible();
    const QList<TCrawlRow> rows = SelectedCrawlRows(tool.List);
    if (rows.isEmpty() || !acEditHTML->isEnabled())
        return;
    const TCrawlRow row = rows.first();
    TXMLUrlItem *item = row.Item;
    if (!item || !IsValidURL(item->Loc) || !CurrentProject)
        return;
    QString local;
    try {
        // NewLocalCopyFile throws when it cannot provide a name, and the user sees its message.
        local = NewLocalCopyFile();
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
        return;
    }
    const QString remote = RemoteNameOf(item->Loc);
    if (!SiteCheckerGetRemoteFile(local, remote, false))
        return;
    THTMLEditorRequest request;
    request.LocalFile = local;
    request.RemoteFile = remote;
    request.IsRemote = true;
    switch (tool.Kind) {
    case stLinkValidator:
        // A "Linked from:" row: the referring page, with the broken address.
        request.FixAction = faBrokenLinks;
        request.BaseURL = item->Loc;
        // For a referring page under a broken address, BaseURL is the page to edit and ExtraData
        // the address to look for in it.
        request.ExtraData = row.ParentItem ? row.ParentItem->Loc : QString();
        break;
    case stHTMLValidator:
        // With a message row selected the editor gets its line and column as the validator counted
        // them. Without validation data or with a Tag out of range it opens without a position.
        if (const auto *info = qobject_cast<const TValidationInfo *>(item->ExtraData());
            info && row.Tag >= 0 && row.Tag < info->Details()->Count()) {
            request.FixAction = faValidator;
            request.Line = info->Details()->Items(row.Tag)->LineNum;
            request.Column = info->Details()->Items(row.Tag)->ColNum;
        }
        break;
    default:
        request.FixAction = faNone;
        break;
    }
    if (!Tools::ShowHTMLEditor(request))
        return;
    // Written back: the page is crawled again, and only then reported.
    if (tool.Kind == stHTMLValidator)
        SelectCrawlItem(tool.List, item);
    // The old children go before the crawl, so a result that brings none does not leave corrected
    // errors in the list.
    tool.Model->SetChildren(item, {});
    ShowProgress(this, text("IDS_Scanning", "Scanning Web Site"), item->Loc);
    tool.Manager->RescanItem(item);
    HideProgress();
    setEnabled(true);
    // When StoreLinkTotals returns false the statistics are counted here at once, because the
    // status line is built right after.
    if (tool.Kind == stLinkValidator && !StoreLinkTotals(CurrentProject, tool.Manager))
        tool.Manager->PrepareStatistics();
    UpdateActions();
    UpdateStatusLine();
}

void TfrmSiteChecker::OpenURL()
{
    OpenSelectedCrawlItems(Visible().List);
}

void TfrmSiteChecker::CopyURL()
{
    if (TXMLUrlItem *item = selectedItem())
        QApplication::clipboard()->setText(item->Loc);
}

void TfrmSiteChecker::FindURL()
{
    // m_findText is a member, so the text is still there at the next search.
    FindCrawlRowAsked(this, Visible().List, m_findText, AskFind);
}

// Loads the source of the first selected row into the editor. SourceURL remembers which page is
// loaded and saves reading the file again; whoever wants a fresh copy clears it first.
void TfrmSiteChecker::showSource(int ATool)
{
    TTool &tool = Tool(ATool);
    if (!tool.Source || !tool.Source->isVisible())
        return;
    const QList<TCrawlRow> rows = SelectedCrawlRows(tool.List);
    const TXMLUrlItem *item = rows.isEmpty() ? nullptr : rows.first().Item;
    if (!item) {
        tool.Source->clear();
        tool.SourceURL.clear();
        return;
    }
    if (tool.SourceURL == item->Loc)
        return;
    // The shrinker shows its compressed result, the other tools the page as it was crawled.
    const QString file = tool.Kind == stShrinker ? item->CompressedFileName : item->CachedFile;
    tool.Source->setPlainText(loadText(file));
    // The address is remembered only if the file exists. A page without one leaves it empty, so
    // the next call tries again instead of keeping the empty text.
    tool.SourceURL = QFileInfo::exists(file) ? item->Loc : QString();
}

void TfrmSiteChecker::fillOpenWith()
{
    UpdateActions();
    TXMLUrlItem *item = selectedItem();
    TZTProject *project = CurrentProject;
    // Opening needs a project with access to the site and a valid address inside the site. Without
    // a selected item the menu is filled with an empty address and disabled.
    const bool enabled = item && project && !project->NoAccess && item->IsLinkInternal && IsValidURL(item->Loc);
    FillPageOpenWith(pmOpenWith, item ? item->Loc : QString(), enabled, this);
}

// ---- shrinker files ---------------------------------------------------------------------

namespace {

// NoSource concerns one page, Failed the target. SaveAllCompressed goes on after the first and
// stops after the second.
enum class TSaveResult { Saved, NoSource, Failed };

// Copies the compressed file of a page through the safe save: a file it
// replaces stays as it was when the copy fails (a full disk), and the user
// is told either way that nothing was saved.
TSaveResult saveCompressed(QWidget *owner, const TXMLUrlItem *item, const QString &fileName)
{
    // The name alone is not enough, as the file behind it may have been removed since the crawl.
    if (item->CompressedFileName.isEmpty() || !QFileInfo::exists(item->CompressedFileName)) {
        ShowViewWarning(owner, vx::formatMessage(SiteCheckerText(QStringLiteral("IDS_94"),
                                                                 QStringLiteral("No compressed source available for \"%s\"!")),
                                                 {item->Loc}));
        return TSaveResult::NoSource;
    }
    try {
        vx::copyFileSafely(item->CompressedFileName, fileName);
        return TSaveResult::Saved;
    } catch (const vx::Error &e) {
        ShowViewWarning(owner, e.message());
        return TSaveResult::Failed;
    }
}

} // namespace

void TfrmSiteChecker::SaveCompressed()
{
    // The proposed name comes from the address, with the default page of the project at hand for
    // an address that names no file.
    TXMLUrlItem *item = selectedItem();
    if (!item || !CurrentProject)
        return;
    const QString name = AskSaveFile(frmMain ? frmMain->Window() : this, acSave->text(),
                                     OpenWithFileName(item->Loc, CurrentProject->DefaultPage),
                                     QStringLiteral("HTML files (*.htm *.html);;All files (*)"));
    if (!name.isEmpty())
        saveCompressed(this, item, name);
}

void TfrmSiteChecker::SaveAllCompressed()
{
    if (!CurrentProject)
        return;
    // The main window is the parent of the dialog when there is one, otherwise this form.
    const QString folder = AskFolder(frmMain ? frmMain->Window() : this,
                                     text("IDS_SelectDir", "Select directory to save all compressed files"));
    if (folder.isEmpty())
        return;
    // Every name is a plain file name made unique in the folder: two pages
    // called index.html never overwrite each other.
    QStringList used = QDir(folder).entryList(QDir::Files);
    for (TXMLUrlItem *item : Visible().Model->TopItems()) {
        // The path built for the address is cut down to its last part, so all files land directly
        // in the chosen folder without subfolders.
        const QString plain = QFileInfo(LocalCopyFileName(folder, item->Loc, CurrentProject->DefaultPage)).fileName();
        // A folder that takes no file (full, or not ours) takes none of the others either.
        if (saveCompressed(this, item, UniqueFileName(folder, plain, used)) == TSaveResult::Failed)
            return;
    }
}

void TfrmSiteChecker::OpenCompressedInBrowser()
{
    TXMLUrlItem *item = selectedItem();
    if (!item)
        return;
    try {
        // The browser gets a copy of its own and is started only after the copy was written.
        // saveCompressed has already told the user about a missing source or a failed copy.
        const QString file = NewLocalCopyFile();
        if (saveCompressed(this, item, file) == TSaveResult::Saved)
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}

// ---- reports -----------------------------------------------------------------------------

QString TfrmSiteChecker::reportsFolder() const
{
    // mkpath also succeeds for a folder that is there already, so an exception means that it
    // really cannot be made. GenerateReport catches it and shows the message.
    const QString folder = ReportFolder(CurrentProject);
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

// Writes a report from the current rows, adds it to the history and brings the report page to the
// front. Returns the file name, or an empty string without a project, during a crawl or after an
// error, which exportTo uses to give up.
QString TfrmSiteChecker::GenerateReport()
{
    TTool &tool = Visible();
    if (!CurrentProject || tool.Manager->Scanning)
        return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString file;
    try {
        file = GenerateSiteToolReport(tool.Kind, tool.Manager, tool.Model->TopItems(), reportsFolder(), vx::Now());
    } catch (const vx::Error &e) {
        // The wait cursor is taken back before the warning appears, and once more on the normal
        // path, so each way out restores it exactly once.
        QApplication::restoreOverrideCursor();
        ShowViewWarning(this, e.message());
        return {};
    }
    QApplication::restoreOverrideCursor();
    // The history is read again first, so the new file is already listed when it is shown.
    LoadHistory();
    showReportFile(m_current, file);
    {
        // Changing the page would call subPageChanged, which writes a report when the report page
        // opens, so a second one would follow. The toolbars it would have switched are set by hand
        // below.
        const QSignalBlocker block(tool.Pages);
        tool.Pages->setCurrentIndex(1);
    }
    tbTools->setVisible(false);
    tbReport->setVisible(true);
    UpdateActions();
    return file;
}

void TfrmSiteChecker::showReportFile(int ATool, const QString &AFileName)
{
    TTool &tool = Tool(ATool);
    // print, exportTo and UpdateActions look at ShownReport to know whether a report is displayed,
    // so it changes together with the browser.
    tool.ShownReport = AFileName;
    ShowReportFile(tool.Report, AFileName);
}

void TfrmSiteChecker::LoadHistory()
{
    // The prefix in the file name separates the tools, so each history lists only its own reports.
    for (int i = 0; i < SiteToolCount; ++i)
        Tool(i).HistoryModel->SetReports(ProjectReports(CurrentProject, SiteToolReportPrefix(i)));
}

void TfrmSiteChecker::DisplayHistory()
{
    TTool &tool = Visible();
    const QModelIndex current = tool.History->currentIndex();
    // The row is an index into Reports(), so it is checked against the present list before use.
    if (current.isValid() && current.row() < tool.HistoryModel->Reports().size())
        showReportFile(m_current, tool.HistoryModel->Reports().at(current.row()).FileName);
}

void TfrmSiteChecker::DeleteHistory()
{
    TTool &tool = Visible();
    // ShownReport and the browser go along because the report on display may be among the deleted
    // ones. The list is read again only after something was deleted.
    if (DeleteSelectedReports(this, tool.History, tool.HistoryModel,
                              text("IDS_1", "Are you sure you want to delete the selected report(s)?"), tool.Report,
                              tool.ShownReport))
        LoadHistory();
    UpdateActions();
}

// Only the PDF export writes a fresh report; the others get the one now shown, which may be an
// empty name, along with the model of the list.
void TfrmSiteChecker::exportTo(int AKind)
{
    TTool &tool = Visible();
    const auto kind = vx::crawlkit::TExportKind(AKind);
    QString report = tool.ShownReport;
    // The PDF is made from the report just written, by the name it was given.
    if (kind == vx::crawlkit::TExportKind::PDF) {
        report = GenerateReport();
        if (report.isEmpty())
            return;
    }
    vx::crawlkit::ExportReport(frmMain ? frmMain->Window() : this, kind, SiteToolReportTitle(m_current), report,
                               tool.List->model());
}

void TfrmSiteChecker::chooseTemplate()
{
    if (!frmMain || !CurrentProject)
        return;
    // Remembered before the menu opens, since choosing an entry changes the template of the
    // project itself.
    const QString before = CurrentProject->ReportTemplate();
    QMenu menu(this);
    frmMain->LoadReportTempates(&menu);
    if (!menu.isEmpty())
        menu.exec(QCursor::pos());
    // A new template: the report is written again in its style.
    if (CurrentProject && CurrentProject->ReportTemplate() != before && acGenerate->isEnabled())
        GenerateReport();
}

void TfrmSiteChecker::print(bool APreview)
{
    // Without a shown report the command does nothing.
    if (!Visible().ShownReport.isEmpty())
        PrintReportDocument(Visible().Report, frmMain ? frmMain->Window() : this, APreview);
}

// Follows a change between the list and report pages of a tool. Opening the report page of the
// shown tool writes a new report, provided that the form is visible and Generate is enabled.
void TfrmSiteChecker::subPageChanged(int ATool)
{
    TTool &tool = Tool(ATool);
    const bool report = tool.Pages->currentIndex() == 1;
    // The toolbars belong to the shown tool; a page change in another one, as InitProject causes
    // it, must not switch them.
    if (ATool == m_current) {
        tbTools->setVisible(!report);
        tbReport->setVisible(report);
    }
    if (report && ATool == m_current && isVisible() && acGenerate->isEnabled())
        GenerateReport();
    UpdateActions();
}

// ---- state -------------------------------------------------------------------------------

void TfrmSiteChecker::UpdateActions()
{
    TTool &tool = Visible();
    const bool scanning = tool.Manager->Scanning;
    const bool listPage = tool.Pages->currentIndex() == 0;
    const QList<TCrawlRow> rows = SelectedCrawlRows(tool.List);
    // value(0) gives a default row when nothing is selected, so the tests below need only look at
    // Item and not at the size of the list.
    const TCrawlRow row = rows.value(0);
    const bool hasRows = tool.Model->rowCount() > 0;
    TZTProject *project = CurrentProject;
    acStartAnalysis->setEnabled(!ScanURL.isEmpty() && !scanning);
    acStopScan->setEnabled(scanning);
    acProperties->setEnabled(row.Item != nullptr);
    acOpenURL->setEnabled(row.Item && listPage);
    acCopyURL->setEnabled(row.Item && listPage);
    acFindURL->setEnabled(hasRows && listPage);
    bool edit = row.Item && project && !project->NoAccess;
    switch (tool.Kind) {
    case stLinkValidator:
        // Only a child row directly under a top row can be edited, and its page must belong to the
        // site: here the referring page, for the HTML validator the page of the message.
        edit = edit && row.Depth == 1 && row.Item->IsLinkInternal;
        break;
    case stHTMLValidator:
        edit = edit && row.Depth == 1 && row.Item->IsLinkInternal;
        break;
    default:
        // The other tools edit the page of the selected row at any depth.
        edit = edit && row.Item->IsLinkInternal;
        break;
    }
    acEditHTML->setEnabled(edit);
    acOpenInBrowser->setEnabled(row.Item != nullptr);
    acSave->setEnabled(row.Item != nullptr);
    acUpload->setEnabled(row.Item != nullptr);
    acSaveAll->setEnabled(hasRows);
    acUploadAll->setEnabled(hasRows);
    acGenerate->setEnabled(!scanning && hasRows && project);
    const bool shown = !tool.ShownReport.isEmpty();
    // Printing needs both a displayed report and the conditions for a new one, so it is off during
    // a crawl. Export to HTML needs only the displayed report.
    acPrintPreview->setEnabled(acGenerate->isEnabled() && shown);
    acPrint->setEnabled(acGenerate->isEnabled() && shown);
    acExportHTML->setEnabled(shown);
    // These need rows rather than a displayed report: the PDF export writes its own first, and the
    // others are handed the list as well.
    for (QAction *a : {acExportPDF, acExportCSV, acExportExcel, acExportWord})
        a->setEnabled(hasRows && project);
    const bool historyRow = tool.History->selectionModel() && tool.History->selectionModel()->hasSelection();
    acDisplay->setEnabled(historyRow);
    acDelete->setEnabled(historyRow);
}

void TfrmSiteChecker::UpdateStatusLine()
{
    TTool &tool = Visible();
    // The line is kept in m_statusLine even when there is no main window or project to show it.
    m_statusLine = SiteToolStatusLine(tool.Kind, tool.Manager, tool.Model->TopItems());
    if (frmMain && CurrentProject)
        frmMain->SetStatusText(1, m_statusLine);
}
