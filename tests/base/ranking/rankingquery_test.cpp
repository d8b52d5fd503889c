// The ranking check against a stand-in browser that serves a small engine's
// result pages: query order, hits, pages, proxies, pauses, stops, captchas.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztRankingData.h"
#include "core/ztUtilsExt.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "ranking/ztRankingQuery.h"
#include "support/TestEnv.h"
#include "web/ztRankEngines_v7.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Serves every query: results[n] stands at position n + 1, ten a page.
class FakeBrowser : public TRankingBrowser
{
public:
    QStringList results;
    QStringList deadProxies;      // their home-page loads fail
    QString captchaKeyword;       // its first page is a captcha page
    QStringList failingURLs;      // loads that fail (each time)
    int failuresLeft = 0;         // result-page loads that fail before one works
    // Runs after the load is logged and before the failure checks, so a test can act in the middle
    // of a load.
    std::function<void(const QString &url, const std::function<void()> &cancel)> onLoad;

    QStringList loads;            // "<proxy or ->" + " " + url
    QString proxy;

    // Logs first, then calls the hook, then decides whether the load fails. A load that throws
    // leaves m_source at the page loaded before, so the source is worth reading only after a load
    // that returned.
    void NavigateAndWait(const QString &AUrl, const std::function<void()> &ACheckCancel) override
    {
        loads << (proxy.isEmpty() ? QStringLiteral("-") : proxy) + QLatin1Char(' ') + AUrl;
        if (onLoad)
            onLoad(AUrl, ACheckCancel);
        if (failingURLs.contains(AUrl) || (isHome(AUrl) && deadProxies.contains(proxy)))
            throw vx::Error(QStringLiteral("The connection failed (Code 12029)"));
        // Result pages alone spend this countdown; a home-page load neither fails by it nor lowers
        // it. With failuresLeft = 1 the first result load throws and its repeat succeeds.
        if (!isHome(AUrl) && failuresLeft > 0) {
            --failuresLeft;
            throw vx::Error(QStringLiteral("Web browser timeout expired!"));
        }
        m_source = isHome(AUrl) ? QStringLiteral("<html>home</html>") : pageFor(AUrl);
    }
    QString GetDocumentSource() override { return m_source; }
    // A line that ParseProxyAddress refuses leaves the previous proxy in place. An accepted line
    // is stored whole, not as host and port, so deadProxies and loads can be compared with the
    // ProxyList text.
    bool SetProxy(const QString &AProxy) override
    {
        QString host;
        quint16 port = 0;
        if (!ParseProxyAddress(AProxy, host, port))
            return false;
        proxy = AProxy;
        return true;
    }
    void ClearProxy() override { proxy.clear(); }

    // Keeps the log entries whose URL part, the text after the first space, is not the home page.
    // Failed attempts are included because NavigateAndWait logs before it throws.
    QStringList resultLoads() const
    {
        QStringList out;
        for (const QString &l : loads)
            if (!isHome(l.section(QLatin1Char(' '), 1)))
                out << l;
        return out;
    }

    static bool isHome(const QString &url) { return url == QLatin1String("http://engine.test/"); }

private:
    // The page number comes from p, which the first page's address does not have; the empty value
    // converts to 0. With 35 results p=3 gives r31 to r35, and p=4 gives a list without entries.
    QString pageFor(const QString &url) const
    {
        const QUrlQuery query(QUrl(url).query());
        // The captcha page carries a result link on the project's host inside the list tags, so a
        // run that took it for a result page would report position 1 instead of failing.
        if (!captchaKeyword.isEmpty() && query.queryItemValue(QStringLiteral("q")) == captchaKeyword)
            return QStringLiteral("<html><form id=\"captcha-form\"><ol><li id=\"r1\"><a href=\"http://site.example/\">"
                                  "</a></li></ol></form></html>");
        const int page = query.queryItemValue(QStringLiteral("p")).toInt();
        QString html = QStringLiteral("<html><body><ol>");
        for (int i = page * 10; i < qMin(int(results.size()), page * 10 + 10); ++i)
            html += QStringLiteral("<li id=\"r%1\"><a href=\"%2\">result</a></li>").arg(i + 1).arg(results.at(i));
        return html + QStringLiteral("</ol></body></html>");
    }

    QString m_source;
};

// The addresses, tags and page size here must agree with what FakeBrowser serves: HomeURL with
// isHome, and the id pattern, the list tags and ten results a page with pageFor.
std::unique_ptr<TEngineInfo> stubEngine(const QString &name = QStringLiteral("Stub"))
{
    auto e = std::make_unique<TEngineInfo>();
    e->Text = name;
    e->URL = QStringLiteral("http://engine.test/search?q=$SEARCHTERM");
    e->URLNext = QStringLiteral("http://engine.test/search?q=$SEARCHTERM&p=$PERPAGE");
    e->HomeURL = QStringLiteral("http://engine.test/");
    e->TitleBegin = QStringLiteral("id=\"r*\"");
    e->MatchesStart = QStringLiteral("<ol>");
    e->MatchesEnd = QStringLiteral("</ol>");
    e->ResultsPerPage = 10;
    e->Params()->SetList({QStringLiteral("1")}); // next pages numbered 1, 2, ...
    return e;
}

QStringList numbered(int count, const QString &host = QStringLiteral("other.example"))
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("http://%1/page%2").arg(host).arg(i);
    return out;
}

// Wires a project, an engine and a run to FakeBrowser. A test sets the browser's answers, builds a
// query list with queriesFor, hands it to execute, and then looks at the queries, the load log and
// the history file.
class RankingQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        // Home and query pauses get different lengths so that the tests can tell them apart. With
        // minimum equal to maximum and a random value of 0, PauseLength gives exactly 100 or 5000.
        g_MinDelayHome = 100;
        g_MaxDelayHome = 100;
        g_MinDelayQuery = 5000;
        g_MaxDelayQuery = 5000;
        project.URL = QStringLiteral("http://www.site.example/");
        project.UserURLs()->Add(project.URL);
        engines.push_back(stubEngine());
        run.Random = [](int) { return 0; };
        run.Sleep = [this](int ms, const std::function<bool()> &) { pauses << ms; };
        historyFile = env.path(QStringLiteral("Analysis/ranking.cds"));
        projectFile = env.path(QStringLiteral("site.sit"));
    }
    void TearDown() override
    {
        ProxyList.clear();
        RestoreDefaultGlobalSettings();
        vx::resetClock();
    }

    // Each call adds a new history item to the project, so a test can run several times without
    // mixing the queries. The engines are passed as plain pointers and stay owned by the fixture.
    TEngineQueryItems *queriesFor(const QStringList &keywords)
    {
        TEngineQueryItems *queries = project.RankHistoryItems()->Add()->Queries();
        QList<TEngineInfo *> list;
        for (const auto &e : engines)
            list << e.get();
        BuildQueryList(queries, keywords, list);
        return queries;
    }
    TRankingQueryRun::Result execute(TEngineQueryItems *queries)
    {
        return run.Execute(&project, projectFile, queries, historyFile);
    }
    QList<TRankingData::Record> history(const QString &keyword, const QString &engine = QStringLiteral("Stub"))
    {
        return TRankingData::ReadRecords(historyFile, keyword, engine);
    }

    vx::test::TestEnv env;
    TZTProject project;
    std::vector<std::unique_ptr<TEngineInfo>> engines;
    FakeBrowser browser;
    TRankingData data;
    // Takes the addresses of browser and data, which are declared before it and so are built
    // earlier and destroyed later.
    TRankingQueryRun run{&browser, &data};
    QList<int> pauses;
    QString historyFile, projectFile;
};

} // namespace

TEST_F(RankingQuery, KeywordByKeywordEachOverAllEngines)
{
    engines.clear();
    for (const char *name : {"E1", "E2", "E3"})
        engines.push_back(stubEngine(QString::fromLatin1(name)));
    engines[1]->StartNextMatches = 1.5;
    TEngineQueryItems *queries = queriesFor({QStringLiteral("k1"), QStringLiteral("k2")});
    QStringList order;
    for (int i = 0; i < queries->Count(); ++i) {
        const TEngineQueryItem *q = queries->Items(i);
        order << q->Keyword + QLatin1Char('/') + q->Engine;
        EXPECT_EQ(q->Status, tsPending);
        EXPECT_EQ(q->EngineInfo->Text, q->Engine);
        EXPECT_EQ(q->CurrentPage, q->EngineInfo->StartNextMatches);
    }
    EXPECT_EQ(order, (QStringList{"k1/E1", "k1/E2", "k1/E3", "k2/E1", "k2/E2", "k2/E3"}));
}

TEST_F(RankingQuery, ResultsOnTheProjectsHostsAreHits)
{
    struct Case
    {
        const char *name;
        QStringList userURLs;
        QStringList results;
        QStringList hits;     // the query's URLs entries
        int records;          // history records of the run
    };
    // The first case also rules out plain prefix matching: site.example.evil begins with the
    // project's host but is another host, so only positions 2 and 3 are hits.
    const QList<Case> cases = {
        {"www on the project side, bare host and capitals in the results",
         {"http://www.site.example/"},
         {"http://other.example/", "http://site.example/a", "http://SITE.Example/b", "http://site.example.evil/"},
         {"2=http://site.example/a ", "3=http://SITE.Example/b "},
         2},
        {"a non-ASCII host matches its Punycode form",
         {"http://bücher.example/"},
         {"http://other.example/", "http://xn--bcher-kva.example/shop"},
         {"2=http://xn--bcher-kva.example/shop "},
         1},
        {"two project URLs on one host give two hits per result, one record per URL",
         {"http://site.example/", "http://www.site.example/shop"},
         {"http://www.site.example/x"},
         {"1=http://www.site.example/x ", "1=http://www.site.example/x "},
         1},
        {"no result on the project's hosts", {"http://site.example/"}, {"http://a.example/", "http://b.example/"}, {}, 0},
        {"an engine without results", {"http://site.example/"}, {}, {}, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        // All cases write to the same history file, so each uses its own keyword; otherwise the
        // record count could include earlier cases.
        const QString keyword = QStringLiteral("kw%1").arg(++n);
        project.UserURLs()->SetList(c.userURLs);
        browser.results = c.results;
        TEngineQueryItems *queries = queriesFor({keyword});
        const TRankingQueryRun::Result result = execute(queries);
        const TEngineQueryItem *q = queries->Items(0);
        EXPECT_TRUE(result.Succeeded()) << c.name << ": " << result.Errors.join('\n').toStdString();
        EXPECT_EQ(q->Status, tsCompleted) << c.name;
        EXPECT_EQ(q->URLs()->List(), c.hits) << c.name;
        // The expected top position is the number before the equals sign of the first expected
        // hit, 2 in the first case. Without hits it is 0, which here means not found and not a
        // failure.
        EXPECT_EQ(q->TopPosition, c.hits.isEmpty() ? 0 : c.hits.first().section('=', 0, 0).toInt()) << c.name;
        EXPECT_EQ(q->TotalFound, c.results.size()) << c.name;
        EXPECT_EQ(history(keyword).size(), c.records) << c.name;
    }
}

TEST_F(RankingQuery, ResultLimitDecidesHowManyPagesAreLoaded)
{
    // Thirty-five results fill three pages and half of a fourth. Index 22 is position 23, on the
    // third page, so a limit of 10 does not reach it.
    browser.results = numbered(35);
    browser.results[22] = QStringLiteral("http://site.example/found");
    struct Case
    {
        // Counts results, not pages: 30 loads three pages of ten. At 100 the pages give 10, 10, 10
        // and 5 results and the fifth is empty, which makes five loads and a total of 35.
        int maxRankPages;
        int pagesLoaded;
        int totalFound;
        int topPosition;
    };
    // Short of the limit, the engine says it has no more by an empty page.
    const Case cases[] = {{10, 1, 10, 0}, {30, 3, 30, 23}, {100, 5, 35, 23}};
    int n = 0;
    for (const Case &c : cases) {
        project.SetMaxRankPages(c.maxRankPages);
        browser.loads.clear();
        TEngineQueryItems *queries = queriesFor({QStringLiteral("limit%1").arg(++n)});
        execute(queries);
        EXPECT_EQ(browser.resultLoads().size(), c.pagesLoaded) << c.maxRankPages;
        EXPECT_EQ(queries->Items(0)->TotalFound, c.totalFound) << c.maxRankPages;
        EXPECT_EQ(queries->Items(0)->TopPosition, c.topPosition) << c.maxRankPages;
    }
    // Every page but the last asks for a pause; the home page for one too.
    EXPECT_TRUE(pauses.contains(100));
    EXPECT_TRUE(pauses.contains(5000));
}

TEST_F(RankingQuery, ProxiesTakeTurnsAfterTheirQuota)
{
    g_ProxyActivate = true;
    // Each query finds an empty first page and so loads one result page. With a quota of 2, eight
    // queries use the proxies as 1, 1, 2, 2, 3, 3 and then start again at the first.
    g_ProxyMaxRequests = 2;
    ProxyList = {QStringLiteral("10.0.0.1:8080"), QStringLiteral("10.0.0.2:8080"), QStringLiteral("10.0.0.3:8080")};
    TEngineQueryItems *queries = queriesFor(
        {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3"), QStringLiteral("q4"), QStringLiteral("q5"),
         QStringLiteral("q6"), QStringLiteral("q7"), QStringLiteral("q8")});
    EXPECT_TRUE(execute(queries).Succeeded());
    QStringList used, homes;
    for (const QString &load : browser.loads) {
        const QString proxy = load.section(' ', 0, 0).section('.', 3, 3).section(':', 0, 0);
        if (FakeBrowser::isHome(load.section(' ', 1)))
            homes << proxy;
        else
            used << proxy;
    }
    EXPECT_EQ(used, (QStringList{"1", "1", "2", "2", "3", "3", "1", "1"}));
    // The home page is loaded only when the next proxy is taken.
    EXPECT_EQ(homes, (QStringList{"1", "2", "3", "1"}));
}

TEST_F(RankingQuery, DeadAndMalformedProxiesAreNotKept)
{
    g_ProxyActivate = true;
    g_ProxyMaxRequests = 30;
    ProxyList = {QStringLiteral("10.0.0.1:8080"), QStringLiteral("http://10.0.0.9:80"), QStringLiteral("10.0.0.2:3128")};
    browser.deadProxies = {QStringLiteral("10.0.0.1:8080"), QStringLiteral("10.0.0.2:3128")};
    TEngineQueryItems *queries = queriesFor({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_TRUE(execute(queries).Succeeded());
    // Each query tries every proxy (the malformed line is refused without a
    // load), then runs over the system's connection.
    const QString home = QStringLiteral(" http://engine.test/");
    // The proxies that failed for query a are tried again for query b, so a failure does not take
    // a line out of use for good. The fallback goes straight to the result page without a
    // home-page load.
    EXPECT_EQ(browser.loads, (QStringList{"10.0.0.1:8080" + home, "10.0.0.2:3128" + home,
                                          "- http://engine.test/search?q=a", "10.0.0.1:8080" + home,
                                          "10.0.0.2:3128" + home, "- http://engine.test/search?q=b"}));
    EXPECT_TRUE(run.UsedProxy().isEmpty());
}

// Spaces around the line are dropped and the brackets of an IPv6 address are taken off. A scheme,
// a user name, a space inside, an empty host, or a port that is absent, 0 or above 65535 makes the
// whole line refused.
TEST(RankingProxyLines, OnlyHostAndPortAreTaken)
{
    const struct
    {
        const char *line;
        bool taken;
        const char *host;
        int port;
    } cases[] = {
        {"10.0.0.1:8080", true, "10.0.0.1", 8080},
        {" proxy.lan:3128 ", true, "proxy.lan", 3128},
        {"[::1]:8080", true, "::1", 8080},
        {"proxy.lan", false, "", 0},
        {"proxy.lan:0", false, "", 0},
        {"proxy.lan:65536", false, "", 0},
        {"http://proxy.lan:8080", false, "", 0},
        {"user:pw@proxy.lan:8080", false, "", 0},
        {"proxy lan:8080", false, "", 0},
        {":8080", false, "", 0},
    };
    for (const auto &c : cases) {
        QString host;
        quint16 port = 0;
        EXPECT_EQ(ParseProxyAddress(QString::fromLatin1(c.line), host, port), c.taken) << c.line;
        if (c.taken) {
            EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.line;
            EXPECT_EQ(port, c.port) << c.line;
        }
    }
}

// The rows fit a random range of max - min + 1000 added to the minimum: 5000 and 20000 ask for
// 16000, so the pause runs from 5000 to 5000 + 15999 = 20999.
TEST(RankingPauses, LengthLiesBetweenTheMinimumAndTheMaximumPlus999)
{
    const struct
    {
        int min, max;
        // When the range is not positive, as with 3000 - 5000 + 1000 = -1000, the random source
        // must not be asked and the minimum is used as it is.
        int randomRange; // the n asked of the random source; 0 when not asked
        int shortest, longest;
    } cases[] = {
        {10000, 10000, 1000, 10000, 10999},
        {5000, 20000, 16000, 5000, 20999},
        {2000, 1500, 500, 2000, 2499},
        {5000, 3000, 0, 5000, 5000},  // maximum far below the minimum: the minimum
        {0, 0, 1000, 0, 999},
    };
    for (const auto &c : cases) {
        int asked = 0;
        EXPECT_EQ(PauseLength(c.min, c.max, [&](int n) { asked = n; return 0; }), c.shortest) << c.min << ".." << c.max;
        EXPECT_EQ(asked, c.randomRange) << c.min << ".." << c.max;
        EXPECT_EQ(PauseLength(c.min, c.max, [](int n) { return n - 1; }), c.longest) << c.min << ".." << c.max;
    }
    QStringList list{"a", "b", "c"};
    int call = 0;
    // The source returns 1, 2 and 0. Swapping entry 0 with 1, entry 1 with 2 and entry 2 with 0
    // gives the orders noted below; the range asked for is the whole list each time.
    RandomizeProxies(list, [&call](int n) { EXPECT_EQ(n, 3); return (call++ + 1) % 3; });
    EXPECT_EQ(list, (QStringList{"a", "c", "b"})); // b a c, b c a, a c b
}

TEST_F(RankingQuery, StopInAPauseKeepsThePageReadStopInALoadFailsTheQuery)
{
    browser.results = {QStringLiteral("http://site.example/a")};
    const QStringList keywords{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};

    // In the pause after the first result page.
    run.Sleep = [this](int ms, const std::function<bool()> &stop) {
        // Home pauses last 100, so only the pause after a result page stops the run; by then the
        // page has been read and its hit counts.
        if (ms == 5000) {
            run.Stop();
            EXPECT_TRUE(stop());
        }
    };
    TEngineQueryItems *queries = queriesFor(keywords);
    TRankingQueryRun::Result result = execute(queries);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(queries->Items(0)->Status, tsCompleted);
    EXPECT_EQ(queries->Items(0)->TopPosition, 1);
    EXPECT_EQ(queries->Items(1)->Status, tsAborted);
    EXPECT_EQ(queries->Items(2)->Status, tsAborted);
    EXPECT_EQ(history(QStringLiteral("one")).size(), 1); // the hit is kept
    EXPECT_TRUE(QFile::exists(projectFile));

    // While the first result page loads.
    QFile::remove(projectFile);
    run.Sleep = [](int, const std::function<bool()> &) {};
    // The stop now comes before the page is served. The cancel callback has to leave the load by
    // an exception; if it returned, NavigateAndWait would go on and serve the page with the hit.
    browser.onLoad = [this](const QString &url, const std::function<void()> &cancel) {
        if (!FakeBrowser::isHome(url)) {
            run.Stop();
            cancel();
        }
    };
    queries = queriesFor({QStringLiteral("four"), QStringLiteral("five")});
    // The same run object is used again after Stop, so a stop request must not carry over into the
    // next Execute; otherwise "four" would not load a page.
    result = execute(queries);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(queries->Items(0)->Status, tsFailed);
    EXPECT_EQ(queries->Items(1)->Status, tsAborted);
    // The log still holds the first run's load, so 2 means one for "one" and one for "four". A
    // load that fails without a stop is tried twice, as the next test shows.
    EXPECT_EQ(browser.resultLoads().size(), 2); // one each run: no second attempt after a stop
    EXPECT_TRUE(history(QStringLiteral("four")).isEmpty());
    EXPECT_TRUE(QFile::exists(projectFile));
    EXPECT_TRUE(QFile::exists(historyFile));
}

TEST_F(RankingQuery, QueriesThatCouldNotLookAreFailedNotUnranked)
{
    browser.results = {QStringLiteral("http://site.example/a")};
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        TThreadStatus status;
        int resultLoads;
        const char *error; // part of ErrorText
    };
    const QString first = QStringLiteral("http://engine.test/search?q=");
    // Keywords are numbered by the order of the cases, so the c1 and c2 in the arrange functions
    // fit only while these cases stay first and second.
    const QList<Case> cases = {
        {"a captcha that was not passed", [&] { browser.captchaKeyword = QStringLiteral("c1"); }, tsFailed, 1,
         "captcha"},
        {"a result page that fails twice", [&] { browser.failingURLs = {first + "c2"}; }, tsFailed, 2,
         "Code 12029"},
        {"a result page that fails once (then the empty next page)", [&] { browser.failuresLeft = 1; },
         tsCompleted, 3, ""},
        {"the engine's home page fails", [&] { browser.failingURLs = {QStringLiteral("http://engine.test/")}; },
         tsFailed, 0, "Code 12029"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString keyword = QStringLiteral("c%1").arg(++n);
        browser.loads.clear();
        browser.captchaKeyword.clear();
        browser.failingURLs.clear();
        c.arrange();
        TEngineQueryItems *queries = queriesFor({keyword});
        const TRankingQueryRun::Result result = execute(queries);
        const TEngineQueryItem *q = queries->Items(0);
        EXPECT_EQ(q->Status, c.status) << c.name;
        EXPECT_EQ(browser.resultLoads().size(), c.resultLoads) << c.name;
        EXPECT_TRUE(q->ErrorText.contains(QLatin1String(c.error))) << c.name << ": " << q->ErrorText.toStdString();
        EXPECT_EQ(result.Succeeded(), c.status == tsCompleted) << c.name;
        if (c.status == tsFailed) {
            EXPECT_EQ(q->TopPosition, 0) << c.name;
            EXPECT_TRUE(history(keyword).isEmpty()) << c.name;
        }
    }
}

TEST_F(RankingQuery, TopRanksAreTheTenBestPositions)
{
    TEngineQueryItems *queries = queriesFor({});
    for (int i = 0; i < 12; ++i) {
        TEngineQueryItem *q = queries->Add();
        q->Keyword = QStringLiteral("k%1").arg(i);
        q->Engine = QStringLiteral("E");
        // Positions run from 20 down to 9, except that k3 has 0 in place of 17. Eleven queries are
        // ranked, so the ten best are 9 to 16, 18 and 19; k0 at 20 falls out, and k3 must not
        // count as the best.
        q->TopPosition = i == 3 ? 0 : 20 - i;
    }
    project.Summary()->TopRanks()->Add(QStringLiteral("stale"));
    UpdateTopRanks(&project, queries);
    const QStringList top = project.Summary()->TopRanks()->List();
    ASSERT_EQ(top.size(), 10);
    EXPECT_EQ(top.first(), QStringLiteral("#9. \"k11\" E"));
    EXPECT_EQ(top.last(), QStringLiteral("#19. \"k1\" E"));
}
