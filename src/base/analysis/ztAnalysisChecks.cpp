/*
 * Links item and group IDs to the code that handles them. Two tables are built on first use and
 * can be changed afterwards: one gives the check of an item, the other the preparation of a group.
 * RunAnalysisCheck looks up and calls a check, and raises TCheckNotAvailable when there is none.
 * The preparation for the technical group waits for the crawl and has its data saved before the
 * run is told so.
 */
#include "analysis/ztAnalysisChecks.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztChecksCompetitors.h"
#include "analysis/ztChecksCrawl.h"
#include "analysis/ztChecksEngines.h"
#include "analysis/ztChecksKeywords.h"
#include "analysis/ztChecksPageSpeed.h"
#include "analysis/ztChecksRobots.h"
#include "analysis/ztChecksStructure.h"
#include "analysis/ztTechnicalData.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "web/ztSiteMapManager.h"
#include <memory>

namespace {

// The crawl that the technical checks read (group 256).
void prepareTechnicalData(TAnalysisRun &ARun, TsviValueItem *)
{
    TLinkCheckManager *manager = ARun.LinkCheckManager();
    const QString scanning = AnalysisText(QStringLiteral("IDS_136"));
    ARun.Progress(scanning, QString());
    // The run starts the crawl before the home page when it knows it comes.
    if (!ARun.TakeEarlyCrawl()) {
        SetupTechnicalCrawl(manager, ARun.Project(), ARun.Project()->AnalysisItem(), g_MaxThreads);
        StartTechnicalCrawl(manager);
    }
    // Starts at the number of pages already analysed, since an early crawl may have handled some
    // before this connection exists. With 12 done, the next signal reports page 13. The counter is
    // shared because the handler keeps its own copy of the pointer.
    auto processed = std::make_shared<int>(manager->AnalyzedURLs());
    const QMetaObject::Connection progress = QObject::connect(
        manager, &TLinkCheckManager::OnURLProcessed, manager, [&ARun, manager, processed](const QString &url) {
            const TCrawlProgress bar = CrawlProgress(++*processed, manager->XMLUrlItems()->Count(), manager->MaxPagesCount);
            ARun.Progress(QString(), url, bar.Position, bar.Max);
        });
    try {
        FinishTechnicalCrawl(manager, [&ARun] { ARun.WaitStep(10); }, TechnicalDataFileName(ARun.DataFolderPath()));
    } catch (...) {
        // The handler refers to the run, while the manager can go on emitting after this function.
        // It is therefore disconnected on the error path as well, before the exception moves on.
        QObject::disconnect(progress);
        throw;
    }
    QObject::disconnect(progress);
    // Reached only when the crawl finished without an exception, so a failed crawl is never marked
    // as saved.
    ARun.SetTechnicalDataSaved();
    ARun.Progress(scanning, QString());
}

// The checks by item ID.
QHash<int, TAnalysisCheck> defaultChecks()
{
    // The home page IDs are added afterwards from their own lists. Since insert replaces an
    // existing entry, an ID found in both lists would end with CheckPageStructure.
    QHash<int, TAnalysisCheck> table = {
        // Crawl-based technical checks.
        {257, CheckHTMLValidation}, {258, CheckBrokenLinks}, {259, CheckLoadTime},
        {263, CheckHrefLang}, {264, CheckHttpsUse},
        // robots.txt and sitemaps.
        {260, CheckRobotsFile}, {261, CheckSitemapFiles}, {262, CheckSitemapContent},
        // Site rank and search-engine presence.
        {516, CheckSiteAge}, {517, CheckMozRank}, {518, CheckDomainAuthority}, {519, CheckTrafficRank},
        {1025, CheckEnginePresence},
        // Ranking.
        {1537, CheckPrimaryRanking}, {1538, CheckEngineRanking}, {1539, CheckEngineRanking},
        {1540, CheckEngineRanking}, {1541, CheckEngineRanking},
        // Page speed.
        {2148, CheckPageSpeed}, {2248, CheckPageSpeed},
    };
    // Home page.
    for (const int id : KeywordCheckIDs())
        table.insert(id, CheckKeywordUsage);
    for (const int id : StructureCheckIDs())
        table.insert(id, CheckPageStructure);
    return table;
}

QHash<int, TGroupPreparation> defaultPreparations()
{
    return {
        {kTechnicalGroupID, prepareTechnicalData},
        // The competitor pages, once per analysis for both groups.
        {1536, PrepareTop10Pages},
        {1792, PrepareTop10Pages},
    };
}

} // namespace

QHash<int, TAnalysisCheck> &AnalysisChecks()
{
    // Built on the first call and returned by reference, so a replaced entry stays in force for
    // every later run until it is put back.
    static QHash<int, TAnalysisCheck> table = defaultChecks();
    return table;
}

QHash<int, TGroupPreparation> &GroupPreparations()
{
    static QHash<int, TGroupPreparation> table = defaultPreparations();
    return table;
}

void RunAnalysisCheck(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    // value() returns a copy and adds nothing to the table for an unknown ID. Missing and empty
    // entries both give an empty function, so one test covers them.
    const TAnalysisCheck check = AnalysisChecks().value(AItem->ID);
    if (!check)
        throw TCheckNotAvailable(TAnalysisRun::CheckNotAvailableText());
    check(ARun, ANode, AItem);
}
