/*
 * Edits a project's URL, keyword and engine lists, sends the checked keywords to the checked
 * engines, and shows the recorded positions as a table, a chart and a report. The project holds
 * the lists and the query history; LoadFromProject copies them into the widgets' models, and
 * SaveListsToProject and SaveSelectedEngines write edits back. acStartQueryExecute adds a history
 * entry, lets m_run work through its queries and then refreshes the views. FLoading is set while
 * code fills models and boxes, so that their change signals neither save nor redraw a half-filled
 * state. FCurrentQueryItems points into the project's history, so it has to be let go before that
 * entry is deleted.
 */
#include "ranking/ztRanking.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztToolRegistry.h"
#include "core/Html2Pdf.h"
#include "core/ztDataModuleReports.h"
#include "core/ztAnalysProgress.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectLock.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUserPrompts.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExport.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "ranking/ztClipImport.h"
#include "ranking/ztRankingBrowser.h"
#include "web/ztSiteFiles.h"
#include "ranking/ztRankingHistory.h"
#include "ranking/ztRankingModels.h"
#include "ranking/ztRankingTexts.h"
#include "ranking/ztSelectBox.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScatterSeries>
#include <QSplitter>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <algorithm>

// The form that was built last. The constructor sets it once the widgets exist, and the destructor
// clears it if it still points to that form.
TfrmRanking *frmRanking = nullptr;

// The three Ask functions can be replaced, so a caller can supply a name without a dialog on
// screen. An empty string stands for a cancelled dialog, and the callers in this form then return
// without doing anything.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> TfrmRanking::AskSaveFileName =
    [](QWidget *AParent, const QString &ACaption, const QString &AName, const QString &AFilter) {
        return QFileDialog::getSaveFileName(AParent, ACaption, AName, AFilter);
    };
std::function<QString(QWidget *, const QString &, const QString &)> TfrmRanking::AskOpenFileName =
    [](QWidget *AParent, const QString &ACaption, const QString &AFilter) {
        return QFileDialog::getOpenFileName(AParent, ACaption, QString(), AFilter);
    };
std::function<QString(QWidget *, const QString &)> TfrmRanking::AskFolderName = [](QWidget *AParent,
                                                                                  const QString &ACaption) {
    return QFileDialog::getExistingDirectory(AParent, ACaption);
};

namespace {

const QString kRankingSection = QStringLiteral("Ranking");
const QString kReportPrefix = QStringLiteral("ranking_");
constexpr int kDefaultWidth = 200;
constexpr int kRankingEndSound = 3;
const char *const kTextFilter = "Text files (*.txt);;All files (*)";

QAction *newAction(QObject *parent, const char *name, const QString &text)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Accepts a stored column width from 20 to 1000 pixels and turns everything else into the default:
// 20 stays 20, while 15, 1200 or a text that is not a number become 200. A damaged setting
// therefore cannot leave a column too narrow to grab with the mouse.
int storedWidth(const QVariant &AValue)
{
    bool ok = false;
    const int w = AValue.toInt(&ok);
    return ok && w >= 20 && w <= 1000 ? w : kDefaultWidth;
}

// Text files of lists: a byte-order mark tells the encoding, else the
// Windows code page; written in that code page.
QStringList decodeLines(const QByteArray &AData)
{
    QString text;
    // The mark itself is cut off in both marked cases, else it would become an invisible first
    // character of the first line. In the two-byte case the length is halved after the mark: 8
    // bytes less the 2 of the mark give 3 characters, and an odd last byte is dropped.
    if (AData.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(AData.mid(3));
    else if (AData.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(AData.constData() + 2), (AData.size() - 2) / 2);
    else
        text = vx::fromSystemCodePage(AData);
    // The pair \r\n has to come first in the pattern. With \r first, a Windows line end would
    // count as two breaks, and "a\r\nb" would give three parts instead of two. A break at the end
    // of the text yields a last empty string, which readLines filters out.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

} // namespace

// ---- creation ------------------------------------------------------------------------

TfrmRanking::TfrmRanking(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmRanking"));
    setWindowTitle(QStringLiteral("Ranking"));
    // Stays set until the pages, models and texts exist. The handlers connected below test it
    // before they save to the project or redraw, so signals sent during construction do no harm.
    FLoading = true;
    m_history = std::make_unique<TRankingData>();
    m_ownBrowser = std::make_unique<TChromiumRankingBrowser>(this);
    m_browser = m_ownBrowser.get();
    // The run gets plain pointers to the browser and the history, both owned by this form, so both
    // have to live as long as the run may use them. SetBrowser swaps the browser later without
    // building a new run.
    m_run = std::make_unique<TRankingQueryRun>(m_browser, m_history.get());
    // The run knows no widgets; it reports through these hooks. Progress goes to the progress
    // display, and a changed query goes to the details model, which updates the table while the
    // check is still under way.
    m_run->Hooks.ShowProgress = [this](const QString &caption) { ShowAnalysisProgress(this, caption, QString()); };
    m_run->Hooks.UpdateProgress = [](const QString &status, int pos, int count) {
        UpdateAnalysisProgress(status, QString(), pos, count, -1, 0);
    };
    m_run->Hooks.HideProgress = [] { HideAnalysisProgress(); };
    m_run->Hooks.QueryChanged = [this](TEngineQueryItem *q) {
        m_queryDetails->QueryChanged(q);
        ShowStatusText();
    };
    m_urlRankingItems = new TURLRankingItems(this);

    // The order counts: createWidgets puts the actions into toolbars and context menus, so they
    // must exist by then, and the language object is made when the widgets it translates are
    // there. Until then text() falls back to the English wording.
    createActions();
    createWidgets();
    m_lang = new TFormLang(this, QStringLiteral("frmRanking"));
    // Called by hand for the first time, because the connection below takes effect for later
    // language changes.
    applyTexts();
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmRanking::applyTexts);
    frmRanking = this;
    registerUnattendedJob();
    FLoading = false;
    PageControlChange();
    UpdateActions();
}

TfrmRanking::~TfrmRanking()
{
    // A running check is stopped first, since its hooks use this form's models. Then both table
    // models drop their list pointers: the query list belongs to the project and may outlive or
    // precede this form, and the ranking items are released apart from the model that shows them.
    if (m_run->Running())
        m_run->Stop();
    m_queryDetails->SetQueries(nullptr);
    m_rankStatus->SetItems(nullptr);
    // Compared first, so that an old form going away does not wipe the pointer to a newer one.
    if (frmRanking == this)
        frmRanking = nullptr;
}

// Gives the translation for AKey-style names such as "IDS_4", with the English text passed as the
// fallback. It also works before m_lang is made, when the English text is returned as it is.
QString TfrmRanking::text(const char *key, const char *english) const
{
    return m_lang ? m_lang->Tr(QString::fromLatin1(key), QString::fromUtf8(english)) : QString::fromUtf8(english);
}

// Creates the actions and then connects them. The handlers reach for m_urls, lvURLs and the other
// widgets when they are triggered, not when they are connected, which is why this can run before
// createWidgets has made them.
void TfrmRanking::createActions()
{
    acStartQuery = newAction(this, "acStartQuery", QStringLiteral("Start Query"));
    acStartQuery->setShortcut(QKeySequence(Qt::Key_F9));
    acStartQuery->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    acStopQuery = newAction(this, "acStopQuery", QStringLiteral("Stop Query"));
    acStopQuery->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // The button shows if the form was created in scheduled mode. Otherwise it stays hidden, and a
    // check is stopped through WM_CANCELTASK, which WindowMessage passes to the same method.
    acStopQuery->setVisible(ScheduledMode);

    acAddURL = newAction(this, "acAddURL", QStringLiteral("Add URL"));
    acDeleteURL = newAction(this, "acDeleteURL", QStringLiteral("Delete"));
    acClear = newAction(this, "acClear", QStringLiteral("Clear"));
    acOpenURLs = newAction(this, "acOpenURLs", QStringLiteral("from File..."));
    acClipboard = newAction(this, "acClipboard", QStringLiteral("from Clipboard"));
    acSaveURL = newAction(this, "acSaveURL", QStringLiteral("Save..."));
    acOpenURL = newAction(this, "acOpenURL", QStringLiteral("Open URL"));
    acCopyURL = newAction(this, "acCopyURL", QStringLiteral("Copy URL"));
    acSelectAll = newAction(this, "acSelectAll", QStringLiteral("Select All"));
    acInvertSelect = newAction(this, "acInvertSelect", QStringLiteral("Invert Selection"));

    acAddKeyword = newAction(this, "acAddKeyword", QStringLiteral("Add Keyword"));
    acDeleteKeyword = newAction(this, "acDeleteKeyword", QStringLiteral("Delete"));
    acKeywClear = newAction(this, "acKeywClear", QStringLiteral("Clear"));
    acKeywCilpboard = newAction(this, "acKeywCilpboard", QStringLiteral("Clipboard"));
    acLoadKeywordsBox = newAction(this, "acLoadKeywordsBox", QStringLiteral("from Collection..."));
    acLoadKeywordsFile = newAction(this, "acLoadKeywordsFile", QStringLiteral("from File..."));
    acSaveKeywords = newAction(this, "acSaveKeywords", QStringLiteral("Save..."));
    acCheckAll = newAction(this, "acCheckAll", QStringLiteral("Check All"));
    acUncheckAll = newAction(this, "acUncheckAll", QStringLiteral("Uncheck All"));
    acInvertChecks_K = newAction(this, "acInvertChecks_K", QStringLiteral("Invert Checks"));
    acQueryCheckAll = newAction(this, "acQueryCheckAll", QStringLiteral("Check All"));
    acQueryUncheckAll = newAction(this, "acQueryUncheckAll", QStringLiteral("Uncheck All"));
    acQueryInvertCheck = newAction(this, "acQueryInvertCheck", QStringLiteral("Invert Selection"));

    acOpenURLTable = newAction(this, "acOpenURLTable", QStringLiteral("Open URL"));
    acCopyURLTable = newAction(this, "acCopyURLTable", QStringLiteral("Copy URL"));
    acFindURL = newAction(this, "acFindURL", QStringLiteral("Find URL"));
    acFindURL->setShortcut(QKeySequence::Find);
    acViewRankHistory = newAction(this, "acViewRankHistory", QStringLiteral("Queries History"));
    acViewRankHistory->setCheckable(true);
    // Checked before its toggled signal is connected further down. At this point lvQueryHistory
    // does not exist yet, and the connected handler would use it. The same holds for the chart and
    // report history actions.
    acViewRankHistory->setChecked(true);
    acViewChart = newAction(this, "acViewChart", QStringLiteral("Positions Chart"));
    acViewChart->setCheckable(true);
    acViewChart->setChecked(true);
    acOpenURLQueryDetails = newAction(this, "acOpenURLQueryDetails", QStringLiteral("Open URL"));
    acCopyURLQueryDetails = newAction(this, "acCopyURLQueryDetails", QStringLiteral("Copy URL"));
    acDisplay = newAction(this, "acDisplay", QStringLiteral("Display"));
    acDelete = newAction(this, "acDelete", QStringLiteral("Delete"));

    acNewReport = newAction(this, "acNewReport", QStringLiteral("New Report"));
    acNewReport->setShortcut(QKeySequence::Refresh);
    acTemplate = newAction(this, "acTemplate", QStringLiteral("Report Template..."));
    acPrintPreview = newAction(this, "acPrintPreview", QStringLiteral("Print Preview"));
    acPrint = newAction(this, "acPrint", QStringLiteral("Print"));
    acPrint->setShortcut(QKeySequence::Print);
    acOpenHistory = newAction(this, "acOpenHistory", QStringLiteral("Open"));
    acDeleteHistory = newAction(this, "acDeleteHistory", QStringLiteral("Delete"));
    acViewHistory = newAction(this, "acViewHistory", QStringLiteral("History"));
    acViewHistory->setCheckable(true);
    acViewHistory->setChecked(true);
    acExportHTML = newAction(this, "acExportHTML", QStringLiteral("HTML with files..."));
    acExportPDF = newAction(this, "acExportPDF", QStringLiteral("PDF..."));
    acExportCSV = newAction(this, "acExportCSV", QStringLiteral("CSV..."));
    acExportExcel = newAction(this, "acExportExcel", QStringLiteral("Excel..."));
    acExportWord = newAction(this, "acExportWord", QStringLiteral("Word..."));

    for (QAction *a : {acStartQuery, acStopQuery, acFindURL, acNewReport, acPrint})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(acStartQuery, &QAction::triggered, this, [this] { acStartQueryExecute(); });
    connect(acStopQuery, &QAction::triggered, this, &TfrmRanking::acStopQueryExecute);
    connect(acAddURL, &QAction::triggered, this, &TfrmRanking::addURL);
    connect(acDeleteURL, &QAction::triggered, this, &TfrmRanking::deleteURLs);
    connect(acClear, &QAction::triggered, this, &TfrmRanking::clearURLs);
    // A cancelled dialog or an unreadable file gives an empty list here, and the URL list is then
    // left alone.
    connect(acOpenURLs, &QAction::triggered, this, [this] {
        const QStringList lines = readLines(text("IDS_OpenCaption", "Select text file containing list information..."));
        if (!lines.isEmpty())
            addURLLines(lines);
    });
    connect(acClipboard, &QAction::triggered, this, [this] {
        const QStringList lines = QApplication::clipboard()->text().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (addURLLines(lines) == 0)
            warn(text("IDS_4", "No valid URLs in clipboard"));
    });
    connect(acSaveURL, &QAction::triggered, this,
            [this] { saveLines(m_urls->stringList(), text("IDS_SaveCaption", "Select text file to save items...")); });
    // value(0) gives an empty string when nothing is selected, where at(0) would be out of range.
    // connectURLActions ignores an empty URL. With several URLs selected, the first of the
    // selection is taken.
    connectURLActions(acOpenURL, acCopyURL, [this] { return selectedURLs().value(0); });
    connect(acSelectAll, &QAction::triggered, this, [this] { lvURLs->selectAll(); });
    // Toggling row by row flips each row's state: with rows 0 to 3 listed and row 1 selected, rows
    // 0, 2 and 3 are selected afterwards.
    connect(acInvertSelect, &QAction::triggered, this, [this] {
        QItemSelectionModel *sel = lvURLs->selectionModel();
        for (int r = 0; r < m_urls->rowCount(); ++r)
            sel->select(m_urls->index(r), QItemSelectionModel::Toggle);
    });

    connect(acAddKeyword, &QAction::triggered, this, &TfrmRanking::addKeyword);
    connect(acDeleteKeyword, &QAction::triggered, this, [this] {
        // The rows are copied as plain numbers before the question and the removal, so the model
        // gets a list that no longer depends on the view's selection, which changes while rows go
        // away.
        QList<int> rows;
        for (const QModelIndex &i : lvKeywords->selectionModel()->selectedRows())
            rows << i.row();
        if (rows.isEmpty() || !confirm(text("IDS_6", "Would you like to delete the selected items?")))
            return;
        m_keywords->RemoveRows(rows);
        SaveListsToProject();
    });
    connect(acKeywClear, &QAction::triggered, this, [this] {
        if (!confirm(text("IDS_3", "Delete all items from list?")))
            return;
        m_keywords->Clear();
        SaveListsToProject();
    });
    // Keywords from the clipboard are added to the list, hence the false. Those from a collection
    // or a file replace it, hence the true in the next two handlers, and they do so only when the
    // source gave something to put in its place.
    connect(acKeywCilpboard, &QAction::triggered, this, [this] {
        QStringList keywords;
        if (RunClipImport(frmMain ? frmMain->Window() : this, keywords))
            addKeywords(keywords, false);
    });
    connect(acLoadKeywordsBox, &QAction::triggered, this, [this] {
        QStringList keywords;
        if (SelectKeywordsFromBox(frmMain ? frmMain->Window() : this, keywords))
            addKeywords(keywords, true);
    });
    connect(acLoadKeywordsFile, &QAction::triggered, this, [this] {
        const QStringList lines = readLines(text("IDS_OpenCaption", "Select text file containing list information..."));
        if (!lines.isEmpty())
            addKeywords(lines, true);
    });
    connect(acSaveKeywords, &QAction::triggered, this,
            [this] { saveLines(m_keywords->Texts(), text("IDS_SaveCaption", "Select text file to save items...")); });
    // The check commands touch the models and nothing else. Saving to the project and refreshing
    // the actions hang on the models' checksChanged signals, connected in createQueryPage.
    connect(acCheckAll, &QAction::triggered, this, [this] { m_keywords->SetAllChecked(true); });
    connect(acUncheckAll, &QAction::triggered, this, [this] { m_keywords->SetAllChecked(false); });
    connect(acInvertChecks_K, &QAction::triggered, this, [this] { m_keywords->InvertChecks(); });
    connect(acQueryCheckAll, &QAction::triggered, this, [this] { m_engines->SetAllChecked(true); });
    connect(acQueryUncheckAll, &QAction::triggered, this, [this] { m_engines->SetAllChecked(false); });
    connect(acQueryInvertCheck, &QAction::triggered, this, [this] { m_engines->InvertChecks(); });

    connectURLActions(acOpenURLTable, acCopyURLTable, [this] { return selectedTableURL(); });
    connect(acFindURL, &QAction::triggered, this, &TfrmRanking::findURL);
    connect(acViewRankHistory, &QAction::toggled, this, [this](bool on) { lvQueryHistory->setVisible(on); });
    connect(acViewChart, &QAction::toggled, this, [this](bool on) { chRanking->setVisible(on); });
    connectURLActions(acOpenURLQueryDetails, acCopyURLQueryDetails, [this] { return selectedHitURL(); });
    connect(acDisplay, &QAction::triggered, this, &TfrmRanking::displayHistory);
    connect(acDelete, &QAction::triggered, this, &TfrmRanking::deleteHistory);

    connect(acNewReport, &QAction::triggered, this, &TfrmRanking::GenerateRankingReport);
    connect(acTemplate, &QAction::triggered, this, &TfrmRanking::chooseTemplate);
    connect(acPrintPreview, &QAction::triggered, this, [this] { printReport(true); });
    connect(acPrint, &QAction::triggered, this, [this] { printReport(false); });
    connect(acOpenHistory, &QAction::triggered, this, &TfrmRanking::openReportHistory);
    connect(acDeleteHistory, &QAction::triggered, this, &TfrmRanking::deleteReportHistory);
    connect(acViewHistory, &QAction::toggled, this, [this](bool on) { lvReportHistory->setVisible(on); });
    // One handler serves all five formats. The action itself is captured and passed on, and
    // exportTo tells the format by comparing pointers.
    for (QAction *a : {acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord})
        connect(a, &QAction::triggered, this, [this, a] { exportTo(a); });
}

// Wires a pair of open and copy actions to one source of a URL. AURL is copied into both handlers
// and called when the action is triggered, so it sees the selection of that moment. An empty URL
// means that nothing is selected: no browser opens and the clipboard keeps its content.
void TfrmRanking::connectURLActions(QAction *AOpen, QAction *ACopy, const std::function<QString()> &AURL)
{
    connect(AOpen, &QAction::triggered, this, [AURL] {
        const QString url = AURL();
        if (!url.isEmpty())
            OpenInHTMLBrowser(url);
    });
    connect(ACopy, &QAction::triggered, this, [AURL] {
        const QString url = AURL();
        if (!url.isEmpty())
            QApplication::clipboard()->setText(url);
    });
}

// Builds the form top down: three toolbars side by side, then the three pages. The toolbars
// correspond to the pages by position, and PageControlChange shows the one that belongs to the
// current page.
void TfrmRanking::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    tbCommands = new QToolBar(this);
    tbCommands->setObjectName(QStringLiteral("tbCommands"));
    tbCommands->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbCommands->addAction(acStartQuery);
    tbCommands->addAction(acStopQuery);
    tbStatus = new QToolBar(this);
    tbStatus->setObjectName(QStringLiteral("tbStatus"));
    tbStatus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    pmExport->addActions({acExportCSV, acExportExcel, acExportWord});
    auto *exportButton = new QToolButton(tbStatus);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setMenu(pmExport);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbStatus->addWidget(exportButton);
    tbStatus->addSeparator();
    tbStatus->addActions({acOpenURLTable, acCopyURLTable, acFindURL});
    tbStatus->addSeparator();
    tbStatus->addActions({acViewRankHistory, acViewChart});
    tbReport = new QToolBar(this);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    tbReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    acNewReport->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    tbReport->addActions({acNewReport, acTemplate, acPrintPreview, acPrint});
    pmReportExport = new QMenu(this);
    pmReportExport->setObjectName(QStringLiteral("pmReportExport"));
    pmReportExport->addActions({acExportHTML, acExportPDF});
    auto *reportExport = new QToolButton(tbReport);
    reportExport->setObjectName(QStringLiteral("btnReportExport"));
    reportExport->setText(QStringLiteral("Export"));
    reportExport->setMenu(pmReportExport);
    reportExport->setPopupMode(QToolButton::InstantPopup);
    reportExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    reportExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbReport->addWidget(reportExport);
    tbReport->addSeparator();
    tbReport->addAction(acViewHistory);
    bars->addWidget(tbCommands);
    bars->addWidget(tbStatus);
    bars->addWidget(tbReport);
    bars->addStretch(1);
    layout->addLayout(bars);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(createQueryPage(), QStringLiteral("Query Search Engines"));
    PageControl1->addTab(createStatusPage(), QStringLiteral("Rank Status"));
    PageControl1->addTab(createReportPage(), QStringLiteral("Report"));
    // The tab bar starts hidden; Attach shows it for the views that offer a choice of pages.
    PageControl1->tabBar()->hide();
    // Connected after the tabs are in, because adding the first tab to an empty tab widget already
    // changes the current index, and PageControlChange would then run on a form that is half
    // built.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    layout->addWidget(PageControl1, 1);
}

QWidget *TfrmRanking::createQueryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsQuery"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    m_queryPageSplitter = new QSplitter(Qt::Horizontal, page);
    m_queryPageSplitter->setObjectName(QStringLiteral("splQuery"));

    vtEngines = new QTreeView(m_queryPageSplitter);
    vtEngines->setObjectName(QStringLiteral("vtEngines"));
    m_engines = new TEngineTreeModel(this);
    vtEngines->setModel(m_engines);
    vtEngines->setUniformRowHeights(true);
    vtEngines->setAlternatingRowColors(true);
    // Hidden from view but still a column of the model, so the column numbers used for captions,
    // widths and sorting stay the same. SaveSettings has to step over it.
    vtEngines->setColumnHidden(TEngineTreeModel::colCountry, true);
    vtEngines->header()->setSectionsClickable(true);
    vtEngines->setContextMenuPolicy(Qt::ActionsContextMenu);
    vtEngines->addActions({acQueryCheckAll, acQueryUncheckAll, acQueryInvertCheck});
    // The direction is kept in m_engineSortAscending instead of being read from the header, which
    // turns its own arrow on a click. On a fresh view the first click sorts ascending, a second on
    // the same column descending and a third ascending again.
    connect(vtEngines->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *header = vtEngines->header();
        const bool again = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
                           && m_engineSortAscending;
        const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_engineSortAscending = order == Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        m_engines->sort(column, order);
    });
    // Without the FLoading test, filling the model from the project could write a partly checked
    // list straight back over the project's selection. Saving comes before ShowStatusText, which
    // counts the engines of the project and not those of the model.
    connect(m_engines, &TEngineTreeModel::checksChanged, this, [this] {
        if (FLoading)
            return;
        SaveSelectedEngines();
        ShowStatusText();
        UpdateActions();
    });

    auto *lists = new QWidget(m_queryPageSplitter);
    auto *listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);

    lblURLs = new QLabel(QStringLiteral("Query ranking for URLs:"), lists);
    lblURLs->setObjectName(QStringLiteral("lblURLs"));
    listsLayout->addWidget(lblURLs);
    auto *urlRow = new QHBoxLayout;
    cbURL = new QComboBox(lists);
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setEditable(true);
    // Keeps the box from adding typed text by itself on Enter. addURL does that after checking the
    // URL, and it maintains the list of recent entries on its own.
    cbURL->setInsertPolicy(QComboBox::NoInsert);
    cbURL->setMaxCount(MaxURLs);
    cbURL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblURLs->setBuddy(cbURL);
    auto *addURLButton = new QToolButton(lists);
    addURLButton->setDefaultAction(acAddURL);
    urlRow->addWidget(cbURL, 1);
    urlRow->addWidget(addURLButton);
    listsLayout->addLayout(urlRow);
    connect(cbURL->lineEdit(), &QLineEdit::returnPressed, this, &TfrmRanking::addURL);
    // The Add action depends on the text in the box, so its state is worked out again on every
    // change of that text.
    connect(cbURL, &QComboBox::editTextChanged, this, &TfrmRanking::UpdateActions);
    lvURLs = new QListView(lists);
    lvURLs->setObjectName(QStringLiteral("lvURLs"));
    lvURLs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvURLs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_urls = new QStringListModel(this);
    lvURLs->setModel(m_urls);
    lvURLs->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvURLs->addActions({acDeleteURL, acClear, acOpenURLs, acClipboard, acSaveURL, acOpenURL, acCopyURL, acSelectAll,
                        acInvertSelect});
    connect(lvURLs->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmRanking::UpdateActions);
    listsLayout->addWidget(lvURLs, 1);
    auto *urlBar = new QToolBar(lists);
    urlBar->setObjectName(QStringLiteral("tbURLs"));
    urlBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    urlBar->addActions({acDeleteURL, acClear, acOpenURLs, acClipboard, acSaveURL});
    listsLayout->addWidget(urlBar);

    lblKeywords = new QLabel(QStringLiteral("Keywords to query:"), lists);
    lblKeywords->setObjectName(QStringLiteral("lblKeywords"));
    listsLayout->addWidget(lblKeywords);
    auto *keywordRow = new QHBoxLayout;
    edtKeyword = new QLineEdit(lists);
    edtKeyword->setObjectName(QStringLiteral("edtKeyword"));
    lblKeywords->setBuddy(edtKeyword);
    auto *addKeywordButton = new QToolButton(lists);
    addKeywordButton->setDefaultAction(acAddKeyword);
    keywordRow->addWidget(edtKeyword, 1);
    keywordRow->addWidget(addKeywordButton);
    listsLayout->addLayout(keywordRow);
    connect(edtKeyword, &QLineEdit::returnPressed, this, &TfrmRanking::addKeyword);
    connect(edtKeyword, &QLineEdit::textChanged, this, &TfrmRanking::UpdateActions);
    lvKeywords = new QListView(lists);
    lvKeywords->setObjectName(QStringLiteral("lvKeywords"));
    lvKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvKeywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keywords = new TKeywordCheckModel(this);
    lvKeywords->setModel(m_keywords);
    lvKeywords->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvKeywords->addActions({acDeleteKeyword, acKeywClear, acKeywCilpboard, acLoadKeywordsBox, acLoadKeywordsFile,
                            acSaveKeywords, acCheckAll, acUncheckAll, acInvertChecks_K});
    connect(lvKeywords->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmRanking::UpdateActions);
    // While loading, the check marks come from the project and must not be written back. The
    // actions are refreshed even then, since Start Query depends on the checked keywords.
    connect(m_keywords, &TKeywordCheckModel::checksChanged, this, [this] {
        if (!FLoading)
            SaveListsToProject();
        UpdateActions();
    });
    listsLayout->addWidget(lvKeywords, 2);
    auto *keywordBar = new QToolBar(lists);
    keywordBar->setObjectName(QStringLiteral("tbKeywords"));
    keywordBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    keywordBar->addActions({acDeleteKeyword, acKeywClear, acKeywCilpboard, acLoadKeywordsBox, acLoadKeywordsFile,
                            acSaveKeywords});
    listsLayout->addWidget(keywordBar);

    m_queryPageSplitter->addWidget(vtEngines);
    m_queryPageSplitter->addWidget(lists);
    m_queryPageSplitter->setStretchFactor(0, 3);
    m_queryPageSplitter->setStretchFactor(1, 2);
    layout->addWidget(m_queryPageSplitter);
    return page;
}

QWidget *TfrmRanking::createStatusPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsRankStatus"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *filters = new QHBoxLayout;
    // Builds one captioned filter box and connects it. The box is passed by reference to the
    // pointer, so the call fills the form's field. name + 2 skips the "cb" at the start:
    // "cbWebsite" gives the label name "lblWebsite". Names passed here therefore have to begin
    // with two letters that may be dropped.
    const auto addFilter = [&](QComboBox *&box, const char *name, const QString &caption) {
        auto *label = new QLabel(caption, page);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name + 2));
        box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(18);
        label->setBuddy(box);
        filters->addWidget(label);
        filters->addWidget(box, 1);
        // FillFilterLists and queryRowChosen set several boxes in a row with FLoading on and
        // redraw once at the end. Without the test each box would trigger a reading of the history
        // and a new chart.
        connect(box, &QComboBox::currentTextChanged, this, [this] {
            if (!FLoading)
                UpdateMainView();
        });
    };
    addFilter(cbWebsite, "cbWebsite", QStringLiteral("Website:"));
    addFilter(cbKeyword, "cbKeyword", QStringLiteral("Keyword:"));
    addFilter(cbEngine, "cbEngine", QStringLiteral("Engine:"));
    layout->addLayout(filters);

    m_statusSplitter = new QSplitter(Qt::Vertical, page);
    m_statusSplitter->setObjectName(QStringLiteral("splStatus"));
    m_statusTopSplitter = new QSplitter(Qt::Horizontal, m_statusSplitter);
    m_statusTopSplitter->setObjectName(QStringLiteral("splStatusTop"));
    vtRankStatus = new QTableView(m_statusTopSplitter);
    vtRankStatus->setObjectName(QStringLiteral("vtRankStatus"));
    m_rankStatus = new TRankStatusModel(this);
    vtRankStatus->setModel(m_rankStatus);
    vtRankStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtRankStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    vtRankStatus->verticalHeader()->hide();
    vtRankStatus->horizontalHeader()->setStretchLastSection(false);
    vtRankStatus->setColumnWidth(TRankStatusModel::colURL, 320);
    vtRankStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    pmOpenWith = new QMenu(QStringLiteral("Open with..."), this);
    pmOpenWith->setObjectName(QStringLiteral("pmOpenWith"));
    auto *tableMenu = new QMenu(this);
    tableMenu->setObjectName(QStringLiteral("pmRankStatusPopup"));
    tableMenu->addActions({acOpenURLTable, acCopyURLTable, acFindURL});
    tableMenu->addMenu(pmOpenWith);
    // The table needs a menu of its own making instead of the ready list of actions used
    // elsewhere, because the "Open with" part depends on the URL of the current row and has to be
    // filled just before the menu opens.
    connect(vtRankStatus, &QWidget::customContextMenuRequested, this, [this, tableMenu](const QPoint &p) {
        fillOpenWith();
        tableMenu->popup(vtRankStatus->viewport()->mapToGlobal(p));
    });
    // Works as the click handler of the engine tree does, with a flag of its own, so sorting one
    // table leaves the direction remembered for the other as it is.
    connect(vtRankStatus->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *header = vtRankStatus->horizontalHeader();
        const bool again = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
                           && m_tableSortAscending;
        const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_tableSortAscending = order == Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        m_rankStatus->sort(column, order);
    });
    connect(vtRankStatus->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmRanking::UpdateActions);

    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chRanking = new QChartView(chart, m_statusTopSplitter);
    chRanking->setObjectName(QStringLiteral("chRanking"));
    chRanking->setRenderHint(QPainter::Antialiasing);
    chRanking->setMinimumSize(240, 180);
    m_statusTopSplitter->addWidget(vtRankStatus);
    m_statusTopSplitter->addWidget(chRanking);
    m_statusTopSplitter->setStretchFactor(0, 1);
    m_statusTopSplitter->setStretchFactor(1, 1);

    m_statusBottomSplitter = new QSplitter(Qt::Horizontal, m_statusSplitter);
    m_statusBottomSplitter->setObjectName(QStringLiteral("splStatusBottom"));
    vtQueryDetails = new QTreeView(m_statusBottomSplitter);
    vtQueryDetails->setObjectName(QStringLiteral("vtQueryDetails"));
    m_queryDetails = new TQueryDetailsModel(this);
    // The key is made from the number of the state, so a state with the value 2 looks up
    // "Status_2". Renumbering TThreadStatus would attach the texts to the wrong states unless
    // their keys move along.
    m_queryDetails->StatusText = [](TThreadStatus s) {
        return RankingText(QStringLiteral("Status_%1").arg(int(s)));
    };
    vtQueryDetails->setModel(m_queryDetails);
    vtQueryDetails->setUniformRowHeights(true);
    vtQueryDetails->setAlternatingRowColors(true);
    vtQueryDetails->setContextMenuPolicy(Qt::ActionsContextMenu);
    vtQueryDetails->addActions({acOpenURLQueryDetails, acCopyURLQueryDetails});
    // Follows the current row, so moving with the arrow keys works like a click. While loading,
    // the row is set by code and the filter boxes must stay as they are, so only the actions are
    // refreshed.
    connect(vtQueryDetails->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!FLoading)
                    queryRowChosen(current);
                UpdateActions();
            });
    m_queryHistory = new QStringListModel(this);
    lvQueryHistory = historyList(m_statusBottomSplitter, "lvQueryHistory", m_queryHistory, {acDisplay, acDelete});
    connect(lvQueryHistory, &QAbstractItemView::doubleClicked, this, &TfrmRanking::displayHistory);
    m_statusBottomSplitter->addWidget(vtQueryDetails);
    m_statusBottomSplitter->addWidget(lvQueryHistory);
    m_statusBottomSplitter->setStretchFactor(0, 4);
    m_statusBottomSplitter->setStretchFactor(1, 1);
    m_statusSplitter->addWidget(m_statusTopSplitter);
    m_statusSplitter->addWidget(m_statusBottomSplitter);
    layout->addWidget(m_statusSplitter, 1);
    return page;
}

// Makes the list used for both histories, of queries and of reports. Several rows can be selected
// for deletion, while opening acts on the current row.
QListView *TfrmRanking::historyList(QWidget *AParent, const char *AName, QStringListModel *AModel,
                                    const QList<QAction *> &AActions)
{
    auto *list = new QListView(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(AModel);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addActions(AActions);
    // Has to come after setModel, since that call gives the view a new selection model; a
    // connection to the earlier one would not report selections in this list.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmRanking::UpdateActions);
    return list;
}

QWidget *TfrmRanking::createReportPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsReport"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    m_reportSplitter = new QSplitter(Qt::Horizontal, page);
    m_reportSplitter->setObjectName(QStringLiteral("splReport"));
    wbReport = new QTextBrowser(m_reportSplitter);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    // Left on, a click would make the text browser try to load the target in place of the report.
    // Links whose scheme starts with "http", which includes https, go to the web browser, and a
    // click on other links does nothing.
    wbReport->setOpenLinks(false);
    connect(wbReport, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.scheme().startsWith(QLatin1String("http")))
            OpenInHTMLBrowser(url.toString());
    });
    m_reportHistoryModel = new QStringListModel(this);
    lvReportHistory = historyList(m_reportSplitter, "lvReportHistory", m_reportHistoryModel,
                                  {acOpenHistory, acDeleteHistory});
    connect(lvReportHistory, &QAbstractItemView::doubleClicked, this, &TfrmRanking::openReportHistory);
    m_reportSplitter->addWidget(wbReport);
    m_reportSplitter->addWidget(lvReportHistory);
    m_reportSplitter->setStretchFactor(0, 5);
    m_reportSplitter->setStretchFactor(1, 1);
    layout->addWidget(m_reportSplitter);
    return page;
}

// Puts the current language into what Apply cannot be relied on to reach: the column captions held
// by the models, the tab texts and the chart's axis titles. The axes exist once UpdateMainView has
// drawn a chart, so the loops find none before that.
void TfrmRanking::applyTexts()
{
    m_lang->Apply();
    m_engines->SetCaptions({text("vtEngines.Col0", "Name"), text("vtEngines.Col1", "Country"),
                            text("vtEngines.Col2", "Language"), text("vtEngines.Col3", "Rating"),
                            text("vtEngines.Col4", "URL")});
    m_rankStatus->SetCaptions(RankStatusCaptions());
    m_queryDetails->SetCaptions({text("vtQueryDetails.Col0", "#"), text("vtQueryDetails.Col1", "Keyword"),
                                 text("vtQueryDetails.Col2", "Engine"), text("vtQueryDetails.Col3", "State"),
                                 text("vtQueryDetails.Col4", "Top Rank"), text("vtQueryDetails.Col5", "URLs")});
    m_queryDetails->FoundFormat = text("IDS_5", "%d URLs found in the first %d results.");
    PageControl1->setTabText(0, text("tsQuery", "Query Search Engines"));
    PageControl1->setTabText(1, text("tsRankStatus", "Rank Status"));
    PageControl1->setTabText(2, text("tsReport", "Report"));
    if (QChart *chart = Chart()) {
        for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
            axis->setTitleText(text("IDS_28", "Top Position"));
        for (QAbstractAxis *axis : chart->axes(Qt::Horizontal))
            axis->setTitleText(text("IDS_29", "Query Date"));
    }
    // The window title is put together from the tab text, so it has to be set again after the
    // tabs. If the report page is showing, this call also generates the report anew, now in the
    // new language.
    PageControlChange();
}

QChart *TfrmRanking::Chart() const
{
    return chRanking ? chRanking->chart() : nullptr;
}

// Messages go through the data module's prompts when the program or a test
// set them, else into boxes; an unattended run shows none.
void TfrmRanking::warn(const QString &AText)
{
    message(AText, QMessageBox::Warning);
}

void TfrmRanking::inform(const QString &AText)
{
    message(AText, QMessageBox::Information);
}

// AIcon is one of the QMessageBox icon values. Information gives an informing message, and every
// other value is treated as a warning.
void TfrmRanking::message(const QString &AText, int AIcon)
{
    if (AIcon == QMessageBox::Information)
        ShowViewInfo(this, AText);
    else
        ShowViewWarning(this, AText);
}

bool TfrmRanking::confirm(const QString &AText)
{
    // The order decides who answers. A replaced prompt comes first and answers even in scheduled
    // mode. Without one, a scheduled run counts as "No", so that nothing is deleted when nobody
    // can be asked. The message box comes last.
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    if (ScheduledMode)
        return false;
    return QMessageBox::warning(frmMain ? frmMain->Window() : this, QApplication::applicationDisplayName(), AText,
                                QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// ---- the view base ------------------------------------------------------------------

void TfrmRanking::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kRankingSection);
    for (int i = 0; i < TEngineTreeModel::ColumnCount; ++i) {
        const QVariant stored = settings->value(QStringLiteral("Col_1_%1").arg(i));
        // Without a stored value the first column gets 260 pixels and the others 140. A value that
        // is stored but out of range gives 200 instead, from storedWidth. For the query details
        // below, a missing value leaves the view's own width in place.
        vtEngines->setColumnWidth(i, stored.isValid() ? storedWidth(stored) : (i == 0 ? 260 : 140));
    }
    for (int i = 0; i < TQueryDetailsModel::ColumnCount; ++i) {
        const QVariant stored = settings->value(QStringLiteral("Col_2_%1").arg(i));
        if (stored.isValid())
            vtQueryDetails->setColumnWidth(i, storedWidth(stored));
    }
    // A splitter's state is stored under its object name, so the names given in the create methods
    // are also setting keys, and renaming a splitter loses its saved position. An empty state
    // means nothing was saved, and the stretch factors keep deciding the sizes.
    const auto restore = [&](QSplitter *s) {
        const QByteArray state = settings->value(s->objectName()).toByteArray();
        if (!state.isEmpty())
            s->restoreState(state);
    };
    for (QSplitter *s : {m_queryPageSplitter, m_statusSplitter, m_statusTopSplitter, m_statusBottomSplitter,
                         m_reportSplitter})
        restore(s);
    // setChecked sends toggled when the state changes, and the handler then hides the list or the
    // chart. The default of true matches the state set in createActions, so without a stored value
    // nothing changes.
    acViewRankHistory->setChecked(settings->value(QStringLiteral("ViewRankHistory"), true).toBool());
    acViewChart->setChecked(settings->value(QStringLiteral("ViewChart"), true).toBool());
    acViewHistory->setChecked(settings->value(QStringLiteral("ViewReportHistory"), true).toBool());
}

void TfrmRanking::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kRankingSection);
    // A hidden column reports a width of 0. Storing that would replace the width saved earlier, so
    // hidden columns are left out. The key numbers are those LoadSettings reads, so changing the
    // order of columns would mix up stored widths.
    for (int i = 0; i < TEngineTreeModel::ColumnCount; ++i)
        if (!vtEngines->isColumnHidden(i))
            settings->setValue(QStringLiteral("Col_1_%1").arg(i), vtEngines->columnWidth(i));
    for (int i = 0; i < TQueryDetailsModel::ColumnCount; ++i)
        settings->setValue(QStringLiteral("Col_2_%1").arg(i), vtQueryDetails->columnWidth(i));
    for (QSplitter *s : {m_queryPageSplitter, m_statusSplitter, m_statusTopSplitter, m_statusBottomSplitter,
                         m_reportSplitter})
        settings->setValue(s->objectName(), s->saveState());
    settings->setValue(QStringLiteral("ViewRankHistory"), acViewRankHistory->isChecked());
    settings->setValue(QStringLiteral("ViewChart"), acViewChart->isChecked());
    settings->setValue(QStringLiteral("ViewReportHistory"), acViewHistory->isChecked());
}

bool TfrmRanking::Attach(int AView)
{
    // Refuses the view by returning false when there is no project or when its local URL check
    // aborts. Nothing has been changed by then, so the tabs and the help page keep their earlier
    // state.
    if (!CurrentProject) {
        warn(text("IDS_1", "No project loaded. Please open an existing or create a new project."));
        return false;
    }
    try {
        // SilentAbort carries no message to show, which is why it ends in a plain false here and
        // not in a warning.
        CheckLocalURL(CurrentProject->URL);
    } catch (const vx::SilentAbort &) {
        return false;
    }
    SetActiveView(AView);
    // View 0 is the query page alone, without a tab bar. Any other view hides that page, offers
    // the status and report tabs, and starts on the status page.
    PageControl1->tabBar()->setVisible(AView != 0);
    PageControl1->setTabVisible(0, AView == 0);
    PageControl1->setTabVisible(1, AView != 0);
    PageControl1->setTabVisible(2, AView != 0);
    PageControl1->setCurrentIndex(AView == 0 ? 0 : 1);
    // Creates the history file when the project has none yet.
    try {
        m_history->Begin(TRankingData::FileName(AnalysisFolder()));
        if (!m_history->End() && m_history->Unreadable())
            warn(m_history->LastError());
    } catch (const vx::Error &e) {
        warn(e.message());
    }
    PageControlChange();
    // Runs after the history file has been opened or created, because it ends in UpdateMainView,
    // which reads the records for the table and the chart.
    FillFilterLists();
    return true;
}

bool TfrmRanking::Deattach()
{
    // A false answer means that a check is under way. It works on the queries of the project that
    // this view is showing.
    return !m_run->Running();
}

void TfrmRanking::CloseProject()
{
    // The check goes first, since it works on the project that is about to close.
    if (m_run->Running())
        m_run->Stop();
    // Clearing the keyword model may signal a change of checks. Without the flag,
    // SaveListsToProject would answer by writing the emptied lists into the project that is being
    // closed, and its keywords and URLs would be lost.
    FLoading = true;
    m_urls->setStringList({});
    m_keywords->Clear();
    m_engines->Clear();
    // The query list belongs to the project, so both the model and the form's own pointer are
    // released before the project can go away. The ranking items belong to the form and are just
    // emptied and set again, which makes the table show no rows.
    m_queryDetails->SetQueries(nullptr);
    FCurrentQueryItems = nullptr;
    m_urlRankingItems->Clear();
    m_rankStatus->SetItems(m_urlRankingItems);
    m_queryHistory->setStringList({});
    cbWebsite->clear();
    cbKeyword->clear();
    cbEngine->clear();
    if (QChart *chart = Chart()) {
        chart->removeAllSeries();
        chart->setTitle(QString());
    }
    FLoading = false;
    UpdateActions();
}

void TfrmRanking::InitProject(TZTProject *)
{
    // A hidden form skips the work, because showEvent loads the project when the form comes into
    // view. Loading on each show also picks up lists that were changed elsewhere in the meantime.
    if (isVisible())
        LoadFromProject();
}

void TfrmRanking::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    LoadFromProject();
}

void TfrmRanking::LoadFromProject()
{
    // While a check runs, the models show the lists it was started with and the queries it is
    // working on. Loading now would replace them in the middle of the run.
    if (m_run->Running())
        return;
    FLoading = true;
    // The function returns a number from 0 up to but not including n. The test is there because
    // bounded needs a positive limit; for an empty range the answer is 0.
    RandomizeProxies(ProxyList, [](int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0; });
    LoadRankHistory();
    LoadKeywords();
    LoadEngines();
    LoadURLs();
    LoadHistory2();
    // Turned off before the filter boxes are filled, since FillFilterLists leaves the table and
    // chart alone while the flag is set. LoadRankHistory restores the flag it found, so it stays
    // on through the five loads above.
    FLoading = false;
    FillFilterLists();
    UpdateMainView();
    ShowStatusText();
    UpdateActions();
}

void TfrmRanking::WindowMessage(int Msg, qintptr, qintptr)
{
    if (Msg == WM_CANCELTASK) {
        acStopQueryExecute();
        QCoreApplication::processEvents();
    }
}

// Returns the folder with a closing slash, so callers can append a file name directly, and creates
// it when needed; mkpath also succeeds when the folder is already there. The project folder itself
// has to end in a separator, because the name is joined without one. Failure is thrown as
// vx::Error, so a call needs a handler around it.
QString TfrmRanking::AnalysisFolder() const
{
    const QString folder = GetProjectFolder(CurrentProject) + QStringLiteral("Analysis/");
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

// Follows the same rules as AnalysisFolder. GenerateRankingReport catches its error and shows it,
// while LoadHistory2 shows an empty list instead.
QString TfrmRanking::ReportsFolder() const
{
    const QString folder = GetProjectFolder(CurrentProject) + QStringLiteral("Reports/");
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

// ---- the check ----------------------------------------------------------------------

void TfrmRanking::SetBrowser(TRankingBrowser *ABrowser)
{
    // Null brings back the form's own browser. A browser passed in stays the property of the
    // caller and has to live until another one is set. The run keeps its own copy of the pointer,
    // so both are changed together.
    m_browser = ABrowser ? ABrowser : m_ownBrowser.get();
    m_run->SetBrowser(m_browser);
}

TEngineQueryItems *TfrmRanking::projectQueries() const
{
    return CurrentProject ? CurrentProject->QueryItems() : nullptr;
}

TRankingQueryRun::Result TfrmRanking::acStartQueryExecute()
{
    TRankingQueryRun::Result result;
    // Kept in a local so that it can be compared with CurrentProject after the run. A start
    // without a project or during a run gives back the result as it was constructed, with nothing
    // saved or queried.
    TZTProject *project = CurrentProject;
    if (!project || m_run->Running())
        return result;
    // Holds back painting while the page changes and the lists are rebuilt. It is turned on again
    // before the queries are sent, as the window has to show their progress.
    setUpdatesEnabled(false);
    PageControl1->setCurrentIndex(1);
    if (frmMain && !ScheduledMode)
        frmMain->SelectNavItem(5, 1);
    // Both saves come before the filter boxes are filled below, because those take their entries
    // from the project's lists and not from the models.
    SaveSelectedEngines();
    SaveListsToProject();
    // The run gets a history entry of its own; the list shows it at once.
    TRankHistoryItem *entry = project->RankHistoryItems()->Add();
    TEngineQueryItems *queries = entry->Queries();
    BuildQueryList(queries, m_keywords->CheckedTexts(), m_engines->CheckedEngines());
    // Makes the new entry the current one, since LoadRankHistory shows the last in the list. From
    // here on FCurrentQueryItems is the list the run works on, and the table can follow each query
    // through the QueryChanged hook.
    LoadRankHistory();
    FillFilterLists();
    project->Modified = true;
    setUpdatesEnabled(true);
    UpdateActions();

    QString historyFile;
    try {
        historyFile = TRankingData::FileName(AnalysisFolder());
    } catch (const vx::Error &e) {
        // Without a place for the history file nothing is queried. The error is put into the
        // result as well as shown, because the unattended job reads it from there.
        result.Errors << e.message();
        warn(e.message());
        return result;
    }
    UpdateActions();
    result = m_run->Execute(project, CurrentProjectFileName, queries, historyFile);
    // The project may have been closed or changed during the run, as CloseProject stops a check
    // for that very case. The entry and its queries would then belong to a project that is no
    // longer current, so none of the views is touched.
    if (CurrentProject != project)
        return result;
    // Setting the same list again makes the model read it from scratch, after the single updates
    // made during the run.
    m_queryDetails->SetQueries(FCurrentQueryItems);
    // The report page was possibly opened during the run, when its report could not yet hold the
    // final results.
    if (PageControl1->currentIndex() == 2)
        GenerateRankingReport();
    // Choosing the first row also moves the keyword and engine filters to that query through
    // queryRowChosen, so the table and the chart show something that was just checked.
    if (m_queryDetails->rowCount() > 0)
        vtQueryDetails->setCurrentIndex(m_queryDetails->index(0, 0));
    UpdateMainView();
    ShowStatusText();
    UpdateActions();
    if (!result.Stopped)
        PlayEventSound(kRankingEndSound);
    // Failed queries show in the table and are summed up; what could not be
    // saved is told in every case, a stopped run included.
    QString message;
    if (!result.Stopped && !result.Errors.isEmpty()) {
        message = result.Errors.join(QLatin1Char('\n'));
        // The total is the sum of failed, completed and aborted queries: with 2, 7 and 1 the
        // summary reads "2 of 10 queries failed." The single errors follow below it, one to a
        // line. Errors without a failed query are shown without a summary.
        if (result.Failed > 0) {
            // An offline run fails every query: the user is told so, not left
            // with an unchanged table.
            const QString summary = vx::formatMessage(text("IDS_QueriesFailed", "%d of %d queries failed."),
                                                      {QString::number(result.Failed),
                                                       QString::number(result.Failed + result.Completed + result.Aborted)});
            if (frmMain && !ScheduledMode)
                frmMain->SetStatusText(1, summary);
            message = summary + QLatin1Char('\n') + message;
        }
    } else if (!result.SaveErrors.isEmpty()) {
        message = result.SaveErrors.join(QLatin1Char('\n'));
    }
    // A scheduled run shows no box here. Its errors go back in the result, and the registered job
    // turns them into its own error text.
    if (!ScheduledMode && !message.isEmpty())
        warn(message);
    return result;
}

void TfrmRanking::acStopQueryExecute()
{
    m_run->Stop();
}

void TfrmRanking::registerUnattendedJob()
{
    // The registered job may be called after this form is gone. It holds a QPointer, which turns
    // null when the form is destroyed, where a captured this would point to freed memory.
    const QPointer<TfrmRanking> view(this);
    RegisterScheduledJob(TScheduledJob::Ranking, [view](QString &error) {
        if (!view) {
            error = QStringLiteral("The ranking check is not available.");
            return false;
        }
        if (!CurrentProject) {
            error = RankingText(QStringLiteral("IDS_1"));
            return false;
        }
        // The form may not have been shown since the project was opened, and then its models are
        // still empty. The checks below read the models, so they have to be filled first.
        view->LoadFromProject();
        // Nothing to query is a failure of the job, not an empty success.
        if (view->m_keywords->CheckedTexts().isEmpty()) {
            error = RankingText(QStringLiteral("IDS_NoKeywords"));
            return false;
        }
        if (view->m_engines->CheckedEngines().isEmpty()) {
            error = RankingText(QStringLiteral("IDS_NoEngines"));
            return false;
        }
        const TRankingQueryRun::Result result = view->acStartQueryExecute();
        if (result.Succeeded())
            return true;
        // A failed job always leaves a reason. If the run collected no error text, a general one
        // is chosen by whether it was stopped or failed.
        error = result.Errors.join(QLatin1Char('\n'));
        if (error.isEmpty())
            error = RankingText(result.Stopped ? QStringLiteral("IDS_Stopped") : QStringLiteral("IDS_RunFailed"));
        return false;
    });
}

// ---- page 0 -------------------------------------------------------------------------

bool TfrmRanking::CanAddKeyword(const QString &AKeyword, bool ASilent)
{
    // Tells whether a keyword may be added, with two ways to report a full list. Blank text and
    // keywords already listed give false. At the limit, the silent form also gives false, while
    // the other shows one message and throws SilentAbort, so that an import of many keywords ends
    // there instead of showing the message for each one left.
    const QString keyword = AKeyword.trimmed();
    if (keyword.isEmpty())
        return false;
    // Both sides are folded before they are compared by the locale's rules, so "Shoes" is refused
    // when "shoes" is listed.
    const QString folded = keyword.toCaseFolded();
    for (const QString &k : m_keywords->Texts())
        if (QString::localeAwareCompare(k.toCaseFolded(), folded) == 0)
            return false;
    if (m_keywords->Count() < MaxKeywords)
        return true;
    if (ASilent)
        return false;
    inform(vx::formatMessage(text("IDS_23", "Cannot add more than %d keywords."), {QString::number(MaxKeywords)}));
    throw vx::SilentAbort();
}

// Unlike CanAddKeyword this is silent at the limit too, so it can be called on every keystroke. It
// does not look at the form of the URL; addURL and addURLLines check that themselves.
bool TfrmRanking::CanAddURL(const QString &AURL) const
{
    const QString url = AURL.trimmed();
    if (url.isEmpty())
        return false;
    if (m_urls->stringList().contains(url, Qt::CaseInsensitive))
        return false;
    return m_urls->rowCount() < MaxURLs;
}

void TfrmRanking::LoadURLs()
{
    TZTProject *project = CurrentProject;
    if (!project) {
        m_urls->setStringList({});
        return;
    }
    // The project's own URL has to be in the list. It is put in front when missing, so the cut to
    // MaxURLs below cannot remove it.
    if (!project->URL.isEmpty() && project->UserURLs()->IndexOf(project->URL) < 0)
        project->UserURLs()->Insert(0, project->URL);
    m_urls->setStringList(project->UserURLs()->List().mid(0, MaxURLs));
}

void TfrmRanking::LoadKeywords()
{
    TZTProject *project = CurrentProject;
    if (!project) {
        m_keywords->Clear();
        return;
    }
    QStringList texts;
    // Drops blanks and repeats and stops at MaxKeywords. With the primary keyword "shoes" missing
    // from a list of "Boots", " boots" and a blank entry, the result is "shoes" and "Boots": the
    // second spelling differs just by case and a space.
    const auto add = [&texts](const QString &k) {
        const QString t = k.trimmed();
        if (t.isEmpty() || texts.size() >= MaxKeywords || texts.contains(t, Qt::CaseInsensitive))
            return;
        texts << t;
    };
    // Added before the list is read, so the primary keyword comes first and the limit cannot push
    // it out.
    if (project->Keywords()->IndexOf(project->PrimaryKeyword()) < 0)
        add(project->PrimaryKeyword());
    for (const QString &k : *project->Keywords())
        add(k);
    // The second list decides which of the keywords get a check mark.
    m_keywords->SetItems(texts, project->SelectedKeywords()->List());
}

void TfrmRanking::LoadEngines()
{
    TZTProject *project = CurrentProject;
    if (!project || !DM || !DM->RankEngines) {
        m_engines->Clear();
        return;
    }
    QList<TEngineInfo *> engines;
    for (int i = 0; i < DM->RankEngines->Engines()->Count(); ++i)
        engines << DM->RankEngines->Engines()->Items(i);
    // The model gets its names and pictures through these functions and needs no knowledge of the
    // data module. They use DM without a test, which relies on the check at the top of this
    // method.
    TEngineTreeModel::Source source;
    source.CountryName = [](int id) { return DM->IDToCountryName(id); };
    source.LanguageName = [](int id) { return DM->IDToLanguageName(id); };
    source.Flag = [](int id) {
        const QString abbr = DM->IDToCountryAbbr(id).toLower();
        return QImage(TDM::FlagsFolder + abbr + QStringLiteral(".png"));
    };
    source.Logo = [](const TEngineInfo *e) {
        // An engine whose logo number is outside the image list gets picture 0, so Image is not
        // asked for an entry that does not exist.
        return DM->imlLogos.Image(e->LogoID >= 0 && e->LogoID < DM->imlLogos.Count() ? e->LogoID : 0);
    };
    source.Rating = [](int importance) { return DM->imlImportance.Image(importance); };
    // Load takes the names of the selected engines for the check marks and returns the top-level
    // rows to open. Expanding is a matter of the view and is done afterwards, when the rows exist.
    const QList<int> expand = m_engines->Load(engines, project->SelectedEngines()->List(), source);
    for (int row : expand)
        vtEngines->expand(m_engines->index(row, 0));
}

// Engines are stored by their text, the same text the engine filter shows and the history is
// searched by. An engine that is renamed in the engine database no longer matches what was stored.
void TfrmRanking::SaveSelectedEngines()
{
    TZTProject *project = CurrentProject;
    if (!project)
        return;
    QStringList names;
    for (const TEngineInfo *e : m_engines->CheckedEngines())
        names << e->Text;
    project->SelectedEngines()->SetList(names);
    project->Modified = true;
}

void TfrmRanking::SaveListsToProject()
{
    TZTProject *project = CurrentProject;
    if (!project)
        return;
    // Works on a copy: the project gets the list sorted and without repeats, while the view keeps
    // the order the user sees until the next load.
    QStringList urls = m_urls->stringList();
    if (!project->URL.isEmpty() && !urls.contains(project->URL, Qt::CaseInsensitive))
        urls << project->URL;
    // std::unique removes repeats that stand next to each other, so sorting has to come first, and
    // both have to ignore case in the same way. From "b.com", "a.com" and "B.com" the sort gives
    // a.com followed by the two spellings of b.com, and one of these is removed.
    std::sort(urls.begin(), urls.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    urls.erase(std::unique(urls.begin(), urls.end(),
                           [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
               urls.end());
    project->UserURLs()->SetList(urls);
    project->Keywords()->SetList(m_keywords->Texts());
    project->SelectedKeywords()->SetList(m_keywords->CheckedTexts());
    project->SelectedPowerKeywords()->SetList(m_keywords->CheckedTexts());
    project->Modified = true;
    // Comes after the lists are stored, because the status text on the query page counts the
    // project's entries.
    ShowStatusText();
    UpdateActions();
}

void TfrmRanking::addURL()
{
    QString url = cbURL->currentText().trimmed();
    if (url.isEmpty() || !ValidateURL(url, !ScheduledMode))
        return;
    if (!CanAddURL(url))
        return;
    QStringList urls = m_urls->stringList();
    urls << url;
    m_urls->setStringList(urls);
    SaveListsToProject();
    // Rebuilds the drop-down from its own entries with the new URL worked in, limited to MaxURLs.
    QStringList mru;
    for (int i = 0; i < cbURL->count(); ++i)
        mru << cbURL->itemText(i);
    AddToMRU(mru, url, MaxURLs);
    // Clearing and refilling the box would report several passing texts as edits. The signals are
    // held until the method ends, so UpdateActions has to be called by hand for the final text.
    const QSignalBlocker block(cbURL);
    cbURL->clear();
    cbURL->addItems(mru);
    cbURL->setEditText(url);
    UpdateActions();
}

QStringList TfrmRanking::selectedURLs() const
{
    QStringList out;
    for (const QModelIndex &i : lvURLs->selectionModel()->selectedRows())
        out << i.data().toString();
    return out;
}

void TfrmRanking::deleteURLs()
{
    QModelIndexList rows = lvURLs->selectionModel()->selectedRows();
    if (rows.isEmpty() || !confirm(text("IDS_6", "Would you like to delete the selected items?")))
        return;
    // Rows are removed from the bottom up, so a removal does not shift the ones still to come: for
    // rows 1 and 3, row 3 goes first and row 1 is still where it was. The model is unchanged until
    // the loop is over, which keeps the indexes valid.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
    const QString own = CurrentProject ? CurrentProject->URL : QString();
    QStringList urls = m_urls->stringList();
    for (const QModelIndex &row : rows) {
        const QString url = urls.at(row.row());
        if (url.compare(own, Qt::CaseInsensitive) == 0) {
            inform(vx::formatMessage(text("IDS_16", "The URL %s of active project cannot be deleted."), {url}));
            // The project's own URL stays with a message, and the other selected URLs are still
            // removed.
            continue;
        }
        urls.removeAt(row.row());
    }
    m_urls->setStringList(urls);
    SaveListsToProject();
}

void TfrmRanking::clearURLs()
{
    if (!confirm(text("IDS_3", "Delete all items from list?")))
        return;
    // Clearing leaves the project's own URL as the single entry, following the rule that
    // deleteURLs keeps too.
    m_urls->setStringList(CurrentProject && !CurrentProject->URL.isEmpty() ? QStringList{CurrentProject->URL}
                                                                          : QStringList());
    SaveListsToProject();
}

int TfrmRanking::addURLLines(const QStringList &ALines)
{
    int added = 0;
    QStringList urls = m_urls->stringList();
    for (const QString &line : ALines) {
        const QString url = line.trimmed();
        if (!IsValidURL(url) || !CanAddURL(url))
            continue;
        urls << url;
        // CanAddURL looks at the model, so the model has to grow with each line. Updated once at
        // the end, two equal lines in the same batch would both be accepted, and the limit would
        // not be noticed in time. The project is saved once, after the loop.
        m_urls->setStringList(urls);
        ++added;
    }
    if (added > 0)
        SaveListsToProject();
    return added;
}

void TfrmRanking::addKeyword()
{
    const QString keyword = edtKeyword->text().trimmed();
    try {
        // SilentAbort means that the limit was reached and the user has already been told, so it
        // is swallowed.
        if (!CanAddKeyword(keyword, false))
            return;
    } catch (const vx::SilentAbort &) {
        return;
    }
    m_keywords->Append(keyword, true);
    SaveListsToProject();
}

void TfrmRanking::addKeywords(const QStringList &AKeywords, bool AReplace)
{
    // The old list goes before the new keywords are tested, else they would be compared with
    // entries that are about to vanish and would count against the limit.
    if (AReplace)
        m_keywords->Clear();
    try {
        // The keyword is trimmed once more for Append, because CanAddKeyword trims a copy of its
        // own. New keywords come in checked.
        for (const QString &k : AKeywords)
            if (CanAddKeyword(k, false))
                m_keywords->Append(k.trimmed(), true);
    } catch (const vx::SilentAbort &) {
        // The limit ended the import; what came before it stays.
    }
    SaveListsToProject();
}

void TfrmRanking::saveLines(const QStringList &ALines, const QString &ACaption)
{
    const QString name = AskSaveFileName(frmMain ? frmMain->Window() : this, ACaption, QString(),
                                         QString::fromLatin1(kTextFilter));
    if (name.isEmpty())
        return;
    try {
        // The last line gets a line end as well. The text is encoded before the file is opened for
        // writing, and a failure while saving arrives as vx::Error and becomes a warning.
        const QByteArray data = vx::toSystemCodePage(ALines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        vx::saveFileSafely(name, [&data](QIODevice &out) { out.write(data); });
    } catch (const vx::Error &e) {
        warn(e.message());
    }
}

// Lets the user choose a text file and returns its lines, trimmed and without the blank ones. An
// empty result can mean a cancelled dialog, a file that could not be opened, or one without text.
// Callers treat the three alike and keep their lists, which matters most where the lines would
// replace what is there.
QStringList TfrmRanking::readLines(const QString &ACaption)
{
    const QString name = AskOpenFileName(frmMain ? frmMain->Window() : this, ACaption, QString::fromLatin1(kTextFilter));
    if (name.isEmpty())
        return {};
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(name + QStringLiteral(": ") + file.errorString());
        return {};
    }
    QStringList out;
    for (const QString &line : decodeLines(file.readAll()))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

// ---- page 1 -------------------------------------------------------------------------

void TfrmRanking::LoadRankHistory()
{
    TZTProject *project = CurrentProject;
    // The earlier value is put back at the end and not simply false, because LoadFromProject calls
    // this with the flag already set and goes on loading afterwards.
    const bool loading = FLoading;
    FLoading = true;
    QStringList captions;
    if (project) {
        const TRankHistoryItems *items = project->RankHistoryItems();
        // The captions are made in the order of the history, so a row number in the list is also
        // the number of the entry. displayHistory and deleteHistory rely on that.
        for (int i = 0; i < items->Count(); ++i)
            captions << vx::toQDateTime(items->Items(i)->QueryDate).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    m_queryHistory->setStringList(captions);
    if (project && project->RankHistoryItems()->Count() > 0) {
        const TRankHistoryItems *items = project->RankHistoryItems();
        // The last entry is the one shown. Its date, its queries and its row in the list have to
        // be set together, since exports and reports combine FQueryDateTime with
        // FCurrentQueryItems.
        TRankHistoryItem *last = items->Items(items->Count() - 1);
        FQueryDateTime = last->QueryDate;
        ShowQueryItems(last->Queries());
        lvQueryHistory->setCurrentIndex(m_queryHistory->index(items->Count() - 1));
        UpdateTopRanks(project, last->Queries());
    } else {
        // 0 stands for "no query shown". Reports then use the present time, and the names proposed
        // for exports carry no time stamp.
        FQueryDateTime = 0;
        ShowQueryItems(nullptr);
    }
    FLoading = loading;
}

// Makes a list of queries the current one; it may be null. The list stays the property of its
// history entry. Selecting the first row moves the filters along through queryRowChosen, except
// while FLoading is set.
void TfrmRanking::ShowQueryItems(TEngineQueryItems *AQueries)
{
    FCurrentQueryItems = AQueries;
    m_queryDetails->SetQueries(AQueries);
    if (m_queryDetails->rowCount() > 0)
        vtQueryDetails->setCurrentIndex(m_queryDetails->index(0, 0));
    ShowStatusText();
}

void TfrmRanking::displayHistory()
{
    TZTProject *project = CurrentProject;
    const QModelIndex current = lvQueryHistory->currentIndex();
    // Nothing is switched during a check, since the table is then following the running queries.
    // The row is compared with the history once more, because the list shows captions that were
    // copied earlier.
    if (!project || !current.isValid() || m_run->Running()
        || current.row() >= project->RankHistoryItems()->Count())
        return;
    TRankHistoryItem *entry = project->RankHistoryItems()->Items(current.row());
    FQueryDateTime = entry->QueryDate;
    ShowQueryItems(entry->Queries());
    UpdateMainView();
}

void TfrmRanking::deleteHistory()
{
    TZTProject *project = CurrentProject;
    QModelIndexList rows = lvQueryHistory->selectionModel()->selectedRows();
    if (!project || rows.isEmpty() || m_run->Running())
        return;
    if (!confirm(text("IDS_7", "Are you sure you want to delete the selected history item(s)?")))
        return;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
    // The model and the form let go of the queries first, because the entry they belong to may be
    // among those deleted below.
    m_queryDetails->SetQueries(nullptr);
    FCurrentQueryItems = nullptr;
    // Goes through the rows from high to low, as deleting an entry moves up the ones behind it.
    for (const QModelIndex &row : rows)
        if (row.row() < project->RankHistoryItems()->Count())
            project->RankHistoryItems()->Delete(row.row());
    project->Modified = true;
    // Reads the captions again and shows the newest entry that is left, or an empty table when
    // none is.
    LoadRankHistory();
    UpdateMainView();
}

void TfrmRanking::FillFilterLists()
{
    TZTProject *project = CurrentProject;
    const bool loading = FLoading;
    FLoading = true;
    // Refills a box and keeps its choice where possible. The order is the earlier choice if still
    // listed, then the fallback, then the first entry. If "shoes" was chosen and has been removed
    // while the primary keyword is "boots", then "boots" is selected; if that is not listed
    // either, the first entry is.
    const auto fill = [](QComboBox *box, const QStringList &items, const QString &fallback, bool firstWhenMissing) {
        const QString chosen = box->currentText();
        box->clear();
        box->addItems(items);
        QString want = chosen.isEmpty() || !items.contains(chosen) ? fallback : chosen;
        int at = box->findText(want, Qt::MatchFixedString);
        if (at < 0 && firstWhenMissing && !items.isEmpty())
            at = 0;
        box->setCurrentIndex(at);
    };
    if (project) {
        fill(cbWebsite, project->UserURLs()->List(), project->URL, true);
        fill(cbKeyword, project->SelectedKeywords()->List(), project->PrimaryKeyword(), true);
        // PrimaryEngines can hold several names separated by commas, and the first is used: "A,B"
        // gives "A".
        fill(cbEngine, project->SelectedEngines()->List(), project->PrimaryEngines.section(QLatin1Char(','), 0, 0),
             true);
    } else {
        cbWebsite->clear();
        cbKeyword->clear();
        cbEngine->clear();
    }
    FLoading = loading;
    // When called from inside a load, the redraw is left to the caller, who does it once the rest
    // is loaded too.
    if (!FLoading)
        UpdateMainView();
}

void TfrmRanking::UpdateMainView()
{
    QChart *chart = Chart();
    // Series and axes are made anew on each call, so the old ones leave the chart first. Otherwise
    // lines of the former filter would stay beside the new ones.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    m_urlRankingItems->Clear();
    const QString website = cbWebsite->currentText();
    const QString keyword = cbKeyword->currentText();
    const QString engine = cbEngine->currentText();
    // Records are looked up by keyword and engine and then narrowed to the website, so without one
    // of the three there is nothing to show. The emptied items are still handed to the model,
    // which would otherwise keep its old rows.
    if (!CurrentProject || website.isEmpty() || keyword.isEmpty() || engine.isEmpty()) {
        chart->setTitle(QString());
        m_rankStatus->SetItems(m_urlRankingItems);
        return;
    }
    TRankingRecords records;
    try {
        // An active history is read through the open object; otherwise the records come straight
        // from the file.
        records = m_history->Active() ? m_history->Records(keyword, engine)
                                      : TRankingData::ReadRecords(TRankingData::FileName(AnalysisFolder()), keyword,
                                                                  engine);
    } catch (const vx::Error &) {
        // An unreadable history shows as an empty one; Attach reported it.
    }
    // The table summary and the chart lines below use the same filtered records, so the two always
    // show the same URLs.
    records = RecordsOfWebsite(records, website);
    BuildURLRankingSummary(records, m_urlRankingItems);
    chart->setTitle(vx::formatMessage(text("IDS_17", "Engine: %s; Search term (keyword): %s."), {engine, keyword}));
    m_rankStatus->SetItems(m_urlRankingItems);

    auto *xAxis = new QDateTimeAxis;
    xAxis->setFormat(QStringLiteral("dd.MM.yy"));
    xAxis->setTitleText(text("IDS_29", "Query Date"));
    auto *yAxis = new QValueAxis;
    yAxis->setTitleText(text("IDS_28", "Top Position"));
    yAxis->setLabelFormat(QStringLiteral("%d"));
    // Turns the axis over, since a small number is the better position and belongs at the top.
    yAxis->setReverse(true);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    qreal minX = 0, maxX = 0;
    int maxY = 1;
    // Tells whether a point has been seen. The first point sets both limits; starting from the 0
    // above, the smallest time would remain at the beginning of the epoch.
    bool any = false;
    for (int i = 0; i < m_urlRankingItems->Count(); ++i) {
        const TURLRankingItem *item = m_urlRankingItems->Items(i);
        auto *series = new QLineSeries;
        series->setName(item->URL);
        QPen pen(QColor(183, 0, 0));
        pen.setWidth(2);
        series->setPen(pen);
        series->setPointsVisible(true);
        series->setMarkerSize(3);
        for (const TRankingData::Record &r : RecordsOfURL(records, item->URL)) {
            // The date axis expects milliseconds since the epoch, so the stored date is converted
            // before it becomes an x value.
            const qreal x = qreal(vx::toQDateTime(TDateTime(r.QDate)).toMSecsSinceEpoch());
            series->append(x, r.Pos);
            minX = any ? std::min(minX, x) : x;
            maxX = any ? std::max(maxX, x) : x;
            maxY = std::max(maxY, r.Pos);
            any = true;
        }
        chart->addSeries(series);
        // A series can be attached to an axis once it belongs to the chart, so addSeries has to
        // come first.
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    if (any) {
        // Whole days around the points, a tick on each day while they fit.
        const QDate first = QDateTime::fromMSecsSinceEpoch(qint64(minX)).date().addDays(-1);
        const QDate last = QDateTime::fromMSecsSinceEpoch(qint64(maxX)).date().addDays(1);
        xAxis->setRange(first.startOfDay(), last.startOfDay());
        const qint64 days = first.daysTo(last);
        // Both ends get a tick, hence one more than the number of days. Points on the 3rd and the
        // 5th of a month give a range from the 2nd to the 6th, which is 4 days and 5 ticks. A
        // single date gives 2 days and 3 ticks. From 7 days on there are 5 ticks.
        xAxis->setTickCount(days <= 6 ? int(days) + 1 : 5);
    }
    // Whole positions only, 1 at the top.
    yAxis->setRange(0, maxY + 1);
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    // Whole-number division keeps the steps whole, and the 1 keeps them from becoming 0. With 7 as
    // the worst position, 8 / 10 is 0 and the step is 1; with 45, 46 / 10 gives steps of 4.
    // Counting from the anchor 0, the labels are then 4, 8, 12 and so on.
    yAxis->setTickInterval(std::max(1, (maxY + 1) / 10));
}

void TfrmRanking::queryRowChosen(const QModelIndex &AIndex)
{
    const TEngineQueryItem *query = m_queryDetails->QueryAt(AIndex);
    if (!query)
        return;
    const bool loading = FLoading;
    // Both filters are changed under the flag, so the table and chart are rebuilt once below and
    // not once per box. A keyword or engine that is not in its box leaves that filter as it was.
    FLoading = true;
    const int k = cbKeyword->findText(query->Keyword, Qt::MatchFixedString);
    if (k >= 0)
        cbKeyword->setCurrentIndex(k);
    const int e = cbEngine->findText(query->Engine, Qt::MatchFixedString);
    if (e >= 0)
        cbEngine->setCurrentIndex(e);
    FLoading = loading;
    UpdateMainView();
}

QString TfrmRanking::selectedTableURL() const
{
    const QModelIndex current = vtRankStatus->currentIndex();
    const TURLRankingItem *item = current.isValid() ? m_rankStatus->Item(current.row()) : nullptr;
    return item ? item->URL : QString();
}

QString TfrmRanking::selectedHitURL() const
{
    return m_queryDetails->HitURL(vtQueryDetails->currentIndex());
}

void TfrmRanking::findURL()
{
    bool ok = false;
    const QString find = QInputDialog::getText(frmMain ? frmMain->Window() : this, text("IDS_FindCaption", "Find URL"),
                                               text("IDS_FindPrompt", "Find what:"), QLineEdit::Normal, m_findText, &ok);
    if (!ok || find.isEmpty())
        return;
    m_findText = find;
    const int rows = m_rankStatus->rowCount();
    const int start = vtRankStatus->currentIndex().isValid() ? vtRankStatus->currentIndex().row() : 0;
    const Qt::CaseSensitivity cs = m_findMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Starts one step away from the current row, so repeating the search moves on to the next
    // match instead of finding the same one. From row 4, a search downwards looks at 5, 6 and so
    // on, and one upwards at 3, 2, 1, 0. It ends at the edge of the table without starting over.
    for (int step = 1; step <= rows; ++step) {
        const int row = m_findDown ? start + step : start - step;
        if (row < 0 || row >= rows)
            break;
        const TURLRankingItem *item = m_rankStatus->Item(row);
        if (item && item->URL.contains(find, cs)) {
            vtRankStatus->setCurrentIndex(m_rankStatus->index(row, 0));
            vtRankStatus->scrollTo(m_rankStatus->index(row, 0));
            return;
        }
    }
    inform(vx::formatMessage(text("IDS_TextNotFound", "Could not find \"%s\"."), {find}));
}

void TfrmRanking::fillOpenWith()
{
    pmOpenWith->clear();
    const QString url = selectedTableURL();
    TZTProject *project = CurrentProject;
    // A file can be opened for a page on the project's own host whose files are within reach. For
    // other URLs the submenu is emptied and disabled.
    const bool enabled = project && !url.isEmpty() && !project->NoAccess && SameHost(url, project->URL);
    pmOpenWith->setEnabled(enabled);
    if (!enabled)
        return;
    FillOpenWithMenu(pmOpenWith, OpenWithFileName(url, project->DefaultPage),
                     [this](const QString &program) { OpenWithProgram(program); });
}

void TfrmRanking::OpenWithProgram(const QString &AProgram)
{
    TZTProject *project = CurrentProject;
    const QString url = selectedTableURL();
    if (!project || !IsValidURL(url))
        return;
    QString file;
    // A local project has the page's file at hand, so the program opens the file itself. For other
    // projects it opens a copy that was fetched first.
    if (project->LocationType == tlLocal) {
        file = project->GetFileNameOnServer(url);
    } else {
        // The page's file is fetched through the site tools, and waited for.
        try {
            // The copy keeps the suffix of the page's file, so the chosen program can recognize
            // the type.
            file = NewLocalCopyFile(QFileInfo(OpenWithFileName(url, project->DefaultPage)).suffix());
        } catch (const vx::Error &e) {
            warn(e.message());
            return;
        }
        // Without the file there is nothing to open, so the program is not started.
        if (!Tools::GetRemoteFile(file, project->GetFileNameOnServer(url), false))
            return;
    }
    if (!StartWithProgram(AProgram, file))
        warn(vx::formatMessage(text("IDS_CannotStart", "Could not start \"%s\"."), {AProgram}));
}

// ---- page 2 -------------------------------------------------------------------------

void TfrmRanking::LoadHistory2()
{
    m_reportHistory.clear();
    if (CurrentProject) {
        try {
            // m_reportHistory and the captions in the list run in parallel: a row number in the
            // view is an index into both. They are therefore filled together here. If the folder
            // cannot be made or read, both end up empty without a message.
            m_reportHistory = LoadReportHistory(ReportsFolder(), kReportPrefix);
        } catch (const vx::Error &) {
        }
    }
    QStringList captions;
    for (const TReportHistoryEntry &e : m_reportHistory)
        captions << e.Caption;
    m_reportHistoryModel->setStringList(captions);
}

// Collects what a report needs and returns the name of the file made, or an empty string without a
// project. Errors are not caught here, since GenerateRankingReport does that.
QString TfrmRanking::GenerateRankingReport2()
{
    TZTProject *project = CurrentProject;
    if (!project)
        return {};
    TRankingReportInput input;
    input.Project = project;
    input.Queries = FCurrentQueryItems;
    input.HistoryFile = TRankingData::FileName(AnalysisFolder());
    input.Now = vx::Now();
    // The report is dated by the query it shows. The present time is used when no query is shown.
    const TDateTime date = FQueryDateTime > 0 ? FQueryDateTime : input.Now;
    // The leading :: calls the free function of the same name; without it the name would refer to
    // this method.
    return ::GenerateRankingReport2(input, ReportsFolder(), date);
}

void TfrmRanking::GenerateRankingReport()
{
    if (!CurrentProject)
        return;
    try {
        const QString file = GenerateRankingReport2();
        // Has to come before showReportFile, which looks for the new file in m_reportHistory to
        // select its row.
        LoadHistory2();
        showReportFile(file);
    } catch (const vx::Error &e) {
        warn(e.message());
    }
}

void TfrmRanking::showReportFile(const QString &AFileName)
{
    m_shownReport = AFileName;
    auto *doc = new vx::ReportTextDocument(wbReport);
    try {
        // A report that cannot be loaded puts the error text in its place, so the page does not go
        // on showing the one before.
        doc->loadHtmlFile(AFileName);
    } catch (const vx::Error &e) {
        doc->setPlainText(e.message());
    }
    // The browser frees the report it showed before (its child, too).
    wbReport->setDocument(doc);
    for (int i = 0; i < m_reportHistory.size(); ++i)
        if (m_reportHistory.at(i).FileName == AFileName)
            lvReportHistory->setCurrentIndex(m_reportHistoryModel->index(i));
    UpdateActions();
}

void TfrmRanking::openReportHistory()
{
    const QModelIndex current = lvReportHistory->currentIndex();
    if (current.isValid() && current.row() < m_reportHistory.size())
        showReportFile(m_reportHistory.at(current.row()).FileName);
}

void TfrmRanking::deleteReportHistory()
{
    QModelIndexList rows = lvReportHistory->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    if (!confirm(text("IDS_7", "Are you sure you want to delete the selected history item(s)?")))
        return;
    // The order of rows does not matter here, unlike in deleteHistory: files are deleted while
    // m_reportHistory stays as it is until LoadHistory2 reads the folder again.
    for (const QModelIndex &row : rows) {
        const QString name = m_reportHistory.at(row.row()).FileName;
        // When the report on display is deleted, its name is forgotten too. UpdateActions then
        // disables printing and exporting, which need that file.
        if (name == m_shownReport) {
            wbReport->clear();
            m_shownReport.clear();
        }
        QFile file(name);
        // One file that cannot be removed gives a warning and the rest are still tried. It shows
        // up again when the list is read.
        if (!file.remove())
            warn(name + QStringLiteral(": ") + file.errorString());
    }
    LoadHistory2();
    UpdateActions();
}

void TfrmRanking::chooseTemplate()
{
    if (frmMain) {
        QMenu menu(this);
        frmMain->LoadReportTempates(&menu);
        if (!menu.isEmpty())
            menu.exec(QCursor::pos());
    }
}

void TfrmRanking::exportTo(QAction *AAction)
{
    QWidget *parent = frmMain ? frmMain->Window() : this;
    // Names the file after the query shown, to the minute, so exports of different checks get
    // different proposals.
    const QString stamp = FQueryDateTime > 0 ? vx::toQDateTime(FQueryDateTime).toString(QStringLiteral("yyyyMMdd_hhmm"))
                                             : QString();
    try {
        // CSV, Excel and Word take the current queries or the table model that shows them. PDF and
        // HTML take the report file that is open, and so do nothing when none is.
        if (AAction == acExportCSV) {
            const QString name = AskSaveFileName(parent, AAction->text(), QStringLiteral("ranking_%1.csv").arg(stamp),
                                                 QStringLiteral("CSV files (*.csv)"));
            if (!name.isEmpty())
                ExportRankingCSV(FCurrentQueryItems, FQueryDateTime, name);
        } else if (AAction == acExportExcel) {
            const QString name = AskSaveFileName(parent, AAction->text(), QStringLiteral("ranking_%1.xlsx").arg(stamp),
                                                 QStringLiteral("Excel files (*.xlsx)"));
            if (!name.isEmpty())
                ExportTreeToExcel(*m_queryDetails, name, text("IDS_41", "Rank Query Results"), -1);
        } else if (AAction == acExportWord) {
            const QString name = AskSaveFileName(parent, AAction->text(), QStringLiteral("ranking_%1.rtf").arg(stamp),
                                                 QStringLiteral("Rich text files (*.rtf)"));
            if (!name.isEmpty())
                ExportTreeToWord(*m_queryDetails, name, text("IDS_41", "Rank Query Results"), -1);
        } else if (AAction == acExportPDF) {
            if (m_shownReport.isEmpty())
                return;
            // The proposed name is that of the report with its ending exchanged.
            const QString name = AskSaveFileName(parent, AAction->text(),
                                                 QFileInfo(m_shownReport).completeBaseName() + QStringLiteral(".pdf"),
                                                 QStringLiteral("PDF files (*.pdf)"));
            if (name.isEmpty())
                return;
            HTML2PDF(m_shownReport, name, {}, [this](const QString &AText) { warn(AText); });
        } else if (AAction == acExportHTML) {
            if (m_shownReport.isEmpty())
                return;
            const QString folder = AskFolderName(parent, AAction->text());
            if (folder.isEmpty())
                return;
            // The report with the style sheets and pictures it refers to; a
            // report of that name already there stays whole when the copy fails.
            PrepareReportFiles(folder, CurrentReportTemplate());
            vx::copyFileSafely(m_shownReport, QDir(folder).filePath(QFileInfo(m_shownReport).fileName()));
        }
    } catch (const vx::Error &e) {
        warn(e.message());
    }
}

void TfrmRanking::printReport(bool APreview)
{
    if (!m_shownReport.isEmpty())
        PrintReportDocument(wbReport, frmMain ? frmMain->Window() : this, APreview);
}

// ---- status -------------------------------------------------------------------------

void TfrmRanking::PageControlChange()
{
    // Runs after a change of page, project or language and brings the toolbars, help page, title,
    // status line and actions into line with the current page.
    const int page = PageControl1->currentIndex();
    tbCommands->setVisible(page == 0);
    tbStatus->setVisible(page == 1);
    tbReport->setVisible(page == 2);
    SetHelpContext(5000 + page);
    setWindowTitle(text("IDS_2", "Ranking Analysis:") + QLatin1Char(' ') + PageControl1->tabText(page));
    // Entering the report page generates a new report. The tests for visibility and loading keep
    // this from happening while the form is being built or is out of sight, when a report file
    // would be written that nobody asked for.
    if (page == 2 && isVisible() && !FLoading && CurrentProject)
        GenerateRankingReport();
    if (frmMain)
        frmMain->UpdateStatus();
    ShowStatusText();
    UpdateActions();
}

void TfrmRanking::ShowStatusText()
{
    if (!frmMain || !CurrentProject)
        return;
    const int page = PageControl1->currentIndex();
    if (page == 0) {
        // These numbers come from the project and not from the models, so edits have to be saved
        // before this is called.
        frmMain->SetStatusText(
            1, vx::formatMessage(text("IDS_51", "Selected URLs: %d; Search engines: %d; Keywords: %d; Max. ranking results: %d"),
                                 {QString::number(CurrentProject->UserURLs()->Count()),
                                  QString::number(CurrentProject->SelectedEngines()->Count()),
                                  QString::number(CurrentProject->SelectedKeywords()->Count()),
                                  QString::number(CurrentProject->MaxRankPages())}));
    } else if (page == 1) {
        // Sets count a URL or keyword once, whatever its case. If one page is found for two
        // keywords, the text speaks of 1 URL with 2 keywords. A keyword is entered inside the loop
        // over hits, so one without a hit is not counted.
        QSet<QString> urls, keywords;
        int top = 0;
        if (const TEngineQueryItems *queries = FCurrentQueryItems) {
            for (int i = 0; i < queries->Count(); ++i) {
                const TEngineQueryItem *q = queries->Items(i);
                top = std::max(top, q->TotalFound);
                for (const QString &hit : *q->URLs()) {
                    urls.insert(TQueryDetailsModel::HitURLOf(hit).toLower());
                    keywords.insert(q->Keyword.toLower());
                }
            }
        }
        frmMain->SetStatusText(1, vx::formatMessage(text("IDS_52", "%d URLs with %d keywords in the Top-%d search results found"),
                                                    {QString::number(urls.size()), QString::number(keywords.size()),
                                                     QString::number(top)}));
    } else {
        frmMain->SetStatusText(1, QString());
    }
}

void TfrmRanking::UpdateActions()
{
    // Signals can lead here while the pages are still being built, so nothing is done until the
    // actions and the keyword model exist.
    if (!acStartQuery || !m_keywords)
        return;
    const bool running = m_run->Running();
    // A check needs a project, a checked engine, a checked keyword and at least one URL. It cannot
    // be started twice at the same time.
    acStartQuery->setEnabled(!running && CurrentProject && !m_engines->CheckedEngines().isEmpty()
                             && m_urls->rowCount() > 0 && !m_keywords->CheckedTexts().isEmpty());
    acStopQuery->setEnabled(running);
    const bool historySelected = lvQueryHistory->selectionModel()->hasSelection();
    acDisplay->setEnabled(!running && historySelected);
    acDelete->setEnabled(!running && historySelected);
    // Tests for blank text, repeats and the limit. Whether the text is a proper URL is checked
    // when it is added, so the action can be enabled for one that addURL then refuses.
    acAddURL->setEnabled(!running && CanAddURL(cbURL->currentText()));
    const bool urlSelected = lvURLs->selectionModel()->hasSelection();
    for (QAction *a : {acDeleteURL, acOpenURL, acCopyURL})
        a->setEnabled(!running && urlSelected);
    const bool urlsListed = m_urls->rowCount() > 0;
    for (QAction *a : {acSelectAll, acInvertSelect, acClear, acSaveURL})
        a->setEnabled(!running && urlsListed);
    // The silent form is needed here, because this runs while the user types and a message at the
    // limit would appear at each key.
    acAddKeyword->setEnabled(!running && CanAddKeyword(edtKeyword->text(), true));
    acDeleteKeyword->setEnabled(!running && lvKeywords->selectionModel()->hasSelection());
    const bool keywordsListed = m_keywords->Count() > 0;
    for (QAction *a : {acSaveKeywords, acKeywClear, acCheckAll, acUncheckAll, acInvertChecks_K})
        a->setEnabled(!running && keywordsListed);
    for (QAction *a : {acOpenURLs, acClipboard, acKeywCilpboard, acLoadKeywordsBox, acLoadKeywordsFile})
        a->setEnabled(!running);
    // The actions of the result table read and change nothing the check works on, so they stay
    // available during a run, unlike the list editing above.
    const bool rowSelected = vtRankStatus->selectionModel()->hasSelection();
    acOpenURLTable->setEnabled(rowSelected);
    acCopyURLTable->setEnabled(rowSelected);
    acFindURL->setEnabled(m_rankStatus->rowCount() > 0);
    // Asks for the URL itself and not just for a selection, so a current row that has no URL
    // leaves both actions off.
    const bool hit = !selectedHitURL().isEmpty();
    acOpenURLQueryDetails->setEnabled(hit);
    acCopyURLQueryDetails->setEnabled(hit);
    const bool hasQueries = FCurrentQueryItems && FCurrentQueryItems->Count() > 0;
    acExportCSV->setEnabled(hasQueries);
    acExportExcel->setEnabled(hasQueries);
    acExportWord->setEnabled(hasQueries);
    // Depends on the file last shown, so these follow showReportFile and deleteReportHistory,
    // which both end in a call to this method.
    const bool report = !m_shownReport.isEmpty();
    for (QAction *a : {acPrint, acPrintPreview, acExportHTML, acExportPDF})
        a->setEnabled(report);
    acNewReport->setEnabled(!running && CurrentProject);
    const bool reportSelected = lvReportHistory->selectionModel()->hasSelection();
    acOpenHistory->setEnabled(reportSelected);
    acDeleteHistory->setEnabled(reportSelected);
}
