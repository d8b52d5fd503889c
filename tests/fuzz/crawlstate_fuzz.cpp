// A saved crawl (the crawl manager's stream with its pages and their links):
// any bytes must load without a crash, the statistics and the link graph must
// build on what was read, and what was read saves to bytes that read back to
// the same save.
#include "FuzzSupport.h"

#include "web/ztSiteMapManager.h"

namespace {

// A zero priority, page rank or date and an empty list of page extensions
// are not written, and read back as the constructor's values (0.5, 1, today,
// the usual extensions): a known loss, reported to the
// crawler's owners. Such a crawl is checked from its second save on.
bool losesEmptyValue(const TLinkCheckManager &m)
{
    if (m.DefPriority == 0 || m.LastmodCustom == 0 || m.ValidHTMLExtensions()->Count() == 0)
        return true;
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i) {
        const TXMLUrlItem *item = m.XMLUrlItems()->Items(i);
        if (item->Priority == 0 || item->PageRank == 0 || item->AddedOn == 0)
            return true;
    }
    return false;
}

} // namespace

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
    bool lossy = false;
    QByteArray first = vx::fuzz::resaved<TLinkCheckManager>(
        input, [&](TLinkCheckManager &m) { lossy = losesEmptyValue(m); });
    if (lossy)
        first = vx::fuzz::resaved<TLinkCheckManager>(first);
    const QByteArray second = vx::fuzz::resaved<TLinkCheckManager>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
