// Data packets (".cds" tables as XML, the engine database among them): any
// bytes either read or raise vx::Error; a table that was read opens in a
// dataset, sorts by its first field and shows every value; it writes, and the
// writing reads back to a table that writes the same bytes.
#include "FuzzSupport.h"

#include "core/CdsXmlPacket.h"
#include "core/ClientDataSet.h"
#include "platform/Errors.h"

namespace {

void browse(vx::CdsPacket packet)
{
    vx::ClientDataSet ds;
    ds.LoadFromPacket(std::move(packet));
    for (int pass = 0; pass < 2; ++pass) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            for (int i = 0; i < ds.FieldCount(); ++i) {
                const vx::CdsField &f = ds.Fields(i);
                f.AsString();
                f.AsVariant();
            }
        }
        if (ds.FieldCount() == 0)
            break;
        ds.AddIndex(QStringLiteral("fuzz"), ds.Fields(0).FieldName(),
                    vx::CdsIndexOption::CaseInsensitive);
        ds.SetIndexName(QStringLiteral("fuzz"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vx::CdsPacket packet;
    try {
        packet = vx::cdsReadXmlPacket(vx::fuzz::bytes(data, size));
    } catch (const vx::Error &) {
        return 0;
    }
    const QByteArray first = vx::cdsWriteXmlPacket(packet);
    try {
        browse(std::move(packet));
    } catch (const vx::Error &) {
        // A table the dataset refuses (a field name twice) says so.
    }
    QByteArray second;
    try {
        second = vx::cdsWriteXmlPacket(vx::cdsReadXmlPacket(first));
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a written packet reads", e.message() + "\n" + QString::fromUtf8(first));
    }
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
