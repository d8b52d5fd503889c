#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztUtilsText.h"

#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/Settings.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapTypes.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <optional>

// Failure messages name the case.
static std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

TDateTime encode(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + (h * 3600 + n * 60 + s) / 86400.0;
}

// Switches the locale that number formatting uses for one test.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

TEST(TextWords, CountWordsTable)
{
    const struct {
        QString text;
        int words;
    } cases[] = {
        {QStringLiteral("Best SEO tools"), 3},
        {QStringLiteral("a b c"), 0},
        {QStringLiteral("x-ray, y"), 1},
        {QString(), 0},
        {QStringLiteral("ab"), 1},                       // a final word without delimiter
        {QStringLiteral("Grüße aus Köln"), 3},           // accented letters are word characters
        {QStringLiteral("ab\u00A0cd\u0085ef"), 3},       // no-break space and NEL separate
        {QStringLiteral("ab\u2003cd\u2028ef\u2029gh"), 4}, // Unicode spaces and separators
        {QStringLiteral("ab\u00ABcd"), 1},               // other Latin-1 signs join words
        {QStringLiteral("2024 was 1 good_year"), 4},     // '_' is a delimiter; digits count
        {QStringLiteral("\u4E2D\u6587 x"), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountWords(c.text), c.words) << c.text;
}

TEST(TextWords, KeywordCountsTable)
{
    const struct {
        QString text, keyword;
        int words, whole;
    } cases[] = {
        {QStringLiteral("seo tools for seo"), QStringLiteral("seo tools"), 3, 1},
        {QStringLiteral("Seoul has SEO"), QStringLiteral("seo"), 2, 2},   // hits inside words, any case
        {QStringLiteral("aaa"), QStringLiteral("aa"), 2, 2},              // overlapping hits
        {QStringLiteral("Müller-Straße"), QStringLiteral("mueller strasse"), 2, 1},
        {QStringLiteral("seo seo"), QStringLiteral("seo seo"), 4, 1},     // a repeated word counts again
        {QStringLiteral("text"), QString(), 0, 0},
        {QString(), QStringLiteral("seo"), 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CountKeywordWords(c.text, c.keyword), c.words) << c.text << " / " << c.keyword;
        EXPECT_EQ(CountKeyword(c.text, c.keyword), c.whole) << c.text << " / " << c.keyword;
    }
}

TEST(TextWords, KeywordMatchPercentTable)
{
    const struct {
        QString keyword, text;
        int percent, count;
    } cases[] = {
        {QStringLiteral("blue red green"), QStringLiteral("red car"), 33, 1},
        {QStringLiteral("blue red green"), QStringLiteral("yellow car"), 0, 0},
        {QStringLiteral("red red"), QStringLiteral("red car, red"), 100, 2}, // distinct words once
        {QString(), QStringLiteral("red"), 0, 0},
        // Halves go to the even neighbour: 62.5 -> 62, 87.5 -> 88.
        {QStringLiteral("aa bb cc dd ee ff gg hh"), QStringLiteral("aa bb cc dd ee"), 62, 5},
        {QStringLiteral("aa bb cc dd ee ff gg hh"), QStringLiteral("aa bb cc dd ee ff gg"), 88, 7},
    };
    for (const auto &c : cases) {
        int count = -1;
        EXPECT_EQ(KeywordMatchPercent(c.keyword, c.text, count), c.percent) << c.keyword;
        EXPECT_EQ(count, c.count) << c.keyword;
    }
}

TEST(TextEncodings, PercentEncodeTable)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("a b.c?d"), QStringLiteral("a b%2Ec%3Fd")},
        {QStringLiteral("\"%&'+.:<>?[\\]"), QStringLiteral("%22%25%26%27%2B%2E%3A%3C%3E%3F%5B%5C%5D")},
        {QStringLiteral("\x01\t/=#"), QStringLiteral("%01%09/=#")},
        {QStringLiteral("Grüße €"), QStringLiteral("Grüße €")}, // above 127 unchanged
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

TEST(TextEncodings, PercentDecodeTableAndErrors)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("a+b%2E"), QStringLiteral("a b.")},
        {QStringLiteral("%41%e4%FC"), QStringLiteral("Aäü")},
        {QStringLiteral("100%25"), QStringLiteral("100%")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
    // A "%" that starts no escape stays as written ("50% off" is common).
    for (const char *asWritten : {"%", "abc%", "%4", "%zz", "%4g", "100%"})
        EXPECT_EQ(PercentDecode(QString::fromLatin1(asWritten)), QString::fromLatin1(asWritten));
    EXPECT_EQ(PercentDecode(QStringLiteral("50%+off%21")), QStringLiteral("50% off!"));
}

TEST(TextEncodings, DecodeUTF8IfNeeded)
{
    const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
    const QString utf8ReadAsAnsi = vx::fromSystemCodePage(QStringLiteral("Grüße €").toUtf8());
    EXPECT_EQ(DecodeUTF8IfNeeded(meta + utf8ReadAsAnsi), meta + QStringLiteral("Grüße €"));
    // Without the declaration the text stays as it is.
    EXPECT_EQ(DecodeUTF8IfNeeded(utf8ReadAsAnsi), utf8ReadAsAnsi);
    // Text that was read right already is not garbled a second time.
    EXPECT_EQ(DecodeUTF8IfNeeded(meta + QStringLiteral("Grüße €")), meta + QStringLiteral("Grüße €"));
    EXPECT_EQ(DecodeUTF8IfNeeded(meta + QStringLiteral("\u4E2D")), meta + QStringLiteral("\u4E2D"));
    // The declaration counts only in the first 128 characters.
    const QString late = QString(130, QLatin1Char(' ')) + meta + utf8ReadAsAnsi;
    EXPECT_EQ(DecodeUTF8IfNeeded(late), late);
}

TEST(TextCheckSum, SiteValueCheckSumCoversTheSharedText)
{
    const QString saved = g_SiteValueCheckText;
    g_SiteValueCheckText = QStringLiteral("k");
    // CRC-32 of "abck".
    EXPECT_EQ(SiteValueCheckSum(QStringLiteral("abc")), int(0x7D3DD080u));
    g_SiteValueCheckText.clear();
    EXPECT_EQ(SiteValueCheckSum(QStringLiteral("abc")), int(0x352441C2u));
    g_SiteValueCheckText = saved;
}

TEST(TextCheckSum, SharedTextIsASettingStoredProtected)
{
    vx::test::TestEnv env;
    ReinitializeGlobals();
    EXPECT_TRUE(g_SiteValueCheckText.isEmpty()) << "no built-in value";
    g_SiteValueCheckText = QStringLiteral("deployment text");
    SaveGlobalSettings();
    {
        auto settings = vx::openSettings();
        const QString stored = settings->value(QStringLiteral("Settings/g_SiteValueCheckText")).toString();
        EXPECT_TRUE(vx::isProtectedValue(stored)) << stored;
    }
    g_SiteValueCheckText.clear();
    LoadGlobalSettings();
    EXPECT_EQ(g_SiteValueCheckText, QStringLiteral("deployment text"));
    RestoreDefaultGlobalSettings();
    EXPECT_TRUE(g_SiteValueCheckText.isEmpty());
}

namespace {

// Sets the local time zone (TZ) for one test; the system's comes back at the end.
class ZoneScope
{
public:
    ZoneScope(vx::test::TestEnv &env, const char *tz) : m_env(env) { set(QByteArray(tz)); }
    ~ZoneScope() { set(std::nullopt); }
    void set(const std::optional<QByteArray> &tz)
    {
        m_env.setEnv("TZ", tz);
        tzset();
    }

private:
    vx::test::TestEnv &m_env;
};

struct IsoCase {
    const char *text;
    TDateTime value;
};

void expectIsoReadings(std::initializer_list<IsoCase> cases)
{
    for (const IsoCase &c : cases)
        EXPECT_NEAR(ISO8601ToDateTime(QString::fromLatin1(c.text)), c.value, 1e-9) << c.text;
}

} // namespace

TEST(TextDates, DateTimeToISO8601WritesTheZoneOffset)
{
    vx::test::TestEnv env;
    const struct {
        const char *tz;
        const char *suffix;
    } cases[] = {
        {"ABC-2", "+02:00"},   // two hours ahead of UTC
        {"UTC0", "+00:00"},
        {"ABC+5:30", "-05:30"},
    };
    const TDateTime when = encode(2024, 5, 7, 13, 45, 9);
    ZoneScope zone(env, "UTC0");
    for (const auto &c : cases) {
        zone.set(QByteArray(c.tz));
        EXPECT_EQ(DateTimeToISO8601(when), QStringLiteral("2024-05-07T13:45:09") + QLatin1String(c.suffix))
            << c.tz;
    }
    EXPECT_EQ(DateToISO8601(when), QStringLiteral("2024-05-07"));
}

TEST(TextDates, ISO8601ToDateTimeTable)
{
    vx::test::TestEnv env;
    ZoneScope zone(env, "UTC0");
    expectIsoReadings({
        {"2024-05-07T13:45:09+02:00", encode(2024, 5, 7, 11, 45, 9)}, // local time here is UTC
        {"2024-05-07T13:45:09Z", encode(2024, 5, 7, 13, 45, 9)}, // UTC is the local time here
        {"2024-05-07", encode(2024, 5, 7)},                       // missing time fields are 0
        {"2024-05-07Txx:45:09", encode(2024, 5, 7, 0, 45, 9)},    // a field that is no number is 0
        {"1899-12-30T12:00:00", 0.5},
        {"2024-13-07T00:00:00", 0},
        {"2023-02-29", 0},
        {"2024-05-07T24:00:00", 0},
        {"2024-05-07T12:60:00", 0},
        {"garbage", 0},
        {"", 0},
        // Dates before the epoch keep the time as a fraction of the day number's sign.
        {"1899-12-29T06:00:00", -1.25},
    });
}

// A date carries the offset in effect on that date, not today's, and the
// offset of a text read is honoured: across a change to summer time both
// ways name the same moment.
TEST(TextDates, OffsetsAcrossADaylightSavingChange)
{
    vx::test::TestEnv env;
    ZoneScope zone(env, "Europe/Berlin");
    vx::setFixedNow(QDateTime(QDate(2024, 7, 1), QTime(12, 0)));
    const TDateTime winter = encode(2024, 1, 15, 10, 0, 0), summer = encode(2024, 7, 15, 10, 0, 0);
    EXPECT_EQ(DateTimeToISO8601(winter), QStringLiteral("2024-01-15T10:00:00+01:00"));
    EXPECT_EQ(DateTimeToISO8601(summer), QStringLiteral("2024-07-15T10:00:00+02:00"));
    vx::setFixedNow(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    EXPECT_EQ(DateTimeToISO8601(summer), QStringLiteral("2024-07-15T10:00:00+02:00"));

    expectIsoReadings({
        {"2024-01-15T09:00:00Z", winter},
        {"2024-01-15T09:00:00+00:00", winter},
        {"2024-01-15T10:00:00+01:00", winter},
        {"2024-01-15T04:00:00-05:00", winter},
        {"2024-01-15T14:30:00+0530", winter},
        {"2024-07-15T08:00:00Z", summer},
        {"2024-07-15T10:00:00+02:00", summer},
        {"2024-07-15T10:00:00", summer}, // no zone: local time
        {"2024-03-31T00:30:00Z", encode(2024, 3, 31, 1, 30, 0)},   // before the change
        {"2024-03-31T01:30:00Z", encode(2024, 3, 31, 3, 30, 0)},   // after it
    });
    for (const TDateTime t : {winter, summer})
        EXPECT_NEAR(ISO8601ToDateTime(DateTimeToISO8601(t)), t, 1e-9);
    vx::resetClock();
}

TEST(TextDisplay, ShortenURLTable)
{
    const QString query = QStringLiteral("http://www.example.com/search?q=") + QString(68, QLatin1Char('x'));
    ASSERT_EQ(query.size(), 100);
    const QString dirs = QStringLiteral("/aaaaaaaaaa/bbbbbbbbbb/cccccccccc/dddddddddd/eeeeeeeeee");
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("http://www.example.com/short"), QStringLiteral("http://www.example.com/short")},
        {query, query.left(77) + QStringLiteral("...")},
        {QStringLiteral("http://www.example.com") + dirs + QStringLiteral("/page.html"),
         QStringLiteral("http://www.example.com/.../page.html")},
        // Port, user and fragment are dropped, escapes decoded.
        {QStringLiteral("http://user:pw@www.example.com:8080") + dirs + QStringLiteral("/my%20page.html#top"),
         QStringLiteral("http://www.example.com/.../my page.html")},
        // No separator among the last characters: the last 18 are kept.
        {QStringLiteral("https://www.example.com/a/") + QString(60, QLatin1Char('z')) + QStringLiteral("-end.html"),
         QStringLiteral("https://www.example.com/...") + QString(9, QLatin1Char('z')) + QStringLiteral("-end.html")},
        // A URL that cannot be split comes back unchanged.
        {QStringLiteral("no scheme ") + QString(80, QLatin1Char('y')), QStringLiteral("no scheme ") + QString(80, QLatin1Char('y'))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortenURL(c.in), c.out) << c.in;
}

TEST(TextDisplay, URLItemStatusTextTable)
{
    // The texts the data module loads for the active language.
    const QStringList saved{strsFailed, strsPending, strsActive, strsAborted, strsSkipExternal};
    strsFailed = QStringLiteral("Fehlgeschlagen");
    strsPending = QStringLiteral("Wartend");
    strsActive = QStringLiteral("Aktiv");
    strsAborted = QStringLiteral("Abgebrochen");
    strsSkipExternal = QStringLiteral("Extern");
    const struct {
        TThreadStatus status;
        int code;
        const char *desc;
        const char *text;
    } cases[] = {
        {tsCompleted, 200, "OK", "200 OK"},
        {tsCompleted, 0, "Local file", "Local file"},
        {tsFailed, 404, "Not Found", "Fehlgeschlagen: 404 Not Found"},
        {tsFailed, 0, "Timeout", "Fehlgeschlagen: Timeout"},
        {tsSkipNOINDEX, 200, "OK", "200 OK (NOINDEX)"},
        {tsSkipNOINDEX, 0, "Cached", "Cached (NOINDEX)"},
        {tsPending, 0, "x", "Wartend"},
        {tsActive, 0, "x", "Aktiv"},
        {tsAborted, 500, "x", "Abgebrochen"},
        {tsSkipExternal, 0, "x", "Extern"},
        {tsCompleted, 200, "100%1 done", "200 100%1 done"}, // descriptions are taken as they are
    };
    for (const auto &c : cases) {
        TXMLUrlItem item;
        item.Status = c.status;
        item.StatusCode = c.code;
        item.StatusDesc = QString::fromLatin1(c.desc);
        EXPECT_EQ(GetURLItemStatusText(&item), QString::fromLatin1(c.text)) << c.text;
    }
    strsFailed = saved[0];
    strsPending = saved[1];
    strsActive = saved[2];
    strsAborted = saved[3];
    strsSkipExternal = saved[4];
}

TEST(TextDisplay, FormatFileSizeTable)
{
    const struct {
        const char *format;
        qint64 size;
        const char *text;
    } cases[] = {
        {"", 1536, "1.5 KB"},
        {"", 1023, "1023 B"},
        {"", 0, "0 B"},
        {"", -1, "0"},
        {"", 1024, "1 KB"},
        {"", 1048576, "1 MB"},
        {"", 1610612736, "1.5 GB"},
        {"", qint64(1) << 40, "1 TB"},
        {"", 1234567, "1.18 MB"},
        {"0.00", 1536, "1.50 KB"},
        {"#,##0.0", (qint64(1) << 40) * 1234, "1,234.0 TB"},
    };
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto &c : cases)
        EXPECT_EQ(FormatFileSize(QString::fromLatin1(c.format), c.size), QString::fromLatin1(c.text))
            << c.format << " " << c.size;
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFileSize(QString(), 1536), QStringLiteral("1,5 KB"));
    EXPECT_EQ(vx::formatFloat(QStringLiteral("#,##0.00"), -1234567.891), QStringLiteral("-1.234.567,89"));
    // A negative value that rounds to zero shows no sign.
    EXPECT_EQ(vx::formatFloat(QStringLiteral("0.00"), -0.001), QStringLiteral("0,00"));
    EXPECT_EQ(vx::formatFloat(QStringLiteral("0.00"), -0.009), QStringLiteral("-0,01"));
}

TEST(TextDisplay, ItemStatusPNGTable)
{
    const struct {
        TOptimizationStatus status;
        int value;
        const char *png;
    } cases[] = {
        {osOptimized, 0, "OK.PNG"},   {osExcluded, 10, "OK.PNG"},
        {osUnknown, 49, "ERROR.PNG"}, {osNotoptimized, 50, "WARNING.PNG"},
        {osUnknown, 74, "WARNING.PNG"}, {osNotoptimized, 75, "OK.PNG"},
        {osUnknown, 100, "OK.PNG"},
    };
    for (const auto &c : cases) {
        TsviValueItem item;
        item.OptimizationStatus = c.status;
        item.SetValue(c.value);
        EXPECT_EQ(GetItemStatusPNG(&item), QString::fromLatin1(c.png)) << c.status << " " << c.value;
    }
}

TEST(TextDisplay, URLToJPGFileNameTable)
{
    const struct {
        const char *url, *name;
    } cases[] = {
        {"http://www.example.co.uk/page.html", "example_co_uk.jpg"},
        {"https://sub.example.com:8080/", "sub_example_com.jpg"},
        {"not a url/../x", "not a url____x.jpg"}, // never a path out of the folder
    };
    for (const auto &c : cases)
        EXPECT_EQ(URLToJPGFileName(QString::fromLatin1(c.url)), QString::fromLatin1(c.name)) << c.url;
}

TEST(TextDisplay, HTMLFragmentsToText)
{
    EXPECT_EQ(HTMLToInnerText(QStringLiteral("<p>Tom &amp; <b>Jerry</b></p>")), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(HTMLToPCData(QStringLiteral("Made with <a href=\"x\">Vantrix&nbsp;11</a> ")),
              QStringLiteral("Made with Vantrix 11"));
    EXPECT_EQ(HTMLToPCData(QString()), QString());
    EXPECT_EQ(HTMLToInnerText(QStringLiteral("plain &lt;text&gt;")), QStringLiteral("plain <text>"));
}

TEST(TextCompare, ComparersSortLargerFirst)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double a, b;
        int result;
    } floats[] = {{1, 2, 1}, {2, 1, -1}, {1, 1.0000001, 0}, {1, 1.00001, 1}, {nan, 1, 0}, {1, nan, 0}};
    for (const auto &c : floats)
        EXPECT_EQ(CompareFloat(c.a, c.b), c.result) << c.a << " " << c.b;
    EXPECT_EQ(CompareInt64(5, 5), 0);
    EXPECT_EQ(CompareInt64(Q_INT64_C(9000000000), 1), -1);
    EXPECT_EQ(CompareInt64(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()), 1);
}

TEST(TextSpin, ChoosesAlternativesPerGroup)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(SpinText(QStringLiteral("{a|b} x {c}")));
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("a x c"), QStringLiteral("b x c")}));

    const struct {
        QString in;
        QSet<QString> out;
    } cases[] = {
        {QStringLiteral("no groups | here"), {QStringLiteral("no groups | here")}},
        {QStringLiteral("{a} x"), {QStringLiteral("{a} x")}},   // without any '|' left alone
        {QStringLiteral("{ a | b }!"), {QStringLiteral("a!"), QStringLiteral("b!")}},
        {QStringLiteral("x{|}y {c|c}"), {QStringLiteral("xy c")}}, // an empty group disappears
        {QStringLiteral("{}{a|a}"), {QStringLiteral("a")}},      // the group behind it is still spun
        {QStringLiteral("{a|a} {b"), {QStringLiteral("a {b")}},  // an unclosed group stays
    };
    for (const auto &c : cases)
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(c.out.contains(SpinText(c.in))) << c.in << " -> " << SpinText(c.in);
}

TEST(TextFiles, SlashesAndFileTests)
{
    EXPECT_EQ(IncludeTrailingSlash(QString()), QStringLiteral("/"));
    EXPECT_EQ(IncludeTrailingSlash(QStringLiteral("http://a.com")), QStringLiteral("http://a.com/"));
    EXPECT_EQ(IncludeTrailingSlash(QStringLiteral("http://a.com/")), QStringLiteral("http://a.com/"));
    EXPECT_EQ(ExcludeTrailingSlash(QStringLiteral("http://a.com//")), QStringLiteral("http://a.com/"));
    EXPECT_EQ(ExcludeTrailingSlash(QString()), QString());

    vx::test::TestEnv env;
    const QByteArray aThird = QByteArray(300, 'a') + QByteArray(150, '\xE4');
    const QByteArray manyHigh = QByteArray(300, 'a') + QByteArray(101, '\xE4') + QByteArray(1000, '\xE4');
    const struct {
        const char *name;
        QByteArray content;
        bool text;
    } cases[] = {
        {"plain.txt", "Hello\r\n\tWorld\x1B", true},
        {"empty.txt", QByteArray(), true},
        {"zero.bin", QByteArray("abc\0def", 7), false},
        {"third.txt", aThird, true},      // exactly a third is still text
        {"more.bin", manyHigh, false},    // only the first 512 bytes are judged
        {"utf8.txt", QStringLiteral("Grüße aus Köln und viele andere Wörter in einer Zeile").toUtf8(), true},
    };
    for (const auto &c : cases) {
        const QString path = env.writeFile(QString::fromLatin1(c.name), c.content);
        EXPECT_EQ(IsTextFile(path), c.text) << c.name;
        EXPECT_EQ(GetFileSizeByName(path), c.content.size()) << c.name;
    }
    EXPECT_THROW(IsTextFile(env.path(QStringLiteral("missing.txt"))), vx::Error);
    EXPECT_EQ(GetFileSizeByName(env.path(QStringLiteral("missing.txt"))), -1);
}
