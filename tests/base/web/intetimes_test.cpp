#include "web/intetimes.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, mo, d))) + (h * 3600 + mi * 60 + s) / 86400.0;
}

TEST(InternetDates, Parses)
{
    const struct
    {
        const char *text;
        double expected;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", at(1994, 11, 6, 8, 49, 37)},
        {"Sun, 06 Nov 1994 08:49:37 +0200", at(1994, 11, 6, 8, 49, 37)},   // zone ignored
        {"  6 nov 1994  ", at(1994, 11, 6)},
        {"Thursday 01 Jan 2004 23:59", at(2004, 1, 1, 23, 59)},
        {"01 Jan 94", at(1994, 1, 1)},
        {"01 Jan 05", at(2005, 1, 1)},
        {"01 Jan 80", at(1980, 1, 1)},
        {"01 Jan 79", at(2079, 1, 1)},
        {"x Feb 2001", at(2001, 2, 1)},     // no day number: the first
        {"01 Feb", at(1900, 2, 1)},          // no year: 1900
        {"01 Mar 2001 ab:cd", at(2001, 3, 1)},
        // Invalid: 0.
        {"", 0},
        {"   ", 0},
        {"06 November 1994", 0},
        {"31 Feb 2001", 0},
        {"01 Jan 2001 24:00:00", 0},
        {"01 Jan 2001 10:60", 0},
        {"01 Jan 2001 10:10:60", 0},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(InternetDateToDateTime(QString::fromUtf8(c.text)), c.expected, 1e-9) << c.text;
}

TEST(InternetDates, ConsumesItsText)
{
    QString s = QStringLiteral("Mon, 02 Jan 2006 15:04:05 GMT");
    EXPECT_NEAR(ParseInternetDate(s), at(2006, 1, 2, 15, 4, 5), 1e-9);
    EXPECT_EQ(s, QStringLiteral("GMT"));
}

TEST(InternetDates, Helpers)
{
    QString s = QStringLiteral("a,b,c");
    EXPECT_EQ(SplitOffToken(s, QStringLiteral(","), false), QStringLiteral("a"));
    EXPECT_EQ(s, QStringLiteral("a,b,c"));
    EXPECT_EQ(SplitOffToken(s, QStringLiteral(","), true), QStringLiteral("a"));
    EXPECT_EQ(s, QStringLiteral("b,c"));
    EXPECT_EQ(SplitOffToken(s, QStringLiteral(";"), true), QStringLiteral("b,c"));
    EXPECT_EQ(s, QString());
    EXPECT_EQ(IndexOfText(QStringLiteral("b"), {"A", "B"}, false), 1);
    EXPECT_EQ(IndexOfText(QStringLiteral("b"), {"A", "B"}, true), -1);
    EXPECT_EQ(DayNameToNumber(QStringLiteral("sun")), 1);
    EXPECT_EQ(DayNameToNumber(QStringLiteral("Sat")), 7);
    EXPECT_EQ(DayNameToNumber(QStringLiteral("Sunday")), 0);
    EXPECT_EQ(MonthNameToNumber(QStringLiteral("dec")), 12);
    EXPECT_EQ(MonthNameToNumber(QStringLiteral("Dez")), 0);
}

} // namespace
