// A project file from another machine: any bytes read as a project stream
// must load without a crash, and what was read must save; saving what that
// save reads back gives the same bytes (values survive their own round trip).
// A read that broke off gives no ProjectID until the next complete read.
#include "FuzzSupport.h"

#include "core/ztClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool settled = false;
    QByteArray first = vx::fuzz::resaved<TZTProject>(vx::fuzz::bytes(data, size), [&](TZTProject &p) {
        settled = !p.ProjectID().isEmpty();
    });
    if (!settled)
        first = vx::fuzz::resaved<TZTProject>(first);
    const QByteArray second = vx::fuzz::resaved<TZTProject>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
