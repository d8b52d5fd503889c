#pragma once
// The site scanner and the PageRank calculator without their windows: what
// their lists show, and their reports (a table of every row of the list in
// tree order below a short summary).
#include "platform/DateTime.h"
#include "web/ztCrawlItemModel.h"

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class TLinkCheckManager;
class TXMLUrlItem;

// A text of the scanner's or the calculator's key table.
QString WebsiteScannerText(const QString &AKey, const QString &AEnglish);
QString PageRankCalcText(const QString &AKey, const QString &AEnglish);

struct TScanColumn
{
    QString Caption;
    int Width = 100;
    bool RightAligned = false;
};

// ---- site scanner ------------------------------------------------------------------

QList<TScanColumn> WebsiteScannerColumns();
// Top rows are pages; a child row (Tag = index into the page's OutLinks)
// is one outgoing link: its URL, and "<nofollow>" in the status column.
QString WebsiteScannerCellText(const TCrawlRow &ARow, int AColumn);
QVariant WebsiteScannerSortKey(const TCrawlRow &ARow, int AColumn);
// One child per out-link of a completed page; none otherwise.
QList<TCrawlChild> WebsiteScannerChildren(const TXMLUrlItem *AItem);

// How a row's text is coloured; the window maps it to its palette.
enum class TRowTone { Normal, Active, Dimmed, Failed, GreyText, Success };
TRowTone WebsiteScannerRowTone(const TCrawlRow &ARow);

// Panel 1 of the status bar.
QString WebsiteScannerStatusLine(const TLinkCheckManager *AManager);

// ---- PageRank calculator -----------------------------------------------------------

QList<TScanColumn> PageRankCalcColumns();
QString PageRankCalcCellText(const TCrawlRow &ARow, int AColumn);
// PageRank sorts by thousandths; Status does not sort.
QVariant PageRankCalcSortKey(const TCrawlRow &ARow, int AColumn);
// The manager's settings the calculator adds to the common scan settings.
void ApplyPageRankSettings(TLinkCheckManager *AManager);

// One row of the inbound or outbound list. A URL outside the crawl (an
// external link) has no item and shows only its URL.
struct TLinkListRow
{
    QString URL, Status, Title, PageRank;
    const TXMLUrlItem *Item = nullptr; // while the list is filled only
};
QList<TLinkListRow> PageRankLinkRows(TLinkCheckManager *AManager, const TXMLUrlItem *AItem, bool AInbound);
QString PageRankStatusLine(const TLinkCheckManager *AManager, int AInbound, int AOutbound);

// ---- reports -----------------------------------------------------------------------

// The escaped text with "<br/>" before its 50th, 100th, ... character when it
// has 51 or more; an entity counts as one character and is never split, nor
// is a surrogate pair.
QString BreakEscapedText(const QString &AEscaped, int AEvery = 50);

// The report body: heading, summary (date, the crawl's base URL, the number
// of items) and a table of every row of ATree in tree order, cells escaped.
// ABreakFirst breaks long first-column texts (BreakEscapedText).
QString CrawlTreeReportBody(const QString &ATitle, const QString &AResultsHeading, TLinkCheckManager *AManager,
                            const QAbstractItemModel *ATree, bool ABreakFirst, TDateTime ANow);

// Writes the report AReportsFolder + APrefix + minute of ANow + ".html" with
// the body and returns its name. With an empty tree an existing file of that
// minute is kept as it is. vx::Error when it cannot be written.
QString GenerateCrawlTreeReport(const QString &APrefix, const QString &AReportsFolder, const QString &ATitle,
                                const QAbstractItemModel *ATree, TDateTime ANow,
                                const std::function<QString()> &ABody);
