// A backlinks ".filter" file as the user may be handed one: any bytes read
// without a crash into rows the list's filter panel can show (a column of
// the list, a condition of the list); saved and read again they are the same
// rows, and the filter judges backlinks with them.
#include "FuzzSupport.h"

#include "offpage/ztBackLinksList.h"
#include "platform/Errors.h"
#include "web/ztSiteMapTypes.h"

namespace {

TBacklinkFilter loaded(const QString &AFile)
{
    TBacklinkFilter filter;
    try {
        filter.Load(AFile);
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a filter file that exists reads", e.message());
    }
    return filter;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBacklinkFilter filter = loaded(vx::fuzz::tempFile(vx::fuzz::bytes(data, size), QStringLiteral("links.filter")));
    FUZZ_CHECK(!filter.Rows.isEmpty(), QString());
    for (const TBacklinkFilterRow &row : filter.Rows) {
        FUZZ_CHECK(row.Column >= 0 && row.Column < bcColumnCount, QString::number(row.Column));
        FUZZ_CHECK(row.Condition >= 0 && row.Condition < BacklinkConditionNames().size(), QString::number(row.Condition));
    }

    const QString saved = vx::fuzz::tempFile({}, QStringLiteral("saved.filter"));
    try {
        filter.Save(saved);
    } catch (const vx::Error &e) {
        vx::fuzz::fail("rows that were read save", e.message());
    }
    const TBacklinkFilter again = loaded(saved);
    FUZZ_CHECK(again.Rows == filter.Rows && again.OrLogic == filter.OrLogic, QString::number(again.Rows.size()));

    TXMLUrlItem empty, full;
    full.SetLoc(QStringLiteral("http://www.example.com/page?x=1"));
    full.Target = QStringLiteral("http://site.example/\x01http://site.example/b");
    full.AncorText = QStringLiteral("anchor text");
    full.Robots = QStringLiteral("NOFOLLOW");
    full.IPAddress = QStringLiteral("192.0.2.1");
    full.PageRank = 4.5;
    full.CountryCode = QStringLiteral("DE");
    full.Status = tsCompleted;
    for (const bool orLogic : {false, true}) {
        filter.Applied = true;
        filter.OrLogic = orLogic;
        filter.Accepts(&empty);
        filter.Accepts(&full);
    }
    return 0;
}
