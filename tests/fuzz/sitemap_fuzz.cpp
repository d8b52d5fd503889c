// Sitemaps from other sites, plain or gzipped: any bytes either read or raise
// vx::Error; a document that was read writes, and the writing reads back to a
// document that writes the same bytes; its entries can be rewritten and one
// added, and the result reads back with the same entries.
#include "FuzzSupport.h"

#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "web/ztSiteMapURLSet.h"

#include <QStringList>

#include <utility>

namespace {

const std::pair<QString (TXMLUrl::*)() const, void (TXMLUrl::*)(const QString &)> kFields[] = {
    {&TXMLUrl::GetLoc, &TXMLUrl::SetLoc},
    {&TXMLUrl::GetLastmod, &TXMLUrl::SetLastmod},
    {&TXMLUrl::GetChangefreq, &TXMLUrl::SetChangefreq},
    {&TXMLUrl::GetPriority, &TXMLUrl::SetPriority},
};

QDomDocument reread(const QByteArray &xml)
{
    try {
        return ParseSitemapDocument(xml);
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a written sitemap reads", e.message() + "\n" + QString::fromUtf8(xml));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    QDomDocument doc;
    try {
        if (input.startsWith("\x1f\x8b")) {
            const QString plain = vx::fuzz::tempFile({}, QStringLiteral("sitemap.xml"));
            if (!GUnzipFile(vx::fuzz::tempFile(input, QStringLiteral("sitemap.xml.gz")), plain))
                return 0;
            doc = LoadSitemapDocument(plain);
        } else {
            doc = ParseSitemapDocument(input);
        }
    } catch (const vx::Error &) {
        return 0;
    }
    const QByteArray first = SerializeSitemapDocument(doc);
    const QByteArray second = SerializeSitemapDocument(reread(first));
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));

    // The entries as the crawler rewrites them, and one more.
    TXMLUrlset set = GetUrlset(doc);
    if (set.IsNull())
        return 0;
    const int n = set.Count();
    QStringList entries;
    for (int i = 0; i < n; ++i) {
        TXMLUrl url = set.GetUrl(i);
        FUZZ_CHECK(!url.IsNull(), QString::number(i));
        for (const auto &[get, put] : kFields) {
            const QString value = (url.*get)();
            if (!value.isEmpty())
                (url.*put)(value);
            entries << value;
        }
    }
    TXMLUrl added = set.Insert(n / 2);
    added.SetLoc(QStringLiteral("http://example.com/a?b=1&c=<2>"));
    added.SetPriority(QStringLiteral("0.5"));
    FUZZ_CHECK(set.Count() == n + 1, QString::number(set.Count()));
    const QByteArray changed = set.XML();
    const TXMLUrlset back = GetUrlset(reread(changed));
    FUZZ_CHECK(back.Count() == n + 1, QString::fromUtf8(changed));
    QStringList values;
    for (int i = 0; i < n + 1; ++i) {
        if (i == n / 2) {
            FUZZ_CHECK(back.GetUrl(i).GetLoc() == added.GetLoc(), QString::fromUtf8(changed));
            continue;
        }
        for (const auto &[get, put] : kFields)
            values << (back.GetUrl(i).*get)();
    }
    FUZZ_CHECK(values == entries, QString::fromUtf8(changed));
    return 0;
}
