// The SEO analyzer's saved crawl "analysis.dat" (the page list with its page
// data, keywords, links and check values) as another version or a damaged
// disk left it: any bytes load without a crash; the statistics, the link
// graph, the look-ups and the page and site reports work on what was read;
// and what was read saves to bytes that read back to the same save.
#include "FuzzSupport.h"

#include "pagetools/ztSeoReports.h"
#include "pagetools/ztSiteCheckerTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    // What the view does with a loaded crawl.
    vx::fuzz::resaved<TSiteCheckManager>(input, [](TSiteCheckManager &m) {
        FUZZ_CHECK(m.RootItem == (m.XMLUrlItems()->Count() > 0 ? m.XMLUrlItems()->GetItem(0) : nullptr), QString());
        m.PrepareStatistics();
        m.CalculatePageRanks(0.85);
        m.Progress();
        TSeoSiteReportInput site;
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i) {
            TSiteCheckUrlItem *it = m.XMLUrlItems()->GetItem(i);
            FUZZ_CHECK(it->Status != tsActive, it->Loc);
            // Found by its address (a damaged file may leave a page without one).
            FUZZ_CHECK(it->Loc.trimmed().isEmpty() || m.IndexOfURL(it->Loc) >= 0, it->Loc);
            site.Pages << it;
            // Showing a page: its report and table of contents.
            if (i < 8) {
                const TSeoAnalysedPage page{it, it->OptimizationItems()};
                BuildAnalysisTable(page);
                BuildAnalysisTOC(page, QStringLiteral("analysis.html"));
            }
        }
        BuildSiteAnalysisTable(site);
    });
    const QByteArray first = vx::fuzz::resaved<TSiteCheckManager>(input);
    const QByteArray second = vx::fuzz::resaved<TSiteCheckManager>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
