#pragma once
// What the backlinks list shows and derives from its items: the 18 columns
// with their texts and sort keys, the summary statistics, the countries, the
// filter rows with their "*.filter" files, and the report's table.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

using TDateTime = double;

class TXMLUrlItem;

enum TBacklinkColumn {
    bcBacklink, bcStatus, bcTargets, bcAnchorTexts, bcTargetCount, bcOutboundLinks, bcAttributes,
    bcIPAddress, bcPageRank, bcServerLocation, bcDomain, bcAddedOn, bcSource, bcPageAuthority,
    bcPageMozRank, bcDomainAuthority, bcDomainMozRank, bcAlexaRank, bcColumnCount
};

QStringList BacklinkColumnCaptions();
QList<int> BacklinkColumnWidths();
// Alignment of a column's cells (Qt::Alignment bits).
int BacklinkColumnAlignment(int AColumn);
bool IsBacklinkTextColumn(int AColumn);
bool IsBacklinkNumericColumn(int AColumn);

// The links on the page to the site: 0 without targets, else one more than
// the separators (character 1, else ", ").
int BacklinkTargetCount(const TXMLUrlItem *AItem);
// "0.00" above 0.1, else "N/A".
QString BacklinkMetricText(double AValue);
QString BacklinkSourceText(int ASource);
// The name of a country code (the program's country table when it is
// loaded); "Unknown" for none.
QString BacklinkCountryName(const QString &ACode);
// A cell's text; empty on any failure.
QString BacklinkCellText(const TXMLUrlItem *AItem, int AColumn);
// A cell's sort key (a number or a text).
QVariant BacklinkSortKey(const TXMLUrlItem *AItem, int AColumn);

// The summary of a list.
struct TBacklinksStatistics
{
    int Available = 0, Analysed = 0;
    int PageRankClasses[6] = {};        // 0-1, 2, 3, 4, 5, 6 and more
    int DomainAuthorityClasses[6] = {}; // <=20, <=30, <=40, <=50, <=60, above
    int Invalid = 0, Missing = 0, Follow = 0, NoFollow = 0;
    int Failed = 0, NotAnalysed = 0;
    int UniqueIPs = 0, UniqueHosts = 0, UniqueDomains = 0;
    double AveragePageRank = 0, AverageDomainAuthority = 0;
};
TBacklinksStatistics ComputeBacklinkStatistics(const QList<TXMLUrlItem *> &AItems);
// The ten rows of the statistics list (caption, value).
QList<QPair<QString, QString>> BacklinkStatisticsRows(const TBacklinksStatistics &AStats);
// "Total links: ...; Missing backlinks: ..." of the status bar.
QString BacklinkStatusLine(const TBacklinksStatistics &AStats);

// Backlinks per server country, most first ("--" for none).
struct TBacklinkCountry
{
    QString Code;
    int Count = 0;
    QString Share; // up to three significant digits and " %"
    bool InPie = false; // one of the first eight above 1 %
};
QList<TBacklinkCountry> CountBacklinkCountries(const QList<TXMLUrlItem *> &AItems);

// The filter of the list.
enum TBacklinkCondition { fcContaining, fcExcluding, fcEqual, fcNotEqual, fcLessThan, fcLessOrEqual,
                          fcGreaterThan, fcGreaterOrEqual };
QStringList BacklinkConditionNames();
// The conditions offered for a column.
QList<int> BacklinkConditionsFor(int AColumn);

struct TBacklinkFilterRow
{
    int Column = 0;
    int Condition = fcContaining;
    QString Value;
    bool operator==(const TBacklinkFilterRow &) const = default;
};

struct TBacklinkFilter
{
    QList<TBacklinkFilterRow> Rows{TBacklinkFilterRow{}};
    bool OrLogic = false;
    bool Applied = false;

    // Every item while not applied. A row with an empty value holds; a row
    // whose condition does not fit its column says nothing, and a filter of
    // such rows only rejects nothing.
    bool Accepts(const TXMLUrlItem *AItem) const;
    // INI text: "common"/"logic", then "filter_0", "filter_1" ... with
    // "column", "condition" and "value". vx::Error when it cannot be written.
    void Save(const QString &AFileName) const;
    // Rows and logic of a file; vx::Error when it cannot be read.
    void Load(const QString &AFileName);
};

// The report's content (statistics, then the first nine columns of the
// rows); every outside text escaped.
QString BuildBacklinksTable(const QList<TXMLUrlItem *> &ARows, const QString &AProjectURL,
                            const TBacklinksStatistics &AStats);

// Writes the report "backlinks_<n>.html" for ANow into AReportsFolder with
// the report resources; the file name. vx::Error when it cannot be written.
QString GenerateBacklinksReport(const QList<TXMLUrlItem *> &ARows, const QString &AProjectURL,
                                const QString &AReportsFolder, TDateTime ANow);
