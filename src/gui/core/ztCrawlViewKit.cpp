/*
 * Puts crawled pages on screen as sortable trees and gives the crawling views their find, print,
 * export, history and progress handling. A tree reads a sort proxy, which reads the crawl model;
 * helpers that take a view map its indexes to the model before fetching a row, so selection, find
 * and opening pages work in the order the user sees. A crawl reports through its manager's
 * signals, which drive the progress window and end in Completed. Reports live as files: the
 * history model names them, a browser shows them, and exports copy or convert them. The code
 * expects the GUI thread, and several functions run modal dialogs or process events before
 * returning.
 */
#include "core/ztCrawlViewKit.h"

#include "core/Html2Pdf.h"
#include "core/ztBaseForm.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztReportHistory.h"
#include "core/ztReportHistoryModel.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExport.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"
#include "web/ztCrawlSettings.h"
#include "web/ztFetchURL.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QTextBrowser>
#include <QTreeView>
#include <QUrl>

// ---- sorting --------------------------------------------------------------------------

TCrawlSortProxy::TCrawlSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    // lessThan reads its keys through this role, so sorting follows the model's sort keys and not
    // the displayed cell texts.
    setSortRole(TCrawlItemModel::SortRole);
    // Changed cells do not move their rows while a crawl fills the model; the order changes when a
    // sort is asked for.
    setDynamicSortFilter(false);
}

// Qt has no separate "greater than": for a descending sort it calls this with the two rows
// exchanged. Child rows undo that to keep their order. With children 0 and 1, descending, Qt asks
// lessThan(1, 0); 1 > 0 answers true, so child 0 still stands first.
bool TCrawlSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Child rows stand in the order the view gave them.
    if (left.parent().isValid())
        return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
    return CrawlSortKeyLess(left.data(sortRole()), right.data(sortRole()));
}

// Numbers are compared as such when neither key is a string and both convert to double, so 9 comes
// before 10. As soon as one key is a string, both are compared as text, and "10" comes before "9".
// An invalid key does not convert, so it takes the text path as an empty string.
bool CrawlSortKeyLess(const QVariant &a, const QVariant &b)
{
    try {
        if (a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString && a.canConvert<double>()
            && b.canConvert<double>())
            return a.toDouble() < b.toDouble();
        // Built at the first text comparison and then reused, because a sort calls this very
        // often. A default locale set later does not reach it.
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseSensitive);
            return c;
        }();
        return collator.compare(a.toString(), b.toString()) < 0;
    } catch (...) {
        // Answering false for both orders of a pair makes them equal, and no exception travels
        // through Qt's sorting code.
        return false;
    }
}

// The new proxy is a child of the view and is freed with it. AModel is not taken over: its owner
// keeps it alive for as long as the tree shows it.
QTreeView *NewCrawlTree(QWidget *AParent, const QString &AObjectName, TCrawlItemModel *AModel,
                        TCrawlSortProxy **AProxy)
{
    auto *view = new QTreeView(AParent);
    view->setObjectName(AObjectName);
    auto *proxy = new TCrawlSortProxy(view);
    proxy->setSourceModel(AModel);
    view->setModel(proxy);
    // Lets the tree measure one row instead of all of them, which matters with thousands of URLs.
    // It holds as long as no row needs a height of its own.
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAllColumnsShowFocus(true);
    view->setSortingEnabled(true);
    // Must follow setSortingEnabled, which sorts at once by the header's current column. Column -1
    // brings back the order of the source model.
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->header()->setSortIndicatorShown(true);
    view->header()->setSectionsMovable(false);
    view->header()->setMinimumSectionSize(20); // the smallest width kept
    if (AProxy)
        *AProxy = proxy;
    return view;
}

namespace {

// Works for a tree with one proxy or with none. Null when the view has no model or shows one of
// another type, so callers check before use.
const TCrawlItemModel *crawlModel(const QTreeView *view)
{
    const QAbstractItemModel *m = view->model();
    if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(m))
        m = proxy->sourceModel();
    return qobject_cast<const TCrawlItemModel *>(m);
}

// An index is mapped when it belongs to the proxy; one that already comes from the source model,
// or is invalid, passes through unchanged. mapToSource must not be given an index of another
// model.
QModelIndex toSource(const QTreeView *view, const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(view->model()))
        return index.model() == proxy ? proxy->mapToSource(index) : index;
    return index;
}

// An invalid index stays invalid, which SelectCrawlItem relies on for an item without a row.
QModelIndex fromSource(const QTreeView *view, const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(view->model()))
        return proxy->mapFromSource(index);
    return index;
}

} // namespace

// A view without a crawl model yields a default TCrawlRow, so callers test Item before following
// it.
TCrawlRow CrawlRowAt(const QTreeView *AView, const QModelIndex &AIndex)
{
    const TCrawlItemModel *model = crawlModel(AView);
    return model ? model->Row(toSource(AView, AIndex)) : TCrawlRow{};
}

QList<TCrawlRow> SelectedCrawlRows(const QTreeView *AView)
{
    QList<TCrawlRow> rows;
    QModelIndexList selected = AView->selectionModel() ? AView->selectionModel()->selectedRows() : QModelIndexList();
    // The current row stands in for an empty selection. Column 0 is taken to match what
    // selectedRows returns.
    if (selected.isEmpty() && AView->currentIndex().isValid())
        selected << AView->currentIndex().siblingAtColumn(0);
    // View order, also for rows scrolled out of sight: by their row numbers from the top.
    const auto path = [](QModelIndex index) {
        QList<int> rows;
        for (; index.isValid(); index = index.parent())
            rows.prepend(index.row());
        return rows;
    };
    // selectedRows gives no promise of view order. Comparing the row numbers from the top level
    // down does: row 2 has the path [2], its first child [2, 0] and row 3 [3], so a parent comes
    // before its children and these before the next top row.
    std::sort(selected.begin(), selected.end(),
              [&path](const QModelIndex &a, const QModelIndex &b) { return path(a) < path(b); });
    for (const QModelIndex &index : selected)
        rows << CrawlRowAt(AView, index);
    return rows;
}

void SelectCrawlItem(QTreeView *AView, const TXMLUrlItem *AItem)
{
    const TCrawlItemModel *model = crawlModel(AView);
    if (!model)
        return;
    const QModelIndex index = fromSource(AView, model->IndexOf(AItem));
    if (!index.isValid())
        return;
    // The Rows flag selects the whole row. Without it SelectedCrawlRows would not see the
    // selection, since selectedRows reports rows selected across all columns.
    AView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    AView->scrollTo(index);
}

// ---- icons ----------------------------------------------------------------------------

QIcon FileTypeIcon(const QString &AFileName)
{
    // Lists paint thousands of rows of a few types: one look-up per type.
    static QMimeDatabase db;
    // Keyed by MIME type name, so different suffixes of one type share an icon. Entries stay until
    // the program ends, and the hash has no lock: call this from the GUI thread.
    static QHash<QString, QIcon> icons;
    // Matches by name alone and opens nothing, since the names come from URLs and no such local
    // file need exist.
    const QMimeType mime = db.mimeTypeForFile(AFileName, QMimeDatabase::MatchExtension);
    auto it = icons.constFind(mime.name());
    // Tries the type's own icon, then its generic one, then the plain text icon. The result is
    // stored even if the theme has none of them, so the look-up is not repeated.
    if (it == icons.constEnd())
        it = icons.insert(mime.name(), QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(),
                                                                                       QIcon::fromTheme(QStringLiteral("text-x-generic")))));
    return *it;
}

QIcon CrawlItemIcon(const TXMLUrlItem *AItem)
{
    static const QIcon warning = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    static const QIcon error = QIcon::fromTheme(QStringLiteral("dialog-error"));
    // The name is just a carrier for the suffix; no such file is read.
    static const QIcon html = FileTypeIcon(QStringLiteral("page.html"));
    if (!AItem)
        return html;
    switch (AItem->Status) {
    case tsAborted:
        return warning;
    case tsFailed:
        return error;
    case tsCompleted:
    case tsSkipNOINDEX:
        // A finished page is judged by its answer: 404 gives the warning, 200 goes on to the
        // content type, and code 0 falls back to the HTML icon.
        if (AItem->StatusCode < 200 || AItem->StatusCode > 299)
            return AItem->StatusCode == 0 ? html : warning;
        if (AItem->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive))
            return html;
        return FileTypeIcon(ExtractURLFileName(AItem->Loc, QString()));
    default:
        return html;
    }
}

// ---- column widths --------------------------------------------------------------------

void LoadColumnWidths(QHeaderView *AHeader, QSettings &ASettings, const QString &AKeyFormat,
                      const QList<int> &ADefaults)
{
    // The header has no sections until its view has a model, so call this after setModel; before
    // that the loop does nothing. With "Col_1_%d", section 2 reads "Col_1_2".
    for (int i = 0; i < AHeader->count(); ++i) {
        const int designed = i < ADefaults.size() ? ADefaults.at(i) : 200;
        const int stored = ASettings.value(QString(AKeyFormat).replace(QLatin1String("%d"), QString::number(i)),
                                           designed)
                               .toInt();
        // Text that is not a number reads as 0 and passes through the same check as any other
        // width, so a damaged setting is handled here too.
        AHeader->resizeSection(i, CheckedColumnWidth(stored));
    }
}

// Writes the keys LoadColumnWidths reads back, so both calls need the same AKeyFormat and the same
// settings group.
void SaveColumnWidths(const QHeaderView *AHeader, QSettings &ASettings, const QString &AKeyFormat)
{
    for (int i = 0; i < AHeader->count(); ++i)
        ASettings.setValue(QString(AKeyFormat).replace(QLatin1String("%d"), QString::number(i)),
                           AHeader->sectionSize(i));
}

// ---- find -----------------------------------------------------------------------------

bool FindCrawlRow(QTreeView *AView, const QString &AText, bool ADown, bool AMatchCase)
{
    // This is the view's own model, normally the proxy, so "down" and "up" follow the sorted order
    // on screen.
    QAbstractItemModel *model = AView->model();
    const int rows = model ? model->rowCount() : 0;
    if (rows == 0 || AText.isEmpty())
        return false;
    int start = 0;
    const QModelIndexList selected = AView->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        // The search runs over top rows, so a selected child row starts it at the top row it
        // belongs to.
        QModelIndex top = selected.first();
        while (top.parent().isValid())
            top = top.parent();
        start = top.row();
    }
    const Qt::CaseSensitivity cs = AMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int step = 0; step < rows; ++step) {
        const int row = ADown ? start + step : start - step;
        // The search stops at either end and does not wrap. With 5 rows and row 3 selected, down
        // looks at 3 and 4, up at 3, 2, 1 and 0; row 3 itself is then passed over, so repeating
        // the command moves on to the next match.
        if (row < 0 || row >= rows)
            break;
        const QModelIndex index = model->index(row, 0);
        const TXMLUrlItem *item = CrawlRowAt(AView, index).Item;
        if (!item || !item->Loc.contains(AText, cs))
            continue;
        // The start row counts only when nothing was selected.
        if (step == 0 && !selected.isEmpty())
            continue;
        AView->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        AView->scrollTo(index);
        return true;
    }
    return false;
}

// ---- open with ------------------------------------------------------------------------

void FillOpenWithMenu(QMenu *AMenu, const QString &AFileName, const std::function<void(const QString &)> &AOpen)
{
    // Allows refilling the same menu. The old actions belong to the menu, so they go together with
    // their connections.
    AMenu->clear();
    QString suffix = QFileInfo(AFileName).suffix();
    if (suffix.isEmpty())
        suffix = QStringLiteral("htm");
    QStringList programs;
    GetOpenWithList(QLatin1Char('.') + suffix, programs);
    for (const QString &entry : programs) {
        const QString program = entry.section(QLatin1Char('='), 0, 0);
        // An entry is split at its first "=": "/usr/bin/x=A=B" gives the program "/usr/bin/x" and
        // the name "A=B". Without "=" the name is empty and the program is shown instead.
        const QString name = entry.section(QLatin1Char('='), 1);
        QAction *a = AMenu->addAction(name.isEmpty() ? program : name);
        a->setToolTip(program);
        // AOpen and program are captured by value because the click comes long after this function
        // has returned.
        QObject::connect(a, &QAction::triggered, AMenu, [AOpen, program] { AOpen(program); });
    }
}

bool StartWithProgram(const QString &AProgram, const QString &AFileName)
{
    // The file name goes as one list element, so spaces in it need no quoting. True means the
    // program was started, not that it could open the file.
    return !AProgram.isEmpty() && QProcess::startDetached(AProgram, {AFileName});
}

// ---- printing -------------------------------------------------------------------------

void PrintReportDocument(QTextBrowser *ABrowser, QWidget *AParent, bool APreview)
{
    if (!ABrowser || !ABrowser->document())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (APreview) {
        QPrintPreviewDialog preview(&printer, AParent);
        // The preview asks for its pages whenever it must redraw them, for example after a change
        // of paper, and the document is laid out anew for the printer it passes.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, ABrowser,
                         [ABrowser](QPrinter *p) { ABrowser->document()->print(p); });
        preview.exec();
    } else {
        QPrintDialog dialog(&printer, AParent);
        if (dialog.exec() == QDialog::Accepted)
            ABrowser->document()->print(&printer);
    }
}

// ---- messages -------------------------------------------------------------------------

// ---- progress -------------------------------------------------------------------------

TCrawlProgress::TCrawlProgress(TZTCustomForm *AView, TLinkCheckManager *AManager, const QString &ACaption)
    : QObject(AView), m_view(AView), m_manager(AManager), m_caption(ACaption)
{
    connect(AManager, &TLinkCheckManager::OnScanStarted, this, [this] {
        m_processed = 0;
        // Makes the first URL of this crawl update the window at once, whatever time has passed
        // since the last crawl.
        m_sinceUpdate.invalidate();
        if (m_shown)
            return;
        QCoreApplication::processEvents();
        // Keeps ShowProgress's answer: when it is false, the later updates and HideProgress are
        // skipped, while counting and Completed go on.
        m_shown = ShowProgress(m_view, m_caption, QString());
    });
    connect(AManager, &TLinkCheckManager::OnURLProcessed, this, [this](const QString &url) {
        ++m_processed;
        // The window repaints at once: a few times a second is what a person can read.
        if (m_shown && m_manager && (!m_sinceUpdate.isValid() || m_sinceUpdate.elapsed() >= kUpdateEveryMs)) {
            // Each URL is counted, but not each is shown. With URLs at 0, 40 and 110 ms the window
            // updates at 0 and at 110, the second time with the count 3. The total is read anew
            // each time because a crawl can add items.
            m_sinceUpdate.start();
            UpdateProgress(url, m_processed, m_manager->XMLUrlItems()->Count());
        }
    });
    connect(AManager, &TLinkCheckManager::OnScanCompleted, this, [this] {
        // Done whether or not the progress window was shown, so the view cannot stay disabled
        // after the crawl.
        if (m_view)
            m_view->setEnabled(true);
        PlayEventSound(2);
        if (m_shown)
            HideProgress();
        // Reset before events run and Completed is emitted, so a crawl started from there opens
        // the window again.
        m_shown = false;
        QCoreApplication::processEvents();
        // Sent last, when the window is closed and the view usable, so a receiver may show dialogs
        // or build its report. A manager that no longer exists counts as not stopped.
        emit Completed(m_manager && m_manager->Stopped);
    });
}

void TCrawlProgress::Cancel()
{
    // The queued events may already end the crawl or free the manager, so both are checked after
    // this call and not before.
    QCoreApplication::processEvents();
    if (m_manager && m_manager->Scanning)
        m_manager->Stop();
}

void TCrawlProgress::SetPaused(bool APaused)
{
    if (m_manager)
        m_manager->SetPaused(APaused);
}

// ---- exports --------------------------------------------------------------------------

namespace vx::crawlkit {

// A replaceable variable through which ExportReport asks for its target. It must hold a function:
// calling an empty one throws outside ExportReport's try block.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> AskSaveFileName =
    [](QWidget *AParent, const QString &ACaption, const QString &AName, const QString &AFilter) {
        return QFileDialog::getSaveFileName(AParent, ACaption, AName, AFilter);
    };

bool ExportReport(QWidget *AParent, TExportKind AKind, const QString &ATitle, const QString &AReportFile,
                  const QAbstractItemModel *AModel, const TPdfOptions &APdf, int ALevel)
{
    struct Kind
    {
        const char *ext;
        const char *filter;
    };
    // Indexed by the value of TExportKind, so the rows must stand in the order of the enum: Excel
    // is 3 and finds ".xlsx". A new kind needs its row at the same position, and a case in the
    // switch below.
    static const Kind kinds[] = {
        {".html", "HTML Files (*.html);;All Files (*)"},
        {".pdf", "PDF Document (*.pdf);;All Files (*)"},
        {".csv", "Comma separated file (*.csv);;Any file (*)"},
        {".xlsx", "MS Excel (*.xlsx);;All Files (*)"},
        {".rtf", "MS Word Documents (*.rtf);;All Files (*)"},
    };
    const Kind &kind = kinds[int(AKind)];
    // HTML and PDF are made from the generated file, the other kinds from the model's rows. When
    // the needed source is missing the export ends before the save dialog, without a message.
    const bool needsReport = AKind == TExportKind::HTML || AKind == TExportKind::PDF;
    if (needsReport ? !QFileInfo::exists(AReportFile) : !AModel)
        return false;
    const QString name = AskSaveFileName(AParent, ATitle, ATitle + QLatin1String(kind.ext),
                                         QCoreApplication::translate("TCrawlViewKit", kind.filter));
    if (name.isEmpty())
        return false;
    // Shared by the catch below and by HTML2PDF, which receives it as its way to report problems.
    const auto warn = [AParent](const QString &AText) { ShowViewWarning(AParent, AText); };
    try {
        switch (AKind) {
        case TExportKind::HTML:
            // The report with the style sheets and pictures it refers to; a
            // file of that name stays whole when the copy fails.
            PrepareReportFiles(QFileInfo(name).absolutePath(), CurrentReportTemplate());
            vx::copyFileSafely(AReportFile, name);
            return true;
        case TExportKind::PDF:
            return HTML2PDF(AReportFile, name, APdf, warn);
        case TExportKind::CSV:
            ExportTreeToCSV(*AModel, name, ALevel);
            return true;
        case TExportKind::Excel:
            ExportTreeToExcel(*AModel, name, ATitle, ALevel);
            return true;
        case TExportKind::Word:
            ExportTreeToWord(*AModel, name, ATitle, ALevel);
            return true;
        }
    } catch (const vx::Error &e) {
        // Handles vx::Error alone; any other exception goes on to the caller. After the message
        // the function falls through to false.
        warn(e.message());
    }
    return false;
}

} // namespace vx::crawlkit

QAction *NewViewAction(QObject *AParent, const char *AName, const QString &AText, const QString &AHint)
{
    auto *a = new QAction(AText, AParent);
    a->setObjectName(QString::fromLatin1(AName));
    // Without a hint the tool tip repeats the text, while the status tip stays empty.
    a->setToolTip(AHint.isEmpty() ? AText : AHint);
    a->setStatusTip(AHint);
    return a;
}

QTreeView *NewReportHistoryView(QWidget *AParent, const QString &AObjectName, TReportHistoryModel *AModel,
                                const QString &ADateTitle)
{
    auto *view = new QTreeView(AParent);
    view->setObjectName(AObjectName);
    AModel->DateTitle = ADateTitle;
    // Set directly, without a sort proxy, so a view row is also the position in AModel->Reports().
    // DeleteSelectedReports depends on that.
    view->setModel(AModel);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return view;
}

QTextBrowser *NewReportBrowser(QWidget *AParent, const QString &AObjectName)
{
    auto *browser = new QTextBrowser(AParent);
    browser->setObjectName(AObjectName);
    // Stops the browser from loading a clicked link in place of the report. The click still
    // arrives as anchorClicked, where http and https addresses go to the HTML browser and other
    // schemes do nothing.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [](const QUrl &url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            OpenInHTMLBrowser(url.toString());
    });
    return browser;
}

void ShowReportFile(QTextBrowser *ABrowser, const QString &AFileName)
{
    // The browser is the parent, so the document is freed with it at the latest. It is filled
    // before setDocument, so the browser changes once, to the finished report or to the error
    // text.
    auto *doc = new vx::ReportTextDocument(ABrowser);
    try {
        doc->loadHtmlFile(AFileName);
    } catch (const vx::Error &e) {
        doc->setPlainText(e.message());
    }
    ABrowser->setDocument(doc);
}

bool DeleteSelectedReports(QWidget *AOwner, const QTreeView *AHistory, const TReportHistoryModel *AModel,
                           const QString &AQuestion, QTextBrowser *ABrowser, QString &AShownReport)
{
    // The lambda runs within this call, and just when the shown report is among the deleted ones.
    return DeleteSelectedReports(AOwner, AHistory, AModel, AQuestion, AShownReport, [ABrowser] { ABrowser->clear(); });
}

bool DeleteSelectedReports(QWidget *AOwner, const QTreeView *AHistory, const TReportHistoryModel *AModel,
                           const QString &AQuestion, QString &AShownReport, const std::function<void()> &AClearShown)
{
    const QModelIndexList rows = AHistory->selectionModel()->selectedRows();
    if (rows.isEmpty() || !AskViewConfirm(AOwner, AQuestion))
        return false;
    // Names are collected while the row numbers still match Reports(); from here on the work goes
    // by file name.
    QStringList files;
    for (const QModelIndex &row : rows)
        files << AModel->Reports().at(row.row()).FileName;
    // The display is emptied before the files are deleted, so it does not go on showing a report
    // that is about to disappear. This also happens when the deletion then fails.
    if (files.contains(AShownReport)) {
        AClearShown();
        AShownReport.clear();
    }
    const QStringList failed = DeleteReportFiles(files);
    if (!failed.isEmpty())
        ShowViewWarning(AOwner, failed.join(QLatin1Char('\n')));
    // True means that deletion was tried, even if some files remained, so the caller should read
    // the history again.
    return true;
}

bool AskFindText(QWidget *AParent, QString &AText, bool &, bool &)
{
    bool ok = false;
    // AText is overwritten on Cancel too, so a caller that wants to keep its old text passes a
    // copy. The two unnamed flags keep the values the caller gave them.
    AText = QInputDialog::getText(AParent, QCoreApplication::translate("TCrawlViewKit", "Find URL"),
                                  QCoreApplication::translate("TCrawlViewKit", "Find what:"), QLineEdit::Normal, AText,
                                  &ok);
    return ok && !AText.isEmpty();
}

void FindCrawlRowAsked(QWidget *AOwner, QTreeView *AView, QString &ALastText, const TAskFind &AAsk)
{
    // AAsk works on a copy, so cancelling leaves ALastText as it was. Once confirmed, the text is
    // kept even if nothing matches, and the next search proposes it.
    QString find = ALastText;
    bool down = true, matchCase = false;
    if (!AAsk(frmMain ? frmMain->Window() : AOwner, find, down, matchCase))
        return;
    ALastText = find;
    if (!FindCrawlRow(AView, find, down, matchCase))
        ShowTextNotFound(AOwner, find);
}

void ShowTextNotFound(QWidget *AOwner, const QString &AText)
{
    const QString format = vx::DMText(QStringLiteral("IDS_TextNotFound"));
    // The built-in English text steps in when the message table has no entry. The %s takes AText:
    // "abc" gives Could not find "abc".
    ShowViewInfo(AOwner, vx::formatMessage(format.isEmpty() ? QStringLiteral("Could not find \"%s\".") : format, {AText}));
}

QList<TXMLUrlItem *> SelectedCrawlItems(const QTreeView *AView)
{
    QList<TXMLUrlItem *> items;
    // One page can stand in several selected rows; its first place in view order counts and the
    // repeats are dropped. Rows without an item are left out.
    for (const TCrawlRow &row : SelectedCrawlRows(AView))
        if (row.Item && !items.contains(row.Item))
            items << row.Item;
    return items;
}

void OpenSelectedCrawlItems(const QTreeView *AView)
{
    // Goes over distinct items, so a page selected in two rows is opened once.
    for (const TXMLUrlItem *item : SelectedCrawlItems(AView))
        OpenInHTMLBrowser(item->Loc);
}

bool TakeProjectScanSettings(QWidget *AOwner)
{
    if (!CurrentProject) {
        ShowViewWarning(AOwner, vx::DMText(QStringLiteral("IDS_NoProject")));
        return false;
    }
    // Copies from the current project at this moment, so call it before starting the crawl and
    // again for the next one if the project's settings may have changed.
    TakeScanSettings(CurrentProject);
    return true;
}
