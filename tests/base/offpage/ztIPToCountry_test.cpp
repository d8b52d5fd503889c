// The IP-to-country table: address numbers, the binary search over ranges
// with inclusive bounds, gaps and ends, the unsigned upper half, and tables
// that are missing, cut or damaged. The shipped table is checked too.
#include "offpage/ztIPToCountry.h"
#include "platform/Errors.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

struct Range
{
    quint32 First, Last;
    const char *Code;
};

QByteArray record(quint32 first, quint32 last, const QByteArray &code, int length = -1)
{
    QByteArray r(12, '\0');
    qToLittleEndian(first, r.data());
    qToLittleEndian(last, r.data() + 4);
    r[8] = char(length < 0 ? code.size() : length);
    for (int i = 0; i < code.size() && i < 3; ++i)
        r[9 + i] = code[i];
    return r;
}

// 1.0.0.0-1.255.255.255 AU; gap; 10.0.0.0-10.0.0.255 DE; 10.0.1.0-10.0.1.9 FR;
// gap; 200.1.2.0-200.1.2.255 BR; 255.255.255.0-255.255.255.254 ZZ.
const Range kRanges[] = {
    {0x01000000u, 0x01FFFFFFu, "AU"}, {0x0A000000u, 0x0A0000FFu, "DE"},
    {0x0A000100u, 0x0A000109u, "FR"}, {0xC8010200u, 0xC80102FFu, "BR"},
    {0xFFFFFF00u, 0xFFFFFFFEu, "ZZ"},
};

class IPToCountryTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseIP2CountryFile(); }

    QString writeTable(const QByteArray &data)
    {
        const QString name = dir.filePath(QStringLiteral("ip2country.dat"));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        return name;
    }
    static QByteArray table()
    {
        QByteArray data;
        for (const Range &r : kRanges)
            data += record(r.First, r.Last, r.Code);
        return data;
    }
    static QString lookup(const QString &address)
    {
        QString code;
        IPToCountry(address, code);
        return code;
    }

    QTemporaryDir dir;
};

TEST_F(IPToCountryTest, AddressNumbers)
{
    const struct { const char *Address; quint32 Number; } cases[] = {
        {"1.2.3.4", 16909060u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"128.0.0.0", 0x80000000u},
        {"", 0},
        {"abc", 0},
        {"1.2.3", 0x01020003u},     // the last part is always the fourth octet
        {"256.1.1.1", 0x00010101u}, // only the low 8 bits of an octet count
        {"x.2.3.4", 0x00020304u},   // an octet that is no number is 0
        {".1.2.3", 0},              // a leading dot separates nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(IPAddressToNumber(QString::fromLatin1(c.Address)), c.Number) << c.Address;
}

TEST_F(IPToCountryTest, RangesAreInclusiveAndGapsGiveNothing)
{
    ASSERT_TRUE(OpenIP2CountryFile(writeTable(table())));
    const struct { const char *Address; const char *Code; } cases[] = {
        {"1.0.0.0", "AU"},         {"1.255.255.255", "AU"}, {"1.2.3.4", "AU"},
        {"0.255.255.255", ""},     {"2.0.0.0", ""},         // before and after a range
        {"10.0.0.0", "DE"},        {"10.0.0.255", "DE"},    {"10.0.1.0", "FR"},
        {"10.0.1.9", "FR"},        {"10.0.1.10", ""},       // gap after FR
        {"0.0.0.0", ""},           {"255.255.255.255", ""}, // both ends of the space
        {"200.1.2.128", "BR"},     {"255.255.255.0", "ZZ"}, {"255.255.255.254", "ZZ"},
        {"199.255.255.255", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lookup(QString::fromLatin1(c.Address)), QString::fromLatin1(c.Code)) << c.Address;
}

TEST_F(IPToCountryTest, NoRangeLeavesTheCodeUntouched)
{
    ASSERT_TRUE(OpenIP2CountryFile(writeTable(table())));
    QString code = QStringLiteral("keep");
    FindCountryByIPNumber(0x0B000000u, code);
    EXPECT_EQ(code, QStringLiteral("keep"));
}

TEST_F(IPToCountryTest, WithoutTableEveryLookupFails)
{
    EXPECT_FALSE(OpenIP2CountryFile(dir.filePath(QStringLiteral("missing.dat"))));
    QString code;
    EXPECT_THROW(IPToCountry(QStringLiteral("1.2.3.4"), code), vx::Error);
    EXPECT_TRUE(code.isEmpty());
}

TEST_F(IPToCountryTest, DamagedTablesGiveNoCountryAndNoCrash)
{
    // A cut last record is no record.
    ASSERT_TRUE(OpenIP2CountryFile(writeTable(table() + record(0xFFFFFFFFu, 0xFFFFFFFFu, "XX").left(7))));
    EXPECT_EQ(lookup(QStringLiteral("255.255.255.255")), QString());
    EXPECT_EQ(lookup(QStringLiteral("10.0.0.1")), QStringLiteral("DE"));

    // A table shorter than one record holds nothing.
    ASSERT_TRUE(OpenIP2CountryFile(writeTable(QByteArray("abc"))));
    EXPECT_EQ(lookup(QStringLiteral("1.2.3.4")), QString());

    // A code length beyond three is damage, not a longer code.
    ASSERT_TRUE(OpenIP2CountryFile(writeTable(record(0x01000000u, 0x01FFFFFFu, "AUS", 200))));
    EXPECT_EQ(lookup(QStringLiteral("1.2.3.4")), QString());

    // Unsorted garbage still ends the search.
    QByteArray garbage;
    for (int i = 0; i < 97; ++i)
        garbage += record(quint32(i * 2654435761u), quint32(i * 40503u), "QQ");
    ASSERT_TRUE(OpenIP2CountryFile(writeTable(garbage)));
    for (quint32 n : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        QString code;
        FindCountryByIPNumber(n, code);
    }
}

TEST_F(IPToCountryTest, ShippedTableKnowsWellKnownRanges)
{
    const QString shipped = vxBinaryDir() + QStringLiteral("/bin/ip2country.dat");
    if (!QFile::exists(shipped))
        GTEST_SKIP() << "the table is built with the programs";
    ASSERT_TRUE(OpenIP2CountryFile(shipped));
    EXPECT_GT(QFileInfo(shipped).size() / 12, 50000);
    // Private and loopback addresses belong to no country.
    EXPECT_EQ(lookup(QStringLiteral("127.0.0.1")), QString());
    EXPECT_EQ(lookup(QStringLiteral("10.1.2.3")), QString());
    // Long-standing national allocations.
    EXPECT_EQ(lookup(QStringLiteral("193.99.144.80")), QStringLiteral("DE"));
    EXPECT_EQ(lookup(QStringLiteral("133.11.0.1")), QStringLiteral("JP"));
}

} // namespace
