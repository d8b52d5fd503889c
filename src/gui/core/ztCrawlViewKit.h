#pragma once
// What every crawling view shares: the crawl's rows on a sorted tree view
// with file-type icons, progress with Cancel while its crawler runs, Find,
// "Open with...", remembered column widths, and the report history with its
// exports. The views keep only what is their own (columns, cell texts,
// reports).
#include "core/ztUserPrompts.h"
#include "core/ztPdfOptions.h"
#include "web/ztCrawlItemModel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QAction;
class QHeaderView;
class QIcon;
class QMenu;
class QSettings;
class QTreeView;
class QWidget;
class TLinkCheckManager;
class TXMLUrlItem;
class TZTCustomForm;

// Sorts the top rows by the model's SortRole (numbers as numbers, texts
// locale-aware and case-sensitive); child rows keep their order. A failure
// compares as equal.
class TCrawlSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TCrawlSortProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// Sort keys compared: numbers as numbers, texts locale-aware and
// case-sensitive; a failure compares as equal.
bool CrawlSortKeyLess(const QVariant &a, const QVariant &b);

// A tree view over the model through a new sort proxy: several rows can be
// selected, a header click sorts (a second click turns the order), nothing
// is sorted at first.
QTreeView *NewCrawlTree(QWidget *AParent, const QString &AObjectName, TCrawlItemModel *AModel,
                        TCrawlSortProxy **AProxy = nullptr);
// The crawl row behind an index of the view's (proxy) model.
TCrawlRow CrawlRowAt(const QTreeView *AView, const QModelIndex &AIndex);
// The rows of the selection (column 0), in view order; the current row when
// nothing is selected.
QList<TCrawlRow> SelectedCrawlRows(const QTreeView *AView);
// The distinct items of those rows, in view order.
QList<TXMLUrlItem *> SelectedCrawlItems(const QTreeView *AView);
// Opens the page of every selected row in the HTML browser.
void OpenSelectedCrawlItems(const QTreeView *AView);
// Selects the first row that shows the item and scrolls to it.
void SelectCrawlItem(QTreeView *AView, const TXMLUrlItem *AItem);

// The small icon of a file type (QMimeDatabase, then the icon theme).
QIcon FileTypeIcon(const QString &AFileName);
// The icon of a crawled page: warning when aborted or answered without
// success, error when failed, else the icon of its type (an HTML page, or
// the file its address names).
QIcon CrawlItemIcon(const TXMLUrlItem *AItem);

// Column widths under AKeyFormat ("Col_1_%d", the column index for %d) in
// the settings' current group; a stored width outside 20..1000 becomes 200.
void LoadColumnWidths(QHeaderView *AHeader, QSettings &ASettings, const QString &AKeyFormat,
                      const QList<int> &ADefaults);
void SaveColumnWidths(const QHeaderView *AHeader, QSettings &ASettings, const QString &AKeyFormat);

// Find: from the first selected row (or the first row) down or up through
// the top rows for one whose URL contains AText; a match is selected alone
// and scrolled to. False when nothing other than the start row matches.
bool FindCrawlRow(QTreeView *AView, const QString &AText, bool ADown, bool AMatchCase);
// The find command: asks for the text (starting with ALastText, which keeps
// the answer), finds it, and says when it is not there.
using TAskFind = std::function<bool(QWidget *AParent, QString &AText, bool &ADown, bool &AMatchCase)>;
// The views' find question: the text (starting with AText), searching down
// without regard to case; false on Cancel or an empty text.
bool AskFindText(QWidget *AParent, QString &AText, bool &ADown, bool &AMatchCase);
// Says that AText was not found.
void ShowTextNotFound(QWidget *AOwner, const QString &AText);
void FindCrawlRowAsked(QWidget *AOwner, QTreeView *AView, QString &ALastText, const TAskFind &AAsk);

// "Open with...": fills AMenu with the programs registered for the type of
// AFileName (".htm" when it has none); a click runs AOpen with the program.
void FillOpenWithMenu(QMenu *AMenu, const QString &AFileName, const std::function<void(const QString &)> &AOpen);
// Starts the program with the file as its only argument (no shell); false
// when it could not be started.
bool StartWithProgram(const QString &AProgram, const QString &AFileName);

// Prints the document of a report browser, or shows its print preview.
class QTextBrowser;
void PrintReportDocument(QTextBrowser *ABrowser, QWidget *AParent, bool APreview);

// A named command with its hint as tool tip and status tip.
class QAction;
QAction *NewViewAction(QObject *AParent, const char *AName, const QString &AText, const QString &AHint = {});

// The report page's parts: the history list (several rows selectable) and
// the report browser, whose web links open in the HTML browser.
class TReportHistoryModel;
QTreeView *NewReportHistoryView(QWidget *AParent, const QString &AObjectName, TReportHistoryModel *AModel,
                                const QString &ADateTitle);
QTextBrowser *NewReportBrowser(QWidget *AParent, const QString &AObjectName);
// Shows a report file; its error message when it cannot be read.
void ShowReportFile(QTextBrowser *ABrowser, const QString &AFileName);
// After the user confirmed: deletes the files of the selected history rows
// (the shown report among them is cleared) and says which could not be
// deleted. False when nothing was selected or the user said No.
bool DeleteSelectedReports(QWidget *AOwner, const QTreeView *AHistory, const TReportHistoryModel *AModel,
                           const QString &AQuestion, QTextBrowser *ABrowser, QString &AShownReport);
// The same for any report view: AClearShown empties it when its report goes.
bool DeleteSelectedReports(QWidget *AOwner, const QTreeView *AHistory, const TReportHistoryModel *AModel,
                           const QString &AQuestion, QString &AShownReport, const std::function<void()> &AClearShown);

// A crawl of the project's site: without a project the warning, else the
// project's scan settings taken as the crawl values. False: no project.
bool TakeProjectScanSettings(QWidget *AOwner);

// A crawl of a view with the program-wide progress window: shown when the
// crawl starts (the view and the main window disabled), advanced per URL,
// closed when it ends (event sound 2). Cancel in the window posts
// WM_CANCELTASK to the view, which calls Cancel.
class TCrawlProgress : public QObject
{
    Q_OBJECT
public:
    TCrawlProgress(TZTCustomForm *AView, TLinkCheckManager *AManager, const QString &ACaption);
    // Stops the crawl after the events already queued were handled.
    void Cancel();
    // Running fetches finish; no new one starts until resumed.
    void SetPaused(bool APaused);
    int Processed() const { return m_processed; }
    TLinkCheckManager *Manager() const { return m_manager; }

signals:
    // After the window closed; AStopped: ended by Cancel or Stop.
    void Completed(bool AStopped);

private:
    QPointer<TZTCustomForm> m_view;
    QPointer<TLinkCheckManager> m_manager;
    static constexpr int kUpdateEveryMs = 100;
    QString m_caption;
    int m_processed = 0;
    QElapsedTimer m_sinceUpdate;
    bool m_shown = false;
};

// The report exports of a view. Every save dialog proposes ATitle with the
// kind's extension; the PDF is made from AReportFile (the file generation
// returned) with APdf (the site checker's reports: landscape). The table
// exports take the rows of AModel at depth ALevel (-1: every row).
// Failures are shown over AParent; false when nothing was written.
namespace vx::crawlkit {
enum class TExportKind { HTML, PDF, CSV, Excel, Word };
bool ExportReport(QWidget *AParent, TExportKind AKind, const QString &ATitle, const QString &AReportFile,
                  const QAbstractItemModel *AModel, const TPdfOptions &APdf = TPdfOptions{true, -1},
                  int ALevel = 0);
// The file the user chose, or empty (tests answer it).
extern std::function<QString(QWidget *, const QString &ACaption, const QString &AName, const QString &AFilter)>
    AskSaveFileName;
} // namespace vx::crawlkit
