/*
 * Fills a project's analysis with invented results and a crawl manager with the pages those
 * results speak of. Both functions get their addresses from pageAddress, so sub-item titles match
 * crawl nodes when the site passed to generateCrawl equals project.URL and the page counts agree.
 * Each function seeds its own random generator, so either can run alone or first without changing
 * the other's figures. Within a function the draws form one sequence: adding or removing one
 * changes the values that follow.
 */
#pragma once
// A generated website analysis for benchmarks and screenshots: the fixed
// groups and checks with catalogue-like texts, per-page sub-items for the
// technical checks and the page rankings, engine sub-items, and a crawl of
// the same pages in a folder structure. Fixed seed: the same every run.
#include "core/ztClasses.h"
#include "web/ztSiteMapManager.h"

#include <QRandomGenerator>
#include <QStringList>

namespace vx::bench {

// Spreads pages over seven folders by remainder: page 3 is in shop/chairs/, page 6 directly under
// the site, page 7 in shop/ again. The page number in the name keeps addresses distinct. The
// folder is appended as it is, so site has to end with a slash, and page must not be negative.
inline QString pageAddress(const QString &site, int page)
{
    static const QStringList folders{QStringLiteral("shop/"), QStringLiteral("blog/"), QStringLiteral("help/"),
                                     QStringLiteral("shop/chairs/"), QStringLiteral("shop/tables/"),
                                     QStringLiteral("about/"), QString()};
    return site + folders.at(page % folders.size()) + QStringLiteral("page-%1.html").arg(page);
}

// Fills the project's current analysis; returns the number of sub-items.
inline int generateAnalysis(TZTProject &project, int pages)
{
    QRandomGenerator random(20240611);
    // Has to come before AnalysisItem() is read, so that the pointer below refers to the new
    // analysis. The project's URL must already be set, as the addresses are built from it.
    project.StartNewAnalysis();
    TSiteAnalysisItem *analysis = project.AnalysisItem();
    static const char *const findings[] = {"Missing alt attributes", "Title too long", "Slow response",
                                           "Broken link to the shop", "Duplicate description",
                                           "Uses HTTP instead of HTTPS", "No H1 heading"};
    // Every per-page check names the page by the same address text, as the
    // analysis copies it from the crawl.
    QStringList addresses;
    // Built once and then assigned to the sub-items: copies of a QString share their text, so ten
    // checks over the same pages don't hold ten copies of each address.
    for (int p = 0; p < pages; ++p)
        addresses << pageAddress(project.URL, p);
    int subItems = 0;
    for (int g = 0; g < analysis->Items()->Count(); ++g) {
        TsviValueItem *group = analysis->Items()->Items(g);
        group->Title = QStringLiteral("Check group %1").arg(group->ID / 256);
        group->Description = QStringLiteral("Checks of group %1").arg(group->ID / 256);
        for (int c = 0; c < group->SubItems()->Count(); ++c) {
            TsviValueItem *check = group->SubItems()->Items(c);
            check->Title = QStringLiteral("Check %1").arg(check->ID);
            check->Description = QStringLiteral("What check %1 measures on the site").arg(check->ID);
            check->Importance = int(random.bounded(3));
            check->Status = visCompleted;
            check->Ready = true;
            check->FixAction = check->ID >= 1792 ? 1 : 0;
            check->Recommendation = QStringLiteral("How to improve check %1.").arg(check->ID);
            // Checks 257 to 264, 1537 and 1538 get one sub-item per page, and 1025 gets 60
            // whatever the page count. With 1000 pages that makes 10060 sub-items if the analysis
            // has all of these checks. With 0 pages the per-page checks are treated as plain ones
            // and get a value of their own.
            int perPage = 0;
            if (check->ID >= 257 && check->ID <= 264)
                perPage = pages;
            else if (check->ID == 1537 || check->ID == 1538)
                perPage = pages;
            else if (check->ID == 1025)
                perPage = 60;
            if (perPage == 0) {
                check->SetValue(int(random.bounded(101)));
                // The bound must equal the number of entries in findings, here and for the
                // sub-items below.
                check->Data = QString::fromLatin1(findings[random.bounded(7)]);
            }
            for (int p = 0; p < perPage; ++p) {
                TsviValueItem *sub = check->SubItems()->Add();
                sub->ID = check->ID;
                // Check 1025 must not reach addresses.at(p), since its 60 entries can outnumber
                // the pages.
                sub->Title = check->ID == 1025 ? QStringLiteral("Search engine %1").arg(p)
                                               : addresses.at(p);
                sub->Description = check->Description;
                sub->Data = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(findings[random.bounded(7)])).arg(random.bounded(20));
                sub->Importance = check->Importance;
                sub->SetValue(int(random.bounded(101)));
                sub->Status = visCompleted;
                sub->Ready = true;
                sub->FixAction = check->ID == 257 ? 9 : check->ID == 258 ? 16 : 0;
                ++subItems;
            }
            // Read after the sub-items are filled, because a check that has them was given no
            // value directly. The limit is inclusive: 75 counts as optimized, 74 does not.
            const int value = check->Value();
            check->OptimizationStatus = value >= 75 ? osOptimized : osNotoptimized;
            for (int s = 0; s < check->SubItems()->Count(); ++s) {
                TsviValueItem *sub = check->SubItems()->Items(s);
                sub->OptimizationStatus = sub->Value() >= 75 ? osOptimized : osNotoptimized;
            }
        }
    }
    analysis->Status = visCompleted;
    // Comes last, once all values and statuses are in place.
    analysis->UpdateRating();
    return subItems;
}

// The crawl of the same pages, with their validator and link counts.
inline void generateCrawl(TLinkCheckManager &crawl, const QString &site, int pages)
{
    QRandomGenerator random(77);
    crawl.SetBaseURL(site);
    // The home page is added besides the numbered ones, so 100 pages mean 101 NewNode calls.
    TXMLUrlItem *home = crawl.NewNode(site);
    home->ContentType = QStringLiteral("text/html");
    home->FullSize = 48000;
    for (int p = 0; p < pages; ++p) {
        TXMLUrlItem *item = crawl.NewNode(pageAddress(site, p));
        item->ContentType = QStringLiteral("text/html; charset=utf-8");
        // One page in four draws an error count from 0 to 29, which can itself be 0. The second
        // draw happens only on a hit, so a page uses between three and five random numbers in all.
        item->HTMLErrors = random.bounded(4) == 0 ? int(random.bounded(30)) : 0;
        item->LinkErrors = random.bounded(6) == 0 ? int(random.bounded(5)) : 0;
        item->FullSize = 2000 + qint64(random.bounded(400000));
    }
}

} // namespace vx::bench
