// A rank cache of the backlinks analyzer ("pageranks.cds", "alexaranks.cds")
// as another program or a damaged disk left it: any bytes open without a
// crash, either as the cache they hold or, damaged, put aside unchanged for
// an empty cache. Either way the cache then keeps what is stored in it, also
// for the next program run.
#include "FuzzSupport.h"

#include "offpage/ztBackLinksRankCache.h"
#include "platform/Errors.h"

#include <QFile>

namespace {

QByteArray contents(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QString file = vx::fuzz::tempFile(input, QStringLiteral("pageranks.cds"));
    const QString aside = file + QStringLiteral(".damaged");
    QFile::remove(aside);
    {
        TBackLinksRankCache cache(file, 30);
        FUZZ_CHECK(cache.Open(), file);
        // Put aside only when damaged, and then byte for byte.
        if (QFile::exists(aside))
            FUZZ_CHECK(contents(aside) == input, QString::number(contents(aside).size()));
        for (const QString &host : {QStringLiteral("example.com"), QStringLiteral("WWW.EXAMPLE.COM"), QString()})
            cache.NeedsFetch(host, 45000);
        try {
            cache.Store(QStringLiteral("www.Example.com"), 7, 45000);
        } catch (const vx::Error &e) {
            vx::fuzz::fail("an open cache stores", e.message());
        }
        const auto row = cache.Find(QStringLiteral("example.COM"));
        FUZZ_CHECK(row && row->Rank == 7 && row->Day == 45000, QString());
        FUZZ_CHECK(!cache.NeedsFetch(QStringLiteral("example.com"), 45030), QString());
        FUZZ_CHECK(cache.NeedsFetch(QStringLiteral("example.com"), 45031), QString());
    }
    TBackLinksRankCache reopened(file, 30);
    FUZZ_CHECK(reopened.Open(), file);
    const auto row = reopened.Find(QStringLiteral("example.com"));
    FUZZ_CHECK(row && row->Rank == 7 && row->Day == 45000, QString());
    return 0;
}
