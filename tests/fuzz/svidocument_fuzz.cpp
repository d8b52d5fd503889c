// The site value document's XML reader: any bytes, read as UTF-8 into a
// document with the standard tree, never crash; values stay capped; what the
// document then writes reads back into a fresh document unchanged.
#include "FuzzSupport.h"

#include "offpage/ztSVIDocument.h"

namespace {

void standardTree(TsviProject &doc)
{
    BuildSVITree(&doc, [](const char *, const char *e) { return QString::fromUtf8(e); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vx::fuzz::init();
    TsviProject doc;
    standardTree(doc);
    doc.LoadXML(QString::fromUtf8(vx::fuzz::bytes(data, size)));
    for (int i = 0; i < doc.Values()->Count(); ++i) {
        const TsviValueItemXs *subs = doc.Values()->Items(i)->SubItems();
        for (int j = 0; j < subs->Count(); ++j) {
            FUZZ_CHECK(subs->Items(j)->Value() <= 100, subs->Items(j)->Name);
            FUZZ_CHECK(subs->Items(j)->MaxValue() >= 0, subs->Items(j)->Name);
        }
    }
    (void)doc.GetRating();
    (void)doc.ValueIndex(doc.GetValue());

    const QString first = doc.GetXML();
    TsviProject copy;
    standardTree(copy);
    copy.LoadXML(first);
    const QString second = copy.GetXML();
    FUZZ_CHECK(second == first, vx::fuzz::difference(first.toUtf8(), second.toUtf8()));
    return 0;
}
