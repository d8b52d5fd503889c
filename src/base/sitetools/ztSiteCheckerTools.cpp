/*
 * Supplies the tool-specific side of four checks that share one crawl manager: links, HTML
 * validity, load time and HTML shrinking. ApplySiteToolSettings sets the manager's switches for a
 * crawl; the crawled items then feed the list (columns, cells, sort keys, child rows), the status
 * line and the limit notices. GenerateSiteToolReport puts the same items into a template by asking
 * SiteToolReportTag for the content of its tags. Several arrays are indexed by the TSiteTool
 * value, so they must keep the order of that enum. LoadTimeChildren stores in the page item the
 * full size that the load time report prints.
 */
#include "sitetools/ztSiteCheckerTools.h"

#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztHTMLTable.h"
#include "core/ztLocalization.h"
#include "core/ztOptions.h"
#include "core/ztReportHistory.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztCrawlSettings.h"
#include "web/ztHTMLCompress.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteMapManager.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

namespace {

QString t(const QString &key, const QString &english)
{
    return SiteCheckerText(key, english);
}

// A value of 1 or less counts as no date and gives an empty text, so an item whose Lastmod is zero
// leaves its cell blank.
QString dateText(TDateTime value)
{
    return value > 1 ? vx::toQDateTime(value).toString(DateTimeFormat) : QString();
}

// Pure transfer time, without any waiting for the server: 65536 bytes at 8192 bytes per second
// take 8 seconds. The rate must not be zero; callers pass entries of kSpeeds or a column rate they
// have tested to be above zero.
QString seconds(qint64 bytes, qint64 perSecond)
{
    return vx::formatFloat(QStringLiteral("0.00"), double(bytes) / double(perSecond)) + QStringLiteral(" s");
}

// Bytes per second of the load-time checker's speed columns (5 to 9).
constexpr qint64 kSpeeds[] = {8192, 32768, 131072, 2097152, 6553600};

// Searches for the type inside the header value and ignores case, so "Text/HTML; charset=utf-8"
// counts as HTML too.
bool isHTML(const TXMLUrlItem *item)
{
    return item->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive);
}

// The cast gives null when the item carries no extra data or an object of another class. Callers
// have to test the result before they use it.
const TValidationInfo *validation(const TXMLUrlItem *item)
{
    return item ? qobject_cast<const TValidationInfo *>(item->ExtraData()) : nullptr;
}

// The address without a closing "/", as crawls and projects may write it.
QString scanKey(const QString &url)
{
    QString key = CanonicalizeURL(url.trimmed(), vx::urlNoEncode | vx::urlDecode);
    // Runs after the address has been canonicalized, so closing slashes left by that step go as
    // well. A loop is needed because there may be several: "docs//" and "docs" end up as the same
    // key.
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

} // namespace

int SiteToolView(TSiteTool ATool)
{
    // Indexed by the enum value, so the entries must follow the order of TSiteTool. The tool with
    // value 2 has view 7; the numbers have gaps and cannot be computed from the tool.
    static const int views[] = {0, 1, 7, 8};
    return views[int(ATool)];
}

int SiteToolOfView(int AView)
{
    // Inverts SiteToolView by trying the tools in turn, which keeps the numbers in one place. View
    // 8 gives 3; view 2 belongs to no tool and gives -1.
    for (int i = 0; i < SiteToolCount; ++i)
        if (SiteToolView(TSiteTool(i)) == AView)
            return i;
    return -1;
}

QString SiteCheckerText(const QString &AKey, const QString &AEnglish)
{
    return FormKeyText(QStringLiteral("frmSiteChecker"), AKey, AEnglish);
}

// ---- settings -----------------------------------------------------------------------

void ApplyShrinkerOptionFlags(const QString &AFlags)
{
    // Position i of the text sets option i. The order of HTMLCompressOptions is therefore part of
    // the stored format, and moving an option changes the meaning of saved settings.
    for (int i = 0; i < int(HTMLCompressOptions.size()); ++i)
        HTMLCompressOptions[std::size_t(i)] = IsFlagChecked(AFlags, i);
}

QString ShrinkerOptionFlagsSetting(const QString &AStored)
{
    // A stored text is accepted only with exactly one "0" or "1" per option. If the length
    // differs, as it does once an option has been added, or any other character occurs, the
    // defaults replace the whole text; no part of it is kept.
    const bool valid = AStored.size() == int(HTMLCompressOptions.size())
                       && std::all_of(AStored.cbegin(), AStored.cend(),
                                      [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('1'); });
    return valid ? AStored : QString::fromLatin1(DefaultShrinkerOptionFlags);
}

void ApplySiteToolSettings(TLinkCheckManager *AManager, TSiteTool ATool, const QString &ABaseURL)
{
    // The general scan settings come first because the cases below override some of them. Called
    // after the switch, this could undo what the tool needs.
    ApplyScanSettings(AManager, ABaseURL);
    switch (ATool) {
    case stLinkValidator:
        AManager->DefaultPageName.clear();
        // StoreLinkTotals depends on this switch: it refuses the totals of a crawl that ran with
        // ShowExternalLinks off.
        AManager->ShowExternalLinks = true;
        AManager->ReportLinks = DefaultLinkTags + TLinkTags{ltLINK};
        break;
    case stHTMLValidator:
        AManager->CheckExternalLinks = false;
        AManager->ShowExternalLinks = false;
        AManager->HTMLPagesOnly = true;
        AManager->HTMLValidator = true;
        break;
    case stLoadTime:
        // One level beyond the configured depth; SiteToolLimitNotices takes the extra level off
        // again. With g_CheckerMaxLevel at 3 the crawl may reach level 4, while the notice speaks
        // of 3.
        AManager->MaxScanLevel = g_CheckerMaxLevel + 1;
        AManager->ReportLinks = AllLinkTags;
        AManager->LoadTimeChecker = true;
        break;
    case stShrinker:
        AManager->CheckExternalLinks = false;
        AManager->ShowExternalLinks = false;
        AManager->AutoCompress = true;
        AManager->HTMLPagesOnly = true;
        // The options live in the global HTMLCompressOptions and not in the manager, so this call
        // changes them for all code that reads them, until they are set again.
        ApplyShrinkerOptionFlags(ShrinkerOptionFlags);
        break;
    }
}

// ---- list ---------------------------------------------------------------------------

QList<TSiteToolColumn> SiteToolColumns(TSiteTool ATool)
{
    // A column's position in these lists is the AColumn that SiteToolCellText and SiteToolSortKey
    // test. Inserting or moving a column means changing both of them, and also the load time
    // report, which leaves out columns 1 and 2 by number.
    const TSiteToolColumn url{t(QStringLiteral("colURL"), QStringLiteral("URL")), 300};
    switch (ATool) {
    case stLinkValidator:
        return {url,
                {t(QStringLiteral("colStatus"), QStringLiteral("Status")), 100},
                {t(QStringLiteral("colTitle"), QStringLiteral("Title")), 150},
                {t(QStringLiteral("colType"), QStringLiteral("Type")), 100},
                {t(QStringLiteral("colSize"), QStringLiteral("Size")), 100, true},
                {t(QStringLiteral("colModified"), QStringLiteral("Modified")), 150}};
    case stHTMLValidator:
        return {url,
                {t(QStringLiteral("colStatus"), QStringLiteral("Status")), 150},
                {t(QStringLiteral("colDetails"), QStringLiteral("Details")), 400}};
    case stLoadTime:
        // The five rate columns must start at index 5 and follow the order of kSpeeds, because the
        // cell text reads kSpeeds[AColumn - 5]. The rate stored in the column is also how the
        // report recognizes a speed column.
        return {url,
                {t(QStringLiteral("colState"), QStringLiteral("State")), 100},
                {t(QStringLiteral("colTitle"), QStringLiteral("Title")), 150},
                {t(QStringLiteral("colType"), QStringLiteral("Type")), 100},
                {t(QStringLiteral("colSize"), QStringLiteral("Size")), 100},
                {QStringLiteral("64 Kbps"), 100, true, kSpeeds[0]},
                {QStringLiteral("256 Kbps"), 100, true, kSpeeds[1]},
                {QStringLiteral("1 MBps"), 100, true, kSpeeds[2]},
                {QStringLiteral("16 Mbps"), 100, true, kSpeeds[3]},
                {QStringLiteral("50 Mbps"), 100, true, kSpeeds[4]}};
    case stShrinker:
        return {url,
                {t(QStringLiteral("colStatus"), QStringLiteral("Status")), 150},
                {t(QStringLiteral("colOriginal"), QStringLiteral("Original")), 120, true},
                {t(QStringLiteral("colCompressed"), QStringLiteral("Compressed")), 120, true},
                {t(QStringLiteral("colRatio"), QStringLiteral("Compression Ratio")), 160, true}};
    }
    return {url};
}

bool ShrinkerHasSizes(const TXMLUrlItem *AItem)
{
    // Sizes are shown only for a page that was fetched successfully as HTML; one skipped for
    // NOINDEX qualifies like a completed one. The test for DocSize above 0 also protects the ratio
    // in SiteToolCellText, which divides by it.
    return AItem && (AItem->Status == tsCompleted || AItem->Status == tsSkipNOINDEX)
           && IsHTTPSuccess(AItem->StatusCode) && isHTML(AItem) && AItem->DocSize > 0;
}

QString SiteToolCellText(TSiteTool ATool, const TCrawlRow &ARow, int AColumn)
{
    // An exception raised while a cell is being built ends in the empty text at the bottom, so an
    // item that fails blanks its own cell and does not disturb the caller.
    try {
        const TXMLUrlItem *item = ARow.Item;
        // A row without an item is a caption row: its text stands in column 0 and the other
        // columns stay empty.
        if (!item)
            return AColumn == 0 ? ARow.Caption : QString();
        // In a child row the item is whatever the children functions below put there: the linking
        // page for the link validator, the embedded file for load time, and the validated page
        // itself for the HTML validator.
        const bool child = ARow.Depth > 0;
        switch (ATool) {
        case stLinkValidator:
        case stLoadTime: {
            // Only the address of a linking page gets the prefix. Its other columns are filled as
            // for a top row and describe the linking page, not the broken address above it.
            if (ATool == stLinkValidator && child && AColumn == 0)
                return t(QStringLiteral("IDS_75"), QStringLiteral("Linked from:")) + QLatin1Char(' ') + item->Loc;
            switch (AColumn) {
            case 0: return item->Loc;
            case 1: return GetURLItemStatusText(item);
            case 2: return item->Title;
            case 3: return item->ContentType;
            case 4: return item->DocSize > 0 ? FormatFileSize(QString(), item->DocSize) : QString();
            case 5:
                // Column 5 is the date for the link validator but the first rate column for the
                // load time checker, which therefore falls through to the range test below.
                if (ATool == stLinkValidator)
                    return dateText(item->Lastmod);
                [[fallthrough]];
            default:
                // The upper bound follows the size of kSpeeds: columns 5 to 9 map to entries 0 to
                // 4. The time is that of the item's own DocSize; the report uses FullSize, which
                // includes the embedded files.
                if (ATool == stLoadTime && AColumn >= 5 && AColumn < 5 + int(std::size(kSpeeds)))
                    return seconds(item->DocSize, kSpeeds[AColumn - 5]);
                return {};
            }
        }
        case stHTMLValidator: {
            const TValidationInfo *info = validation(item);
            if (child) {
                // Tag is the index of the finding, as given by ValidatorChildren. The range test
                // keeps a row from reading outside the list if the findings have changed since the
                // row was built.
                if (!info || ARow.Tag < 0 || ARow.Tag >= info->Details()->Count())
                    return {};
                const TValidationDetail *d = info->Details()->Items(ARow.Tag);
                switch (AColumn) {
                case 0:
                    return vx::formatMessage(t(QStringLiteral("IDS_71"), QStringLiteral("Line: %d; Col: %d")),
                                             {QString::number(d->LineNum), QString::number(d->ColNum)});
                case 1:
                    // The names are shifted by one step: vtError is presented as a warning and the
                    // other types as hints. The counts below and the report do the same, with
                    // ErrorCount under warnings and WarningCount under hints.
                    return d->DetailType == vtError ? t(QStringLiteral("IDS_125"), QStringLiteral("Warning"))
                                                    : t(QStringLiteral("IDS_126"), QStringLiteral("Hint"));
                case 2: return d->ErrorText;
                }
                return {};
            }
            switch (AColumn) {
            case 0: return item->Loc;
            case 1: return GetURLItemStatusText(item);
            case 2:
                if (!info)
                    return {};
                if (info->FileIsEmpty)
                    return t(QStringLiteral("ID_HTMLFileEmpty"), QStringLiteral("This file is empty."));
                // A filled NotChecked takes the place of the counts, so that a page that was not
                // validated does not look like one with 0 warnings and 0 hints.
                if (!info->NotChecked.isEmpty())
                    return info->NotChecked;
                return vx::formatMessage(t(QStringLiteral("IDS_69"), QStringLiteral("%d Warnings; %d Hints")),
                                         {QString::number(info->ErrorCount()), QString::number(info->WarningCount())});
            }
            return {};
        }
        case stShrinker:
            switch (AColumn) {
            case 0: return item->Loc;
            case 1: return GetURLItemStatusText(item);
            case 2: return ShrinkerHasSizes(item) ? FormatFileSize(QString(), item->DocSize) : QString();
            case 3: return ShrinkerHasSizes(item) ? FormatFileSize(QString(), item->CompressedFileSize) : QString();
            case 4:
                if (!ShrinkerHasSizes(item))
                    return {};
                // The share of bytes saved: a DocSize of 2000 and a CompressedFileSize of 1500
                // give 500 / 2000 * 100, shown as 25 percent. The value is negative when the
                // compressed file is larger than the original.
                return vx::formatFloat(QStringLiteral("##0.0"), double(item->DocSize - item->CompressedFileSize)
                                                                    / double(item->DocSize) * 100.0)
                       + QStringLiteral(" %");
            }
            return {};
        }
    } catch (...) {
    }
    return {};
}

QVariant SiteToolSortKey(TSiteTool ATool, const TCrawlRow &ARow, int AColumn)
{
    const TXMLUrlItem *item = ARow.Item;
    if (!item)
        return ARow.Caption;
    // The bare address, without the "Linked from:" that the cell text of a link validator child
    // puts in front, so the translated prefix has no influence on the order.
    if (AColumn == 0)
        return item->Loc;
    // These sizes sort by their byte count. Compared as text, "9 KB" would come after "10 KB".
    if ((ATool == stLoadTime && AColumn == 4) || (ATool == stShrinker && AColumn == 2))
        return QVariant::fromValue<qint64>(item->DocSize);
    if (ATool == stLoadTime && AColumn == 2)
        return item->Title;
    if (ATool == stLoadTime && AColumn == 3)
        return item->ContentType;
    return SiteToolCellText(ATool, ARow, AColumn);
}

QList<TCrawlChild> LinkValidatorChildren(const TXMLUrlItem *AItem)
{
    QList<TCrawlChild> children;
    // Only a failed address gets children, namely the pages that link to it and would have to be
    // corrected. Other addresses, and a null item, give an empty list.
    if (!AItem || AItem->Status != tsFailed)
        return children;
    const TLinkItems *in = AItem->InLinks();
    // Goes from the last incoming link to the first, so the children appear in the reverse order
    // of InLinks. Links without an item of their own are skipped; k stays the index in InLinks and
    // may therefore have gaps.
    for (int k = in->Count() - 1; k >= 0; --k)
        if (auto *from = static_cast<TXMLUrlItem *>(in->DataOf(k)))
            children << TCrawlChild{from, k};
    return children;
}

QList<TCrawlChild> ValidatorChildren(const TXMLUrlItem *AItem)
{
    QList<TCrawlChild> children;
    const TValidationInfo *info = validation(AItem);
    // Findings become rows only for a page that was completed, or skipped for NOINDEX, with a
    // success status. Validation data attached to a failed page is not listed.
    if (!info || !(AItem->Status == tsCompleted || AItem->Status == tsSkipNOINDEX) || !IsHTTPSuccess(AItem->StatusCode))
        return children;
    // A finding has no item of its own, so its child row points back to the page and carries the
    // index of the finding. SiteToolCellText uses that index to find the text, so it must match
    // the order of Details.
    for (int i = 0; i < info->Details()->Count(); ++i)
        children << TCrawlChild{const_cast<TXMLUrlItem *>(AItem), i};
    return children;
}

QList<TCrawlChild> LoadTimeChildren(TXMLUrlItem *AItem, TLinkCheckManager *AManager)
{
    QList<TCrawlChild> children;
    if (!AItem || !AManager)
        return children;
    qint64 full = AItem->DocSize;
    const TLinkItems *out = AItem->OutLinks();
    for (int k = 0; k < out->Count(); ++k) {
        // Only files that load together with the page count towards its full size. Ordinary links
        // to other pages are passed over.
        if (!out->IsLinkEmbeddedOf(k))
            continue;
        // A file the manager does not know adds neither a row nor bytes. For a page of 10000 bytes
        // with known files of 5000 and 2000 bytes, full ends at 17000. The sum is taken per link
        // entry, so a file with two entries is counted twice.
        if (TXMLUrlItem *file = AManager->FindItemByURL(out->URLOf(k))) {
            children << TCrawlChild{file, k};
            full += file->DocSize;
        }
    }
    // A side effect that matters: building the child rows also updates the page, and
    // SiteToolReportTag takes the size and the load times of the report from this field.
    AItem->FullSize = full;
    return children;
}

void ShrinkerItemDone(TXMLUrlItem *AItem)
{
    // A name that is already set is kept. Failed and non-HTML items are left without one.
    if (!AItem || !IsHTTPSuccess(AItem->StatusCode) || !AItem->CompressedFileName.isEmpty() || !isHTML(AItem))
        return;
    // A local page is its own compressed file.
    vx::UrlParts p;
    // The path still ends with the extra part of the address, which is cut off by its length to
    // get a plain file name: of a path of 20 characters with an extraInfo of 5, the first 15
    // remain.
    if (vx::crackUrl(AItem->Loc, p, true) && p.isFile())
        AItem->CompressedFileName = p.urlPath.left(p.urlPath.size() - p.extraInfo.size());
}

QString SiteToolStatusLine(TSiteTool ATool, TLinkCheckManager *AManager, const QList<TXMLUrlItem *> &ATopItems)
{
    const QLocale locale;
    switch (ATool) {
    case stLinkValidator:
        return vx::formatMessage(t(QStringLiteral("IDS_267"), QStringLiteral("Analyzed URLs: %d; Broken links: %d")),
                                 {QString::number(AManager->AnalyzedURLs()), QString::number(AManager->BrokenLinks.size())});
    case stHTMLValidator: {
        int findings = 0;
        // Adds up the findings of all items the manager holds, not just those of the top rows
        // passed in.
        for (int i = 0; i < AManager->XMLUrlItems()->Count(); ++i)
            findings += AManager->XMLUrlItems()->Items(i)->ErrorsCount;
        return vx::formatMessage(t(QStringLiteral("IDS_268"), QStringLiteral("Analyzed URLs: %d; Warnings/Hints: %d")),
                                 {QString::number(AManager->AnalyzedURLs()), QString::number(findings)});
    }
    case stLoadTime: {
        qint64 sum = 0;
        for (const TXMLUrlItem *item : ATopItems)
            sum += item->DocSize;
        // Two pages of 3072 and 1024 bytes give 4096 / (2 * 1024), an average of 2 KB. An empty
        // list gives 0 and avoids a division by zero. Embedded files are not included, since the
        // sum uses DocSize.
        const double kb = ATopItems.isEmpty() ? 0 : double(sum) / (double(ATopItems.size()) * 1024.0);
        return vx::formatMessage(
            t(QStringLiteral("IDS_269"), QStringLiteral("Analyzed URLs: %d; Average document size: %f KB")),
            {QString::number(ATopItems.size()), locale.toString(kb, 'f', 2)});
    }
    case stShrinker: {
        // Rows without a fetched HTML page have no sizes to average.
        qint64 original = 0, compressed = 0;
        int rows = 0;
        for (const TXMLUrlItem *item : ATopItems)
            if (ShrinkerHasSizes(item)) {
                original += item->DocSize;
                compressed += item->CompressedFileSize;
                ++rows;
            }
        // Divides by the pages that have sizes, although the message names the number of all top
        // rows. With four rows, two of them sized at 2048 and 4096 bytes, the message says 4 URLs
        // and an average of 3 KB. With no sized page the average is 0.
        const auto avg = [rows](qint64 v) { return rows ? double(v) / rows / 1024.0 : 0.0; };
        return vx::formatMessage(t(QStringLiteral("IDS_270"),
                                   QStringLiteral("Analyzed URLs: %d; Average original document size: %f KB; "
                                                  "Average compressed document size: %f KB")),
                                 {QString::number(ATopItems.size()), locale.toString(avg(original), 'f', 2),
                                  locale.toString(avg(compressed), 'f', 2)});
    }
    }
    return {};
}

QStringList SiteToolLimitNotices(TSiteTool ATool, const TLinkCheckManager *AManager)
{
    QStringList notices;
    if (!AManager)
        return notices;
    // One crawl can run into both limits, so they are tested independently and the list holds up
    // to two notices.
    if (AManager->PageLimitReached)
        notices << vx::formatMessage(
            t(QStringLiteral("IDS_PageLimit"),
              QStringLiteral("Not every page of the site was checked: the crawl stopped at the limit of %d pages. "
                             "Raise \"Max. number of pages\" in the project's properties or in Custom Analysis "
                             "to check them all.")),
            {QString::number(AManager->MaxPagesCount)});
    if (AManager->LevelLimitReached) {
        // The load-time checker crawls one level deeper for the files of its last pages.
        const int depth = ATool == stLoadTime ? AManager->MaxScanLevel - 1 : AManager->MaxScanLevel;
        notices << vx::formatMessage(
            t(QStringLiteral("IDS_LevelLimit"),
              QStringLiteral("Not every page of the site was checked: pages more than %d links away from the start "
                             "page were not crawled. Raise \"Max. Link Level\" in the project's properties or the "
                             "scan depth in Custom Analysis to check them all.")),
            {QString::number(depth)});
    }
    return notices;
}

bool StoreLinkTotals(TZTProject *AProject, TLinkCheckManager *AManager, bool APrepared)
{
    // Only an unstopped crawl of the project's own address, with external links included, may
    // replace the stored totals; a partial one would record too few links, and another site's
    // figures do not belong here. The null tests must stay in front because the later conditions
    // use both pointers.
    if (!AProject || !AManager || AManager->Stopped || !AManager->ShowExternalLinks
        || scanKey(AProject->URL) != scanKey(AManager->BaseURL()))
        return false;
    // The counts below are read from the manager's statistics, so these must have been prepared. A
    // caller that has already done so passes true and saves a second pass.
    if (!APrepared)
        AManager->PrepareStatistics();
    AProject->Summary()->TotalLinks = AManager->LinksCount;
    AProject->Summary()->ExternalLinks = AManager->ExternalLinksCount;
    AProject->Summary()->ExternalDomains = int(AManager->ExternalDomains.size());
    AProject->Modified = true;
    return true;
}

// ---- reports ------------------------------------------------------------------------

QString SiteToolReportPrefix(int ATool)
{
    static const char *prefixes[] = {"linkchecker_", "htmlvalidator_", "loadtime_", "shrinker_"};
    // Takes a plain int, so a number outside the enum can arrive here; it gets the "unknown_"
    // prefix and does not index past the array.
    return ATool >= 0 && ATool < SiteToolCount ? QString::fromLatin1(prefixes[ATool]) : QStringLiteral("unknown_");
}

QString SiteToolReportTitle(int ATool)
{
    switch (ATool) {
    case stLinkValidator: return t(QStringLiteral("IDS_48"), QStringLiteral("Link Validator"));
    case stHTMLValidator: return t(QStringLiteral("IDS_49"), QStringLiteral("HTML Validator"));
    case stLoadTime: return t(QStringLiteral("IDS_50"), QStringLiteral("Load Time Checker"));
    case stShrinker: return t(QStringLiteral("IDS_51"), QStringLiteral("Code Shrinker"));
    }
    return t(QStringLiteral("IDS_52"), QStringLiteral("Unknown"));
}

namespace {

QString heading(TSiteTool tool)
{
    switch (tool) {
    case stLinkValidator: return t(QStringLiteral("IDS_39"), QStringLiteral("Link Validator Report"));
    case stHTMLValidator: return t(QStringLiteral("IDS_187"), QStringLiteral("HTML Validator Report"));
    case stLoadTime: return t(QStringLiteral("IDS_233"), QStringLiteral("Load Time Report"));
    case stShrinker: return t(QStringLiteral("IDS_271"), QStringLiteral("HTML Shrinker Report"));
    }
    return {};
}

QString templateOf(TSiteTool tool)
{
    // In the order of TSiteTool, like the file name prefixes, but without their range test: the
    // tool passed in must be a valid one.
    static const char *names[] = {"HTML_LINKCHECKER", "HTML_VALIDATOR", "HTML_LOADTIME", "HTML_SHRINKER"};
    return QString::fromLatin1(names[int(tool)]);
}

QString summaryRow(const QString &label, const QString &valueHTML)
{
    // The label is plain text and is escaped here, while the value goes in as finished HTML, so
    // callers must escape it or build it as a link. Handing both texts to one arg call keeps a
    // "%2" inside the label from being replaced.
    return QStringLiteral("<tr><td class=\"spalteName\">%1</td><td>%2</td></tr>\n")
        .arg(THTMLTableWriter::Escape(label), valueHTML);
}

QString percentRow(const QString &label, qsizetype count, int total)
{
    // Count 3 of total 8 gives "3 (37.50 %)". A total of 0 is raised to 1, so an empty crawl shows
    // 0.00 and does not divide by zero.
    return summaryRow(label, QStringLiteral("%1 (%2 %)").arg(count).arg(
                                 QString::asprintf("%4.2f", double(count) * 100.0 / double(std::max(1, total)))));
}

QString linkList(const TXMLUrlItem *item)
{
    QString html = QStringLiteral("<ul>");
    const TLinkItems *in = item->InLinks();
    // Takes the addresses stored with the links, so a linking page without an item is listed here
    // as well, whereas LinkValidatorChildren leaves it out.
    for (int k = 0; k < in->Count(); ++k)
        html += QStringLiteral("<li>%1</li>").arg(THTMLTableWriter::Link(in->URLOf(k), in->URLOf(k)));
    return html + QStringLiteral("</ul>");
}

QString statusLine(const TXMLUrlItem *item)
{
    return QStringLiteral("%1 - %2").arg(item->StatusCode).arg(item->StatusDesc);
}

QString linkTable(const QString &id, const QStringList &captions, const TLinkList &list, bool withReferrers)
{
    // The captions must match the cells written per row: address and status, plus a third column
    // when withReferrers is set.
    THTMLTableWriter table(id, captions);
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        const TXMLUrlItem *item = it.value();
        // An entry in the list may have no item behind it; it gets no row.
        if (!item)
            continue;
        table.BeginRow();
        table.AddLinkCell(item->Loc);
        table.AddCell(statusLine(item));
        if (withReferrers)
            table.AddRawCell(linkList(item));
        table.EndRow();
    }
    return table.HTML();
}

} // namespace

// Answers the tags common to the tools first and then, in the switch, those of the current tool. A
// tag that is unknown or belongs to another tool gives an empty text. The result is inserted as
// HTML, so plain text has to pass through esc on its way out.
QString SiteToolReportTag(TSiteTool ATool, const QString &ATag, TLinkCheckManager *AManager,
                          const QList<TXMLUrlItem *> &ATopItems, TDateTime ANow)
{
    const QString tag = ATag.trimmed().toUpper();
    const auto esc = [](const QString &s) { return THTMLTableWriter::Escape(s); };
    const QString url = t(QStringLiteral("IDS_82"), QStringLiteral("URL"));
    if (tag == QLatin1String("TITLE") || tag == QLatin1String("MAINREPORTHEADER"))
        return esc(heading(ATool));
    if (tag == QLatin1String("SUMMARYHEADER"))
        return esc(t(QStringLiteral("IDS_41"), QStringLiteral("Summary:")));
    if (tag == QLatin1String("SUMMARYDETAILS")) {
        QString html = QStringLiteral("<table class=\"summary\">\n");
        html += summaryRow(t(QStringLiteral("id_repcreated"), QStringLiteral("Report created:")),
                           esc(vx::toQDateTime(ANow).toString(DateTimeFormat)));
        html += summaryRow(t(QStringLiteral("id_rooturl"), QStringLiteral("Root URL:")),
                           THTMLTableWriter::Link(AManager->BaseURL(), AManager->BaseURL()) + QStringLiteral("<br>"));
        if (ATool == stLinkValidator) {
            // The base for the three percentages below. GenerateSiteToolReport has the manager
            // prepare its statistics before it fills the template, and these rows rely on that.
            const int total = AManager->TotalLinks;
            html += summaryRow(t(QStringLiteral("id_totalurl"), QStringLiteral("Total URLs:")), QString::number(total));
            html += percentRow(t(QStringLiteral("id_validurl"), QStringLiteral("Valid URLs:")), AManager->ValidLinks.size(), total);
            html += percentRow(t(QStringLiteral("id_brokenurl"), QStringLiteral("Broken URLs:")), AManager->BrokenLinks.size(), total);
            html += percentRow(t(QStringLiteral("id_movedurl"), QStringLiteral("Redirected URLs:")), AManager->MovedLinks.size(), total);
            html += summaryRow(t(QStringLiteral("id_externalurl"), QStringLiteral("Skip External URLs:")),
                               QString::number(AManager->ExternalLinks.size()));
        } else if (ATool == stHTMLValidator) {
            int errorPages = 0, warningPages = 0;
            for (const TXMLUrlItem *item : ATopItems)
                if (const TValidationInfo *info = validation(item)) {
                    // Counts pages, not findings: the comparison adds 1 at most. A page with 5
                    // errors and 2 warnings raises both counters by 1.
                    errorPages += info->ErrorCount() > 0;
                    warningPages += info->WarningCount() > 0;
                }
            html += summaryRow(t(QStringLiteral("id_totalurl"), QStringLiteral("Total URLs:")), QString::number(ATopItems.size()));
            html += summaryRow(t(QStringLiteral("id_errorpages"), QStringLiteral("Pages with warnings:")), QString::number(errorPages));
            html += summaryRow(t(QStringLiteral("id_warningpages"), QStringLiteral("Pages with hints:")), QString::number(warningPages));
        }
        // The row appears only if a limit was reached, and tells the reader that the figures above
        // do not cover the whole site.
        if (const QStringList notices = SiteToolLimitNotices(ATool, AManager); !notices.isEmpty()) {
            QStringList lines;
            for (const QString &n : notices)
                lines << esc(n);
            html += summaryRow(t(QStringLiteral("id_limits"), QStringLiteral("Crawl limits:")),
                               lines.join(QStringLiteral("<br>")));
        }
        html += QStringLiteral("</table>\n");
        // The link check's sections form its one report content, closed after the last.
        if (ATool == stLinkValidator)
            html += QStringLiteral("<div id=\"report_content\">");
        return html;
    }
    switch (ATool) {
    case stLinkValidator:
        if (tag == QLatin1String("BROKENLINKSHEADER"))
            return esc(t(QStringLiteral("IDS_77"), QStringLiteral("Broken links ordered by URL")));
        if (tag == QLatin1String("BROKENLINKS")) {
            if (AManager->BrokenLinks.isEmpty())
                return QStringLiteral("<p>%1</p>").arg(esc(t(QStringLiteral("IDS_152"), QStringLiteral("No broken links found."))));
            return linkTable(QStringLiteral("BROKEN_LINKS"),
                             {url, t(QStringLiteral("IDS_84"), QStringLiteral("Error code")),
                              t(QStringLiteral("IDS_87"), QStringLiteral("Linked from page(s)"))},
                             AManager->BrokenLinks, true);
        }
        if (tag == QLatin1String("BROKENPAGESHEADER"))
            return esc(t(QStringLiteral("IDS_101"), QStringLiteral("Pages containing broken links")));
        if (tag == QLatin1String("BROKENPAGES")) {
            if (AManager->BrokenPages.isEmpty())
                return QStringLiteral("<p>%1</p>").arg(esc(t(QStringLiteral("IDS_178"), QStringLiteral("No pages with broken links found."))));
            THTMLTableWriter table(QStringLiteral("BROKEN_PAGES"),
                                   {url, t(QStringLiteral("IDS_108"), QStringLiteral("Error code(s)")),
                                    t(QStringLiteral("IDS_111"), QStringLiteral("Broken link(s)"))});
            for (auto it = AManager->BrokenPages.cbegin(); it != AManager->BrokenPages.cend(); ++it) {
                QString codes = QStringLiteral("<ul>"), links = QStringLiteral("<ul>");
                // A broken page without an item still gets its row, with two empty lists, because
                // the address in the first cell comes from the key.
                if (const TXMLUrlItem *page = it.value()) {
                    const TLinkItems *out = page->OutLinks();
                    for (int k = 0; k < out->Count(); ++k) {
                        // Looks up each outgoing address among the broken ones. A hit adds one
                        // entry to both lists, which keeps them parallel: the second code belongs
                        // to the second link.
                        const TXMLUrlItem *broken = AManager->BrokenLinks.value(out->URLOf(k), nullptr);
                        if (!broken)
                            continue;
                        codes += QStringLiteral("<li>%1</li>").arg(esc(statusLine(broken)));
                        links += QStringLiteral("<li>%1</li>").arg(THTMLTableWriter::Link(broken->Loc, broken->Loc));
                    }
                }
                table.BeginRow();
                table.AddLinkCell(it.key());
                table.AddRawCell(codes + QStringLiteral("</ul>"));
                table.AddRawCell(links + QStringLiteral("</ul>"));
                table.EndRow();
            }
            return table.HTML();
        }
        if (tag == QLatin1String("REDIRECTEDHEADER"))
            return esc(t(QStringLiteral("IDS_129"), QStringLiteral("Redirected URLs")));
        if (tag == QLatin1String("REDIRECTED")) {
            if (AManager->MovedLinks.isEmpty())
                return QStringLiteral("<p>%1</p>").arg(esc(t(QStringLiteral("IDS_200"), QStringLiteral("No redirected links found."))));
            return linkTable(QStringLiteral("REDIRECTED_LINKS"),
                             {url, t(QStringLiteral("IDS_136"), QStringLiteral("Status code")),
                              t(QStringLiteral("IDS_87"), QStringLiteral("Linked from page(s)"))},
                             AManager->MovedLinks, true);
        }
        if (tag == QLatin1String("VALIDHEADER"))
            return esc(t(QStringLiteral("IDS_150"), QStringLiteral("Valid URLs")));
        if (tag == QLatin1String("VALIDLINKS")) {
            THTMLTableWriter table(QStringLiteral("VALID_LINKS"),
                                   {url, t(QStringLiteral("IDS_157"), QStringLiteral("Type")),
                                    t(QStringLiteral("IDS_160"), QStringLiteral("Size")),
                                    t(QStringLiteral("IDS_163"), QStringLiteral("Modified")),
                                    t(QStringLiteral("IDS_166"), QStringLiteral("Inbound links")),
                                    t(QStringLiteral("IDS_169"), QStringLiteral("Outbound links"))});
            for (auto it = AManager->ValidLinks.cbegin(); it != AManager->ValidLinks.cend(); ++it) {
                const TXMLUrlItem *item = it.value();
                table.BeginRow();
                table.AddLinkCell(item->Loc);
                table.AddCell(item->ContentType);
                table.AddCell(item->DocSize > 0 ? FormatFileSize(QString(), item->DocSize) : QString());
                table.AddCell(dateText(item->Lastmod));
                table.AddCell(qint64(item->InLinks()->Count()));
                table.AddCell(qint64(item->OutLinks()->Count()));
                table.EndRow();
            }
            // Closes the block that SUMMARYDETAILS opened, so in the template this tag has to come
            // after the summary and after the other link sections. For the same reason an empty
            // list does not return early with a message, as the sections above do: the closing tag
            // is needed in any case.
            return table.HTML() + QStringLiteral("</div>");
        }
        break;
    case stHTMLValidator:
        if (tag == QLatin1String("VALIDATORTABLEHEADER"))
            return esc(t(QStringLiteral("IDS_210"), QStringLiteral("HTML validation results")));
        if (tag == QLatin1String("VALIDATORTABLE")) {
            THTMLTableWriter table(QStringLiteral("VALIDATOR_TABLE"),
                                   {url, t(QStringLiteral("IDS_216"), QStringLiteral("Status")),
                                    t(QStringLiteral("IDS_217"), QStringLiteral("Warnings")),
                                    t(QStringLiteral("IDS_218"), QStringLiteral("Hints"))});
            for (const TXMLUrlItem *item : ATopItems) {
                const TValidationInfo *info = validation(item);
                // A page without validation data gets no row, although the summary counts it among
                // the total URLs.
                if (!info)
                    continue;
                table.BeginRow();
                table.AddLinkCell(item->Loc);
                table.AddCell(QStringLiteral("%1 %2").arg(item->StatusCode).arg(item->StatusDesc));
                // For a page that was not validated the reason goes into the warnings cell. The
                // empty cell after it keeps the row at four cells.
                if (info->NotChecked.isEmpty()) {
                    table.AddCell(qint64(info->ErrorCount()));
                    table.AddCell(qint64(info->WarningCount()));
                } else {
                    table.AddCell(info->NotChecked);
                    table.AddCell(QString());
                }
                table.EndRow();
            }
            return QStringLiteral("<div id=\"report_content\">\n") + table.HTML() + QStringLiteral("</div>");
        }
        break;
    case stLoadTime:
        if (tag == QLatin1String("LOADTIMEHEADER"))
            return esc(t(QStringLiteral("IDS_247"), QStringLiteral("Load time analysis results")));
        if (tag == QLatin1String("LOADTIMETABLE")) {
            const QList<TSiteToolColumn> columns = SiteToolColumns(stLoadTime);
            QStringList captions;
            // Drops the state and title columns, which the rows below do not write. Of ten columns
            // eight captions remain: address, type, size and the five rates.
            for (int c = 0; c < columns.size(); ++c)
                if (c != 1 && c != 2)
                    captions << columns.at(c).Caption;
            THTMLTableWriter table(QStringLiteral("LOADTIME_TABLE"), captions);
            for (const TXMLUrlItem *item : ATopItems) {
                table.BeginRow();
                table.AddLinkCell(item->Loc);
                table.AddCell(item->ContentType);
                // The page together with its embedded files, as LoadTimeChildren added them up.
                // The times in this row are based on the same sum.
                table.AddCell(item->FullSize);
                // Captions and times both come from SiteToolColumns, so they stay aligned as long
                // as the rate columns stand last there.
                for (const TSiteToolColumn &c : columns)
                    if (c.BytesPerSecond > 0)
                        table.AddCell(seconds(item->FullSize, c.BytesPerSecond));
                table.EndRow();
            }
            return QStringLiteral("<div id=\"report_content\">\n") + table.HTML() + QStringLiteral("</div>");
        }
        break;
    case stShrinker:
        if (tag == QLatin1String("SHRINKERHEADER"))
            return esc(t(QStringLiteral("IDS_285"), QStringLiteral("HTML Shrinker results")));
        if (tag == QLatin1String("SHRINKERTABLE")) {
            const QList<TSiteToolColumn> columns = SiteToolColumns(stShrinker);
            QStringList captions;
            for (const TSiteToolColumn &c : columns)
                captions << c.Caption;
            THTMLTableWriter table(QStringLiteral("SHRINKER_TABLE"), captions);
            // Each item is wrapped in a row so that SiteToolCellText can supply the same texts as
            // in the list. The loop over the columns starts at 1 because the address is written
            // separately, as a link.
            for (TXMLUrlItem *item : ATopItems) {
                TCrawlRow row;
                row.Item = item;
                table.BeginRow();
                table.AddLinkCell(item->Loc);
                for (int c = 1; c < columns.size(); ++c)
                    table.AddCell(SiteToolCellText(stShrinker, row, c));
                table.EndRow();
            }
            return QStringLiteral("<div id=\"report_content\">\n") + table.HTML() + QStringLiteral("</div>");
        }
        break;
    }
    return {};
}

QString GenerateSiteToolReport(TSiteTool ATool, TLinkCheckManager *AManager, const QList<TXMLUrlItem *> &ATopItems,
                               const QString &AReportsFolder, TDateTime ANow)
{
    PrepareReportFiles(AReportsFolder, CurrentReportTemplate());
    // The time passed in forms the file name and also fills the "Report created:" row, so the two
    // agree.
    const QString fileName = ReportHistoryFileName(AReportsFolder, SiteToolReportPrefix(ATool), ANow);
    // Has to happen before the template is filled, since the link sections read the manager's
    // totals and link lists.
    if (ATool == stLinkValidator)
        AManager->PrepareStatistics();
    const QString title = heading(ATool);
    // The callback works with references to the arguments and locals of this function, so it must
    // not be kept beyond this call.
    GenerateFramedReport(templateOf(ATool), fileName, title, [&](const QByteArray &name) -> std::optional<QString> {
        // Returning nullopt means that this tool has no content of its own for the tag, which is
        // different from an empty text. TITLE is among these although SiteToolReportTag knows it,
        // because the title is passed to GenerateFramedReport directly.
        if (name == "TITLE" || name == "TEMPLATECSS" || name == "LOGO" || name == "REPORTDESC" || name == "FOOTER")
            return std::nullopt;
        return SiteToolReportTag(ATool, QString::fromUtf8(name), AManager, ATopItems, ANow);
    });
    return fileName;
}
