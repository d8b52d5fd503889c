// The site map generator's imports: any sitemap or text file either imports
// or is refused with vx::Error. What is imported is a list of valid, distinct
// addresses with values the XML index can write; the index written from them
// reads back with the same addresses and valid values.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "sitetools/ztSiteMapList.h"
#include "sitetools/ztSiteMapOutput.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"
#include "web/ztSiteMapURLSet.h"

#include <QLocale>

#include <cmath>

namespace {

// Runs after each import, so the second call checks the XML and text entries together. Looking up
// an address must give its own index: if entries 2 and 5 shared one, a single answer could not
// match both and the check would fail.
void checkList(TLinkCheckManager &m)
{
    TXMLUrlItems *items = m.XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i) {
        const TXMLUrlItem *item = items->Items(i);
        FUZZ_CHECK(IsValidURL(item->Loc), item->Loc);
        FUZZ_CHECK(m.IndexOfURL(item->Loc) == i, item->Loc);
        FUZZ_CHECK(item->Level == kAddedURLLevel, item->Loc);
        // -1 is the one value accepted outside 0 to 1; NaN fails every comparison here and is
        // caught too.
        FUZZ_CHECK(item->Priority == -1 || (item->Priority >= 0 && item->Priority <= 1), QString::number(item->Priority));
        FUZZ_CHECK(int(item->Changefreq) >= 0 && int(item->Changefreq) <= int(cfNone), item->Loc);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vx::fuzz::init();
    // The first part feeds the XML import and the second the text import, so one input exercises
    // both.
    const QList<QByteArray> parts = vx::fuzz::split(vx::fuzz::bytes(data, size), 2);

    TLinkCheckManager m;
    TKeptLastmods kept;
    try {
        ImportSiteMapXML(&m, vx::fuzz::tempFile(parts[0], QStringLiteral("import.xml")), &kept);
    } catch (const vx::Error &) {
        // The manager is still new here, so a zero count shows that nothing read before the error
        // was kept.
        FUZZ_CHECK(m.XMLUrlItems()->Count() == 0, QStringLiteral("a refused file adds nothing"));
    }
    checkList(m);
    try {
        // Imports into the same manager, so an address the XML already brought in must not appear
        // twice.
        ImportSiteMapTXT(&m, vx::fuzz::tempFile(parts[1], QStringLiteral("import.txt")));
    } catch (const vx::Error &e) {
        vx::fuzz::fail("an existing text file imports", e.message());
    }
    checkList(m);

    // The pointers belong to the manager's list; their order pairs items[i] with entry i read
    // back.
    QList<TXMLUrlItem *> items;
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
        items << m.XMLUrlItems()->Items(i);
    const QByteArray xml = BuildXMLSiteMap(items).XML();
    TXMLUrlset back;
    try {
        back = GetUrlset(ParseSitemapDocument(xml));
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a written index reads", e.message() + QLatin1Char('\n') + QString::fromUtf8(xml));
    }
    FUZZ_CHECK(back.Count() == items.size(), QString::fromUtf8(xml));
    for (int i = 0; i < items.size(); ++i) {
        const TXMLUrl url = back.GetUrl(i);
        FUZZ_CHECK(url.GetLoc() == SiteMapXMLLoc(items[i]), url.GetLoc());
        const QString priority = url.GetPriority();
        if (!priority.isEmpty()) {
            bool ok = false;
            const double value = QLocale::c().toDouble(priority, &ok);
            // 0.5 is the sitemap protocol's default priority, so the index must leave it out. The
            // C locale reads "0.8" alike on every system.
            FUZZ_CHECK(ok && value >= 0 && value <= 1 && value != 0.5, priority);
        }
        const QString lastmod = url.GetLastmod();
        if (!lastmod.isEmpty())
            FUZZ_CHECK(ReadSitemapLastmod(lastmod) != 0, lastmod);
        const QString freq = url.GetChangefreq();
        // A name must survive the trip to its enum value and back, so "weekly" has to return as
        // "weekly".
        FUZZ_CHECK(freq.isEmpty() || ChangeFrequencyName(ChangeFrequencyOf(freq)) == freq, freq);
    }
    return 0;
}
