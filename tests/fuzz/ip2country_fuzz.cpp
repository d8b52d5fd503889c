// The IP-to-country table as outside input: any file read as a table, and
// any text read as an address, must not crash; a code found is at most three
// characters, and the address number is the same for equal texts.
#include "FuzzSupport.h"

#include "offpage/ztIPToCountry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = vx::fuzz::split(vx::fuzz::bytes(data, size), 2);
    TIP2CountryTable table;
    FUZZ_CHECK(table.Open(vx::fuzz::tempFile(parts[0], QStringLiteral("table"))), QString());
    FUZZ_CHECK(table.RecordCount() == parts[0].size() / 12, QString::number(table.RecordCount()));
    const QString address = QString::fromLatin1(parts[1]);
    const quint32 number = IPAddressToNumber(address);
    FUZZ_CHECK(IPAddressToNumber(address) == number, address);
    for (quint32 n : {number, 0u, 0x80000000u, 0xFFFFFFFFu}) {
        if (const std::optional<QString> code = table.Find(n))
            FUZZ_CHECK(code->size() <= 3, *code);
    }
    return 0;
}
