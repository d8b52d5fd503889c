// The backlinks imports (a text file of addresses, a CSV file with its
// fields mapped to the list's columns, a webmaster console download) on any
// file: read without a crash or an endless loop; every backlink taken is a
// valid address that neither the list nor the import holds twice, and the
// list shows it (cells, statistics, countries).
#include "FuzzSupport.h"

#include "offpage/ztBackLinksImport.h"
#include "offpage/ztBackLinksList.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapTypes.h"

#include <QSet>

#include <tuple>

namespace {

const QString kKnown = QStringLiteral("http://known.example/");

void checkTaken(const TBacklinkImport &AImport)
{
    QSet<QString> seen;
    QList<TXMLUrlItem *> items;
    for (int i = 0; i < AImport.Count(); ++i) {
        TXMLUrlItem *item = AImport.Item(i);
        FUZZ_CHECK(IsValidURL(item->Loc), item->Loc);
        FUZZ_CHECK(item->Loc.compare(kKnown, Qt::CaseInsensitive) != 0, item->Loc);
        FUZZ_CHECK(!seen.contains(item->Loc.toLower()), item->Loc);
        seen.insert(item->Loc.toLower());
        items << item;
        for (int column = 0; column < bcColumnCount; ++column) {
            BacklinkCellText(item, column);
            BacklinkSortKey(item, column);
        }
    }
    BacklinkStatisticsRows(ComputeBacklinkStatistics(items));
    CountBacklinkCountries(items);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines;
    try {
        lines = LoadBacklinkFileLines(vx::fuzz::tempFile(vx::fuzz::bytes(data, size), QStringLiteral("links.csv")));
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a file that exists reads", e.message());
    }
    const auto known = [](const QString &url) { return url.compare(kKnown, Qt::CaseInsensitive) == 0; };

    TBacklinkImport text(known);
    FUZZ_CHECK(text.ImportText(lines) == text.Count(), QString::number(text.Count()));
    checkTaken(text);
    // Going back and importing again takes nothing twice.
    FUZZ_CHECK(text.ImportText(lines) == 0, QString());

    // The wizard's first assignment: column i takes field i.
    QList<int> mapping;
    for (int column = 0; column < bcColumnCount; ++column)
        mapping << column;
    for (const auto &[delimiter, qualifier, names] :
         {std::tuple{';', '"', false}, std::tuple{',', '\'', true}, std::tuple{'\t', '"', false}}) {
        TBacklinkImport csv(known);
        const int taken = csv.ImportCSV(lines, names, QLatin1Char(delimiter), QLatin1Char(qualifier), mapping);
        FUZZ_CHECK(taken == csv.Count(), QString::number(taken));
        checkTaken(csv);
    }

    const QStringList urls = WebmasterConsoleURLs(lines);
    FUZZ_CHECK(urls.size() <= qMax<qsizetype>(0, lines.size() - 1), QString::number(urls.size()));
    for (const QString &url : urls)
        FUZZ_CHECK(!url.isEmpty(), QString());
    return 0;
}
