// Keyword research without a window: counts, KEI, word splitting, the jobs
// against a stand-in browser, suggestions and combinations.
#include "core/ztClasses.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "ranking/ztKeywordResearch.h"
#include "support/PageBrowser.h"
#include "support/TestEnv.h"
#include "web/ztRankEngines_v7.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vx::test::PageBrowser;

using vx::test::countingEngine;
using vx::test::resultPage;

// Checks keyword research in two layers. The first tests call the plain functions for counting,
// splitting, address building and combining with literal text. The KeywordJobs tests then run a
// TKeywordAnalyzer on a PageBrowser whose pages map holds the reply for each address; an address
// not in the map acts as a failed load. Pages must therefore be registered before a job starts,
// and results are read from the items or the returned list as soon as the call is back.
TEST(KeywordKEI, FollowsTheFormula)
{
    // The values fit 1000000 / log2(n)^4: for 4 the logarithm is 2, giving 1000000 / 16 = 62500,
    // and for 1024 it is 10, giving 100. At 1 the logarithm is zero and would divide by zero, so 1
    // and anything below give 0.
    const struct { qint64 nop; double kei; } cases[] = {
        {0, 0}, {1, 0}, {2, 1000000}, {4, 62500}, {1024, 100}, {-5, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(KeywordKEI(c.nop), c.kei, 1e-6) << c.nop;
}

TEST(GetResultsCount, ReadsTheCountBetweenTheMarkers)
{
    auto engine = countingEngine();
    const QString notice = QStringLiteral("<div class=\"med\" aria-level=\"2\" role=\"heading\">");
    // Commas and dots between digits are skipped as thousands separators. A missing marker, a text
    // without digits and a number too large for qint64 all give 0, while the largest qint64 still
    // comes through exactly.
    const struct { QString source; qint64 count; } cases[] = {
        {QStringLiteral("<div id=\"count\">About 12,300 results</div>"), 12300},
        {QStringLiteral("<div id=\"count\"> 1.234.000 </div>"), 1234000},
        {QStringLiteral("<div id=\"count\">no digits</div>"), 0},
        {QStringLiteral("<p>nothing here</p>"), 0},
        {QStringLiteral("<div id=\"count\">12 never closed"), 0},
        // More digits than a 64-bit count holds.
        {QStringLiteral("<div id=\"count\">99999999999999999999999</div>"), 0},
        {QStringLiteral("<div id=\"count\">9223372036854775807</div>"), std::numeric_limits<qint64>::max()},
        // The no-results notice naming the keyword wins over the markers.
        {notice + QStringLiteral("No results for seo tools</div><div id=\"count\">5</div>"), 0},
        // A notice about something else does not.
        {notice + QStringLiteral("Related</div><div id=\"count\">5</div>"), 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetResultsCount(c.source, engine.get(), QStringLiteral("seo tools")), c.count) << c.source.toStdString();

    // Without an end marker the number cannot be delimited, so the count is 0 although the page
    // holds a 5.
    engine->NumberEnd.clear();
    EXPECT_EQ(GetResultsCount(QStringLiteral("<div id=\"count\">5</div>"), engine.get(), QString()), 0);
}

TEST(SplitIntoWords, PhrasesWholeAndWordByWord)
{
    // Punctuation cuts the text into phrases first. A short phrase of several words is listed
    // whole and then word by word, and a single word such as "tools" appears once.
    EXPECT_EQ(SplitIntoWords(QStringLiteral("Search engine optimisation, tools (free)")),
              (QStringList{"Search engine optimisation", "Search", "engine", "optimisation", "tools", "free"}));
    // More than two blanks: words only; entities decoded; non-ASCII never separates.
    EXPECT_EQ(SplitIntoWords(QStringLiteral("one two three four")), (QStringList{"one", "two", "three", "four"}));
    EXPECT_EQ(SplitIntoWords(QStringLiteral("caf&eacute;|na\u00efve\u2014x")),
              (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("na\u00efve\u2014x")}));
}

TEST(IsKeywordCandidate, DropsShortNumbersAndStopWords)
{
    TStrings stop;
    stop.SetSorted(true);
    stop.Add(QStringLiteral("about"));
    // "About" is refused although the list holds "about", so stop words match in any letter case.
    // A sign does not save a number, but "12th" is not a number and passes.
    const struct { const char *word; bool ok; } cases[] = {
        {"", false}, {"ab", false}, {"123", false}, {"-42", false}, {"About", false}, {"seo", true}, {"12th", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsKeywordCandidate(QString::fromUtf8(c.word), &stop), c.ok) << c.word;
}

TEST(ExtractKeywords, CountsWordsOfTheTextNotOfScripts)
{
    TStrings stop;
    const auto words = ExtractKeywordsFromHTML(
        QStringLiteral("<html><head><title>SEO tools</title><script>var seo=1;</script></head>"
                       "<body><p>seo tools</p><p>Tools, 42, go</p></body></html>"),
        &stop);
    // Counts add up across letter case under the spelling met first. "SEO" in the title and "seo"
    // in the paragraph make 2; the variable in the script would have made it 3.
    EXPECT_EQ(words.value(QStringLiteral("SEO tools")), 2);
    EXPECT_EQ(words.value(QStringLiteral("SEO")), 2);
    EXPECT_EQ(words.value(QStringLiteral("tools")), 3);
    // The stop list is empty here, so these two fall to the rules on numbers and short words
    // alone.
    EXPECT_FALSE(words.contains(QStringLiteral("42")));
    EXPECT_FALSE(words.contains(QStringLiteral("go")));

    // When no word qualifies the function returns false and leaves the caller's list as it was.
    QStringList keywords{QStringLiteral("kept")};
    EXPECT_FALSE(ExtractKeywordsFromText(QStringLiteral("<p>a, b; 7</p>"), keywords));
    EXPECT_EQ(keywords, QStringList{QStringLiteral("kept")});
}

TEST(MetaKeywords, EntriesInOrderShortOnesDropped)
{
    // Entries are split at commas but not trimmed, so " web tools" keeps its leading blank, and
    // "ab" is dropped as too short.
    EXPECT_EQ(MetaKeywordsOf(QStringLiteral("<head><meta name=\"keywords\" content=\"seo, web tools,ab,ranking\">")),
              (QStringList{"seo", " web tools", "ranking"}));
    EXPECT_TRUE(MetaKeywordsOf(QStringLiteral("<head><title>x</title></head>")).isEmpty());
}

TEST(BuildLinkPopularityURL, QuotesTheUrlAndFillsParams)
{
    auto engine = countingEngine();
    engine->Params()->SetList({QStringLiteral("LANG=en")});
    engine->URL = QStringLiteral("http://engine.test/search?q=$searchterm&hl=$LANG");
    // The address is trimmed, put in quotes and then encoded: the quotes become %22, the inner
    // blank a plus sign, and the escapes use lower-case hex digits. $LANG is filled from the
    // engine's parameters.
    const QString url = BuildLinkPopularityURL(engine.get(), QStringLiteral(" http://a.example/x y "));
    EXPECT_EQ(url, QStringLiteral("http://engine.test/search?q=%22http%3a%2f%2fa.example%2fx+y%22&hl=en"))
        << url.toStdString();
}

TEST(Suggestions, RequestIsEncodedAndRepliesParsed)
{
    // The slash at the end of the base address is not doubled. "&" and "#" must be escaped, or
    // they would end the q parameter early and cut the term short.
    EXPECT_EQ(SuggestionRequestURL(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("a&b #c")),
              QStringLiteral("http://127.0.0.1:8080/complete/search?output=firefox&client=firefox&hl=en&q=a%26b+%23c"));
    // An empty base address or one that is not a web address gives no request at all.
    EXPECT_TRUE(SuggestionRequestURL(QString(), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(SuggestionRequestURL(QStringLiteral("file:///etc"), QStringLiteral("x")).isEmpty());
    // The reply is flattened in order, the term first and its suggestions after it. "a, b" stays
    // one entry despite its comma, and the empty array and the object each leave an empty string,
    // so a caller has to expect blanks.
    EXPECT_EQ(ParseSuggestions(QByteArray(R"(["seo",["seo tools","a, b"],[],{"x":"y"}])")),
              (QStringList{"seo", "seo tools", "a, b", "", ""}));
    EXPECT_TRUE(ParseSuggestions(QByteArray()).isEmpty());
}

TEST(GenerateCombinations, OrderAndLimit)
{
    QStringList results;
    // Each word of the first list is joined with the second, then with second and third, then with
    // the third alone. Pairs without the first list come last, and single words are not listed.
    GenerateCombinations({"seo", "web"}, {"tools"}, {"free"}, 50, results);
    EXPECT_EQ(results, (QStringList{"seo tools", "seo tools free", "seo free", "web tools", "web tools free",
                                    "web free", "tools free"}));

    QStringList full;
    for (int i = 0; i < 45; ++i)
        full << QStringLiteral("k%1").arg(i);
    // The limit covers what the list already holds. With 45 entries present just 5 of the 9 pairs
    // fit, so the run stops in the middle of the "b" row.
    GenerateCombinations({"a", "b", "c"}, {"x", "y", "z"}, {}, 50, full);
    EXPECT_EQ(full.size(), 50);
    EXPECT_EQ(full.mid(45), (QStringList{"a x", "a y", "a z", "b x", "b y"}));
}

class KeywordJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed time belongs to the whole process and not to this fixture, so TearDown has to
        // reset it or later tests would run on it.
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        analyzer.StopWords = &stop;
    }
    void TearDown() override { vx::resetClock(); }

    TKeywordItem *item(const QString &text)
    {
        TKeywordItem *k = items.Add();
        k->Text = text;
        return k;
    }

    vx::test::TestEnv env;
    TStrings stop;
    PageBrowser browser;
    // Keeps pointers to the browser and, from SetUp on, to the stop words. Both are declared above
    // it and are therefore destroyed after it; keep that order.
    TKeywordAnalyzer analyzer{&browser};
    std::unique_ptr<TEngineInfo> engine = countingEngine();
    TKeywordItems items;
};

TEST_F(KeywordJobs, AnalyzeKeywordsStoresCountKeiAndTops)
{
    browser.pages[QStringLiteral("http://engine.test/search?q=seo")] =
        resultPage(QStringLiteral("About 1,024 results"), {"http://a.example/", "http://b.example/"});
    // The next page has no more results.
    browser.pages[QStringLiteral("http://engine.test/search?q=seo&p=1")] = resultPage(QStringLiteral("1,024"), {});
    TKeywordItem *k = item(QStringLiteral("seo"));
    // Ten results are wanted and the first page has two, so the next page is asked for as well.
    // Its empty list ends the search with two stored.
    analyzer.StartAnalyzeKeywords({k}, engine.get(), 10);
    EXPECT_EQ(k->NOP, 1024);
    EXPECT_NEAR(k->KEI, 100, 1e-9);
    ASSERT_EQ(k->Tops()->Count(), 2);
    EXPECT_EQ(k->Tops()->Items(1)->URL, QStringLiteral("http://b.example/"));
    EXPECT_EQ(k->SSU, QStringLiteral("Stub"));
    EXPECT_GT(k->LU, 1);
}

TEST_F(KeywordJobs, FailedOrForeignPageLeavesTheItemUnchanged)
{
    browser.pages[QStringLiteral("http://engine.test/search?q=blocked")] = QStringLiteral("<html>captcha</html>");
    // "gone" has no page and fails to load, while "blocked" loads but holds no results. Neither
    // throws, and the values set beforehand must survive, so that a bad reply does not wipe
    // earlier figures.
    for (const QString &text : {QStringLiteral("gone"), QStringLiteral("blocked")}) {
        TKeywordItem *k = item(text);
        k->NOP = 77;
        k->KEI = 5;
        k->SSU = QStringLiteral("Before");
        analyzer.StartAnalyzeKeywords({k}, engine.get(), 10);
        EXPECT_EQ(k->NOP, 77) << text.toStdString();
        EXPECT_EQ(k->KEI, 5);
        EXPECT_EQ(k->SSU, QStringLiteral("Before"));
    }
}

TEST_F(KeywordJobs, CancelKeepsFinishedItems)
{
    browser.pages[QStringLiteral("http://engine.test/search?q=one")] = resultPage(QStringLiteral("4"), {"http://a/"});
    browser.pages[QStringLiteral("http://engine.test/search?q=one&p=1")] = resultPage(QStringLiteral("4"), {});
    browser.pages[QStringLiteral("http://engine.test/search?q=two")] = resultPage(QStringLiteral("8"), {"http://b/"});
    bool cancelled = false;
    // The job is stopped by this hook throwing. Setting the flag has no effect by itself until the
    // analyzer next calls it.
    analyzer.CheckAborted = [&] {
        if (cancelled)
            throw vx::SilentAbort();
    };
    // Cancels during the load of the second keyword, when the first is complete. The flag makes
    // CheckAborted throw, and cancel() ends the load in progress.
    browser.onLoad = [&](const QString &url, const std::function<void()> &cancel) {
        if (url.endsWith(QLatin1String("two"))) {
            cancelled = true;
            cancel();
        }
    };
    TKeywordItem *one = item(QStringLiteral("one"));
    TKeywordItem *two = item(QStringLiteral("two"));
    EXPECT_THROW(analyzer.StartAnalyzeKeywords({one, two}, engine.get(), 10), vx::SilentAbort);
    EXPECT_EQ(one->NOP, 4);
    EXPECT_NEAR(one->KEI, 62500, 1e-6);
    // The page for "two" would have given 8, so a zero shows that nothing from the interrupted
    // item was stored.
    EXPECT_EQ(two->NOP, 0);
    EXPECT_EQ(two->LU, 0);
}

TEST_F(KeywordJobs, DetectTopUrlsFollowsPagesUpToTheLimit)
{
    QStringList first, second;
    for (int i = 1; i <= 10; ++i)
        first << QStringLiteral("http://r%1.example/").arg(i);
    for (int i = 11; i <= 20; ++i)
        second << QStringLiteral("http://r%1.example/").arg(i);
    browser.pages[QStringLiteral("http://engine.test/search?q=seo+tools")] = resultPage(QStringLiteral("5"), first);
    browser.pages[QStringLiteral("http://engine.test/search?q=seo+tools&p=1")] = resultPage(QStringLiteral("5"), second, 11);
    // The first page supplies ten addresses and the second the remaining five, from r11 to r15.
    // The count of 5 stated on the pages does not cap the list, and no third page is registered
    // because none should be needed.
    const QStringList urls = analyzer.StartDetectTopURLs(QStringLiteral("seo tools"), engine.get(), 15);
    ASSERT_EQ(urls.size(), 15);
    EXPECT_EQ(urls.first(), QStringLiteral("http://r1.example/"));
    EXPECT_EQ(urls.last(), QStringLiteral("http://r15.example/"));

    // A failed load throws here, unlike in StartAnalyzeKeywords, which leaves the item alone and
    // carries on.
    EXPECT_THROW(analyzer.StartDetectTopURLs(QStringLiteral("missing"), engine.get(), 10), vx::Error);
}

TEST_F(KeywordJobs, ImportKeywordsWithoutMetaTagIsEmpty)
{
    browser.pages[QStringLiteral("http://site.example/")] = QStringLiteral("<html><head><title>t</title></head></html>");
    // A page that loads without the tag is a valid empty answer, while a page that cannot be
    // loaded is an error, so a caller can tell the two apart.
    EXPECT_TRUE(analyzer.StartImportKeywords({QStringLiteral("http://site.example/")}).isEmpty());
    EXPECT_THROW(analyzer.StartImportKeywords({QStringLiteral("http://down.example/")}), vx::Error);
}

TEST_F(KeywordJobs, TopUrlCountsAndLinkPopularity)
{
    browser.pages[QStringLiteral("http://a.example/")] =
        QStringLiteral("<html><head><title>SEO tools</title></head><body>seo is fun. Tools for seo.</body></html>");
    // The key is built with the function under test above, so it matches the address the analyzer
    // asks for down to the escapes. The count of three thousand million exceeds a 32-bit integer,
    // so LinkPop has to hold 64 bits.
    browser.pages[BuildLinkPopularityURL(engine.get(), QStringLiteral("http://a.example/"))] =
        resultPage(QStringLiteral("About 3,000,000,000 results"), {});
    TTopURLItem top;
    top.URL = QStringLiteral("http://a.example/");
    // Set beforehand to show that the analysis leaves this value alone.
    top.PRank = 4;
    analyzer.StartAnalyzeTopURLs({&top}, engine.get(), QStringLiteral("seo"));
    // Title and body are counted apart and in any letter case: "SEO" once in the title, "seo"
    // twice in the body.
    EXPECT_EQ(top.NTitle, 1);
    EXPECT_EQ(top.NDesc, 0);
    EXPECT_EQ(top.NBody, 2);
    EXPECT_EQ(top.LinkPop, 3000000000LL);
    EXPECT_EQ(top.PRank, 4);

    // Without an engine the link count is not asked for.
    TTopURLItem other;
    other.URL = QStringLiteral("http://a.example/");
    // Forgets the loads of the first run, so the single one counted below is the page itself.
    // LinkPop stays at -1, which keeps "not asked" distinct from a real count of 0.
    browser.loads.clear();
    analyzer.StartAnalyzeTopURLs({&other}, nullptr, QStringLiteral("seo"));
    EXPECT_EQ(browser.loads.size(), 1);
    EXPECT_EQ(other.LinkPop, -1);
}

TEST_F(KeywordJobs, SuggestionsBreadthFirstWithinLimits)
{
    analyzer.SuggestURL = QStringLiteral("http://127.0.0.1:9/");
    QStringList requests;
    // Replaces the download, so the address above only shapes the requests and is not contacted.
    // Each reply repeats the term and adds two longer ones, which would go on for ever without
    // limits.
    analyzer.Download = [&](const QString &url, QByteArray &data) {
        requests << url;
        QString query = QUrl(url).query();
        // QUrlQuery does not read a plus sign as a blank, so it is translated first. This must
        // precede decoding, so that an escaped plus in the term is kept.
        query.replace(QLatin1Char('+'), QLatin1Char(' '));
        const QString term = QUrlQuery(query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        data = QStringLiteral("[\"%1\",[\"%1\",\"%1 a\",\"%1 b\"]]").arg(term).toUtf8();
        return true;
    };
    const QStringList found = analyzer.GenGoogleKeywords(QStringLiteral("seo"), 100);
    // Six replies bring at most 12 new terms, far from the 100 allowed, so the number of requests
    // has a limit of its own. The starting term is not part of the result.
    EXPECT_EQ(requests.size(), 6);
    EXPECT_FALSE(found.contains(QStringLiteral("seo")));
    EXPECT_TRUE(found.contains(QStringLiteral("seo a b")));

    requests.clear();
    // The first reply gives two new terms and the second supplies the third, so no more than two
    // requests are needed.
    EXPECT_EQ(analyzer.GenGoogleKeywords(QStringLiteral("seo"), 3).size(), 3);
    EXPECT_LE(requests.size(), 2);

    // A failed download warns and goes on with the next entry.
    QStringList warnings;
    analyzer.Warning = [&](const QString &w) { warnings << w; };
    // The starting term is the only entry waiting, so its failure gives one warning and an empty
    // list instead of an exception.
    analyzer.Download = [&](const QString &, QByteArray &) { return false; };
    EXPECT_TRUE(analyzer.GenGoogleKeywords(QStringLiteral("seo"), 10).isEmpty());
    EXPECT_EQ(warnings.size(), 1);
}

} // namespace
