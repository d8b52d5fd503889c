#include "web/ztRankEngines_v7.h"

#include "generalutils/StoredProperties.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

void fillGoogle(TEngineInfo *e)
{
    e->Text = QStringLiteral("Google");
    e->URL = QStringLiteral("https://www.google.com/search?q=$SEARCHTERM");
    e->URLNext = QStringLiteral("https://www.google.com/search?q=$SEARCHTERM&start=$PERPAGE");
    e->TitleBegin = QStringLiteral("<div class=\"g\"><a href=\"");
    e->HostSearch = QStringLiteral("site:");
    e->MatchesStart = QStringLiteral("<div id=\"search\">");
    e->MatchesEnd = QStringLiteral("<div id=\"foot\">");
    e->Params()->Add(QStringLiteral("1"));
    e->ParamMark = QStringLiteral("%");
    e->ResultsPerPage = 20;
    e->StartNextMatches = 1.1;
    e->ResetCounter = true;
    e->Selected = true;
    e->DBID = 17;
    e->MaxAllowedMatches = 300;
    e->CountryID = 49;
    e->NumberStart = QStringLiteral("About ");
    e->NumberEnd = QStringLiteral(" results");
    e->LogoID = 3;
    e->LanguageID = 2;
    e->TitleEnd = QStringLiteral("&amp;");
    e->Importance = 5;
    e->HomeURL = QStringLiteral("https://www.google.com/");
}

QByteArray streamOf(const TRankEngines &engines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    engines.SaveToStream(buffer);
    return buffer.data();
}

} // namespace

TEST(RankEngines, TemplateStartsWithItsDeclaredDefaults)
{
    TEngineInfo e;
    EXPECT_EQ(e.Text, QStringLiteral("Unknown"));
    EXPECT_EQ(e.ParamMark, QStringLiteral("$"));
    EXPECT_EQ(e.ResultsPerPage, 10);
    EXPECT_EQ(e.DBID, -1);
    EXPECT_EQ(e.Params()->Count(), 0);
    EXPECT_TRUE(vx::stored::defaultMismatches(&e).isEmpty())
        << vx::stored::defaultMismatches(&e).join(QLatin1Char(' ')).toStdString();
    TRankEngines engines;
    EXPECT_TRUE(engines.UseValidOnly);
}

TEST(RankEngines, StoredFileRoundTrip)
{
    TestEnv env;
    TRankEngines engines;
    fillGoogle(engines.Engines()->Add());
    TEngineInfo *plain = engines.Engines()->Add();
    plain->Text = QStringLiteral("Plain");
    const QString file = env.path(QStringLiteral("engines.dat"));
    engines.SaveToFile(file);

    TRankEngines back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Engines()->Count(), 2);
    const TEngineInfo *g = back.Engines()->Items(0);
    const TEngineInfo *src = engines.Engines()->Items(0);
    for (const char *name : {"Text", "URL", "URLNext", "TitleBegin", "HostSearch", "MatchesStart",
                             "MatchesEnd", "ParamMark", "ResultsPerPage", "StartNextMatches",
                             "ResetCounter", "Selected", "DBID", "MaxAllowedMatches", "CountryID",
                             "NumberStart", "NumberEnd", "LogoID", "LanguageID", "TitleEnd"})
        EXPECT_EQ(g->property(name), src->property(name)) << name;
    EXPECT_EQ(g->Params()->List(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(g->Importance, 0) << "not stored";
    EXPECT_TRUE(g->HomeURL.isEmpty()) << "not stored";

    const TEngineInfo *p = back.Engines()->Items(1);
    EXPECT_EQ(p->Text, QStringLiteral("Plain"));
    EXPECT_EQ(p->DBID, -1);
    EXPECT_EQ(p->ResultsPerPage, 10);
    EXPECT_EQ(p->ParamMark, QStringLiteral("$"));
}

TEST(RankEngines, DefaultsStayOutOfTheStreamButIDsAreAlwaysWritten)
{
    TRankEngines engines;
    engines.Engines()->Add();
    const QByteArray data = streamOf(engines);
    EXPECT_TRUE(data.startsWith("TPF0"));
    EXPECT_TRUE(data.contains("TRankEngines"));
    for (const char *written : {"Text", "ParamMark", "ResultsPerPage", "DBID", "LogoID"})
        EXPECT_TRUE(data.contains(written)) << written;
    for (const char *left : {"ResetCounter", "Selected", "MaxAllowedMatches", "CountryID",
                             "LanguageID", "StartNextMatches", "URLNext", "Params"})
        EXPECT_FALSE(data.contains(left)) << left;
}

TEST(RankEngines, LoadFromFileForgivesMissingAndDamagedFiles)
{
    TestEnv env;
    TRankEngines engines;
    fillGoogle(engines.Engines()->Add());
    engines.LoadFromFile(env.path(QStringLiteral("none.dat")));
    EXPECT_EQ(engines.Engines()->Count(), 1) << "a missing file changes nothing";

    TRankEngines source;
    fillGoogle(source.Engines()->Add());
    source.Engines()->Add()->Text = QStringLiteral("Second");
    const QByteArray whole = streamOf(source);
    const QString cut = env.writeFile(QStringLiteral("cut.dat"), whole.left(whole.size() - 20));
    TRankEngines partial;
    EXPECT_NO_THROW(partial.LoadFromFile(cut));
    const QString junk = env.writeFile(QStringLiteral("junk.dat"), "not an engine list");
    EXPECT_NO_THROW(partial.LoadFromFile(junk));
}

TEST(RankEngines, FindByNameIDAndIdentity)
{
    TEnginesCollection engines;
    TEngineInfo *google = engines.Add();
    google->Text = QStringLiteral("Google");
    TEngineInfo *bing = engines.Add();
    bing->Text = QStringLiteral("Bing");

    EXPECT_EQ(engines.Find(QStringLiteral("google")), 0);
    EXPECT_EQ(engines.Find(QStringLiteral("BING")), 1);
    EXPECT_EQ(engines.Find(QStringLiteral("Yahoo")), -1);
    EXPECT_EQ(engines.Find(bing), 1);
    TEngineInfo stranger;
    EXPECT_EQ(engines.Find(&stranger), -1);

    // IDs are the collection's own numbering and survive deletions.
    EXPECT_NE(google->ID(), bing->ID());
    const int bingID = bing->ID();
    engines.Delete(0);
    EXPECT_EQ(engines.Find(bingID), 0);
    TEngineInfo *third = engines.Add();
    EXPECT_NE(third->ID(), bingID);
    EXPECT_EQ(engines.Find(third->ID()), 1);
    EXPECT_EQ(engines.Find(12345), -1);
}

TEST(RankEngines, ParamsSetterTakesOverTheList)
{
    TEngineInfo e;
    auto *list = new TStrings;
    list->Add(QStringLiteral("0"));
    e.SetParams(list);
    EXPECT_EQ(e.Params(), list);
    EXPECT_EQ(list->parent(), &e);
    EXPECT_EQ(e.Params()->Text().trimmed(), QStringLiteral("0"));
}
