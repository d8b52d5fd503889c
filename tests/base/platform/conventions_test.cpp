/*
 * Checks the basic conversions that other code builds on: dates as day numbers, rounding of
 * halves, the 1252 code page, paths kept inside a base folder, and the form of project ids. Most
 * tests run a table of inputs with their expected results through one function, and where a
 * conversion has an inverse they also go back. The tests are independent of each other, but the
 * clock is shared state that has to be reset after being fixed.
 */
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(DateTime, DaysSince18991230)
{
    // Before day zero the whole part counts days backwards while the fraction still counts the
    // time of day forwards. So 6:00 on 29 December 1899 is -1 and a quarter, written -1.25, not
    // -0.75.
    struct Case { QDateTime when; double days; } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2024, 1, 1), QTime(12, 0)), 45292.5},
        {QDateTime(QDate(2024, 1, 1), QTime(18, 0)), 45292.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(toTDateTime(c.when), c.days) << c.when.toString().toStdString();
        EXPECT_EQ(toQDateTime(c.days), c.when) << c.days;
    }
}

TEST(DateTime, ReportNumberCountsWholeMinutesWithoutDrift)
{
    // Every minute of a day must come back as itself, including those whose
    // day fraction has no exact binary form.
    const QDate day(2025, 3, 7);
    // Minutes from day zero to the start of this day, at 1440 a day.
    const qint64 base = qint64(QDate(1899, 12, 30).daysTo(day)) * 1440;
    for (int minute = 0; minute < 1440; ++minute) {
        const QDateTime t(day, QTime(minute / 60, minute % 60));
        ASSERT_EQ(reportMinuteNumber(toTDateTime(t)), base + minute) << minute;
    }
    // Seconds are cut off, not rounded: 10:00:59.999 still belongs to minute 600.
    EXPECT_EQ(reportMinuteNumber(toTDateTime(QDateTime(day, QTime(10, 0, 59, 999)))), base + 600);
}

TEST(DateTime, ClockCanBeFixedAndReset)
{
    const QDateTime fixed(QDate(2020, 2, 29), QTime(23, 59, 30));
    setFixedNow(fixed);
    EXPECT_DOUBLE_EQ(Now(), toTDateTime(fixed));
    // Today is the whole-day part only; the fixed time of 23:59:30 must not push it to the next
    // day.
    EXPECT_DOUBLE_EQ(Today(), double(QDate(1899, 12, 30).daysTo(fixed.date())));
    // The fixed time would otherwise stay in force for tests that run later in the same process.
    resetClock();
    // The two clock readings are taken one after the other, so up to five seconds of difference is
    // allowed.
    EXPECT_NEAR(Now(), toTDateTime(QDateTime::currentDateTime()), 1.0 / 86400 * 5);
}

TEST(Rounding, HalfGoesToEvenNeighbour)
{
    // Exact halves go to the even side: 2.5 becomes 2 but 3.5 becomes 4. The values close to 2.5
    // show that only an exact half is treated this way. 1e12 + 0.5 is still exact in a double.
    struct { double in; qint64 out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7.0, 7}, {0.0, 0}, {1e12 + 0.5, 1000000000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromSystemCodePage(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toSystemCodePage(text), all);
    // These five bytes have no character in the code page. They map to the character with the same
    // number, which is what lets them come back unchanged.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text[b].unicode(), b);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE4], QChar(0xE4));
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The literal is split after \x80 because the following b is a hex digit and would be read
    // into the escape. The emoji takes two UTF-16 units but must give a single question mark.
    EXPECT_EQ(toSystemCodePage(QString::fromUtf8("a€bЖc😀d")), QByteArray("a\x80" "b?c?d"));
    // For a single character, the lack of a matching byte is reported as -1 instead of a question
    // mark.
    EXPECT_EQ(systemCodePageByte(QChar(0x0416)), -1);
}

TEST(Paths, ConfinementRefusesEveryWayOut)
{
    const QString base = QStringLiteral("/data/cache");
    // Backslashes count as separators, and ".." is allowed as long as the result stays inside.
    // "..foo" is an ordinary name. "../cache2/x" would pass a plain comparison of leading text,
    // since /data/cache2 starts with /data/cache. Absolute paths and drive letters are refused,
    // which the null entries stand for.
    struct { const char *rel; const char *expected; } cases[] = {
        {"page.html", "/data/cache/page.html"},
        {"a/b/c.html", "/data/cache/a/b/c.html"},
        {"a\\b\\c.html", "/data/cache/a/b/c.html"},
        {"a/../b.html", "/data/cache/b.html"},
        {"./x", "/data/cache/x"},
        {"..foo/x", "/data/cache/..foo/x"},
        {"", "/data/cache"},
        {"..", nullptr},
        {"../cache2/x", nullptr},
        {"a/../../x", nullptr},
        {"..\\..\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"C:\\Windows", nullptr},
        {"c:x", nullptr},
    };
    for (const auto &c : cases) {
        const auto got = confinedPath(base, QString::fromUtf8(c.rel));
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.rel;
            EXPECT_EQ(*got, QString::fromUtf8(c.expected)) << c.rel;
        } else {
            EXPECT_FALSE(got.has_value()) << c.rel << " -> " << got.value_or(QString()).toStdString();
        }
    }
    // The zero character is added as a QChar because it would end the text in a plain C string
    // like those in the table.
    EXPECT_FALSE(confinedPath(base, QStringLiteral("a") + QChar(0) + QStringLiteral("b")).has_value());
    // A closing slash on the base must not lead to a double slash in the result.
    EXPECT_EQ(confinedPath(QStringLiteral("/data/cache/"), QStringLiteral("x")).value_or(QString()),
              QStringLiteral("/data/cache/x"));
}

TEST(Paths, ProjectIdMustBeAGuid)
{
    // The registry form only: braces and 36 characters inside, 38 in all.
    EXPECT_TRUE(IsGuid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
    EXPECT_TRUE(IsGuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    // The rows include a missing brace, the bare form without braces, a G that is not a hex digit,
    // and extra text before or after. The line breaks matter because "$" in a regular expression
    // also matches just before a final newline.
    for (const char *bad : {"", "..", "{0F8FAD5B-D9CB-469F-A165-70867728950E", "0F8FAD5B-D9CB-469F-A165-70867728950",
                            "{0F8FAD5B-D9CB-469F-A165-70867728950E}/..", "../0F8FAD5B-D9CB-469F-A165-70867728950E",
                            "{0F8FAD5G-D9CB-469F-A165-70867728950E}", "0f8fad5b-d9cb-469f-a165-70867728950e",
                            "{0F8FAD5B-D9CB-469F-A165-70867728950E}\n", "{0F8FAD5B-D9CB-469F-A165-70867728950E}\r\n",
                            "0f8fad5b-d9cb-469f-a165-70867728950e\n", " {0F8FAD5B-D9CB-469F-A165-70867728950E}"})
        EXPECT_FALSE(IsGuid(QString::fromUtf8(bad))) << bad;
}
