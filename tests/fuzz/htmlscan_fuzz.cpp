// The crawler's streaming scan of a page from any site: any text scans
// without a crash, its events nest (every element ends once, innermost
// first), and what they report is what the parser's tree holds.
#include "FuzzSupport.h"

#include "support/HtmlScanCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vx::fuzz::bytes(data, size);
    for (const QString &page : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        vx::test::Recorder rec;
        const QString fault = vx::test::disagreement(page, rec);
        FUZZ_CHECK(fault.isEmpty(), fault);
    }
    return 0;
}
