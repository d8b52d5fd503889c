#include "analysis/ztAnalysisChecks.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztTechnicalData.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "web/ztSiteMapManager.h"

namespace {

// The crawl that the technical checks read (group 256).
void prepareTechnicalData(TAnalysisRun &ARun, TsviValueItem *)
{
    TLinkCheckManager *manager = ARun.LinkCheckManager();
    const QString scanning = AnalysisText(QStringLiteral("IDS_136"));
    ARun.Progress(scanning, QString());
    SetupTechnicalCrawl(manager, ARun.Project(), ARun.Project()->AnalysisItem(), g_MaxThreads);
    const QMetaObject::Connection progress =
        QObject::connect(manager, &TLinkCheckManager::OnURLProcessed, manager, [&ARun, manager](const QString &url) {
            ARun.Progress(QString(), url, manager->XMLUrlItems()->Count(), manager->MaxPagesCount);
        });
    try {
        RunTechnicalCrawl(manager, [&ARun] { ARun.WaitStep(10); }, TechnicalDataFileName(ARun.DataFolderPath()));
    } catch (...) {
        QObject::disconnect(progress);
        throw;
    }
    QObject::disconnect(progress);
    ARun.SetTechnicalDataSaved();
    ARun.Progress(scanning, QString());
}

// The checks by item ID. An empty entry fails its item with a clear text
// until its check is part of the program.
struct TCheckEntry
{
    int ID;
    TAnalysisCheck Check;
};

QHash<int, TAnalysisCheck> defaultChecks()
{
    const TCheckEntry entries[] = {
        // Crawl-based technical checks.
        {257, {}}, {258, {}}, {259, {}}, {263, {}}, {264, {}},
        // robots.txt and sitemaps.
        {260, {}}, {261, {}}, {262, {}},
        // Site rank and search-engine presence.
        {516, {}}, {517, {}}, {518, {}}, {519, {}}, {1025, {}},
        // Ranking.
        {1537, {}}, {1538, {}}, {1539, {}}, {1540, {}}, {1541, {}},
        // Home page.
        {1793, {}}, {1794, {}}, {1795, {}}, {1796, {}}, {1798, {}}, {1799, {}}, {1800, {}},
        {1801, {}}, {1808, {}}, {1809, {}}, {1813, {}}, {1814, {}}, {1815, {}}, {1816, {}},
        {1817, {}}, {1824, {}}, {1826, {}}, {1827, {}}, {1829, {}}, {1831, {}}, {1832, {}},
        {1833, {}}, {1840, {}}, {1843, {}}, {1846, {}}, {1847, {}}, {1856, {}}, {1857, {}},
        {1858, {}}, {1859, {}}, {1860, {}}, {1861, {}}, {1862, {}}, {1863, {}}, {1864, {}},
        {1865, {}}, {1872, {}}, {1873, {}}, {1874, {}}, {1875, {}}, {1876, {}}, {1877, {}},
        // Page speed.
        {2148, {}}, {2248, {}},
    };
    QHash<int, TAnalysisCheck> table;
    for (const TCheckEntry &e : entries)
        table.insert(e.ID, e.Check);
    return table;
}

QHash<int, TGroupPreparation> defaultPreparations()
{
    return {
        {256, prepareTechnicalData},
        // The competitor pages for groups 1536 and 1792 come with the ranking checks.
        {1536, {}},
        {1792, {}},
    };
}

} // namespace

QHash<int, TAnalysisCheck> &AnalysisChecks()
{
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
    const TAnalysisCheck check = AnalysisChecks().value(AItem->ID);
    if (!check)
        throw TCheckNotAvailable(TAnalysisRun::CheckNotAvailableText());
    check(ARun, ANode, AItem);
}
