/*
 * Turns backlink items into what a list, a filter and a report need. Cell texts, sort keys and
 * filter values are derived per column, and the column numbers also index the captions and widths,
 * so all of these must change together. TBacklinkFilter decides which items pass.
 * ComputeBacklinkStatistics gathers the totals in one pass, from which the status line and the
 * report's summary are written. GenerateBacklinksReport ties the statistics and the HTML table
 * together into a report file.
 */
#include "offpage/ztBackLinksList.h"

#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztReportHistory.h"
#include "core/ztIniFile.h"
#include "core/ztUtilsText.h"
#include "offpage/ztBackLinksAnalyzer.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztSiteMapTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
QString tr(const char *text)
{
    // Free functions have no translation context of their own, so texts are looked up under this
    // fixed one. Changing the name would lose their translations.
    return QCoreApplication::translate("TfrmBackLinks", text);
}

QString joined(QString text)
{
    // Character 1 separates the entries of a stored list. The parameter is a copy, so the item's
    // own text is not altered.
    return text.replace(QChar(1), QStringLiteral(", "));
}

// Without the final separator a list "a#1b#1" reads as "a, b".
QString joinedList(const QString &text)
{
    QString t = text;
    if (t.endsWith(QChar(1)))
        t.chop(1);
    return joined(t);
}

QString registrableDomain(const TXMLUrlItem *item)
{
    const QString host = ExtractHostName(item->Loc);
    // An address has no domain to strip down to.
    if (!QHostAddress(host).isNull())
        return host;
    return ExtractDomainName(host, true);
}

// The unrounded value behind a numeric column, shared by the filter and some sort keys. Text
// columns fall to the default and give 0.
double numericValue(const TXMLUrlItem *item, int column)
{
    switch (column) {
    case bcTargetCount: return BacklinkTargetCount(item);
    case bcOutboundLinks: return item->LinksCount;
    case bcPageRank: return item->PageRank;
    case bcAddedOn: return item->AddedOn;
    case bcPageAuthority: return item->PageAuthority;
    case bcPageMozRank: return item->mozRank;
    case bcDomainAuthority: return item->DomainAuthority;
    case bcDomainMozRank: return item->SubDomainMozRank;
    case bcAlexaRank: return item->AlexaRank;
    default: return 0;
    }
}

// Filters match the stored text, which can differ from the cell: the server location is compared
// by its country code, not by the country name shown.
QString filterText(const TXMLUrlItem *item, int column)
{
    switch (column) {
    case bcBacklink: return item->Loc;
    case bcStatus: return GetURLItemStatusText(item);
    case bcTargets: return item->Target;
    case bcAnchorTexts: return item->AncorText;
    case bcAttributes: return item->Robots;
    case bcIPAddress: return item->IPAddress;
    case bcServerLocation: return item->CountryCode;
    case bcDomain: return registrableDomain(item);
    case bcSource: return BacklinkSourceText(item->Source);
    default: return {};
    }
}

// The value of a numeric row: integers and decimals in the user's locale
// (0 when none), a date in the user's locale (now when none).
double filterNumber(int column, const QString &value)
{
    const QLocale locale;
    bool ok = false;
    if (column == bcAddedOn) {
        // The short format with a four-digit year first: a two-digit one
        // reads as the 1900s.
        QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
        // A format such as "M/d/yy" becomes "M/d/yyyy"; one that already has four digits is left
        // alone, as replacing in it would double the year.
        if (!shortFormat.contains(QLatin1String("yyyy")))
            shortFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        QDate date = locale.toDate(value.trimmed(), shortFormat);
        if (!date.isValid()) {
            date = locale.toDate(value.trimmed(), QLocale::ShortFormat);
            // Moves two-digit years read as 19xx into this century below the limit of 1950: 24 is
            // read as 1924 and becomes 2024, while 75 stays 1975.
            if (date.isValid() && date.year() < 1950)
                date = date.addYears(100);
        }
        return date.isValid() ? vx::toTDateTime(date.startOfDay()) : vx::Now();
    }
    // These columns hold whole numbers, so a decimal entry does not parse and counts as 0.
    if (column == bcTargetCount || column == bcOutboundLinks || column == bcAlexaRank) {
        const int n = locale.toInt(value.trimmed(), &ok);
        return ok ? n : 0;
    }
    const double d = locale.toDouble(value.trimmed(), &ok);
    return ok ? d : 0;
}

// Applies one comparison to two values of the same type. For a condition that is no comparison,
// applies turns false and the result means nothing, so the caller must test applies first.
template <class T>
bool compare(int condition, const T &a, const T &b, bool &applies)
{
    applies = true;
    switch (condition) {
    case fcEqual: return a == b;
    case fcNotEqual: return a != b;
    case fcLessThan: return a < b;
    case fcLessOrEqual: return a <= b;
    case fcGreaterThan: return a > b;
    case fcGreaterOrEqual: return a >= b;
    default: applies = false; return false;
    }
}
} // namespace

QStringList BacklinkColumnCaptions()
{
    // The position in this list is the column number, as BacklinkColumnWidths and the report's
    // header row rely on. A new column needs an entry at the same place in both lists.
    return {tr("Backlink"), tr("Status"), tr("Target(s)"), tr("Anchor Text(s)"), tr("Amount of Backlinks"),
            tr("Outbound Links"), tr("Attributes"), tr("IP Address"), tr("PageRank"), tr("Server Location"),
            tr("Domain"), tr("Added on"), tr("Source"), tr("Page Authority"), tr("Page MozRank"),
            tr("Domain Authority"), tr("Domain MozRank"), tr("Alexa Rank")};
}

QList<int> BacklinkColumnWidths()
{
    return {200, 70, 150, 100, 120, 100, 100, 100, 70, 100, 100, 90, 80, 100, 100, 100, 100, 100};
}

int BacklinkColumnAlignment(int AColumn)
{
    switch (AColumn) {
    case bcTargetCount: return Qt::AlignCenter;
    case bcOutboundLinks: case bcPageRank: case bcPageAuthority: case bcPageMozRank: case bcDomainAuthority:
    case bcDomainMozRank: case bcAlexaRank:
        return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool IsBacklinkTextColumn(int AColumn)
{
    static const QSet<int> text{bcBacklink, bcStatus, bcTargets, bcAnchorTexts, bcAttributes,
                                bcIPAddress, bcServerLocation, bcDomain, bcSource};
    return text.contains(AColumn);
}

bool IsBacklinkNumericColumn(int AColumn)
{
    // Numeric means a valid column that is not in the text set, so a column added without an entry
    // there is treated as a number.
    return AColumn >= 0 && AColumn < bcColumnCount && !IsBacklinkTextColumn(AColumn);
}

// Copes with both list forms. With character 1 as separator, "a", "b" gives 2 whether or not a
// separator ends the text; otherwise ", " is counted, so "a, b" gives 2 and a single address 1.
int BacklinkTargetCount(const TXMLUrlItem *AItem)
{
    if (AItem->Target.isEmpty())
        return 0;
    if (AItem->Target.contains(QChar(1))) {
        // Each target is followed by the separator.
        const int n = int(AItem->Target.count(QChar(1)));
        return AItem->Target.endsWith(QChar(1)) ? n : n + 1;
    }
    return 1 + int(AItem->Target.count(QStringLiteral(", ")));
}

QString BacklinkMetricText(double AValue)
{
    // Values up to 0.1 count as not available: 0.05 shows "N/A", 4.567 shows "4.57".
    return AValue > 0.1 ? QString::number(AValue, 'f', 2) : QStringLiteral("N/A");
}

QString BacklinkSourceText(int ASource)
{
    switch (ASource) {
    case bsManual: return tr("Manually added");
    case bsWebmasterConsole: return tr("Google Webmaster Tools");
    default: return tr("Scanned");
    }
}

QString BacklinkCountryName(const QString &ACode)
{
    if (ACode.isEmpty())
        return strsUnknown.isEmpty() ? tr("Unknown") : strsUnknown;
    // Without the data module, or for a code it does not know, the code itself is shown.
    const QString name = DM ? DM->CountryAbbrToName(ACode) : QString();
    return name.isEmpty() ? ACode : name;
}

// Gives the displayed text of a cell. Any exception ends in an empty cell, so one bad item cannot
// break the painting of a list or the writing of a report.
QString BacklinkCellText(const TXMLUrlItem *AItem, int AColumn)
{
    if (!AItem)
        return {};
    try {
        switch (AColumn) {
        case bcBacklink: return AItem->Loc;
        case bcStatus: return GetURLItemStatusText(AItem);
        case bcTargets:
            // An empty target is reported as missing only after verification; a pending item just
            // shows an empty cell.
            if (AItem->Target.isEmpty() && (AItem->Status == tsCompleted || AItem->Status == tsSkipNOINDEX))
                return tr("<Missing backlinks>");
            return joinedList(AItem->Target);
        case bcAnchorTexts: return joinedList(AItem->AncorText);
        case bcTargetCount: return QString::number(BacklinkTargetCount(AItem));
        case bcOutboundLinks: return QString::number(AItem->LinksCount);
        // Robots text without nofollow is hidden here, although the filter still matches it.
        case bcAttributes: return TBackLinksAnalyzer::IsNoFollow(AItem) ? AItem->Robots : QString();
        case bcIPAddress: return AItem->IPAddress;
        case bcPageRank: return QString::number(qint64(std::trunc(AItem->PageRank)));
        case bcServerLocation: return BacklinkCountryName(AItem->CountryCode);
        case bcDomain: return registrableDomain(AItem);
        case bcAddedOn:
            // Values up to 1 stand for no date and leave the cell empty.
            return AItem->AddedOn > 1 ? QLocale().toString(vx::toQDateTime(AItem->AddedOn).date(), QLocale::ShortFormat)
                                      : QString();
        case bcSource: return BacklinkSourceText(AItem->Source);
        case bcPageAuthority: return BacklinkMetricText(AItem->PageAuthority);
        case bcPageMozRank: return BacklinkMetricText(AItem->mozRank);
        case bcDomainAuthority: return BacklinkMetricText(AItem->DomainAuthority);
        case bcDomainMozRank: return BacklinkMetricText(AItem->SubDomainMozRank);
        case bcAlexaRank: return AItem->AlexaRank > 0 ? QString::number(AItem->AlexaRank) : QStringLiteral("N/A");
        default: return {};
        }
    } catch (...) {
        return {};
    }
}

// Returns numbers for numeric columns, because their texts would sort "10" before "9". Columns
// without a case of their own sort by the displayed text. The item must not be null, as most cases
// read it directly.
QVariant BacklinkSortKey(const TXMLUrlItem *AItem, int AColumn)
{
    switch (AColumn) {
    case bcStatus: return int(AItem->Status);
    case bcTargets: return AItem->Target;
    case bcAnchorTexts: return AItem->AncorText;
    case bcPageRank: return qint64(std::trunc(AItem->PageRank));
    case bcServerLocation: return AItem->CountryCode;
    // Cut to the day, so items added at different hours of one date are equal.
    case bcAddedOn: return qint64(std::floor(AItem->AddedOn));
    case bcSource: return AItem->Source;
    case bcPageAuthority: case bcPageMozRank: case bcDomainAuthority: case bcDomainMozRank:
        // Three decimals are kept in a whole number: 4.5678 gives 4567, so smaller differences do
        // not affect the order.
        return qint64(std::trunc(numericValue(AItem, AColumn) * 1000));
    case bcTargetCount: case bcOutboundLinks: case bcAlexaRank:
        return qint64(numericValue(AItem, AColumn));
    default: return BacklinkCellText(AItem, AColumn);
    }
}

TBacklinksStatistics ComputeBacklinkStatistics(const QList<TXMLUrlItem *> &AItems)
{
    TBacklinksStatistics s;
    QSet<QString> ips, hosts, domains;
    double prSum = 0, daSum = 0;
    int prCount = 0, daCount = 0;
    for (const TXMLUrlItem *item : AItems) {
        ++s.Available;
        // Analysed means that an IP address is recorded, whatever the item's status is.
        if (!item->IPAddress.isEmpty())
            ++s.Analysed;
        const int pr = int(std::trunc(item->PageRank));
        // Out-of-range ranks go to the nearest class.
        s.PageRankClasses[pr <= 1 ? 0 : pr >= 6 ? 5 : pr - 1]++;
        const double da = item->DomainAuthority;
        // Upper bounds belong to the lower class: 30 falls in class 1, 30.5 in class 2. Items
        // without a value are counted in class 0.
        s.DomainAuthorityClasses[da <= 20 ? 0 : da <= 30 ? 1 : da <= 40 ? 2 : da <= 50 ? 3 : da <= 60 ? 4 : 5]++;
        // Wider than Failed: a page that answered with 404 is invalid even when its status is not
        // tsFailed. A status code of 0 means no answer is recorded and is not held against the
        // item.
        if (item->Status == tsFailed || (item->StatusCode != 0 && !IsHTTPSuccess(item->StatusCode)))
            ++s.Invalid;
        if (item->Status == tsFailed)
            ++s.Failed;
        if (item->Status == tsPending || item->Status == tsAborted)
            ++s.NotAnalysed;
        // A completed item lands in exactly one of the two counts, depending on whether a target
        // was found.
        if (item->Status == tsCompleted)
            ++(item->Target.isEmpty() ? s.Missing : s.Follow);
        if (item->Status == tsSkipNOINDEX)
            ++s.NoFollow;
        ips.insert(item->IPAddress);
        const QString host = ExtractHostName(item->Loc).toLower();
        hosts.insert(host);
        domains.insert(registrableDomain(item).toLower());
        // Items without a rank stay out of sum and count, so ranks 4, 0 and 2 average 3 and not 2.
        // Domain authority is handled the same way.
        if (item->PageRank > 0.1) {
            prSum += item->PageRank;
            ++prCount;
        }
        if (da > 0.1) {
            daSum += da;
            ++daCount;
        }
    }
    s.UniqueIPs = int(ips.size());
    s.UniqueHosts = int(hosts.size());
    s.UniqueDomains = int(domains.size());
    // With no ranked item the average is 0 instead of a division by zero.
    s.AveragePageRank = prCount ? prSum / prCount : 0;
    s.AverageDomainAuthority = daCount ? daSum / daCount : 0;
    return s;
}

QList<QPair<QString, QString>> BacklinkStatisticsRows(const TBacklinksStatistics &s)
{
    const auto n = [](int v) { return QString::number(v); };
    return {{tr("Total URLs available:"), n(s.Available)},
            {tr("Analized URLs:"), n(s.Analysed)},
            {tr("Unique IP-Addresses:"), n(s.UniqueIPs)},
            {tr("Unique Hostnames:"), n(s.UniqueHosts)},
            {tr("Unique Domains:"), n(s.UniqueDomains)},
            {tr("Invalid URLs:"), n(s.Invalid)},
            {tr("Missing backlinks:"), n(s.Missing)},
            {tr("NoFollow Links"), n(s.NoFollow)},
            {tr("Average PageRank:"), QString::number(s.AveragePageRank, 'f', 2)},
            {tr("Average Domain Authority"), QString::number(s.AverageDomainAuthority, 'f', 2)}};
}

QString BacklinkStatusLine(const TBacklinksStatistics &s)
{
    // "Broken URLs" is the Failed count, so it can be lower than the "Invalid URLs" of the
    // statistics rows, which includes error answers.
    return tr("Total links: %1; Missing backlinks: %2; NoFollow: %3; Broken URLs: %4; Not analyzed: %5")
        .arg(s.Available)
        .arg(s.Missing)
        .arg(s.NoFollow)
        .arg(s.Failed)
        .arg(s.NotAnalysed);
}

QList<TBacklinkCountry> CountBacklinkCountries(const QList<TXMLUrlItem *> &AItems)
{
    QHash<QString, int> counts;
    // Remembers the order of first appearance, as the hash has none. Together with the stable sort
    // below, it keeps countries of equal count in a repeatable order.
    QStringList order;
    for (const TXMLUrlItem *item : AItems) {
        const QString code = item->CountryCode.isEmpty() ? QStringLiteral("--") : item->CountryCode;
        if (!counts.contains(code))
            order.append(code);
        counts[code]++;
    }
    QList<TBacklinkCountry> result;
    for (const QString &code : order)
        result.append({code, counts.value(code), QString(), false});
    std::stable_sort(result.begin(), result.end(), [](const auto &a, const auto &b) { return a.Count > b.Count; });
    const int total = int(AItems.size());
    int inPie = 0;
    for (TBacklinkCountry &c : result) {
        // Percentage of all items, those without a country included under "--". With three
        // significant digits, 1 of 8 is shown as 12.5 with the locale's decimal sign.
        const double share = total ? c.Count * 100.0 / total : 0;
        c.Share = QLocale().toString(share, 'g', 3) + QStringLiteral(" %");
        // The list is sorted by falling count, so the pie takes the largest countries, at most
        // eight. The share must exceed 1 percent: 2 of 200 items is exactly 1 and stays out.
        if (share > 1 && inPie < 8) {
            c.InPie = true;
            ++inPie;
        }
    }
    return result;
}

QStringList BacklinkConditionNames()
{
    // The shared text is preferred, and the translated fallback steps in when it is empty.
    const auto pick = [](const QString &text, const char *fallback) { return text.isEmpty() ? tr(fallback) : text; };
    return {pick(strSContaining, "Containing"), pick(strSExcluding, "Excluding"), pick(strSEqual, "Equal"),
            pick(strSNotEqual, "Not Equal"), pick(strSLessThan, "Less Than"),
            pick(strSLessOrEqual, "Less Than Or Equal To"), pick(strSGreaterThan, "Greater Than"),
            pick(strSGreaterOrEqualThan, "Greater Or Equal Than")};
}

// Accepts consults this list too, so a condition missing here for a column makes a filter row
// without effect, even if the comparison itself could handle it.
QList<int> BacklinkConditionsFor(int AColumn)
{
    if (IsBacklinkTextColumn(AColumn))
        return {fcContaining, fcExcluding, fcEqual, fcNotEqual};
    return {fcEqual, fcNotEqual, fcLessThan, fcLessOrEqual, fcGreaterThan, fcGreaterOrEqual};
}

bool TBacklinkFilter::Accepts(const TXMLUrlItem *AItem) const
{
    if (!Applied)
        return true;
    // Starts from the neutral value of the chosen logic: true for AND, false for OR, so the first
    // row alone sets the result.
    bool result = !OrLogic;
    bool anySaid = false;
    for (const TBacklinkFilterRow &row : Rows) {
        // A row with an empty value counts as true and does take part. Under AND it changes
        // nothing, while under OR it lets each item pass.
        bool value = true;
        if (!row.Value.isEmpty()) {
            if (!BacklinkConditionsFor(row.Column).contains(row.Condition))
                continue; // says nothing
            bool applies = true;
            if (IsBacklinkTextColumn(row.Column)) {
                const QString text = filterText(AItem, row.Column);
                if (row.Condition == fcContaining)
                    value = text.contains(row.Value, Qt::CaseInsensitive);
                else if (row.Condition == fcExcluding)
                    value = !text.contains(row.Value, Qt::CaseInsensitive);
                else
                    value = compare(row.Condition,
                                    QString::localeAwareCompare(text.toLower(), row.Value.toLower()), 0, applies);
            } else {
                value = compare(row.Condition, numericValue(AItem, row.Column), filterNumber(row.Column, row.Value),
                                applies);
            }
            if (!applies)
                continue;
        }
        anySaid = true;
        result = OrLogic ? (result || value) : (result && value);
    }
    // When each row was skipped, the item is accepted; otherwise the starting false of OR would
    // hide the whole list.
    return anySaid ? result : true;
}

// Stores the logic and the rows, one numbered section for each. Applied is not written, and Load
// leaves it as it is.
void TBacklinkFilter::Save(const QString &AFileName) const
{
    TIniFile ini;
    ini.WriteBool(QStringLiteral("common"), QStringLiteral("logic"), OrLogic);
    for (int i = 0; i < Rows.size(); ++i) {
        // Numbers run from 0 without gaps, because Load stops at the first section that is
        // missing.
        const QString section = QStringLiteral("filter_%1").arg(i);
        ini.WriteInteger(section, QStringLiteral("column"), Rows[i].Column);
        ini.WriteInteger(section, QStringLiteral("condition"), Rows[i].Condition);
        ini.WriteString(section, QStringLiteral("value"), Rows[i].Value);
    }
    ini.Save(AFileName);
}

void TBacklinkFilter::Load(const QString &AFileName)
{
    const TIniFile ini = TIniFile::Load(AFileName);
    OrLogic = ini.ReadBool(QStringLiteral("common"), QStringLiteral("logic"), false);
    Rows.clear();
    for (int i = 0;; ++i) {
        const QString section = QStringLiteral("filter_%1").arg(i);
        if (!ini.SectionExists(section))
            break;
        TBacklinkFilterRow row;
        // Clamped so that an edited or damaged file cannot yield an invalid column or condition: a
        // negative column becomes 0, one too large becomes the last.
        row.Column = std::clamp(ini.ReadInteger(section, QStringLiteral("column"), 0), 0, int(bcColumnCount) - 1);
        row.Condition = std::clamp(ini.ReadInteger(section, QStringLiteral("condition"), 0), 0, int(fcGreaterOrEqual));
        row.Value = ini.ReadString(section, QStringLiteral("value"), QString());
        Rows.append(row);
    }
    // At least one row remains after loading, even from a file without any filter section.
    if (Rows.isEmpty())
        Rows.append(TBacklinkFilterRow{});
}

// Builds the HTML body: a summary table from the statistics, then one row per item in the order
// given. On an exception the partial output is dropped and the escaped error text is returned in
// its place.
QString BuildBacklinksTable(const QList<TXMLUrlItem *> &ARows, const QString &AProjectURL,
                            const TBacklinksStatistics &AStats)
{
    try {
        QStringList out;
        out << QStringLiteral("<h1>%1</h1>").arg(EscapeHTML(tr("Backlinks Report")))
            << QStringLiteral("<h2>%1</h2>").arg(EscapeHTML(tr("Summary")))
            << QStringLiteral("<table class=\"summary\">");
        // Escaped once and used twice, as link target and as visible text. Both arguments are
        // filled in by one arg call, so percent signs within the address are not taken for place
        // markers.
        const QString url = EscapeHTML(AProjectURL);
        out << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td><a href=\"%2\" target=\"_blank\">%2</a></td></tr>")
                   .arg(EscapeHTML(tr("Project URL")), url);
        const auto row = [&](const QString &caption, const QString &value) {
            out << QStringLiteral("<tr><td class=\"spalteName\">%1</td><td>%2</td></tr>")
                       .arg(EscapeHTML(caption), EscapeHTML(value));
        };
        row(tr("Report created:"), QLocale().toString(vx::toQDateTime(vx::Now()), QLocale::ShortFormat));
        for (const auto &[caption, value] : BacklinkStatisticsRows(AStats))
            row(caption, value);
        out << QStringLiteral("</table>") << QStringLiteral("<h2>%1</h2>").arg(EscapeHTML(tr("Backlinks analyzed")))
            << QStringLiteral("<div id=\"report_content\">")
            << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">") << QStringLiteral("<thead><tr>");
        const QStringList captions = BacklinkColumnCaptions();
        // The report shows the first nine columns, Backlink to PageRank. The cell loop below must
        // keep the same limit, or headers and cells no longer line up.
        for (int c = 0; c < 9; ++c)
            out << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(EscapeHTML(captions[c]));
        out << QStringLiteral("</tr></thead><tbody>");
        for (int r = 0; r < ARows.size(); ++r) {
            // Rows are counted from 0, so the second, fourth and so on get the "odd" class.
            out << (r % 2 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>"));
            for (int c = 0; c < 9; ++c)
                out << QStringLiteral("<td>%1</td>").arg(EscapeHTML(BacklinkCellText(ARows[r], c)));
            out << QStringLiteral("</tr>");
        }
        out << QStringLiteral("</tbody></table>") << QStringLiteral("</div>");
        return out.join(QLatin1Char('\n'));
    } catch (const std::exception &e) {
        return EscapeHTML(QString::fromLocal8Bit(e.what()));
    }
}

QString GenerateBacklinksReport(const QList<TXMLUrlItem *> &ARows, const QString &AProjectURL,
                                const QString &AReportsFolder, TDateTime ANow)
{
    PrepareReportFiles(AReportsFolder, CurrentReportTemplate());
    const QString fileName = ReportHistoryFileName(AReportsFolder, QStringLiteral("backlinks_"), ANow);
    // Computed from the rows handed in, so a filtered selection gets a summary of that selection
    // and not of the whole list.
    const TBacklinksStatistics stats = ComputeBacklinkStatistics(ARows);
    // With no rows, a report already present under this name is kept and returned instead of being
    // replaced by an empty one. If none exists, an empty report is still written.
    if (QFile::exists(fileName) && ARows.isEmpty())
        return fileName;
    // The table is built by a callback that refers to this call's rows, address and statistics, so
    // it must not be kept beyond the call.
    GenerateFramedReport(QStringLiteral("BACKLINKS_REPORT"), fileName, tr("Backlinks Report"), "BACKLINKSCONTENT",
                         [&] { return BuildBacklinksTable(ARows, AProjectURL, stats); });
    return fileName;
}
