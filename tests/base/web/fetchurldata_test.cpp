// What the site-data fetcher takes from a page: country and language
// defaults, descriptions, keywords, meta rules, the archive's first day and
// the site metrics with a fake page loader.
#include "web/ztFetchURLData.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"

#include <QDate>
#include <QHash>
#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    int language;
    const char *country;
    const char *languageAbbr;
};

TEST(FetchURLData, DefaultsFollowTheInterfaceLanguage)
{
    // Languages 1 to 4 have their own pair. 0 and 7 lie outside that range on either side and must
    // fall back to "us" and "en" rather than to an empty abbreviation.
    const LanguageCase cases[] = {
        {1, "us", "en"}, {2, "de", "de"}, {3, "fr", "fr"}, {4, "es", "es"}, {0, "us", "en"}, {7, "us", "en"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DefaultCountryAbbr(c.language), QLatin1String(c.country)) << c.language;
        EXPECT_EQ(DefaultLanguageAbbr(c.language), QLatin1String(c.languageAbbr)) << c.language;
    }
}

TEST(FetchURLData, ShortDescriptionEndsAtTheFirstSentenceMark)
{
    // The cut comes right behind the first "." or "!", whichever is earlier, and the mark is kept.
    // What follows the mark is not looked at, so "Version 2.0 is out!" ends as "Version 2.". Text
    // without a mark comes back whole.
    const std::pair<const char *, const char *> cases[] = {
        {"First sentence. Second one!", "First sentence."},
        {"Wow! Then a point.", "Wow!"},
        {"No mark at all", "No mark at all"},
        {"Version 2.0 is out!", "Version 2."},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ShortDescription(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(FetchURLData, KeywordLinesDropEmptyItems)
{
    // Items are parted at commas, trimmed and then dropped if nothing is left. In the first row
    // the double comma and the blanks between the last two commas give no entries, so three
    // keywords remain.
    const std::pair<const char *, QStringList> cases[] = {
        {"seo, tools,,ranking ,  ,", {"seo", "tools", "ranking"}},
        {" single ", {"single"}},
        {",,", {}},
        {"", {}},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(MetaKeywordLines(QString::fromUtf8(in)), out) << in;
}

TEST(FetchURLData, TopLevelPartOfTheHost)
{
    // The part behind the last dot of the host counts, with path and port cut off first:
    // "shop.example.co.uk" gives "uk", not "co.uk". A host without a dot is returned whole.
    EXPECT_EQ(HostTopLevelPart(QStringLiteral("http://www.example.de/path")), QStringLiteral("de"));
    EXPECT_EQ(HostTopLevelPart(QStringLiteral("https://shop.example.co.uk")), QStringLiteral("uk"));
    EXPECT_EQ(HostTopLevelPart(QStringLiteral("http://localhost:8080/")), QStringLiteral("localhost"));
}

// The date is compared only where found is true; the other rows leave it as a null QDate.
struct MinDayCase {
    const char *name;
    const char *html;
    bool found;
    QDate date;
};

TEST(FetchURLData, ArchiveMinDay)
{
    // The day is read month first, so "03/15/1999" is 15 March, and "-" serves as well as "/". It
    // must be a JSON string in an object behind the js-tvsearch class, with quotes written plainly
    // or as &quot;. A day that does not exist, such as 02/30, a short form or a trailing comma in
    // the object makes the whole lookup fail.
    const MinDayCase cases[] = {
        {"slashes", R"(<div class="js-tvsearch" data-x='{"minday":"03/15/1999","maxday":"01/01/2020"}'>)", true, {1999, 3, 15}},
        {"other separator", R"(<div class="js-tvsearch">{"minday": "12-01-2004"}</div>)", true, {2004, 12, 1}},
        {"quotes as entities", R"(<div class="js-tvsearch" data-c="{&quot;minday&quot;:&quot;07/04/2001&quot;}">)", true, {2001, 7, 4}},
        {"no marker", R"(<div class="tvsearch">{"minday":"03/15/1999"}</div>)", false, {}},
        {"no object", R"(<div class="js-tvsearch">nothing</div>)", false, {}},
        {"no minday", R"(<div class="js-tvsearch">{"maxday":"03/15/1999"}</div>)", false, {}},
        {"number, not text", R"(<div class="js-tvsearch">{"minday":19990315}</div>)", false, {}},
        {"no such day", R"(<div class="js-tvsearch">{"minday":"02/30/2001"}</div>)", false, {}},
        {"too short", R"(<div class="js-tvsearch">{"minday":"3/5/99"}</div>)", false, {}},
        {"broken JSON", R"(<div class="js-tvsearch">{"minday":"03/15/1999",}</div>)", false, {}},
    };
    for (const auto &c : cases) {
        // The start value -1 shows whether a failed parse touched the output: it must still be -1
        // afterwards, so a caller's earlier date survives.
        TDateTime date = -1;
        EXPECT_EQ(ParseArchiveMinDay(QString::fromUtf8(c.html), date), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(vx::toQDateTime(date).date(), c.date) << c.name;
        else
            EXPECT_EQ(date, -1) << c.name;
    }
}

// Lookups over small tables: "de" and "fr" are countries and languages,
// "en" a language, "us" a country.
TPageDataLookups fakeLookups()
{
    // The tables are static because the returned lookups hold references to them and are used
    // after this function has ended.
    static const QHash<QString, int> countries{{"de", 10}, {"fr", 11}, {"us", 12}};
    static const QHash<QString, int> languages{{"de", 20}, {"fr", 21}, {"en", 22}};
    static const QHash<QString, int> categories{{"business", 30}};
    static const QHash<QString, int> types{{"shop", 40}};
    auto from = [](const QHash<QString, int> &table) {
        // Names are looked up in lower case, so "Business" finds "business". -1 stands for an
        // unknown name.
        return [&table](const QString &s) { return table.value(s.toLower(), -1); };
    };
    return {from(countries), from(languages), from(categories), from(types)};
}

TEST(FetchURLData, CountryAndLanguageFromTheAddress)
{
    struct Case {
        const char *url;
        int uiLanguage;
        int country;
        int language;
    };
    // The last part of the host is tried first: "de" is in both fake tables and gives 10 and 20
    // even with interface language 1. "com" is in neither, so the defaults for the interface
    // language are looked up instead: language 3 gives "fr", which is 11 as a country and 21 as a
    // language.
    const Case cases[] = {
        {"http://www.beispiel.de/", 1, 10, 20},  // a known country domain
        {"http://example.com/", 1, 12, 22},      // unknown: US English
        {"http://example.com/", 3, 11, 21},      // unknown: by the interface, French
        {"http://example.org/", 2, 10, 20},
    };
    for (const auto &c : cases) {
        TZTProject project;
        // The page text is empty, so only the address and the interface language can set the two
        // fields.
        ApplyPageData(project, QString::fromLatin1(c.url), QString(), fakeLookups(), c.uiLanguage);
        EXPECT_EQ(project.Country, c.country) << c.url << " " << c.uiLanguage;
        EXPECT_EQ(project.Language, c.language) << c.url << " " << c.uiLanguage;
    }
}

TEST(FetchURLData, MetaTagsFillTheProject)
{
    // The tags mix the name and http-equiv forms, upper and lower case, and values with stray
    // blanks and commas, all of which must be accepted. The title also holds an entity and a line
    // break, which have to come out as "&" and a single blank.
    const QString html = QStringLiteral(
        "<html><head><title>  Shop &amp;\n Co  </title>"
        "<meta name=\"Keywords\" content=\"shoes, ,boots,, socks \">"
        "<meta http-equiv=\"description\" content=\" Good shoes. Cheap! \">"
        "<meta name=\"language\" content=\"fr\">"
        "<meta name=\"page-topic\" content=\"Business\">"
        "<meta name=\"page-type\" content=\"Unknown type\">"
        // name and http-equiv both match: the first rule (keywords) wins.
        "<meta name=\"description\" http-equiv=\"keywords\" content=\"late, words\">"
        "</head><body></body></html>");
    TZTProject project;
    // 7 is not a value of the fake type table, which only knows 40, so a kept 7 cannot be mistaken
    // for a found type.
    project.WebType = 7;
    ApplyPageData(project, QStringLiteral("http://www.example.de/"), html, fakeLookups(), 1);
    EXPECT_EQ(project.Title, QStringLiteral("Shop & Co"));
    // The first keywords tag alone would give shoes, boots and socks. The last tag replaces that
    // list instead of adding to it.
    EXPECT_EQ(project.Keywords()->List(), (QStringList{"late", "words"}));
    // The last tag also bears the name "description", but its content went to the keywords, so the
    // earlier description must still be here.
    EXPECT_EQ(project.DescriptionLong, QStringLiteral("Good shoes. Cheap!"));
    EXPECT_EQ(project.DescriptionShort, QStringLiteral("Good shoes."));
    EXPECT_EQ(project.Language, 21); // the meta tag after the address
    EXPECT_EQ(project.Category, 30);
    EXPECT_EQ(project.WebType, 7);   // unknown site type: kept
}

TEST(FetchURLData, KeywordsMetaAlone)
{
    TZTProject project;
    // A bare tag without html or head around it and with an unquoted name is enough for the
    // keywords to be found.
    ApplyPageData(project, QStringLiteral("http://a.de/"),
                  QStringLiteral("<meta name=keywords content=\"a,,b\">"), fakeLookups(), 1);
    EXPECT_EQ(project.Keywords()->List(), (QStringList{"a", "b"}));
}

// The service addresses are globals, so each test may overwrite them freely and TearDown puts them
// back. GoogleTest builds a new fixture object per test, and the private members save the current
// addresses while it is built, before the test body runs.
class SiteMetrics : public ::testing::Test
{
protected:
    void TearDown() override
    {
        g_TrafficRankURL = m_traffic;
        g_WebArchiveURL = m_archive;
    }
    // Every address asked for is noted here, also one that then fails to load, so a test can show
    // that nothing was requested.
    QStringList loaded;
    TLoadPageProc loader(const QHash<QString, QString> &pages)
    {
        // The pages are copied into the lambda because the tests pass a temporary table. The
        // fixture is captured by pointer so that the calls are noted in its list.
        return [this, pages](const QString &url) {
            loaded << url;
            // An address not in the table fails as an exception, whose text a later test expects
            // to find again as the error message.
            if (!pages.contains(url))
                throw vx::Error(QStringLiteral("not found"));
            return pages.value(url);
        };
    }

private:
    QString m_traffic = g_TrafficRankURL;
    QString m_archive = g_WebArchiveURL;
};

TEST_F(SiteMetrics, RankAndAgeFromTheServices)
{
    g_TrafficRankURL = QStringLiteral("http://rank.test/");
    g_WebArchiveURL = QStringLiteral("http://archive.test");
    TSummary summary;
    const bool ok = FetchSiteMetrics(
        summary, QStringLiteral("http://www.example.com/page"),
        loader({{"http://rank.test/siteinfo/example.com",
                 "<span class=\"metrics-data align-vmiddle\">12,345</span>"},
                {"http://archive.test/web/*/example.com",
                 "<x class=\"js-tvsearch\">{\"minday\":\"05/06/2007\"}</x>"}}),
        {});
    EXPECT_TRUE(ok);
    // The thousands comma is taken out before the number is read: "12,345" becomes 12345.
    EXPECT_EQ(summary.AlexaRank, 12345);
    EXPECT_EQ(vx::toQDateTime(summary.SiteAge).date(), QDate(2007, 5, 6));
}

TEST_F(SiteMetrics, NoServiceAddressesSkipTheirSteps)
{
    g_TrafficRankURL.clear();
    g_WebArchiveURL.clear();
    TSummary summary;
    // A value other than the default of 0 shows that a skipped rank step leaves the old rank alone
    // instead of resetting it.
    summary.AlexaRank = 5;
    QString error;
    EXPECT_FALSE(FetchSiteMetrics(summary, QStringLiteral("http://example.com/"), loader({}), {}, &error));
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(summary.AlexaRank, 5);
    // Why there is no age, in words; the setting's name only in the details.
    EXPECT_TRUE(error.startsWith(QStringLiteral("The site's age cannot be looked up: no web archive address is set.\nDetails: ")))
        << error.toStdString();
}

TEST_F(SiteMetrics, FailureOrCancelKeepsWhatWasFound)
{
    g_TrafficRankURL = QStringLiteral("http://rank.test");
    g_WebArchiveURL = QStringLiteral("http://archive.test");
    TSummary summary;
    // An age from an earlier run, which must outlive both failures below.
    summary.SiteAge = 1234;
    // The archive page does not load.
    QString error;
    EXPECT_FALSE(FetchSiteMetrics(summary, QStringLiteral("http://example.com/"),
                                  loader({{"http://rank.test/siteinfo/example.com",
                                           "<b class=\"metrics-data align-vmiddle\">77</b>"}}),
                                  {}, &error));
    // The rank is stored as soon as it is found, so the failure of the archive page that follows
    // does not take it away again.
    EXPECT_EQ(summary.AlexaRank, 77);
    EXPECT_EQ(summary.SiteAge, 1234);
    EXPECT_EQ(error, QStringLiteral("not found"));
    // The archive answers without a date.
    EXPECT_FALSE(FetchSiteMetrics(summary, QStringLiteral("http://example.com/"),
                                  loader({{"http://rank.test/siteinfo/example.com", "<b class=\"metrics-data align-vmiddle\">77</b>"},
                                          {"http://archive.test/web/*/example.com", "<html>nothing archived</html>"}}),
                                  {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no date for this site"))) << error.toStdString();
    EXPECT_EQ(summary.SiteAge, 1234);

    // A cancel before anything is loaded.
    TSummary cancelled;
    // The callback is asked before the first load and ends the run by throwing, so it is called
    // exactly once. The loader has no pages: had it been reached, its failure would have left "not
    // found" in the error.
    int checks = 0;
    // The old text must be cleared even on a cancel, or a caller would show the message of an
    // earlier run.
    error = QStringLiteral("old");
    EXPECT_FALSE(FetchSiteMetrics(cancelled, QStringLiteral("http://example.com/"), loader({}), [&] {
        ++checks;
        throw vx::SilentAbort();
    }, &error));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(error.isEmpty()) << "a cancel needs no words";
    EXPECT_EQ(cancelled.AlexaRank, 0);
}

} // namespace
