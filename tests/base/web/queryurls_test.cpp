#include "support/TestPaths.h"
#include "web/ztRankThread.h"

#include "core/ClientDataSet.h"
#include "generalutils/muClasses.h"
#include "support/QtPrinters.h"
#include "web/ztRankEngines_v7.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString fixture(const QString &name)
{
    QFile f((vxTestSourceDir() + QStringLiteral("/base/web/data/")) + name);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

std::unique_ptr<TEngineInfo> engine(const QString &titleBegin, const QString &matchesStart = {},
                                    const QString &matchesEnd = {})
{
    auto e = std::make_unique<TEngineInfo>();
    e->TitleBegin = titleBegin;
    e->MatchesStart = matchesStart;
    e->MatchesEnd = matchesEnd;
    return e;
}

QStringList extract(const QString &page, const TEngineInfo &e, int &counter, int maxCount, bool *more = nullptr)
{
    QStringList list;
    const bool m = ExtractResultURLs(page, &e, list, counter, maxCount);
    if (more)
        *more = m;
    return list;
}

// ---- Query URLs ----------------------------------------------------------------------

TEST(QueryURL, SearchTermIsEncodedAsAWhole)
{
    struct Case
    {
        const char *keyword;
        const char *term;
    } cases[] = {
        {"seo tools", "seo+tools"},
        {"  seo  tools ", "seo++tools"},
        {"c++", "c%2b%2b"},                   // searched as typed, not as "c  "
        {"x&num=100", "x%26num%3d100"},        // cannot add a parameter to the request
        {"a#b?c/d", "a%23b%3fc%2fd"},
        {"M\u00fcnchen", "M%c3%bcnchen"},
        {"100%", "100%25"},
        {"$PERPAGE", "$PERPAGE"},
        {"", ""},
    };
    TEngineInfo e;
    e.URL = QStringLiteral("https://search.example/?q=$SEARCHTERM&again=$searchterm");
    for (const Case &c : cases) {
        const QString term = QString::fromUtf8(c.term);
        EXPECT_EQ(BuildQueryURL(&e, QString::fromUtf8(c.keyword)),
                  "https://search.example/?q=" + term + "&again=" + term)
            << c.keyword;
    }
    // A keyword holding the page placeholder stays the keyword.
    TEngineInfo next;
    next.URLNext = QStringLiteral("https://search.example/?q=$SEARCHTERM&start=$PERPAGE");
    double page = 1;
    EXPECT_EQ(BuildNextQueryURL(&next, "$PERPAGE", page), "https://search.example/?q=$PERPAGE&start=10");

    e.ParamMark = QStringLiteral("#");
    e.URL = QStringLiteral("https://search.example/?q=#SearchTerm&x=$SEARCHTERM");
    EXPECT_EQ(BuildQueryURL(&e, "a b"), "https://search.example/?q=a+b&x=$SEARCHTERM");
}

TEST(QueryURL, NextPageValues)
{
    struct Case
    {
        const char *params;
        double start;
        int perPage;
        std::vector<qint64> values;
        double pageAfter;
    } cases[] = {
        {"", 1, 10, {10, 20, 30}, 4},
        {"", 1.1, 10, {11, 21, 31}, 4.1},
        {"", 1.1, 10, {11, 21, 31, 41, 51, 61, 71, 81, 91, 101}, 11.1}, // no float drift to 90
        {"1", 1, 10, {2, 3, 4}, 4},
        {"0", 2, 10, {2, 3, 4}, 5},
        {" 0 ", 2, 10, {2, 3, 4}, 5},
        {"0", -1, 10, {-1, 1, 2}, 3}, // -1 + 1 would be 0: the page becomes 1
        {"", 2, 0, {0, 0}, 4},        // no page size: only the offset remains
        {"x,y", 0, 50, {0, 50, 100}, 3},
    };
    for (const Case &c : cases) {
        TEngineInfo e;
        e.URLNext = QStringLiteral("https://s.example/?q=$SEARCHTERM&start=$PERPAGE&n=$perpage");
        e.Params()->SetText(QString::fromUtf8(c.params));
        e.ResultsPerPage = c.perPage;
        double page = c.start;
        for (qint64 v : c.values) {
            const QString n = QString::number(v);
            EXPECT_EQ(BuildNextQueryURL(&e, "c++", page), "https://s.example/?q=c%2b%2b&start=" + n + "&n=" + n)
                << "params \"" << c.params << "\" start " << c.start;
        }
        EXPECT_NEAR(page, c.pageAfter, 1e-9) << c.params << " " << c.start;
    }
}

// ---- Extraction --------------------------------------------------------------------

TEST(ResultExtraction, ResultListBetweenItsMarkers)
{
    const auto e = engine(QStringLiteral("jsname=\"UWckNb\""), QStringLiteral("id=\"rso\""),
                          QStringLiteral("id=\"botstuff\""));
    const QString page = fixture("results_general.html");
    int counter = 0;
    bool more = false;
    const QStringList urls = extract(page, *e, counter, 100, &more);
    ASSERT_EQ(urls.size(), 12);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(urls[i - 1], QStringLiteral("https://site%1.example.com/page-%1.html").arg(i));
    EXPECT_EQ(counter, 12);
    EXPECT_TRUE(more);

    // Ten of twelve: the query is complete.
    counter = 0;
    EXPECT_EQ(extract(page, *e, counter, 10, &more).size(), 10);
    EXPECT_EQ(counter, 10);
    EXPECT_FALSE(more);

    // The engine's own limit.
    e->MaxAllowedMatches = 4;
    counter = 0;
    EXPECT_EQ(extract(page, *e, counter, 100, &more).size(), 4);
    EXPECT_FALSE(more);

    // Without the start marker the list begins at the top and takes the ad.
    const auto noStart = engine(QStringLiteral("jsname=\"UWckNb\""));
    counter = 0;
    const QStringList all = extract(page, *noStart, counter, 100);
    ASSERT_EQ(all.size(), 14);
    EXPECT_EQ(all.first(), "https://ad.example.com/landing");
    EXPECT_EQ(all.last(), "https://related.example.com/");

    QStringList top{"stale"};
    ExtractTop10URLs(page, e.get(), top);
    EXPECT_EQ(top.size(), 4); // MaxAllowedMatches still 4
    e->MaxAllowedMatches = 0;
    ExtractTop10URLs(page, e.get(), top);
    EXPECT_EQ(top.size(), 10);
    EXPECT_EQ(top[0], "https://site1.example.com/page-1.html");
}

TEST(ResultExtraction, NumberedMarkersAcrossPages)
{
    // "<li class="r*">" stored with an encoded "<", '"' and a "+" for the blank.
    const auto e = engine(QStringLiteral("%3Cli+class%3D%22r*%22%3E"), QString(), QStringLiteral("class=\"pager\""));
    QStringList list;
    int counter = 0;
    EXPECT_TRUE(ExtractResultURLs(fixture("results_numbered_1_10.html"), e.get(), list, counter, 100));
    EXPECT_TRUE(ExtractResultURLs(fixture("results_numbered_11_20.html"), e.get(), list, counter, 100));
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list[10], "http://www.n11.example/");
    EXPECT_EQ(counter, 20);
    // A second page numbered from 1 again finds nothing without the reset.
    EXPECT_FALSE(ExtractResultURLs(fixture("results_numbered_1_10.html"), e.get(), list, counter, 100));
    EXPECT_EQ(list.size(), 20);

    e->ResetCounter = true;
    e->ResultsPerPage = 10;
    counter = 10;
    EXPECT_TRUE(ExtractResultURLs(fixture("results_numbered_1_10.html"), e.get(), list, counter, 100));
    EXPECT_EQ(counter, 20);
    // A short page: the engine has no more results.
    EXPECT_FALSE(ExtractResultURLs(fixture("results_numbered_short.html"), e.get(), list, counter, 100));
    EXPECT_EQ(counter, 27);
    // No page size: the short-page test cannot apply, and nothing divides by zero.
    e->ResultsPerPage = 0;
    counter = 0;
    EXPECT_TRUE(ExtractResultURLs(fixture("results_numbered_short.html"), e.get(), list, counter, 100));
}

TEST(ResultExtraction, WrappedAndIrregularAddresses)
{
    const auto e = engine(QStringLiteral("algo-sr"), QStringLiteral("id=\"web\""),
                          QStringLiteral("class=\"compPagination"));
    e->TitleEnd = QStringLiteral("https://ads.example");
    int counter = 0;
    const QStringList urls = extract(fixture("results_wrapped.html"), *e, counter, 100);
    EXPECT_EQ(urls, (QStringList{
                        "https://www.example.com/page/",    // redirect unwrapped, tracking tail dropped
                        "https://www.example.org/docs?a=1", // encoded target, "&amp;" tail cut
                        "http://www.example.net/plain",     // no scheme
                        "http://aol-target.example/",       // the second redirect host
                        "http://mailto:owner@example.com/",
                        "ftp://files.example.com/pub",
                        "https://quoted.example/path?q=a", // ends at the apostrophe
                    }));
    // The address cut away entirely by TitleEnd takes no position.
    EXPECT_EQ(counter, 7);
}

TEST(ResultExtraction, NothingFound)
{
    int counter = 0;
    bool more = true;
    const QString page = fixture("results_general.html");
    EXPECT_TRUE(extract(page, *engine(QString()), counter, 100, &more).isEmpty());
    EXPECT_FALSE(more);
    EXPECT_TRUE(extract(page, *engine(QStringLiteral("no-such-marker")), counter, 100, &more).isEmpty());
    EXPECT_FALSE(more);
    EXPECT_TRUE(extract(QString(), *engine(QStringLiteral("x")), counter, 100, &more).isEmpty());
    EXPECT_EQ(counter, 0);
    // A marker at the very end with nothing behind it.
    EXPECT_TRUE(extract(QStringLiteral("<p>marker"), *engine(QStringLiteral("marker")), counter, 100).isEmpty());
}

TEST(ResultExtraction, LowerCasingKeepsPositions)
{
    // U+0130 lower-cases to two characters in full case mapping; the scan must
    // still copy the address from the right place.
    const QString page = QString(QChar(0x0130)).repeated(5)
                         + QStringLiteral("<a class=\"HIT\" href=\"https://Example.COM/Path\">x</a>");
    int counter = 0;
    EXPECT_EQ(extract(page, *engine(QStringLiteral("class=\"hit\"")), counter, 100),
              QStringList{"https://Example.COM/Path"});
}

} // namespace
