// Result pages of the search engines: any page, read with the marker set of
// every engine the program ships, gives result addresses without a crash;
// each address found counts once and none is empty.
#include "FuzzSupport.h"

#include "core/ClientDataSet.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QSet>
#include <QStringList>

namespace {

// The shipped engines, one of each way of reading a result page (country
// versions of an engine share it).
const QList<const TEngineInfo *> &shippedEngines()
{
    static const QList<const TEngineInfo *> engines = [] {
        static vx::ClientDataSet table;
        table.LoadFromFile(QStringLiteral(":/DB/SearchEngine.cds"));
        static TRankEngines *all = new TRankEngines; // lives as long as the list
        all->LoadFromDataSet(&table);
        QList<const TEngineInfo *> distinct;
        QSet<QString> seen;
        for (int i = 0; i < all->Engines()->Count(); ++i) {
            const TEngineInfo *e = all->Engines()->Items(i);
            const QString key = QStringList{e->TitleBegin, e->MatchesStart, e->MatchesEnd, e->TitleEnd,
                                            QString::number(e->ResetCounter),
                                            QString::number(e->ResultsPerPage),
                                            QString::number(e->MaxAllowedMatches)}
                                    .join(QChar(0));
            if (!seen.contains(key)) {
                seen.insert(key);
                distinct.append(e);
            }
        }
        if (distinct.isEmpty())
            vx::fuzz::fail("the shipped engines load");
        return distinct;
    }();
    return engines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(vx::fuzz::bytes(data, size));
    for (const TEngineInfo *engine : shippedEngines()) {
        QStringList list;
        int counter = 0;
        ExtractResultURLs(page, engine, list, counter, 100);
        FUZZ_CHECK(counter == list.size() && counter <= 100, engine->Text);
        for (const QString &url : list)
            FUZZ_CHECK(!url.isEmpty(), engine->Text);
        // The next page of a ranking run goes on counting.
        ExtractResultURLs(page, engine, list, counter, 100);
        FUZZ_CHECK(counter == list.size(), engine->Text);
        ExtractTop10URLs(page, engine, list);
        FUZZ_CHECK(list.size() <= 10, engine->Text);
    }
    return 0;
}
