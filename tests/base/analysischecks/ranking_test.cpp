// Site rank, engine presence and the ranking checks: the formulas with the
// figures users see, and the checks on result pages a stand-in browser shows
// (pages that carry the engine's markers, pages that do not, next pages).
#include "ChecksTestSupport.h"

#include "analysis/ztChecksCompetitors.h"
#include "analysis/ztChecksEngines.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "platform/DateTime.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QFile>
#include <QImage>

#include <cmath>

using vx::test::ChecksFixture;
using vx::test::MapFetcher;

TEST(RankFormulas, LinkMetrics)
{
    TsviValueItem item;
    // Applying the rating to an item is what clamps it; the ratings themselves may exceed 100, as
    // the last domain figure shows.
    ApplyRating(&item, RateMozRank(6));
    EXPECT_EQ(item.Value(), 100); // 102, clamped
    EXPECT_EQ(item.Data, QStringLiteral("mozRank: 6.00"));
    EXPECT_EQ(RateMozRank(2.5).Value, 42); // 42.5 goes to the even neighbour
    // The domain figure is multiplied by 1.7 and mozRank by 17: 40 gives 68, 2.5 gives 42.5.
    EXPECT_EQ(RateDomainAuthority(40).Value, 68);
    EXPECT_EQ(*RateDomainAuthority(40).Data, QStringLiteral("Domain Authority: 40.00"));
    EXPECT_EQ(RateDomainAuthority(100).Value, 170);
    // Outside the accepted ranges nothing changes.
    for (const double out : {-1.0, 10.5, -7.0})
        EXPECT_TRUE(RateMozRank(out).Keep) << out;
    for (const double out : {-1.0, 100.5})
        EXPECT_TRUE(RateDomainAuthority(out).Keep) << out;
    // The lower limit is not 0: -0.5 still counts as a figure, while -1 is refused.
    EXPECT_FALSE(RateDomainAuthority(-0.5).Keep);
}

TEST(RankFormulas, TrafficRank)
{
    struct Case
    {
        qint64 rank;
        int value;
    };
    // The figures follow 100 / sqrt(log10(rank)), held to at most 100: rank 10,000 gives 100 / 2 =
    // 50 and rank 100 gives 100 / 1.41 = 71. Rank 1 has a logarithm of 0 and must not be divided
    // by it. Ranks of 0 and below mean 0 points, and the last rank is too large for 32 bits.
    const Case cases[] = {{1, 100}, {10, 100}, {100, 71}, {10000, 50}, {1000000, 41}, {0, 0}, {-3, 0}, {2, 100},
                          {3000000000LL, 32}};
    for (const Case &c : cases)
        EXPECT_EQ(TrafficRankValue(c.rank), c.value) << c.rank;
    EXPECT_EQ(*RateTrafficRank(12345).Data, QStringLiteral("Alexa Rank : 12345"));
}

TEST(RankFormulas, SiteAge)
{
    // A TDateTime counts days, with the time of day as the fraction, so plain subtraction gives an
    // age in days.
    const TDateTime now = 45000.25;
    EXPECT_EQ(SiteAgeValue(now - 1000, now), 100);
    // Parts of a point are cut, not rounded: 99.99 gives 99 and, below, 1.5 gives 1.
    EXPECT_EQ(SiteAgeValue(now - 999.9, now), 99);
    EXPECT_EQ(SiteAgeValue(now - 15, now), 1);
    EXPECT_EQ(SiteAgeValue(now - 25, now), 2); // a point more every ten days
    // A date in the future gives 0 and not a negative value.
    EXPECT_EQ(SiteAgeValue(now + 3, now), 0);

    // The search starts at the wbMeta marker. The link from 1999 stands before it and is passed
    // over; the first link after it counts, and the first eight digits of its time stamp are the
    // date.
    const TArchiveDate found = ParseArchiveCapture(QStringLiteral(
        "<a href=\"/web/19990101\">x</a><div id=\"wbMeta\"><p>Saved <a href=\"/web/20150228130500/x\">3 times</a>"));
    ASSERT_TRUE(found.Found && found.Valid);
    EXPECT_EQ(vx::toQDateTime(found.Date).date(), QDate(2015, 2, 28));
    // Without the marker a link is not taken for a capture, even if it carries a date.
    EXPECT_FALSE(ParseArchiveCapture(QStringLiteral("<a href=\"/web/20150228\">x</a>")).Found);
    // Found and Valid are separate: here the marker and the link are there, but the digits do not
    // form a date.
    const TArchiveDate bad = ParseArchiveCapture(QStringLiteral("<div id=\"wbMeta\"><a href=\"/web/2015ab01\">"));
    EXPECT_TRUE(bad.Found);
    EXPECT_FALSE(bad.Valid);
}

TEST(RankFormulas, RankingHits)
{
    const QString project = QStringLiteral("http://www.coffee.test/");
    QStringList results;
    // 160 results without the site, so that the cases can also place a hit beyond the first
    // hundred.
    for (int i = 0; i < 160; ++i)
        results << QStringLiteral("http://other%1.test/").arg(i);
    EXPECT_EQ(FindRankingHit(results, project).Index, -1);
    const TRating none = RateRankingHit(FindRankingHit(results, project), QStringLiteral("IDS_91"));
    EXPECT_EQ(none.Value, 0);
    EXPECT_EQ(*none.Data, QStringLiteral("No user URL found in the top 100 results"));

    struct Case
    {
        // The index counts from 0, while the text shows the position counted from 1.
        int index, value;
    };
    // The value is 100 minus the index, and never below 0: index 49 gives 51. The site matches
    // although the project has the www prefix and the result has a path.
    for (const Case c : {Case{0, 100}, Case{49, 51}, Case{149, 0}}) {
        // Every case changes its own copy, so each list holds exactly one hit.
        QStringList list = results;
        list[c.index] = QStringLiteral("http://coffee.test/shop");
        const TRankingHit hit = FindRankingHit(list, project);
        const TRating r = RateRankingHit(hit, QStringLiteral("IDS_91"));
        EXPECT_EQ(r.Value, c.value) << c.index;
        // Beyond the hundredth result the real position is kept.
        EXPECT_EQ(*r.Data, QStringLiteral("The top position is %1 (http://coffee.test/shop)").arg(c.index + 1));
    }
    // Matching does not depend on the scheme: both https results count for the http project.
    results[3] = results[7] = QStringLiteral("https://coffee.test/a");
    EXPECT_EQ(FindRankingHit(results, project).Hits, 2);
}

TEST(RankFormulas, QueryPause)
{
    // These settings are global, so they are saved here and put back at the end; otherwise the
    // pauses of later tests would change.
    const int min = g_MinDelayQuery, max = g_MaxDelayQuery;
    auto random = QueryPauseRandom();
    QList<int> bounds;
    QueryPauseRandom() = [&bounds](int ABound) {
        bounds << ABound;
        // Returns the highest number the bound allows, so the longest possible pause is measured.
        return ABound - 1;
    };
    g_MinDelayQuery = 2000;
    g_MaxDelayQuery = 5000;
    // The bound is 5,000 - 2,000 + 1,000 = 4,000, and the number drawn lies below it.
    EXPECT_EQ(QueryPauseMs(), 2000 + 3999); // 0 .. max - min + 999
    g_MaxDelayQuery = 0; // below the minimum
    // With the maximum below the minimum the bound becomes 1. Only 0 can be drawn then, and the
    // pause is exactly the minimum.
    EXPECT_EQ(QueryPauseMs(), 2000);
    EXPECT_EQ(bounds, (QList<int>{4000, 1}));
    // The replacement holds a reference to the local list, so it has to go before the test
    // returns.
    QueryPauseRandom() = random;
    g_MinDelayQuery = min;
    g_MaxDelayQuery = max;
}

// Scheme, www prefix and path are removed. The bare host is asked for twice, as a quoted phrase
// and as a site filter.
TEST(RankFormulas, SitePresenceQuery)
{
    EXPECT_EQ(SitePresenceKeyword(QStringLiteral("https://www.coffee.test/shop")),
              QStringLiteral("\"coffee.test\" site:coffee.test"));
}

namespace {

// A data module whose engine "Google" (and the others the checks name) show
// result pages of a stand-in host: results after <li class="r">, between
// <ol id="results"> and </ol>, the count after <p id="count">.
class RankingChecks : public ChecksFixture
{
protected:
    // Prepares a project with one keyword and a set of engines whose pages come from memory. The
    // data module has to exist first, since the engines are reached through it.
    void SetUp() override
    {
        ChecksFixture::SetUp();
        ASSERT_TRUE(DM);
        m_min = g_MinDelayQuery;
        m_max = g_MaxDelayQuery;
        // Equal limits alone do not remove the pause, because up to 999 ms are added at random.
        // The random source is therefore replaced too, by one that returns 0.
        g_MinDelayQuery = g_MaxDelayQuery = 0;
        m_random = QueryPauseRandom();
        QueryPauseRandom() = [](int) { return 0; };
        run.Fetcher = &pages;
        for (const char *name : {"Google", "Yahoo", "Bing", "Ask.com"})
            engine(QString::fromLatin1(name));
        project.URL = QStringLiteral("http://coffee.test/");
        project.PrimaryEngines = QStringLiteral("Google");
        project.SetPrimaryKeyword(QStringLiteral("coffee"));
        // Fills the competitor list anew from the settings above. Entry 0 is the project's own
        // page, so counts in the tests are one higher than the number of competitors.
        project.InitTop10();
    }
    // Puts the global pause settings back for the tests that follow in the same process.
    void TearDown() override
    {
        QueryPauseRandom() = m_random;
        g_MinDelayQuery = m_min;
        g_MaxDelayQuery = m_max;
    }

    // Finds the engine by name, or adds it, and overwrites its settings with those of the made-up
    // result pages. The collection keeps the object. Calling it again returns the same entry,
    // which the presence test uses to get at the engines.
    TEngineInfo *engine(const QString &AName)
    {
        TEnginesCollection *engines = DM->RankEngines->Engines();
        const int i = engines->Find(AName);
        TEngineInfo *e = i >= 0 ? engines->Items(i) : engines->Add();
        const QString base = QStringLiteral("http://") + AName.toLower() + QStringLiteral(".engine");
        e->Text = AName;
        e->URL = base + QStringLiteral("/search?q=$SEARCHTERM");
        // The offset of the next page takes the place of $PERPAGE; with ten results per page the
        // second page has start=10.
        e->URLNext = base + QStringLiteral("/search?q=$SEARCHTERM&start=$PERPAGE");
        e->TitleBegin = QStringLiteral("<li class=\"r\">");
        e->MatchesStart = QStringLiteral("<ol id=\"results\">");
        e->MatchesEnd = QStringLiteral("</ol>");
        e->NumberStart = QStringLiteral("<p id=\"count\">");
        e->TitleEnd.clear();
        e->ResultsPerPage = 10;
        e->StartNextMatches = 1;
        e->ResetCounter = false;
        e->MaxAllowedMatches = 0;
        e->Params()->Clear();
        return e;
    }
    // Builds a page with all markers, even for an empty list. That makes an empty page a valid
    // answer without results, unlike a page that lacks the markers.
    static QString resultPage(const QStringList &AURLs)
    {
        QString page = QStringLiteral("<html><body><p id=\"count\">About 1,000 results</p><ol id=\"results\">");
        for (const QString &url : AURLs)
            page += QStringLiteral("<li class=\"r\"><a href=\"%1\">result</a></li>").arg(url);
        return page + QStringLiteral("</ol></body></html>");
    }
    // Ten results per page for the keyword; the site at the 1-based
    // position AHit (0: nowhere); APages pages, then an empty one.
    void serve(const QString &AEngine, const QString &AKeyword, int APages, int AHit)
    {
        // Pages are looked up by their full address, so the keyword has to be encoded the way the
        // query encodes it.
        const QString base = QStringLiteral("http://") + AEngine.toLower() + QStringLiteral(".engine/search?q=")
                             + vx::searchTermForQuery(AKeyword);
        // One round more than APages: the inner loop is skipped in the last one, which yields the
        // empty page at the end.
        for (int p = 0; p <= APages; ++p) {
            QStringList urls;
            for (int i = 1; p < APages && i <= 10; ++i) {
                // Position 50 comes from p = 4 and i = 10, the last result of the fifth page.
                const int position = p * 10 + i;
                urls << (position == AHit ? QStringLiteral("http://www.coffee.test/beans")
                                          : QStringLiteral("http://r%1.test/").arg(position));
            }
            // Only the first page has no offset; the page with p = 4 is stored under start=40.
            pages.pages.insert(p == 0 ? base : base + QStringLiteral("&start=%1").arg(p * 10), resultPage(urls));
        }
    }

    TDM dm;
    // Answers each address from a map, or with the default page if one is set, and records which
    // addresses were asked for.
    MapFetcher pages;
    std::function<int(int)> m_random;
    int m_min = 0, m_max = 0;
};

} // namespace

TEST_F(RankingChecks, PrimaryKeywordFoundOnTheFifthPage)
{
    project.MaxTop100 = 100;
    serve(QStringLiteral("Google"), QStringLiteral("coffee"), 10, 50);
    analyze(1537);
    TsviValueItem *check = item(1537);
    EXPECT_EQ(check->Status, visCompleted) << check->Data.toStdString();
    // Position 50 has index 49: 100 - 49 = 51.
    EXPECT_EQ(check->Value(), 51);
    EXPECT_EQ(check->Data, QStringLiteral("The top position is 50 (http://www.coffee.test/beans)"));
    EXPECT_EQ(check->RecCase, 1);
    EXPECT_EQ(project.Summary()->Keyword, QStringLiteral("coffee"));
    // The competitor list takes the first ten results.
    ASSERT_EQ(project.Top10Items()->Count(), 11);
    EXPECT_TRUE(project.Top10Items()->Items(1)->URL.startsWith(QLatin1String("http://r1.test")));
    EXPECT_EQ(project.Summary()->Top10()->Count(), 10);
    const QByteArray top100 = vx::test::readFile(TAnalysisRun::DataFolder(&project) + QStringLiteral("top100.txt"));
    // One line per result. Reading does not stop at the hit on position 50 but goes on to the
    // limit of 100.
    EXPECT_EQ(top100.count('\n'), 100);
}

TEST_F(RankingChecks, HitBeyondTheHundredthResultKeepsItsPosition)
{
    // With the limit of 100 used above, the fifteenth page would lie outside the range that is
    // read.
    project.MaxTop100 = 200;
    serve(QStringLiteral("Google"), QStringLiteral("coffee"), 20, 150);
    analyze(1537);
    EXPECT_EQ(item(1537)->Value(), 0);
    EXPECT_EQ(item(1537)->Data, QStringLiteral("The top position is 150 (http://www.coffee.test/beans)"));
}

TEST_F(RankingChecks, PageThatSaysNothingFoundIsNotFound)
{
    // In manual mode the results must not fill the competitor list, so it keeps only the project's
    // own page.
    project.CompetitorMode = cmManual;
    serve(QStringLiteral("Google"), QStringLiteral("coffee"), 0, 0); // one empty result page
    analyze(1537);
    // The page has its markers but no results. That is a real answer, so the check completes with
    // 0 instead of failing.
    EXPECT_EQ(item(1537)->Status, visCompleted);
    EXPECT_EQ(item(1537)->Value(), 0);
    EXPECT_EQ(item(1537)->Data, QStringLiteral("No user URL found in the top 100 results"));
    EXPECT_EQ(project.Top10Items()->Count(), 1) << "a manual list is left alone";
}

TEST_F(RankingChecks, BlockedOrUnknownResultPagesFailTheQuery)
{
    struct Case
    {
        const char *name;
        QString page;
        const char *data;
    };
    const Case cases[] = {
        {"captcha", QStringLiteral("<html><form id=\"captcha-form\">Are you a robot?</form></html>"),
         "Google answered with a captcha page: the query was blocked."},
        {"changed layout", QStringLiteral("<html><div class=\"new-results\">...</div></html>"),
         "Result page not recognised: the page Google sent carries none of its result markers (a block page, or "
         "the engine changed its pages)."},
        {"empty", QString(),
         "Result page not recognised: the page Google sent carries none of its result markers (a block page, or "
         "the engine changed its pages)."},
    };
    for (const Case &c : cases) {
        // With no stored pages left, every query gets the default page of the case.
        pages.pages.clear();
        pages.defaultPage = c.page;
        // Plays the value of an earlier run. A failed query says nothing about the rank, so the
        // value must survive.
        item(1537)->SetValue(64);
        // Emptied first, so that the count at the end shows whether an unusable page added
        // competitors.
        project.Summary()->Top10()->Clear();
        analyze(1537);
        EXPECT_EQ(item(1537)->Status, visFailed) << c.name;
        EXPECT_EQ(item(1537)->Value(), 64) << c.name;
        EXPECT_EQ(item(1537)->Data, QString::fromUtf8(c.data)) << c.name;
        EXPECT_EQ(project.Summary()->Top10()->Count(), 0) << c.name;
    }
}

TEST_F(RankingChecks, BlockAfterTheHitStillRanks)
{
    // This also stores an empty second page, which the insert below replaces under the same
    // address.
    serve(QStringLiteral("Google"), QStringLiteral("coffee"), 1, 3);
    // The second page is a block page instead of the empty end.
    pages.pages.insert(QStringLiteral("http://google.engine/search?q=coffee&start=10"),
                       QStringLiteral("<html>blocked</html>"));
    analyze(1537);
    EXPECT_EQ(item(1537)->Status, visCompleted);
    // The hit on position 3 was read before the block, so it counts: 100 - 2 = 98.
    EXPECT_EQ(item(1537)->Value(), 98);
}

TEST_F(RankingChecks, MissingKeywordOrEngineShowsItsMessage)
{
    project.SetPrimaryKeyword(QString());
    analyze(1537);
    EXPECT_EQ(item(1537)->Status, visFailed);
    EXPECT_EQ(item(1537)->Data, QStringLiteral("No primary keyword is defined for the current project."));
    project.SetPrimaryKeyword(QStringLiteral("coffee"));
    // No engine has this name, so the lookup fails although a keyword is set.
    project.PrimaryEngines = QStringLiteral("Nowhere");
    analyze(1537);
    EXPECT_EQ(item(1537)->Data, QStringLiteral("The primary search engine does not support the query type."));
    TEnginesCollection *engines = DM->RankEngines->Engines();
    // Check 1541 asks this engine, so its entry has to be removed to reach the message for a
    // missing engine.
    engines->Delete(engines->Find(QStringLiteral("Ask.com")));
    analyze(1541);
    EXPECT_EQ(item(1541)->Status, visFailed);
    EXPECT_EQ(item(1541)->Data, QStringLiteral("The engine does not support the query type."));
}

TEST_F(RankingChecks, WithoutKeywordsTheKeywordChecksFailInsteadOfRatingZero)
{
    // Both sources of keywords are emptied: some checks need the primary keyword, others the list.
    project.SetPrimaryKeyword(QString());
    project.Keywords()->Clear();
    struct Case
    {
        int id;
        const char *data;
    } cases[] = {
        {1537, "No primary keyword is defined for the current project."},
        {1538, "No keywords are defined for the current project."},
        {1541, "No keywords are defined for the current project."},
        {1813, "No primary keyword is defined for the current project."},
        {1863, "No primary keyword is defined for the current project."},
    };
    for (const Case &c : cases) {
        analyze(c.id);
        EXPECT_EQ(item(c.id)->Status, visFailed) << c.id;
        EXPECT_EQ(item(c.id)->Data, QString::fromUtf8(c.data)) << c.id;
        // The check must not count as done, or a missing setting would pass for a bad rank.
        EXPECT_FALSE(item(c.id)->Ready) << c.id;
    }
    // The keyword is tested before any page is fetched.
    EXPECT_TRUE(pages.loaded.isEmpty()) << "no query without a keyword";
}

TEST_F(RankingChecks, FirstFiveKeywordsInOneEngine)
{
    const QStringList keywords = {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("k4"),
                                  QStringLiteral("k5"), QStringLiteral("k6"), QStringLiteral("k7")};
    // Seven keywords are added but only the first five are used; no pages are stored for the last
    // two.
    for (const QString &k : keywords)
        project.Keywords()->Add(k);
    // This limit turns up as "top 10 results" in the text of a keyword without a hit, so one page
    // per keyword is enough.
    project.SetMaxRankPages(10);
    serve(QStringLiteral("Bing"), QStringLiteral("k1"), 1, 1);
    serve(QStringLiteral("Bing"), QStringLiteral("k2"), 1, 0);
    serve(QStringLiteral("Bing"), QStringLiteral("k3"), 1, 5);
    serve(QStringLiteral("Bing"), QStringLiteral("k4"), 1, 10);
    serve(QStringLiteral("Bing"), QStringLiteral("k5"), 1, 0);
    analyze(1540);
    TsviValueItem *check = item(1540);
    ASSERT_EQ(check->SubItems()->Count(), 5);
    EXPECT_EQ(node(1540)->Children.size(), 5u);
    QList<int> values;
    for (int i = 0; i < 5; ++i)
        values << check->SubItems()->Items(i)->Value();
    // Positions 1, 5 and 10 give 100, 96 and 91; the two keywords without a hit give 0.
    EXPECT_EQ(values, (QList<int>{100, 0, 96, 91, 0}));
    // 287 / 5 = 57.4. Keywords without a hit count in the mean.
    EXPECT_EQ(check->Value(), 57); // their mean
    EXPECT_EQ(check->SubItems()->Items(1)->Data, QStringLiteral("No user URL found in the top 10 results"));
    EXPECT_EQ(check->Data, QStringLiteral("Total 3 user URLs found in the search results"));
    // The addresses really asked for show that the sixth and seventh keywords were dropped before
    // the query, not just left out of the result.
    for (const QString &url : pages.loaded)
        EXPECT_FALSE(url.contains(QLatin1String("q=k6")) || url.contains(QLatin1String("q=k7"))) << url.toStdString();
}

TEST_F(RankingChecks, BlockedEngineLeavesTheLastKeywordResultsStanding)
{
    project.Keywords()->Add(QStringLiteral("k1"));
    project.Keywords()->Add(QStringLiteral("k2"));
    serve(QStringLiteral("Yahoo"), QStringLiteral("k1"), 1, 2);
    serve(QStringLiteral("Yahoo"), QStringLiteral("k2"), 1, 0);
    analyze(1539);
    ASSERT_EQ(item(1539)->SubItems()->Count(), 2);
    const int before = item(1539)->Value();

    // From here on each query gets the block page, while the sub-items of the first run are still
    // there.
    pages.pages.clear();
    pages.defaultPage = QStringLiteral("<html>captcha</html>");
    analyze(1539);
    EXPECT_EQ(item(1539)->Status, visFailed);
    // A successful run replaces the sub-items; a blocked one must keep them and the value, and
    // only the status tells of the failure.
    EXPECT_EQ(item(1539)->SubItems()->Count(), 2);
    EXPECT_EQ(item(1539)->Value(), before);
}

TEST_F(RankingChecks, EnginePresenceQueriesOnlyEnginesNotFound)
{
    TEngineInfo *google = engine(QStringLiteral("Google"));
    TEngineInfo *bing = engine(QStringLiteral("Bing"));
    TEngineInfo *yahoo = engine(QStringLiteral("Yahoo"));
    // The DBID ties an engine to the submission record with the same ID.
    google->DBID = 9001;
    bing->DBID = 9002;
    yahoo->DBID = 9003;
    const auto record = [this](int AID, TIndexStatus AStatus) {
        TEngineSubmissionItem *r = project.EngineSubmissionItems()->Add();
        r->ID = AID;
        r->Name = QStringLiteral("engine %1").arg(AID);
        r->IndexStatus = AStatus;
        return r;
    };
    TEngineSubmissionItem *found = record(9001, isNotFound);
    TEngineSubmissionItem *unknown = record(9002, isUnknown);
    TEngineSubmissionItem *blocked = record(9003, isNotFound);
    // No engine has the ID 9999, so this record cannot be queried.
    TEngineSubmissionItem *noTemplate = record(9999, isNotFound);
    // The tree is built again now that the project has its four records.
    tree.Build(project.AnalysisItem(), {&project, false, nullptr});

    const QString query = vx::searchTermForQuery(SitePresenceKeyword(project.URL));
    // The site is the second result here. Any place in the list is enough, since presence is asked
    // for and not rank.
    pages.pages.insert(QStringLiteral("http://google.engine/search?q=") + query,
                       resultPage({QStringLiteral("http://a.test/"), QStringLiteral("http://www.coffee.test/")}));
    pages.pages.insert(QStringLiteral("http://yahoo.engine/search?q=") + query, QStringLiteral("<html>captcha</html>"));
    analyze(1025);

    EXPECT_EQ(found->IndexStatus, isFound);
    // Stays as it was, because only records marked as not found are queried.
    EXPECT_EQ(unknown->IndexStatus, isUnknown);
    // A block proves nothing, so the earlier status stays.
    EXPECT_EQ(blocked->IndexStatus, isNotFound);
    // A record without an engine to ask loses its "not found", as nothing can confirm it.
    EXPECT_EQ(noTemplate->IndexStatus, isUnknown);
    for (const QString &url : pages.loaded)
        EXPECT_FALSE(url.startsWith(QLatin1String("http://bing.engine"))) << "an unknown engine is not asked";
    const TsviValueItems *subs = item(1025)->SubItems();
    ASSERT_EQ(subs->Count(), 4);
    // Sub-items follow the order of the records, so index 2 is the blocked Yahoo query.
    EXPECT_EQ(subs->Items(2)->Status, visFailed);
    EXPECT_TRUE(subs->Items(2)->Data.contains(QLatin1String("captcha"))) << subs->Items(2)->Data.toStdString();
    EXPECT_EQ(item(1025)->Status, visCompleted) << "one engine's failure does not fail the check";
}

TEST_F(RankingChecks, CompetitorPagesOfTheManualList)
{
    project.CompetitorMode = cmManual;
    project.CompetitorURLs()->Add(QStringLiteral("http://c1.test/"));
    project.CompetitorURLs()->Add(QStringLiteral("http://c2.test/"));
    project.CompetitorURLs()->Add(QStringLiteral("http://c3.test/"));
    pages.pages.insert(QStringLiteral("http://c1.test/"), QStringLiteral("<html><title>One</title></html>"));
    pages.pages.insert(QStringLiteral("http://c3.test/"), QStringLiteral("<html><title>Three \u00e9</title></html>"));
    // The second address is made to fail, to show that the pages after it are still loaded.
    pages.failing << QStringLiteral("http://c2.test/");
    pages.drawPages = true;
    // The list was first set up before the manual addresses existed, so it has to be filled again.
    project.InitTop10();
    PrepareTop10Pages(run, item(1536));
    // The page that failed keeps its place in the list and is only marked as not loaded.
    ASSERT_EQ(project.Top10Items()->Count(), 4);
    EXPECT_EQ(project.Top10Items()->Items(1)->Title, QStringLiteral("One"));
    EXPECT_FALSE(project.Top10Items()->Items(2)->Loaded());
    EXPECT_EQ(project.Top10Items()->Items(3)->Title, QStringLiteral("Three \u00e9"));
    const QString folder = TAnalysisRun::DataFolder(&project);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("top_1.html")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("top_2.html")));
    // Files are numbered by the place in the list, not by the count of loaded pages, so the third
    // page stays number 3 after a failure.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("top_3.html")));
    const QImage thumbnail(folder + QStringLiteral("top_3.jpg"));
    EXPECT_EQ(thumbnail.size(), QSize(160, 120));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("top_2.jpg")));
    // The summary leaves out the project's own page but counts the competitor that failed to load.
    EXPECT_EQ(project.Summary()->Top10()->Count(), 3);

    // Without competitors only the home page is left.
    project.CompetitorMode = cmNone;
    PrepareTop10Pages(run, item(1536));
    // The old competitors must be removed from the list as well as from the summary, or they would
    // still be compared.
    EXPECT_EQ(project.Top10Items()->Count(), 1);
    EXPECT_EQ(project.Summary()->Top10()->Count(), 0);
}
