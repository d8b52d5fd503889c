#include "web/ztRankEngines_v7.h"

#include "core/ClientDataSet.h"
#include "generalutils/StoredProperties.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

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
    TEngineInfo *emptied = engines.Engines()->Add(); // not back to "Unknown" and "$"
    emptied->Text.clear();
    emptied->ParamMark.clear();
    const QString file = env.path(QStringLiteral("engines.dat"));
    engines.SaveToFile(file);

    TRankEngines back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Engines()->Count(), 3);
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
    EXPECT_TRUE(back.Engines()->Items(2)->Text.isEmpty());
    EXPECT_TRUE(back.Engines()->Items(2)->ParamMark.isEmpty());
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

namespace {

struct EngineRow
{
    int id;
    QString name;
    QString startURL;
    QVariant logo; // invalid: null
    int maxAllowed = 0;
};

// An engine table with every field the templates read and write.
std::unique_ptr<vx::ClientDataSet> engineTable(const QList<EngineRow> &rows)
{
    using T = vx::CdsFieldType;
    auto ds = std::make_unique<vx::ClientDataSet>();
    const QList<QPair<const char *, T>> fields = {
        {"ID", T::Integer}, {"Name", T::String}, {"RanStartURL", T::String},
        {"RanNextURL", T::String}, {"RanFoundTitleBegin", T::String},
        {"RanMatchesStart", T::String}, {"RanMatchesEnd", T::String},
        {"RanParameterMark", T::String}, {"RanAdditParams", T::String},
        {"RanResultsPerPage", T::Integer}, {"RanNextPageStarts", T::Float},
        {"RanResetCounter", T::Boolean}, {"Country_ID", T::Integer},
        {"RanMaxAllowedMatches", T::Integer}, {"RanNumberStart", T::String},
        {"RanNumberEnd", T::String}, {"Logo_ID", T::Integer}, {"Language_ID", T::Integer},
        {"Importance_ID", T::Integer}, {"URL", T::String}, {"RanFoundTitleEnd", T::String}};
    for (const auto &[name, type] : fields)
        ds->AddFieldDef(QLatin1String(name), type);
    ds->CreateDataSet();
    for (const EngineRow &r : rows) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(r.id);
        ds->FieldByName("Name").SetAsString(r.name);
        ds->FieldByName("RanStartURL").SetAsString(r.startURL);
        ds->FieldByName("RanNextURL").SetAsString(r.startURL + "&start=$PERPAGE");
        ds->FieldByName("RanFoundTitleBegin").SetAsString("<h3><a href=\"");
        ds->FieldByName("RanMatchesStart").SetAsString("<ol>");
        ds->FieldByName("RanMatchesEnd").SetAsString("</ol>");
        ds->FieldByName("RanParameterMark").SetAsString("$");
        ds->FieldByName("RanAdditParams").SetAsString("1,\"a b\"");
        ds->FieldByName("RanResultsPerPage").SetAsInteger(10);
        ds->FieldByName("RanNextPageStarts").SetAsFloat(1.1);
        ds->FieldByName("RanResetCounter").SetAsBoolean(true);
        ds->FieldByName("Country_ID").SetAsInteger(49);
        ds->FieldByName("RanMaxAllowedMatches").SetAsInteger(r.maxAllowed);
        ds->FieldByName("RanNumberStart").SetAsString("About ");
        ds->FieldByName("RanNumberEnd").SetAsString(" results");
        if (r.logo.isValid())
            ds->FieldByName("Logo_ID").SetAsInteger(r.logo.toInt());
        ds->FieldByName("Language_ID").SetAsInteger(2);
        ds->FieldByName("Importance_ID").SetAsInteger(3);
        ds->FieldByName("URL").SetAsString("https://" + r.name.toLower() + ".example/");
        ds->FieldByName("RanFoundTitleEnd").SetAsString("&amp;");
        ds->Post();
    }
    return ds;
}

QVariant fieldOf(vx::ClientDataSet &ds, int id, const QString &field)
{
    if (!ds.Locate("ID", id))
        return QVariant();
    return ds.FieldByName(field).AsVariant();
}

} // namespace

TEST(RankEngines, LoadFromTheEngineTable)
{
    auto table = engineTable({{1, "Google", "https://g.example/?q=$SEARCHTERM", 4},
                              {2, "NoQuery", "", 5},
                              {3, "Bing", "https://b.example/?q=$SEARCHTERM", QVariant()}});
    TRankEngines engines;
    engines.LoadFromDataSet(table.get());
    EXPECT_EQ(engines.Engines()->DataSet(), table.get());
    ASSERT_EQ(engines.Engines()->Count(), 2) << "an engine without a query URL is left out";
    const TEngineInfo *g = engines.Engines()->Items(0);
    EXPECT_EQ(g->DBID, 1);
    EXPECT_EQ(g->Text, "Google");
    EXPECT_EQ(g->URL, "https://g.example/?q=$SEARCHTERM");
    EXPECT_EQ(g->URLNext, "https://g.example/?q=$SEARCHTERM&start=$PERPAGE");
    EXPECT_EQ(g->TitleBegin, "<h3><a href=\"");
    EXPECT_EQ(g->MatchesStart, "<ol>");
    EXPECT_EQ(g->MatchesEnd, "</ol>");
    EXPECT_EQ(g->ParamMark, "$");
    EXPECT_EQ(g->Params()->List(), (QStringList{"1", "a b"}));
    EXPECT_EQ(g->ResultsPerPage, 10);
    EXPECT_DOUBLE_EQ(g->StartNextMatches, 1.1);
    EXPECT_TRUE(g->ResetCounter);
    EXPECT_EQ(g->CountryID, 49);
    EXPECT_EQ(g->NumberStart, "About ");
    EXPECT_EQ(g->NumberEnd, " results");
    EXPECT_EQ(g->LogoID, 4);
    EXPECT_EQ(g->LanguageID, 2);
    EXPECT_EQ(g->Importance, 3);
    EXPECT_EQ(g->HomeURL, "https://google.example/");
    EXPECT_EQ(g->TitleEnd, "&amp;");
    EXPECT_EQ(engines.Engines()->Items(1)->LogoID, -1) << "a null logo";
    EXPECT_EQ(engines.Engines()->Find(QStringLiteral("bing")), 1);

    engines.UseValidOnly = false;
    engines.LoadFromDataSet(table.get());
    EXPECT_EQ(engines.Engines()->Count(), 3) << "reloading replaces, all engines now";
    EXPECT_FALSE(table->ControlsDisabled());
}

TEST(RankEngines, TableWithoutAFieldIsAnError)
{
    vx::ClientDataSet table;
    table.AddFieldDef("ID", vx::CdsFieldType::Integer);
    table.AddFieldDef("RanStartURL", vx::CdsFieldType::String);
    table.CreateDataSet();
    table.Append();
    table.FieldByName("ID").SetAsInteger(1);
    table.FieldByName("RanStartURL").SetAsString("x");
    table.Post();
    TRankEngines engines;
    EXPECT_THROW(engines.LoadFromDataSet(&table), vx::Error);
    EXPECT_FALSE(table.ControlsDisabled()) << "controls come back after a failure";
}

TEST(RankEngines, SaveAndUpdateWriteTheirColumns)
{
    auto table = engineTable({{1, "Google", "https://g.example/?q=$SEARCHTERM", 4, 100},
                              {3, "Bing", "https://b.example/?q=$SEARCHTERM", 5, 100}});
    TRankEngines engines;
    engines.LoadFromDataSet(table.get());
    for (int i = 0; i < engines.Engines()->Count(); ++i) {
        TEngineInfo *e = engines.Engines()->Items(i);
        e->URL += "&x=1";
        e->MaxAllowedMatches = 50;
        e->Text = "Renamed";
        e->CountryID = 1;
    }
    TEngineInfo *orphan = engines.Engines()->Add();
    orphan->DBID = 99;
    orphan->URL = "https://orphan.example/";

    // One engine alone: its own fields, but not the result limit.
    engines.Engines()->Items(0)->UpdateDataSet();
    EXPECT_EQ(fieldOf(*table, 1, "RanStartURL").toString(), "https://g.example/?q=$SEARCHTERM&x=1");
    EXPECT_EQ(fieldOf(*table, 1, "RanMaxAllowedMatches").toInt(), 100);
    EXPECT_EQ(fieldOf(*table, 3, "RanStartURL").toString(), "https://b.example/?q=$SEARCHTERM");
    orphan->UpdateDataSet(); // no record: nothing

    EXPECT_NO_THROW(engines.SaveToDataSet(table.get()));
    EXPECT_EQ(table->RecordCount(), 2) << "no record is made for an engine without one";
    for (int id : {1, 3}) {
        EXPECT_TRUE(fieldOf(*table, id, "RanStartURL").toString().endsWith("&x=1")) << id;
        EXPECT_EQ(fieldOf(*table, id, "RanMaxAllowedMatches").toInt(), 50) << id;
        EXPECT_EQ(fieldOf(*table, id, "Name").toString(), id == 1 ? "Google" : "Bing") << "not written";
        EXPECT_EQ(fieldOf(*table, id, "Country_ID").toInt(), 49) << "not written";
        EXPECT_EQ(fieldOf(*table, id, "RanAdditParams").toString(), "1,\"a b\"");
    }
}

TEST(RankEngines, DeleteRemovesTheRecordOnlyWithADataSet)
{
    auto table = engineTable({{1, "Google", "https://g.example/", 4}, {3, "Bing", "https://b.example/", 5}});
    TRankEngines engines;
    engines.LoadFromDataSet(table.get());
    engines.Engines()->Delete(0);
    EXPECT_EQ(engines.Engines()->Count(), 1);
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_FALSE(table->Locate("ID", 1));

    TEnginesCollection loose;
    loose.Add()->DBID = 3;
    loose.Delete(0);
    EXPECT_EQ(loose.Count(), 0);
    EXPECT_EQ(table->RecordCount(), 1);
}
