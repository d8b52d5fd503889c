// Search-API records and the store of the user's API keys.
#include "web/ztRankAnalyzer.h"
#include "generalutils/StoredProperties.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Language goes to lower case and region to upper case whatever was stored, so DE with at gives
// "(de-AT)". A language without a region keeps its hyphen, as in "(en-)". A region alone has none,
// as in "(US)", and with both empty the parentheses go too.
TEST(RankAnalyzer, DisplayNameTable)
{
    struct Case
    {
        TEngineFamily family;
        const char *language;
        const char *region;
        const char *name;
    };
    const Case cases[] = {{efGoogle, "DE", "at", "Google (de-AT)"},
                          {efGoogle, "en", "", "Google (en-)"},
                          {efGoogle, "", "us", "Google (US)"},
                          {efGoogle, "", "", "Google"},
                          {efBing, "fr", "fr", "Bing (fr-FR)"},
                          {efYahoo, "", "", "Yahoo"}};
    for (const Case &c : cases) {
        TPowerRankAnalyzer a;
        a.EngineFamily = c.family;
        a.LanguageFilter = c.language;
        a.RegionFilter = c.region;
        EXPECT_EQ(a.GetDisplayName(), c.name);
    }
}

// Fresh objects must hold the values their classes declare as defaults; a mismatch in either class
// fails here.
TEST(RankAnalyzer, DefaultsAndNoQueries)
{
    TPowerRankAnalyzer a;
    EXPECT_EQ(a.EngineFamily, efBing);
    EXPECT_EQ(a.MaxResults, 10);
    EXPECT_TRUE(vx::stored::defaultMismatches(&a).isEmpty());
    TPowerRankContainer c;
    EXPECT_TRUE(vx::stored::defaultMismatches(&c).isEmpty());

    // The planted entry shows that ExecuteQuery empties Results even when it returns false, so old
    // results cannot pass for new ones. LastResponse must then hold some text.
    a.Results << "stale";
    EXPECT_FALSE(a.ExecuteQuery("seo tools"));
    EXPECT_TRUE(a.Results.isEmpty());
    EXPECT_FALSE(a.LastResponse().isEmpty());
}

// Sorting ignores case, but duplicates are judged by exact text: the second "beta" is dropped
// while "Beta" stays, so six adds leave five keys. Between keys that differ only in case, the
// capital comes first.
TEST(RankAnalyzer, KeyListIsSortedWithoutDuplicates)
{
    TKeyList keys;
    for (const char *k : {"zeta", "Alpha", "beta", "alpha", "beta", "Beta"})
        keys.Add(k);
    EXPECT_EQ(keys.List(), (QStringList{"Alpha", "alpha", "Beta", "beta", "zeta"}));
}

TEST(RankAnalyzer, StoreRoundTripKeepsKeysProtected)
{
    vx::test::TestEnv env;
    const QString file = env.path(kUserEnginesFileName);
    {
        TPowerRankContainer c;
        TPowerRankAnalyzer *g = c.PowerRankAnalyzers()->Add();
        g->EngineFamily = efGoogle;
        g->LanguageFilter = "de";
        g->RegionFilter = "AT";
        g->MaxResults = 50;
        g->UserKey = "google-user-key-1";
        // The family is not set here, so the efBing check after loading covers a property left at
        // its default.
        TPowerRankAnalyzer *b = c.PowerRankAnalyzers()->Add();
        b->UserKey = "bing-user-key-2";
        // Added out of order and with a repeat, so the list read back must be gkey-aa, gkey-zz.
        for (const char *k : {"gkey-zz", "gkey-aa", "gkey-zz"})
            c.GoogleKeys()->Add(k);
        c.BingKeys()->Add("bkey-1");
        c.SaveToFile(file);
        c.ExportToXML(env.path("engines.xml"));
    }
    for (const QString &path : {file, env.path("engines.xml")}) {
        QFile f(path);
        // An assertion, because an unopened file would read as empty and then pass the search for
        // keys below.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const char *secret : {"google-user-key-1", "bing-user-key-2", "gkey-aa", "bkey-1"})
            EXPECT_FALSE(bytes.contains(secret)) << secret << " in " << path.toStdString();
    }

    // Pass 0 reads the stream file and pass 1 the XML. Each fills a new container, so nothing from
    // the first form can hide a loss in the second.
    for (int form = 0; form < 2; ++form) {
        TPowerRankContainer back;
        if (form == 0)
            back.LoadFromFile(file);
        else
            back.ImportFromXML(env.path("engines.xml"));
        // Stops the test on a wrong count, since Items(0) and Items(1) are dereferenced below.
        ASSERT_EQ(back.PowerRankAnalyzers()->Count(), 2);
        const TPowerRankAnalyzer *g = back.PowerRankAnalyzers()->Items(0);
        EXPECT_EQ(g->EngineFamily, efGoogle);
        EXPECT_EQ(g->GetDisplayName(), "Google (de-AT)");
        EXPECT_EQ(g->MaxResults, 50);
        EXPECT_EQ(g->UserKey, "google-user-key-1");
        const TPowerRankAnalyzer *b = back.PowerRankAnalyzers()->Items(1);
        EXPECT_EQ(b->EngineFamily, efBing);
        EXPECT_EQ(b->UserKey, "bing-user-key-2");
        EXPECT_EQ(back.GoogleKeys()->List(), (QStringList{"gkey-aa", "gkey-zz"}));
        EXPECT_EQ(back.BingKeys()->List(), QStringList{"bkey-1"});
        // No Yahoo key was added, so a key here would mean that the engines' lists got mixed up.
        EXPECT_EQ(back.YahooKeys()->Count(), 0);
    }
}

// Assign has to carry over both the plain key lists and the keys held inside the analyzer items.
TEST(RankAnalyzer, AssignCopiesKeys)
{
    vx::test::TestEnv env;
    TPowerRankContainer a, b;
    a.YahooKeys()->Add("y1");
    a.PowerRankAnalyzers()->Add()->UserKey = "u";
    b.Assign(&a);
    EXPECT_EQ(b.YahooKeys()->List(), QStringList{"y1"});
    ASSERT_EQ(b.PowerRankAnalyzers()->Count(), 1);
    EXPECT_EQ(b.PowerRankAnalyzers()->Items(0)->UserKey, "u");
}

} // namespace
