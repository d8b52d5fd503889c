#pragma once
// The site checker's four tools without their window: how each sets up its
// crawler, what its list shows (columns, cell texts, sort keys, child rows,
// status line), the project totals of a complete link check, and the four
// reports with their history files.
#include "platform/DateTime.h"
#include "web/ztCrawlItemModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TLinkCheckManager;
class TXMLUrlItem;
class TZTProject;

enum TSiteTool { stLinkValidator = 0, stHTMLValidator = 1, stLoadTime = 2, stShrinker = 3 };
constexpr int SiteToolCount = 4;

// The navigation's view number of a tool (0, 1, 7, 8) and back (-1: none).
int SiteToolView(TSiteTool ATool);
int SiteToolOfView(int AView);

// A text of the site checker's key table.
QString SiteCheckerText(const QString &AKey, const QString &AEnglish);

// The crawl settings of the tool from the process-wide crawl values (the
// shrinker's compression switches from ShrinkerOptionFlags too).
void ApplySiteToolSettings(TLinkCheckManager *AManager, TSiteTool ATool, const QString &ABaseURL);
// Switch i of the shrinker is on when character i of AFlags is "1".
void ApplyShrinkerOptionFlags(const QString &AFlags);
// The shrinker's switches as the site checker keeps them (value
// "ShrinkerOptionFlags" of its settings): eight "0" or "1". A value of
// another form reads as the default, which switches on what CompressHTML
// does: short tags, blanks, blank lines, line breaks, blockquote to list.
inline constexpr char DefaultShrinkerOptionFlags[] = "11001101";
QString ShrinkerOptionFlagsSetting(const QString &AStored);

struct TSiteToolColumn
{
    QString Caption;
    int Width = 100;
    bool RightAligned = false;
    qint64 BytesPerSecond = 0; // the load-time speed columns
};
QList<TSiteToolColumn> SiteToolColumns(TSiteTool ATool);

// The cell's text as the list shows it; empty on any failure.
QString SiteToolCellText(TSiteTool ATool, const TCrawlRow &ARow, int AColumn);
// The key a header click sorts top rows by.
QVariant SiteToolSortKey(TSiteTool ATool, const TCrawlRow &ARow, int AColumn);

// Child rows: the referring pages of a failed page (last in-link first), the
// validation messages of a page (Tag = message index), and a page's embedded
// files (FullSize := the page and its files).
QList<TCrawlChild> LinkValidatorChildren(const TXMLUrlItem *AItem);
QList<TCrawlChild> ValidatorChildren(const TXMLUrlItem *AItem);
QList<TCrawlChild> LoadTimeChildren(TXMLUrlItem *AItem, TLinkCheckManager *AManager);
// The shrinker's own file of a local page that was fetched.
void ShrinkerItemDone(TXMLUrlItem *AItem);
// Whether the shrinker row has sizes to show: a fetched HTML page.
bool ShrinkerHasSizes(const TXMLUrlItem *AItem);

// Panel 1 of the status bar for the tool; ATopItems the list's top rows.
// The link validator's count of broken links is that of its last statistics.
QString SiteToolStatusLine(TSiteTool ATool, TLinkCheckManager *AManager, const QList<TXMLUrlItem *> &ATopItems);

// What the crawl limits left unchecked in the tool's last crawl, one
// sentence per limit that cut it short; empty when none did.
QStringList SiteToolLimitNotices(TSiteTool ATool, const TLinkCheckManager *AManager);

// After a complete link check of the project's own address (its canonical
// form, with or without the closing "/"): the project's summary gets the
// link totals and is marked modified. False when the crawl does not qualify.
// APrepared: the manager's statistics are already counted for this crawl.
bool StoreLinkTotals(TZTProject *AProject, TLinkCheckManager *AManager, bool APrepared = false);

// Reports.
QString SiteToolReportPrefix(int ATool);
QString SiteToolReportTitle(int ATool);
// Writes the tool's report into AReportsFolder (with the files it refers
// to) as prefix + the minute of ANow and returns its name. vx::Error when it
// cannot be written.
QString GenerateSiteToolReport(TSiteTool ATool, TLinkCheckManager *AManager, const QList<TXMLUrlItem *> &ATopItems,
                               const QString &AReportsFolder, TDateTime ANow);
// The answer to one placeholder of the tool's report (empty for others).
QString SiteToolReportTag(TSiteTool ATool, const QString &ATag, TLinkCheckManager *AManager,
                          const QList<TXMLUrlItem *> &ATopItems, TDateTime ANow);
