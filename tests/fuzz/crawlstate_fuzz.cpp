// A saved crawl (the crawl manager's stream with its pages and their links):
// any bytes must load without a crash, the statistics and the link graph must
// build on what was read, and what was read saves to bytes that read back to
// the same save.
#include "FuzzSupport.h"

#include "web/ztSiteMapManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    // What the views do with a loaded crawl.
    vx::fuzz::resaved<TLinkCheckManager>(input, [](TLinkCheckManager &m) {
        m.PrepareStatistics();
        m.CalculatePageRanks(0.85);
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
            m.IndexOfURL(m.XMLUrlItems()->Items(i)->Loc);
        m.AnalyzedURLs();
        m.Progress();
    });
    const QByteArray first = vx::fuzz::resaved<TLinkCheckManager>(input);
    const QByteArray second = vx::fuzz::resaved<TLinkCheckManager>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
