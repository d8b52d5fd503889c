/*
 * Turns the results of a finished crawl into ratings. The formulas in the middle are free of crawl
 * state: they take counts, sizes or page records and return a rating or a list of findings. The
 * checks at the end gather those inputs from the link-check manager's pages, build one sub-item
 * per reported page, and then settle the site's own item. They share an order: fetch the pages
 * first, because that may throw, then clear the old results, then fill in the new ones. Some also
 * write their counts back to the crawled pages and the project summary.
 */
#include "analysis/ztChecksCrawl.h"

#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztTechnicalData.h"
#include "core/ztClasses.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteMapManager.h"

#include <QSet>

#include <algorithm>

namespace {

// Only ever lowers a value: 75 becomes 74, while 50 stays 50. Without it a page with a single
// 25-point finding would land just above the limit.
int finding(int AValue)
{
    return std::min(AValue, kFindingMaxValue);
}

// The crawled pages the checks look at, in list order. A crawl without one
// gives no result at all rather than a clean bill.
QList<TXMLUrlItem *> analysedPages(TAnalysisRun &ARun)
{
    // The list borrows the manager's items and does not own them, so it is only good while the
    // crawl's item list stays unchanged.
    QList<TXMLUrlItem *> pages;
    TLinkCheckManager *manager = ARun.LinkCheckManager();
    TXMLUrlItems *items = manager->XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i)
        if (!IsXMLItemToSkip(manager, items->Items(i), ARun.Project()->URL))
            pages << items->Items(i);
    // Callers rely on this throw coming before they clear anything, so a check without pages
    // leaves the item's earlier sub-items alone.
    if (pages.isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_NoCrawledPages")));
    return pages;
}

// The start of every check: no sub-items and a clean value.
void startCheck(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    // The old sub-items have to go before new ones are added, or a repeated check would list its
    // pages twice. The 100 is the starting value for a check that finds nothing.
    ARun.ClearSubItems(ANode, AItem);
    AItem->SetValue(100);
}

// One line of the load-time table: the size in kilobytes divided by the rate, with two decimals.
// 70 KB at rate 7 gives 10.00.
QString loadTimeLine(const QString &AStart, const QString &ALabelKey, qint64 AKB, double ARate)
{
    return AStart + CheckText(ALabelKey) + QStringLiteral("\t ")
           + vx::formatFloat(QStringLiteral("0.00"), double(AKB) / ARate) + QLatin1Char(' ')
           + CheckText(QStringLiteral("IDS_264"));
}

} // namespace

// ---- formulas -------------------------------------------------------------------

TRating RatePageValidation(int AErrors, int AWarnings, bool AFileIsEmpty)
{
    TRating r;
    // An empty file gets a fixed 70 whatever the counts are, since the checker's messages about a
    // file without content say nothing useful about its markup.
    if (AFileIsEmpty) {
        r.Value = 70;
        r.Data = CheckText(QStringLiteral("ID_HTMLFileEmpty"));
        r.Recommend(QStringLiteral("ID_HTMLFileDeleteEmpty"), 0);
        return r;
    }
    // Errors cost 25 and warnings 3. One error gives 75, which the cap turns into 74; one warning
    // alone gives 97 and is not capped, so a page with few warnings can still count as optimised.
    r.Value = 100 - 25 * AErrors - 3 * AWarnings;
    if (AErrors > 0)
        r.Value = finding(r.Value);
    r.Data = CheckText(QStringLiteral("IDS_214"), {QString::number(AErrors), QString::number(AWarnings)});
    if (AErrors + AWarnings == 0)
        r.Recommend(QStringLiteral("IDS_179"), 0);
    else
        r.Recommend(QStringLiteral("IDS_165"), 1);
    return r;
}

TRating RateSiteValidation(int AErrors, int AWarnings)
{
    TRating r;
    // Works on the sums over the validated pages, not on a mean: 2 errors and 5 warnings in the
    // whole site give 100 - 50 - 15 = 35.
    r.Value = 100 - 25 * AErrors - 3 * AWarnings;
    r.Data = CheckText(QStringLiteral("IDS_215"), {QString::number(AErrors), QString::number(AWarnings)});
    if (AErrors + AWarnings > 0)
        r.Recommend(QStringLiteral("IDS_165"), 1);
    return r;
}

TRating RatePageBrokenLinks(int ACount)
{
    TRating r;
    // Called for pages with at least one broken link. One link gives 75, capped to 74; two give
    // 50.
    r.Value = finding(100 - 25 * ACount);
    r.Data = CheckText(QStringLiteral("IDS_241"), {QString::number(ACount)});
    r.Recommend(QStringLiteral("IDS_20"), 1);
    return r;
}

TRating RateSiteBrokenLinks(int ACount)
{
    TRating r;
    if (ACount == 0) {
        r.Value = 100;
        r.Data = CheckText(QStringLiteral("IDS_4"));
        return r;
    }
    // Twice as strict as the page formula, and it counts distinct addresses: one broken address
    // linked from three pages costs the site 50 once, while each of those pages gets 74.
    r.Value = 100 - 50 * ACount;
    r.Data = CheckText(QStringLiteral("IDS_5"), {QString::number(ACount)});
    r.Recommend(QStringLiteral("IDS_20"), 1);
    return r;
}

TRating RatePageLoadTime(qint64 ASize)
{
    // Both divisions drop the remainder, so the value falls by one for each full 4 KB: 100 to 103
    // KB give 75, 104 KB gives 74, and from 400 KB on the value is 0.
    const qint64 kb = ASize / 1024;
    TRating r;
    r.Value = int(std::max<qint64>(100 - kb / 4, 0));
    r.Data = CheckText(QStringLiteral("IDS_11"), {QString::number(kb)}) + QStringLiteral(" \r\n")
             + CheckText(QStringLiteral("IDS_260")) + QLatin1Char(' ')
             + loadTimeLine(QStringLiteral(" \r\n"), QStringLiteral("IDS_261"), kb, 7)
             + loadTimeLine(QStringLiteral("\r\n"), QStringLiteral("IDS_265"), kb, 32)
             + loadTimeLine(QStringLiteral(" \r\n"), QStringLiteral("IDS_268"), kb, 96)
             + loadTimeLine(QStringLiteral(" \r\n"), QStringLiteral("IDS_273"), kb, 193)
             + loadTimeLine(QStringLiteral(" \r\n"), QStringLiteral("IDS_275"), kb, 5592);
    // The boundary is the same 74 that caps findings, so advice to shrink the page starts at 104
    // KB.
    if (r.Value > 74)
        r.Recommend(QStringLiteral("IDS_179"), 0);
    else
        r.Recommend(QStringLiteral("IDS_277"), 1);
    return r;
}

TRating RatePlainHttpPage()
{
    TRating r;
    // Comes to 74 after the cap, the same for each page, because a page either uses https or does
    // not.
    r.Value = finding(100 - 25);
    r.Data = CheckText(QStringLiteral("IDS_314"));
    r.Recommend(QStringLiteral("IDS_312"), 0);
    return r;
}

TRating RateSitePlainHttp(int ACount)
{
    TRating r;
    if (ACount == 0) {
        r.Value = 100;
        r.Data = CheckText(QStringLiteral("IDS_263"));
        return r;
    }
    // Each plain page costs the site a single point, so 10 such pages give 90.
    r.Value = 100 - ACount;
    r.Data = CheckText(QStringLiteral("IDS_315"), {QString::number(ACount)});
    r.Recommend(QStringLiteral("IDS_316"), 0);
    return r;
}

bool HrefLangNames(const QStringList &ALines, const QString &AURL)
{
    // A line without "=" is compared as a whole, so a bare address still counts as a name.
    for (const QString &line : ALines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).compare(AURL, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QStringList> HrefLangFindings(const QList<THrefLangPage> &APages)
{
    // What each page's list names, in lower case.
    QList<QSet<QString>> names;
    // Built once up front so that the pair loop below needs only set lookups. Entry i belongs to
    // page i, and the loop depends on that matching order.
    names.reserve(APages.size());
    for (const THrefLangPage &page : APages) {
        QSet<QString> set;
        for (const QString &line : page.Lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            set.insert((eq < 0 ? line : line.left(eq)).toLower());
        }
        names << set;
    }
    QList<QStringList> findings(APages.size());
    for (qsizetype p = 0; p < APages.size(); ++p) {
        const THrefLangPage &P = APages.at(p);
        // Only analysed pages with a list of their own can receive findings. A page without a list
        // that is named by another is not blamed itself; the finding goes to the page that names
        // it.
        if (!P.Analysed || P.Lines.isEmpty())
            continue;
        const QString pURL = P.URL.toLower();
        for (qsizetype q = 0; q < APages.size(); ++q) {
            const THrefLangPage &Q = APages.at(q);
            // Pages that are not listed are no valid partners, and an address that was not crawled
            // does not appear here at all, so neither produces a finding.
            if (!Q.Listed)
                continue;
            bool inOrder;
            if (q == p) {
                // A single line need not include the page itself; from two lines on, the list
                // must.
                inOrder = P.Lines.size() < 2 || names.at(p).contains(pURL);
            } else {
                const bool there = names.at(p).contains(Q.URL.toLower());
                const bool back = names.at(q).contains(pURL);
                // In order when both name each other or neither does. If A names B but B's list
                // lacks A, A gets B as a finding, and B gets A too provided B is analysed and has
                // a list.
                inOrder = there == back;
            }
            if (!inOrder)
                findings[p] << Q.URL;
        }
    }
    return findings;
}

// ---- the checks -----------------------------------------------------------------

void CheckHTMLValidation(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    QList<TXMLUrlItem *> pages = analysedPages(ARun);
    // Pages the HTML checker never handled carry no validation data and are left out, so they do
    // not count as free of errors. If none is left, the check fails before old results are
    // cleared.
    pages.removeIf([](const TXMLUrlItem *page) { return !qobject_cast<const TValidationInfo *>(page->ExtraData()); });
    if (pages.isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_NoValidation")));
    startCheck(ARun, ANode, AItem);
    int errors = 0, warnings = 0;
    for (TXMLUrlItem *page : pages) {
        const auto *info = qobject_cast<const TValidationInfo *>(page->ExtraData());
        ARun.WaitStep();
        ARun.Progress(CheckText(QStringLiteral("IDS_211")), page->Loc);
        const int e = info->ErrorCount();
        const int w = info->WarningCount();
        // The counts also go to the crawled page, apart from the sub-item that shows them.
        page->HTMLErrors = e;
        page->HTMLWarnings = w;
        TsviValueItem *sub = NewSubItem(ARun, ANode, AItem, page->Loc);
        sub->Title = page->Loc;
        sub->Checked = true;
        sub->Description = CheckText(QStringLiteral("IDS_211"));
        sub->FixAction = 9;
        ApplyRating(sub, RatePageValidation(e, w, info->FileIsEmpty));
        FinishSubItem(ARun, sub, AItem);
        errors += e;
        warnings += w;
    }
    // Applied after the loop so that the site's value comes from the totals rather than from the
    // page sub-items. The summary then stores one sum: 2 errors and 5 warnings become 7.
    ApplyRating(AItem, RateSiteValidation(errors, warnings));
    ARun.Project()->Summary()->HTMLErrors = errors + warnings;
}

void CheckBrokenLinks(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    const QList<TXMLUrlItem *> pages = analysedPages(ARun);
    startCheck(ARun, ANode, AItem);
    TLinkCheckManager *manager = ARun.LinkCheckManager();
    // The keys are the broken addresses, each once however many pages link to it.
    const QStringList broken = manager->BrokenLinks.keys();
    ARun.Project()->Summary()->BrokenLinks = int(broken.size());
    const TRating site = RateSiteBrokenLinks(int(broken.size()));
    if (broken.isEmpty()) {
        ApplyRating(AItem, site);
        return;
    }
    for (TXMLUrlItem *page : pages) {
        ARun.WaitStep();
        TsviValueItem *sub = nullptr;
        int c = 0;
        for (const QString &url : broken) {
            if (page->OutLinks()->IndexOfURL(url) < 0)
                continue;
            // Created at the first hit only, so pages without broken links get no sub-item; the
            // null pointer is what the test after the loop relies on.
            if (!sub)
                sub = NewSubItem(ARun, ANode, AItem, page->Loc);
            sub->ExtraData += url + QLatin1Char('\n');
            ++c;
        }
        // Set for pages without hits as well, which resets a count left from an earlier run.
        page->LinkErrors = c;
        if (!sub)
            continue;
        sub->Title = page->Loc;
        sub->Description = CheckText(QStringLiteral("IDS_240"));
        sub->FixAction = 16;
        ApplyRating(sub, RatePageBrokenLinks(c));
        sub->ExtraData = sub->ExtraData.trimmed();
        FinishSubItem(ARun, sub, AItem);
    }
    ApplyRating(AItem, site);
    AItem->ExtraData = broken.join(QLatin1Char('\n')).trimmed();
}

void CheckLoadTime(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    const QList<TXMLUrlItem *> pages = analysedPages(ARun);
    startCheck(ARun, ANode, AItem);
    TLinkCheckManager *manager = ARun.LinkCheckManager();
    qint64 total = 0;
    for (TXMLUrlItem *page : pages) {
        ARun.WaitStep();
        TsviValueItem *sub = NewSubItem(ARun, ANode, AItem, page->Loc);
        sub->Title = page->Loc;
        qint64 size = page->DocSize;
        const TLinkItems *links = page->OutLinks();
        for (int i = 0; i < links->Count(); ++i) {
            // Only embedded files add to the page's weight; ordinary links to other pages do not.
            // A file the crawl has no item for is skipped, as its size is unknown.
            if (!links->IsLinkEmbeddedOf(i))
                continue;
            const TXMLUrlItem *file = manager->FindItemByURL(links->URLOf(i));
            if (!file)
                continue;
            size += file->DocSize;
            sub->ExtraData += QLatin1Char('\n') + links->URLOf(i) + QStringLiteral(" \t ") + QString::number(file->DocSize);
        }
        sub->ExtraData = sub->ExtraData.trimmed();
        page->FullSize = size;
        // Rounded down page by page: three pages of 1500 bytes add up to 3 KB, not 4. A file used
        // by several pages counts once for each of them.
        total += size / 1024;
        sub->Description = CheckText(QStringLiteral("IDS_244"));
        sub->FixAction = 20;
        ApplyRating(sub, RatePageLoadTime(size));
        FinishSubItem(ARun, sub, AItem);
    }
    AItem->Data = CheckText(QStringLiteral("IDS_11"), {QString::number(total)});
    // The site has no formula of its own here; the value read is the one left after the sub-items
    // were finished. Below 75 is the same boundary the pages use.
    if (AItem->Value() < 75) {
        AItem->Recommendation = CheckText(QStringLiteral("IDS_27"));
        AItem->RecCase = 1;
    }
}

void CheckHrefLang(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    (void)analysedPages(ARun); // a crawl without pages gives no result
    startCheck(ARun, ANode, AItem);
    AItem->Data = CheckText(QStringLiteral("IDS_276"));
    TLinkCheckManager *manager = ARun.LinkCheckManager();
    const QString projectURL = ARun.Project()->URL;
    TXMLUrlItems *items = manager->XMLUrlItems();
    QList<THrefLangPage> pages;
    for (int i = 0; i < items->Count(); ++i) {
        // Every crawled item goes in, also those not analysed, because it may still be the partner
        // of an analysed page. The order is kept, since the findings are matched to the pages by
        // index.
        const TXMLUrlItem *item = items->Items(i);
        THrefLangPage page;
        page.URL = item->Loc;
        for (int l = 0; l < item->HREFLangs()->Count(); ++l)
            page.Lines << item->HREFLangs()->Strings(l);
        page.Analysed = !IsXMLItemToSkip(manager, item, projectURL);
        page.Listed = item->Level <= manager->MaxScanLevel
                      && item->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive)
                      && IsHTTPSuccess(item->StatusCode);
        pages << page;
    }
    const QList<QStringList> findings = HrefLangFindings(pages);
    int n = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        ARun.WaitStep();
        if (findings.at(p).isEmpty())
            continue;
        TsviValueItem *sub = NewSubItem(ARun, ANode, AItem, pages.at(p).URL);
        // Each faulty partner costs 25: one gives 75, capped to 74, and two give 50.
        int value = 100;
        for (const QString &partner : findings.at(p)) {
            sub->ExtraData += QLatin1Char('\n') + partner;
            value -= 25;
            ++n;
        }
        sub->Title = pages.at(p).URL;
        sub->Description = CheckText(QStringLiteral("IDS_303"));
        sub->FixAction = 19;
        sub->ExtraData = sub->ExtraData.trimmed();
        sub->SetValue(finding(value));
        sub->Recommendation = CheckText(QStringLiteral("IDS_304"));
        sub->RecCase = 1;
        sub->Data = CheckText(QStringLiteral("IDS_306")) + QLatin1Char('\n') + sub->ExtraData;
        FinishSubItem(ARun, sub, AItem);
    }
    // Here n counts findings, not pairs: two pages that each report the other make 2, so the site
    // gets 50. With no findings the value and text set at the start remain.
    if (n > 0) {
        AItem->SetValue(100 - 25 * n);
        AItem->Data = CheckText(QStringLiteral("IDS_309"), {QString::number(n)});
        AItem->Recommendation = CheckText(QStringLiteral("IDS_304"));
    }
}

void CheckHttpsUse(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    const QList<TXMLUrlItem *> pages = analysedPages(ARun);
    startCheck(ARun, ANode, AItem);
    int n = 0;
    for (TXMLUrlItem *page : pages) {
        ARun.WaitStep();
        if (page->Loc.contains(QLatin1String("https://"), Qt::CaseInsensitive))
            continue;
        TsviValueItem *sub = NewSubItem(ARun, ANode, AItem, page->Loc);
        sub->Title = page->Loc;
        sub->Description = CheckText(QStringLiteral("IDS_311"));
        sub->FixAction = 0;
        sub->ExtraData = page->Loc;
        ApplyRating(sub, RatePlainHttpPage());
        FinishSubItem(ARun, sub, AItem);
        ++n;
    }
    // Runs also with n = 0, which gives the 100 and the text for a site without plain pages.
    ApplyRating(AItem, RateSitePlainHttp(n));
}
