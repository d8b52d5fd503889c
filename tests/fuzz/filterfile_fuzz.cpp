// A ".filter" file of the optimisation view, as the user may be handed one,
// and the INI reader under it: any bytes read without a crash. The INI text
// written from what was read reads back to the same text; the filter groups
// read from the file save to a file that reads back to the same groups, and
// the filter tests check items and competitor pages with them.
#include "FuzzSupport.h"

#include "analysis/ztFilterGroups.h"
#include "core/ztClasses.h"
#include "core/ztIniFile.h"
#include "web/ztRankThread.h"
#include "platform/Errors.h"

#include <QFile>

namespace {

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray savedFilter(const TFilterBlocks &blocks, const QString &slot)
{
    const QString file = vx::fuzz::tempFile({}, slot);
    try {
        SaveFilterFile(&blocks, file);
    } catch (const vx::Error &e) {
        vx::fuzz::fail("filter groups that were read save", e.message());
    }
    return fileBytes(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);

    const TIniFile ini = TIniFile::FromBytes(input);
    const QByteArray first = ini.ToBytes();
    const QByteArray second = TIniFile::FromBytes(first).ToBytes();
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    for (const QString &section : ini.Sections())
        FUZZ_CHECK(ini.SectionExists(section), section);

    TFilterBlocks blocks;
    try {
        LoadFilterFile(&blocks, vx::fuzz::tempFile(input, QStringLiteral("groups.filter")));
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a filter file that exists reads", e.message());
    }
    const QByteArray saved = savedFilter(blocks, QStringLiteral("saved.filter"));
    TFilterBlocks again;
    LoadFilterFile(&again, vx::fuzz::tempFile(saved, QStringLiteral("groups.filter")));
    const QByteArray resaved = savedFilter(again, QStringLiteral("resaved.filter"));
    FUZZ_CHECK(resaved == saved, vx::fuzz::difference(saved, resaved));

    TFilterEvaluator evaluator(&blocks);
    TsviValueItem item;
    item.Title = QStringLiteral("Title tag");
    item.Description = QStringLiteral("The page's title");
    item.SetValue(42);
    TTop10Item page;
    evaluator.Matches(FilterSubjectOf(&item));
    evaluator.Matches(FilterSubjectOf(&page));
    evaluator.Matches(TFilterSubject{});
    return 0;
}
