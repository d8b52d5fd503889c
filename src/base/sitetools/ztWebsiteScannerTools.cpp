/*
 * Supplies the texts, sort keys, row tones and HTML reports for two lists built from the crawled
 * pages of a TLinkCheckManager. The column functions fix the order of the columns, and the case
 * numbers in the cell and sort functions rely on it. For a report, GenerateCrawlTreeReport settles
 * the file name and passes a body callback on, and CrawlTreeReportBody builds such a body from the
 * list model, row by row. Nothing is kept here between calls.
 */
#include "sitetools/ztWebsiteScannerTools.h"

#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztReportHistory.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztSiteMapManager.h"

#include <QAbstractItemModel>
#include <QFileInfo>

#include <cmath>

namespace {

QString ws(const char *key, const char *english)
{
    return WebsiteScannerText(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString pr(const char *key, const char *english)
{
    return PageRankCalcText(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString reportText(const char *key, const char *english)
{
    return FormKeyText(QStringLiteral("frmReports"), QString::fromLatin1(key), QString::fromUtf8(english));
}

QString scanDateText(TDateTime value)
{
    // A date up to 1 counts as not set and gives an empty text instead of a day at the start of
    // the calendar.
    return value > 1 ? vx::toQDateTime(value).toString(DateTimeFormat) : QString();
}

QString rankText(double value)
{
    return vx::formatFloat(QStringLiteral("#0.00"), value);
}

// The length of the entity starting at i ("&amp;", "&#39;"), 0 when none does.
int entityLength(const QString &s, qsizetype i)
{
    if (s.at(i) != QLatin1Char('&'))
        return 0;
    // Gives up when no semicolon stands within 12 characters, so a stray & counts as one
    // character. For "&amp;" the semicolon is found at k - i = 4 and the length is 5.
    for (qsizetype k = i + 1; k < s.size() && k - i <= 12; ++k) {
        const QChar c = s.at(k);
        if (c == QLatin1Char(';'))
            return k - i > 1 ? int(k - i + 1) : 0;
        if (!c.isLetterOrNumber() && c != QLatin1Char('#'))
            return 0;
    }
    return 0;
}

} // namespace

QString WebsiteScannerText(const QString &AKey, const QString &AEnglish)
{
    return FormKeyText(QStringLiteral("frmWebsiteScanner"), AKey, AEnglish);
}

QString PageRankCalcText(const QString &AKey, const QString &AEnglish)
{
    return FormKeyText(QStringLiteral("frmPageRankCalc"), AKey, AEnglish);
}

// ---- site scanner ------------------------------------------------------------------

QList<TScanColumn> WebsiteScannerColumns()
{
    return {{ws("colURL", "URL"), 300},           {ws("colStatus", "Status"), 100}, {ws("colTitle", "Title"), 150},
            {ws("colType", "Type"), 100},         {ws("colSize", "Size"), 100, true},
            {ws("colModified", "Modified"), 160}};
}

QString WebsiteScannerCellText(const TCrawlRow &ARow, int AColumn)
{
    const TXMLUrlItem *item = ARow.Item;
    if (!item)
        return {};
    if (ARow.Depth > 0) {
        const TLinkItems *out = item->OutLinks();
        // The tag may be older than the link list, so an index outside it gives an empty cell
        // instead of a read past the end.
        if (ARow.Tag < 0 || ARow.Tag >= out->Count())
            return {};
        if (AColumn == 0)
            return out->URLOf(ARow.Tag);
        if (AColumn == 1 && out->IsNofollowOf(ARow.Tag))
            return QStringLiteral("<nofollow>");
        return {};
    }
    switch (AColumn) {
    case 0: return item->Loc;
    case 1: return GetURLItemStatusText(item);
    case 2: return item->Title;
    case 3: return item->ContentType;
    case 4: return item->DocSize > 0 ? FormatFileSize(QString(), item->DocSize) : QString();
    case 5: return scanDateText(item->Lastmod);
    }
    return {};
}

// Returns raw values instead of the cell texts, so sizes compare as numbers: 900 comes before
// 20000, which a comparison of texts would reverse. Link rows and rows without an item get an
// invalid QVariant.
QVariant WebsiteScannerSortKey(const TCrawlRow &ARow, int AColumn)
{
    const TXMLUrlItem *item = ARow.Item;
    if (!item || ARow.Depth > 0)
        return {};
    switch (AColumn) {
    case 0: return item->Loc;
    case 1: return int(item->Status);
    case 2: return item->Title;
    case 3: return item->ContentType;
    case 4: return item->DocSize;
    case 5: return item->Lastmod;
    }
    return {};
}

QList<TCrawlChild> WebsiteScannerChildren(const TXMLUrlItem *AItem)
{
    QList<TCrawlChild> children;
    if (!AItem || AItem->Status != tsCompleted)
        return children;
    // Each child repeats the page itself, with the link's index as its tag. The const_cast only
    // fits the pointer type of TCrawlChild; nothing in the item is changed here.
    for (int i = 0; i < AItem->OutLinks()->Count(); ++i)
        children.append({const_cast<TXMLUrlItem *>(AItem), i});
    return children;
}

TRowTone WebsiteScannerRowTone(const TCrawlRow &ARow)
{
    const TXMLUrlItem *item = ARow.Item;
    if (!item)
        return TRowTone::Normal;
    if (ARow.Depth > 0) {
        const TLinkItems *out = item->OutLinks();
        return ARow.Tag >= 0 && ARow.Tag < out->Count() && out->IsNofollowOf(ARow.Tag) ? TRowTone::Failed
                                                                                       : TRowTone::Normal;
    }
    switch (item->Status) {
    case tsPending: return TRowTone::Normal;
    case tsActive: return TRowTone::Active;
    case tsAborted: return TRowTone::Dimmed;
    case tsFailed: return TRowTone::Failed;
    case tsSkipExternal: return TRowTone::GreyText;
    case tsCompleted:
    // Completed says nothing about the server's answer: a page that came back with 200 is Success,
    // one with 404 is Failed.
    case tsSkipNOINDEX: return IsHTTPSuccess(int(item->StatusCode)) ? TRowTone::Success : TRowTone::Failed;
    }
    return TRowTone::GreyText;
}

QString WebsiteScannerStatusLine(const TLinkCheckManager *AManager)
{
    return vx::formatMessage(ws("IDS_52", "Analyzed URLs: %d"), {QString::number(AManager ? AManager->AnalyzedURLs() : 0)});
}

// ---- PageRank calculator -----------------------------------------------------------

QList<TScanColumn> PageRankCalcColumns()
{
    return {{pr("colURL", "URL"), 250},
            {pr("colStatus", "Status"), 100},
            {pr("colTitle", "Title"), 300},
            {pr("colPageRank", "PageRank"), 100, true},
            {pr("colInbound", "Inbound Links"), 140, true},
            {pr("colOutbound", "Outbound Links"), 140, true}};
}

QString PageRankCalcCellText(const TCrawlRow &ARow, int AColumn)
{
    const TXMLUrlItem *item = ARow.Item;
    if (!item)
        return {};
    switch (AColumn) {
    case 0: return item->Loc;
    case 1: return GetURLItemStatusText(item);
    case 2: return item->Title;
    case 3: return rankText(item->PageRank);
    case 4: return item->DocSize > 0 ? QString::number(item->InLinks()->Count()) : QString();
    case 5: return item->Lastmod > 1 ? QString::number(item->OutLinks()->Count()) : QString();
    }
    return {};
}

QVariant PageRankCalcSortKey(const TCrawlRow &ARow, int AColumn)
{
    const TXMLUrlItem *item = ARow.Item;
    if (!item)
        return {};
    switch (AColumn) {
    case 0: return item->Loc;
    case 2: return item->Title;
    // Ranks are rounded to whole thousandths: 0.1234 and 0.1231 both become 123 and tie. The cell
    // shows two decimals, so rows that look equal may still differ in order.
    case 3: return qint64(std::llround(item->PageRank * 1000.0));
    case 4: return item->InLinks()->Count();
    case 5: return item->OutLinks()->Count();
    }
    return {};
}

// AManager must not be null. Call this after the common scan settings, as a later assignment of
// the same values would undo it.
void ApplyPageRankSettings(TLinkCheckManager *AManager)
{
    AManager->CheckExternalLinks = false;
    AManager->ShowExternalLinks = false;
    AManager->HTMLPagesOnly = true;
    AManager->SkipNoFollow = true;
    AManager->ReportLinks = DefaultLinkTags;
}

QList<TLinkListRow> PageRankLinkRows(TLinkCheckManager *AManager, const TXMLUrlItem *AItem, bool AInbound)
{
    QList<TLinkListRow> rows;
    if (!AItem)
        return rows;
    const TLinkItems *links = AInbound ? AItem->InLinks() : AItem->OutLinks();
    for (int i = 0; i < links->Count(); ++i) {
        TLinkListRow row;
        row.URL = links->URLOf(i);
        // The links hold addresses, so each is looked up in the crawl. Only the lookup key is
        // trimmed; row.URL keeps the text as stored. Without a manager nothing is found and the
        // rows show just their URL.
        const TXMLUrlItem *target = AManager ? AManager->FindItemByURL(row.URL.trimmed()) : nullptr;
        if (target) {
            row.Item = target;
            row.Status = GetURLItemStatusText(target);
            row.Title = target->Title;
            row.PageRank = rankText(target->PageRank);
        }
        rows.append(row);
    }
    return rows;
}

QString PageRankStatusLine(const TLinkCheckManager *AManager, int AInbound, int AOutbound)
{
    return vx::formatMessage(pr("IDS_68", "Analyzed URLs: %d; Selected URL: Inbound links: %d; Outbound links: %d"),
                             {QString::number(AManager ? AManager->AnalyzedURLs() : 0), QString::number(AInbound),
                              QString::number(AOutbound)});
}

// ---- reports -----------------------------------------------------------------------

QString BreakEscapedText(const QString &AEscaped, int AEvery)
{
    if (AEvery <= 0)
        return AEscaped;
    // The characters as a reader sees them: an entity or a surrogate pair is one.
    QList<QStringView> chars;
    // First pass: cut the text into views of one visible character each. "a&amp;b" gives "a",
    // "&amp;" and "b", so 7 units count as 3.
    for (qsizetype i = 0; i < AEscaped.size();) {
        qsizetype len = entityLength(AEscaped, i);
        // A high surrogate without its partner counts as one character; len is thus at least 1 and
        // the loop moves on.
        if (len == 0)
            len = AEscaped.at(i).isHighSurrogate() && i + 1 < AEscaped.size() && AEscaped.at(i + 1).isLowSurrogate() ? 2 : 1;
        chars.append(QStringView(AEscaped).mid(i, len));
        i += len;
    }
    if (chars.size() <= AEvery)
        return AEscaped;
    QString out;
    out.reserve(AEscaped.size() + 5 * (chars.size() / AEvery + 1));
    for (qsizetype n = 0; n < chars.size(); ++n) {
        // With AEvery = 50 and 120 characters the breaks fall at n = 49 and n = 99, giving lines
        // of 49, 50 and 21 characters.
        if ((n + 1) % AEvery == 0)
            out += QStringLiteral("<br/>");
        out += chars.at(n);
    }
    return out;
}

namespace {

// Writes each row followed by its children, depth first. One count runs through all levels by
// reference, so the "odd" class alternates from line to line even where a child follows its
// parent.
void appendRows(QStringList &lines, const QAbstractItemModel *tree, const QModelIndex &parent, bool breakFirst,
                int &count)
{
    const int columns = tree->columnCount(parent.isValid() ? parent : QModelIndex());
    for (int r = 0; r < tree->rowCount(parent); ++r) {
        QString line = count++ % 2 == 0 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">");
        // Child rows get at least as many cells as the header, even when the model reports fewer
        // columns below the top level.
        for (int c = 0; c < std::max(columns, tree->columnCount()); ++c) {
            QString cell = EscapeHTML(tree->index(r, c, parent).data().toString());
            // Breaking has to follow escaping; the other way round "<br/>" would itself be escaped
            // and shown as text.
            if (c == 0 && breakFirst)
                cell = BreakEscapedText(cell);
            line += QStringLiteral("<td>%1</td>").arg(cell);
        }
        lines << line + QStringLiteral("</tr>");
        appendRows(lines, tree, tree->index(r, 0, parent), breakFirst, count);
    }
}

} // namespace

QString CrawlTreeReportBody(const QString &ATitle, const QString &AResultsHeading, TLinkCheckManager *AManager,
                            const QAbstractItemModel *ATree, bool ABreakFirst, TDateTime ANow)
{
    // A std::exception thrown while the body is built does not leave this function; its escaped
    // message becomes the whole body.
    try {
        const QString base = EscapeHTML(AManager ? AManager->BaseURL() : QString());
        QStringList lines;
        // The base URL goes through the arg overload that takes several texts and replaces all
        // markers in one pass. A sequence such as "%20" in the address is therefore not mistaken
        // for a marker, as it could be with chained calls.
        lines << QStringLiteral("<h1>%1</h1>").arg(EscapeHTML(ATitle))
              << QStringLiteral("<h2>%1</h2>").arg(EscapeHTML(reportText("IDS_47", "Summary")))
              << QStringLiteral("<table class=\"summary\">")
              << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>")
                     .arg(EscapeHTML(reportText("IDS_50", "Report created on")), EscapeHTML(scanDateText(ANow)))
              << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td><a href=\"%2\" target=\"_blank\">%3</a></td></tr>")
                     .arg(EscapeHTML(reportText("IDS_9", "Project URL")), base, base)
              << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>")
                     .arg(EscapeHTML(ws("IDS_TotalURLs", "Total URLs")))
                     .arg(AManager ? AManager->XMLUrlItems()->Count() : 0)
              << QStringLiteral("</table>") << QStringLiteral("<h2>%1</h2>").arg(EscapeHTML(AResultsHeading))
              << QStringLiteral("<div id=\"report_content\">")
              << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">");
        QString head = QStringLiteral("<thead><tr>");
        // Without a model the head and body stay empty, but the table is still closed properly.
        if (ATree)
            for (int c = 0; c < ATree->columnCount(); ++c)
                head += QStringLiteral("<td class=\"title-cell\">%1</td>")
                            .arg(EscapeHTML(ATree->headerData(c, Qt::Horizontal).toString()));
        lines << head + QStringLiteral("</tr></thead><tbody>");
        int count = 0;
        if (ATree)
            appendRows(lines, ATree, QModelIndex(), ABreakFirst, count);
        lines << QStringLiteral("</tbody></table>") << QStringLiteral("</div>");
        return lines.join(QLatin1Char('\n'));
    } catch (const std::exception &e) {
        return EscapeHTML(QString::fromUtf8(e.what()));
    }
}

QString GenerateCrawlTreeReport(const QString &APrefix, const QString &AReportsFolder, const QString &ATitle,
                                const QAbstractItemModel *ATree, TDateTime ANow,
                                const std::function<QString()> &ABody)
{
    PrepareReportFiles(AReportsFolder, CurrentReportTemplate());
    const QString fileName = ReportHistoryFileName(AReportsFolder, APrefix, ANow);
    // The name is exact to the minute, so a second call within that minute meets the file of the
    // first. A null tree counts as an empty one, and ABody is not called on this path.
    if (QFileInfo::exists(fileName) && (!ATree || ATree->rowCount() == 0))
        return fileName;
    GenerateFramedReport(QStringLiteral("DEFAULT_REPORT"), fileName, ATitle, "REPORTCONTENT", ABody);
    return fileName;
}
