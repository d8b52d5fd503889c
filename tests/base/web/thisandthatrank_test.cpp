// Toolbar checksum, traffic-rank page parsing and the string checksum.
#include "web/ThisAndThatRank.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolbarChecksum, HashURLTable)
{
    struct Case
    {
        const char *host;
        quint32 hash;
        const char *check;
    };
    // The check text is "7", one check digit, then the hash in decimal: 3720943037 becomes "7",
    // "1", "3720943037".
    const Case cases[] = {
        {"example.com", 3720943037u, "713720943037"},
        {"google.com", 3326521420u, "783326521420"},
        {"orvanta.de", 3973960242u, "703973960242"},
        {"a", 45057u, "7845057"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HashURL(c.host), c.hash) << c.host;
        EXPECT_EQ(CheckHash(c.hash), c.check) << c.host;
    }
}

TEST(ToolbarChecksum, HashEqualsItsMaskedForm)
{
    // The bit shuffling equals picking nibbles of the two plain string hashes.
    const auto plain = [](const QString &s, quint32 seed, quint32 mul) {
        // Unsigned 32-bit arithmetic wraps on overflow, and the expected hashes depend on that for
        // longer hosts.
        quint32 v = seed;
        for (QChar c : s)
            v = v * mul + c.unicode();
        return v;
    };
    for (const QString host : {"www.orvanta.de", "x", "sub.domain.example.org", "ÿ-höst.de"}) {
        // For "a", c1 is 5381 * 33 + 97 = 0x2B606 and c2 is 0x61. The masks keep 0xB000 of c1 and
        // 0x001 of c2, giving 0xB001, the 45057 of the table above.
        const quint32 c1 = plain(host, 5381, 33), c2 = plain(host, 0, 65599);
        const quint32 masked = (c1 & 0xF0F00000u) | (c2 & 0x0F0F0000u) | (c1 & 0xF000u)
                               | (c1 & 0xF0u) | (c2 & 0xF0Fu);
        EXPECT_EQ(HashURL(host), masked) << host.toStdString();
    }
}

TEST(ToolbarChecksum, CheckDigitTable)
{
    struct Case
    {
        quint32 hash;
        const char *check;
    };
    // Digits are summed from the right, every second one doubled and reduced to its digit sum: 91
    // gives 1 + (1 + 8) = 10, and 123 gives 3 + 4 + 1 = 8. The last digit of the sum is taken from
    // 10, and the halving step applies only when the hash has an odd number of digits.
    const Case cases[] = {
        {12, "7612"},    // even number of digits: 10 - 4, not halved
        {91, "7091"},    // digit sum 10: check digit 0
        {123, "71123"},  // odd: 10 - 8 = 2, halved
        {5, "775"},      // odd: 10 - 5 = 5 is odd, (5 + 9) / 2
        {0, "700"},
        {4294967295u, "714294967295"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckHash(c.hash), c.check) << c.hash;
}

TEST(TrafficRank, ParsesTheSiteInformationPage)
{
    EXPECT_EQ(ParseAlexaRank("<strong class=\"metrics-data align-vmiddle\">\n 1,234,567 </strong>"),
              1234567);
    EXPECT_EQ(ParseAlexaRank("<strong class=\"metrics-data align-vmiddle\">42</strong>"), 42);
    EXPECT_EQ(ParseAlexaRank("<strong class=\"metrics-data align-vmiddle\">-</strong>"), 0);
    EXPECT_EQ(ParseAlexaRank("<strong class=\"metrics-data align-vmiddle\">12"), 0); // no end
    EXPECT_EQ(ParseAlexaRank("<p>nothing here</p>"), 0);
    // The number is too large for a 32-bit int, so the result is 0 and not a wrapped value. The
    // element is found by its class, whatever its tag.
    EXPECT_EQ(ParseAlexaRank("<b class=\"metrics-data align-vmiddle\">99999999999</b>"), 0);
    // The point is dropped like a thousands separator, so 3.215 reads as 3215.
    EXPECT_EQ(ParseAlexaReputation("<span class=\"font-4 box1-r\">3.215</span>"), 3215);
    EXPECT_EQ(ParseAlexaReputation("<span class=\"font-4 box1-r\"> 87 </span>"), 87);
    EXPECT_EQ(ParseAlexaReputation("<span class=\"font-4\">87</span>"), 0);
}

TEST(StringChecksum, Table)
{
    EXPECT_EQ(StringCRC32(""), 0u);
    EXPECT_EQ(StringCRC32("123456789"), 0xCBF43926u); // the standard check value
    // Only the low byte of each character counts.
    EXPECT_EQ(StringCRC32(QString(QChar(0x0141))), StringCRC32(QString(QChar(0x0041))));
    EXPECT_NE(StringCRC32("http://a/"), StringCRC32("http://b/"));
}

} // namespace
