// A project file from another machine: any bytes read as a project stream
// must load without a crash, and what was read must save; saving what that
// save reads back gives the same bytes (values survive their own round trip).
// A read that broke off gives no ProjectID until the next complete read.
#include "FuzzSupport.h"

#include "core/ztClasses.h"

namespace {

// An analysis item's stored value is the mean of its sub-items' own values,
// and on reading becomes its own value. Where a sub-item has sub-items of its
// own, the mean above it changes once: such a project settles after one more
// read.
bool hasNestedMeans(const TsviValueItems *items)
{
    for (int i = 0; i < items->Count(); ++i) {
        const TsviValueItem *item = items->Items(i);
        const TsviValueItems *subs = item->SubItems();
        for (int j = 0; j < subs->Count(); ++j)
            if (subs->Items(j)->SubItems()->Count() > 0)
                return true;
        if (hasNestedMeans(subs) || hasNestedMeans(item->Top10Items()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool settled = false;
    QByteArray first = vx::fuzz::resaved<TZTProject>(vx::fuzz::bytes(data, size), [&](TZTProject &p) {
        settled = !p.ProjectID().isEmpty() && !hasNestedMeans(p.AnalysisItem()->Items());
    });
    if (!settled)
        first = vx::fuzz::resaved<TZTProject>(first);
    const QByteArray second = vx::fuzz::resaved<TZTProject>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
