/*
 * Exercises the in-memory table from its cursor and edit states to its XML packet format. Most
 * tests load one of three small packets or define fields in code, change rows through Append, Edit
 * and Post, and read the result back through the cursor, often after saving and loading again.
 * Indexes, filters and a master table decide which rows are visible and in what order, so many
 * checks compare a whole column. The rest feed the reader foreign or broken packets, or put a
 * store in memory behind the table to see what a save hands over.
 */
#include "core/ClientDataSet.h"
#include "core/CdsXmlPacket.h"
#include "platform/Errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vx::CdsFieldType;
using vx::CdsIndexOption;
using vx::CdsLocateOption;
using vx::ClientDataSet;

namespace {

// Opens the packet that the test data share; whatever is appended has to close DATAPACKET itself.
const char kHead[] = R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0">)";

// A search-engine table and one of its detail tables, as the engine database ships them.
const QByteArray kEngines = QByteArray(kHead) + R"(<METADATA><FIELDS>
<FIELD attrname="ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>
<FIELD attrname="Name" fieldtype="string" required="true" WIDTH="100"/>
<FIELD attrname="Country_ID" fieldtype="i4" required="true"/>
<FIELD attrname="RanNextPageStarts" fieldtype="r8"/>
<FIELD attrname="SubURLLastUsed" fieldtype="dateTime"/>
<FIELD attrname="EncodeURL" fieldtype="boolean"/>
</FIELDS><PARAMS DEFAULT_ORDER="1" PRIMARY_KEY="1" LCID="1033" AUTOINCVALUE="40"/></METADATA>
<ROWDATA>
<ROW ID="3" Name="yahoo" Country_ID="1" RanNextPageStarts="1.1" SubURLLastUsed="20240229T13:45:07250" EncodeURL="TRUE"/>
<ROW ID="1" Name="Google" Country_ID="1" EncodeURL="FALSE"/>
<ROW ID="7" Name="bing" Country_ID="2"/>
</ROWDATA></DATAPACKET>)";

// The rows are out of order on purpose. Engine 1 has us and de, engine 7 has de and engine 3 has
// en, so both the grouping by master and the sorting by Value become visible.
const QByteArray kAccepted = QByteArray(kHead) + R"(<METADATA><FIELDS>
<FIELD attrname="Engine_ID" fieldtype="i4" required="true"/>
<FIELD attrname="Country_ID" fieldtype="i4" required="true"/>
<FIELD attrname="Value" fieldtype="string" WIDTH="50" required="true"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW Engine_ID="1" Country_ID="1" Value="us"/>
<ROW Engine_ID="7" Country_ID="2" Value="de"/>
<ROW Engine_ID="1" Country_ID="2" Value="de"/>
<ROW Engine_ID="3" Country_ID="1" Value="en"/>
</ROWDATA></DATAPACKET>)";

// The IDs 1 and 2 are taken and the stored counter of 3 is the number the next row gets.
const QByteArray kCountries = QByteArray(kHead) + R"(<METADATA><FIELDS>
<FIELD attrname="ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>
<FIELD attrname="Name" fieldtype="string" WIDTH="200" required="true"/>
<FIELD attrname="Abbr" fieldtype="string" WIDTH="4"/>
</FIELDS><PARAMS AUTOINCVALUE="3"/></METADATA><ROWDATA>
<ROW ID="1" Name="United States;Vereinigte Staaten" Abbr="US"/>
<ROW ID="2" Name="Germany;Deutschland" Abbr="DE"/>
</ROWDATA></DATAPACKET>)";

// The temporary folder is removed with the fixture, so each test starts without files.
class ClientDataSetTest : public ::testing::Test
{
protected:
    // Replaces a file of the same name, and closes it on return so that the caller can load it at
    // once. EXPECT is used because ASSERT only works in functions that return void.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // Reads what the cursor can reach, so index, filter and master all take effect. Null fields
    // come out as empty text. The cursor is left at the end, and a test that needs a certain row
    // has to move there afterwards.
    static QStringList column(ClientDataSet &ds, const QString &field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(field).AsString();
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(ClientDataSetTest, DetailFollowsMasterInIndexOrder)
{
    ClientDataSet engines, accepted;
    engines.LoadFromFile(write("SearchEngine.cds", kEngines));
    accepted.LoadFromFile(write("AcceptedCountries.cds", kAccepted));
    engines.AddIndex("Name (Asc)", "Name", CdsIndexOption::CaseInsensitive);
    engines.SetIndexName("Name (Asc)");
    // The master's key has to lead the index; within one engine the rows are then sorted by Value,
    // which puts de before us.
    accepted.SetIndexFieldNames("Engine_ID;Value");
    accepted.SetMasterSource(&engines, "ID", "Engine_ID");

    QStringList seen;
    // Only the master is moved by hand. Each step changes which rows of the detail are visible,
    // and the inner loop starts again from First.
    for (engines.First(); !engines.Eof(); engines.Next()) {
        QString line = engines.FieldByName("Name").AsString() + ":";
        for (accepted.First(); !accepted.Eof(); accepted.Next())
            line += accepted.FieldByName("Value").AsString() + ",";
        seen << line;
    }
    EXPECT_EQ(seen, QStringList({"bing:de,", "Google:de,us,", "yahoo:en,"}));

    // A new detail row takes the master's key and shows under that master only.
    ASSERT_TRUE(engines.Locate("Name", "bing"));
    accepted.Append();
    accepted.FieldByName("Country_ID").SetAsInteger(1);
    accepted.FieldByName("Value").SetAsString("at");
    accepted.Post();
    // Engine_ID was never set here, and as a required field it would have stopped Post. It came
    // from the current master row, bing with ID 7.
    EXPECT_EQ(accepted.FieldByName("Engine_ID").AsInteger(), 7);
    EXPECT_EQ(column(accepted, "Value"), QStringList({"at", "de"}));
    ASSERT_TRUE(engines.Locate("Name", "yahoo"));
    EXPECT_EQ(column(accepted, "Value"), QStringList({"en"}));

    // Without a master the detail shows every row again.
    accepted.SetMasterSource(nullptr, {}, {});
    // The four loaded rows and the one added for bing.
    EXPECT_EQ(accepted.RecordCount(), 5);
}

TEST_F(ClientDataSetTest, EmptyMasterShowsNoDetailRows)
{
    ClientDataSet engines, accepted;
    engines.LoadFromFile(write("e.cds", kEngines));
    accepted.LoadFromFile(write("a.cds", kAccepted));
    accepted.SetMasterSource(&engines, "ID", "Engine_ID");
    // The master is emptied after the link was made, so the detail has to follow this change as
    // well as cursor moves.
    engines.EmptyDataSet();
    EXPECT_TRUE(accepted.IsEmpty());
    EXPECT_TRUE(accepted.Eof());
}

TEST_F(ClientDataSetTest, EveryFieldTypeRoundTrips)
{
    // The value is what goes in, the text what AsString gives after loading. They differ where a
    // type rounds or formats, as with 12.34567 in a Currency field, which keeps four decimals and
    // gives 12.3457.
    struct Case
    {
        const char *name;
        CdsFieldType type;
        int size;
        QVariant value;
        QString text; // AsString after the round trip
    };
    // Integer types get a limit of their range. The LargeInt value is one beyond 2^53 in size,
    // which a double cannot hold, so a detour through floating point would show. The Integer
    // minimum is written as a subtraction because 2147483648 does not fit an int. The dates lie on
    // both sides of 1899-12-30, the day with number 0.
    const Case cases[] = {
        {"S", CdsFieldType::String, 20, "text", "text"},
        {"FC", CdsFieldType::FixedChar, 4, "ab", "ab"},
        {"G", CdsFieldType::Guid, 38, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {"WS", CdsFieldType::WideString, 10, QString::fromUtf8("Grüße €"), QString::fromUtf8("Grüße €")},
        {"I1", CdsFieldType::ShortInt, 0, -128, "-128"},
        {"U1", CdsFieldType::Byte, 0, 255, "255"},
        {"I2", CdsFieldType::SmallInt, 0, -32768, "-32768"},
        {"U2", CdsFieldType::Word, 0, 65535, "65535"},
        {"I4", CdsFieldType::Integer, 0, -2147483647 - 1, "-2147483648"},
        {"U4", CdsFieldType::LongWord, 0, 4294967295u, "4294967295"},
        {"I8", CdsFieldType::LargeInt, 0, Q_INT64_C(-9007199254740993), "-9007199254740993"},
        {"B", CdsFieldType::Boolean, 0, true, "True"},
        {"F", CdsFieldType::Float, 0, 0.1 + 0.2, "0.3"},
        {"R4", CdsFieldType::Single, 0, 1.5, "1.5"},
        {"C", CdsFieldType::Currency, 0, 12.34567, "12.3457"},
        {"D", CdsFieldType::Date, 0, QDate(1899, 12, 29), "1899-12-29"},
        {"T", CdsFieldType::Time, 0, QTime(23, 59, 58, 999), "23:59:58.999"},
        {"DT", CdsFieldType::DateTime, 0, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 250)), "2024-02-29 13:45:07.250"},
        {"TS", CdsFieldType::TimeStamp, 0, QDateTime(QDate(1850, 6, 1), QTime(6, 0)), "1850-06-01 06:00:00"},
        {"M", CdsFieldType::Memo, 0, "line 1\r\nline 2 <&>", "line 1\r\nline 2 <&>"},
        {"WM", CdsFieldType::WideMemo, 0, QString::fromUtf8("日本語 text"), QString::fromUtf8("日本語 text")},
        {"BL", CdsFieldType::Blob, 0, QByteArray("\x00\x01\xff binary", 10), QString()},
        {"GR", CdsFieldType::Graphic, 0, QByteArray("\x89PNG"), QString()},
        {"BY", CdsFieldType::Bytes, 4, QByteArray("abcd"), "abcd"},
    };
    ClientDataSet ds;
    for (const Case &c : cases)
        ds.AddFieldDef(c.name, c.type, c.size);
    ds.CreateDataSet();
    ds.Append();
    for (const Case &c : cases)
        ds.FieldByName(c.name).SetAsVariant(c.value);
    ds.Post();
    ds.Append(); // a row of nulls
    ds.Post();
    const QString path = dir.filePath("types.cds");
    ds.SaveToFile(path);

    ClientDataSet back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.RecordCount(), 2);
    back.First();
    for (const Case &c : cases) {
        const auto &f = back.FieldByName(c.name);
        EXPECT_EQ(f.DataType(), c.type) << c.name;
        EXPECT_EQ(f.Size(), c.size) << c.name;
        // Binary values are compared byte by byte, since they have no useful text and may contain
        // zero bytes.
        if (c.value.typeId() == QMetaType::QByteArray)
            EXPECT_EQ(f.AsBytes(), c.value.toByteArray()) << c.name;
        else
            EXPECT_EQ(f.AsString(), c.text) << c.name;
    }
    EXPECT_EQ(back.FieldByName("I8").AsLargeInt(), Q_INT64_C(-9007199254740993));
    EXPECT_DOUBLE_EQ(back.FieldByName("F").AsFloat(), 0.1 + 0.2); // shortest text, same double
    // 1899-12-29 is the day before day 0. Below, 1850-06-01 is day -18109, and 06:00 adds a
    // quarter to the size of the number and not to its value, which gives -18109.25 rather than
    // -18108.75.
    EXPECT_DOUBLE_EQ(back.FieldByName("D").AsDateTime(), -1.0);
    EXPECT_DOUBLE_EQ(back.FieldByName("TS").AsDateTime(), -18109.25); // time counts forward before 1899
    back.Next();
    for (const Case &c : cases)
        EXPECT_TRUE(back.FieldByName(c.name).IsNull()) << c.name;

    // A second save of the loaded table writes the same bytes.
    const QString again = dir.filePath("again.cds");
    back.SaveToFile(again);
    QFile a(path), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(ClientDataSetTest, ValuesAreCheckedAgainstTheFieldType)
{
    ClientDataSet ds;
    ds.AddFieldDef("Small", CdsFieldType::SmallInt);
    ds.AddFieldDef("Int", CdsFieldType::Integer);
    ds.AddFieldDef("Name", CdsFieldType::String, 5);
    ds.AddFieldDef("When", CdsFieldType::Date);
    ds.CreateDataSet();
    EXPECT_THROW(ds.FieldByName("Int").SetAsString("1"), vx::Error); // not editing
    // A refused value leaves the row in editing, so the valid ones set further down can still be
    // posted.
    ds.Append();
    // SmallInt ends at 32767, and a larger number is refused rather than cut off.
    EXPECT_THROW(ds.FieldByName("Small").SetAsInteger(40000), vx::Error);
    EXPECT_THROW(ds.FieldByName("Int").SetAsString("12abc"), vx::Error);
    EXPECT_THROW(ds.FieldByName("When").SetAsString("yesterday"), vx::Error);
    EXPECT_THROW(ds.FieldByName("Nope"), vx::Error);
    ds.FieldByName("Int").SetAsFloat(2.5); // to the even neighbour
    // Text that is too long is no error: it is shortened to the field's width of 5.
    ds.FieldByName("Name").SetAsString("truncated");
    ds.FieldByName("When").SetAsString("2024-03-01");
    ds.Post();
    // Field names are found in any letter case.
    EXPECT_EQ(ds.FieldByName("int").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "trunc");
    EXPECT_EQ(ds.FieldByName("When").AsString(), "2024-03-01");
}

TEST_F(ClientDataSetTest, RequiredFieldMissingOnPostRaises)
{
    ClientDataSet ds;
    ds.LoadFromFile(write("c.cds", kCountries));
    ds.Append();
    ds.FieldByName("Abbr").SetAsString("FR");
    EXPECT_THROW(ds.Post(), vx::Error);
    EXPECT_EQ(ds.State(), vx::CdsState::Insert); // still editable
    ds.FieldByName("Name").SetAsString(""); // empty counts as missing
    EXPECT_THROW(ds.Post(), vx::Error);
    EXPECT_THROW(ds.Next(), vx::Error); // moving posts, and fails the same way
    ds.FieldByName("Name").SetAsString("France");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 3);

    // Nothing is being edited at this point, so Cancel must not take back the posted row.
    ds.Cancel();
    ds.Locate("Abbr", "FR");
    ds.Edit();
    ds.FieldByName("Name").Clear();
    EXPECT_THROW(ds.Post(), vx::Error);
    ds.Cancel();
    // Cancel after the refused Post brings back the name from before Edit.
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "France");
}

TEST_F(ClientDataSetTest, AutoIncrementContinuesAcrossSaves)
{
    const QString path = write("c.cds", kCountries);
    ClientDataSet ds;
    ds.LoadFromFile(path);
    for (const char *name : {"France", "Spain"}) {
        ds.Append();
        ds.FieldByName("Name").SetAsString(name);
        ds.Post();
    }
    // The counter starts at 3, so France gets 3 and Spain 4. After Spain is deleted the file still
    // carries 5 as the next number.
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    ds.Delete(); // the newest number is not handed out again
    ds.SaveToFile(path);

    ClientDataSet back;
    back.LoadFromFile(path);
    back.Append();
    back.FieldByName("Name").SetAsString("Italy");
    back.Post();
    EXPECT_EQ(back.FieldByName("ID").AsInteger(), 5);

    // A packet without a stored counter continues after the largest number.
    QByteArray noCounter = kCountries;
    noCounter.replace(R"( AUTOINCVALUE="3")", "");
    // The IDs are now 1 and 12, so the next one has to be 13 and not the number of rows plus one.
    noCounter.replace(R"(ID="2")", R"(ID="12")");
    ClientDataSet plain;
    plain.LoadFromFile(write("n.cds", noCounter));
    plain.Append();
    plain.FieldByName("Name").SetAsString("x");
    plain.Post();
    EXPECT_EQ(plain.FieldByName("ID").AsInteger(), 13);

    // A table created in code starts at the counter it was given.
    ClientDataSet fresh;
    fresh.AddFieldDef("ID", CdsFieldType::AutoInc);
    fresh.AddFieldDef("Name", CdsFieldType::String, 10, true);
    // The start value is set before the table is created and must not be lost by that.
    fresh.SetAutoIncValue(32000);
    fresh.CreateDataSet();
    fresh.Append();
    fresh.FieldByName("Name").SetAsString("a");
    fresh.Post();
    EXPECT_EQ(fresh.FieldByName("ID").AsInteger(), 32000);
    EXPECT_EQ(fresh.AutoIncValue(), 32001);
}

TEST_F(ClientDataSetTest, CaseInsensitiveIndexOrderAndFindKey)
{
    ClientDataSet ds;
    ds.AddFieldDef("Name", CdsFieldType::String, 20);
    ds.AddFieldDef("Rank", CdsFieldType::Integer);
    ds.CreateDataSet();
    // Names that differ only in case stand far apart and have different ranks, so the rank tells
    // which of two equal names was found.
    const struct { const char *name; int rank; } rows[] = {
        {"beta", 1}, {"Alpha", 2}, {"delta", 3}, {"Gamma", 2}, {"alpha", 1}, {"Beta", 3}};
    for (const auto &r : rows) {
        ds.Append();
        ds.FieldByName("Name").SetAsString(r.name);
        ds.FieldByName("Rank").SetAsInteger(r.rank);
        ds.Post();
    }
    ds.AddIndex("byName", "Name", CdsIndexOption::CaseInsensitive);
    ds.AddIndex("byNameDesc", "Name", CdsIndexOption::CaseInsensitive | CdsIndexOption::Descending);
    // The fourth argument lists the fields that sort downwards, the fifth those compared without
    // regard to case. Rank therefore runs 3, 2, 1, and within a rank the names go up.
    ds.AddIndex("byRankDescName", "Rank;Name", {}, "Rank", "Name");

    ds.SetIndexName("byName"); // equal names keep table order
    EXPECT_EQ(column(ds, "Name"), QStringList({"Alpha", "alpha", "beta", "Beta", "delta", "Gamma"}));
    // Searching follows the index in use, so BETA finds beta here but not under the case-sensitive
    // index further down.
    EXPECT_TRUE(ds.FindKey({"BETA"}));
    EXPECT_EQ(ds.FieldByName("Rank").AsInteger(), 1); // the first of the equal keys
    EXPECT_TRUE(ds.FindKey({"gamma"}));
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Gamma");
    EXPECT_FALSE(ds.FindKey({"epsilon"}));
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Gamma"); // a miss does not move

    ds.SetIndexName("byNameDesc");
    // Only the order of different names is turned round; equal names still keep table order, beta
    // before Beta.
    EXPECT_EQ(column(ds, "Name"), QStringList({"Gamma", "delta", "beta", "Beta", "Alpha", "alpha"}));
    EXPECT_TRUE(ds.FindKey({"DELTA"}));
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "delta");

    ds.SetIndexName("byRankDescName");
    EXPECT_EQ(column(ds, "Name"), QStringList({"Beta", "delta", "Alpha", "Gamma", "alpha", "beta"}));
    // The key values stand in the order of the index fields, and each follows its own field's rule
    // for letter case.
    EXPECT_TRUE(ds.FindKey({2, "GAMMA"}));
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Gamma");

    ds.SetIndexFieldNames("Name"); // case-sensitive: lower case first among equals
    EXPECT_EQ(column(ds, "Name"), QStringList({"alpha", "Alpha", "beta", "Beta", "delta", "Gamma"}));
    EXPECT_FALSE(ds.FindKey({"BETA"}));

    ds.SetIndexName({}); // table order again
    EXPECT_EQ(column(ds, "Name").first(), "beta");
    // FindKey searches by the current index and has nothing to go by without one.
    EXPECT_THROW(ds.FindKey({"beta"}), vx::Error);
    EXPECT_THROW(ds.SetIndexName("missing"), vx::Error);
    // A name that does not exist leaves the previous choice in place, which here is none.
    EXPECT_EQ(ds.IndexName(), QString());

    // An index stays in order while rows are edited.
    ds.SetIndexName("byName");
    ASSERT_TRUE(ds.FindKey({"delta"}));
    ds.Edit();
    ds.FieldByName("Name").SetAsString("aardvark");
    ds.Post();
    // The edited row moves from the end of the d names to the front, and the cursor goes with it.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(column(ds, "Name").first(), "aardvark");
}

TEST_F(ClientDataSetTest, LookupColumnFollowsItsTable)
{
    ClientDataSet countries, tools;
    countries.LoadFromFile(write("Countries.cds", kCountries));
    tools.AddFieldDef("ID", CdsFieldType::AutoInc);
    tools.AddFieldDef("Name", CdsFieldType::String, 150);
    tools.AddFieldDef("CountryID", CdsFieldType::Integer);
    // For each row, CountryID is looked up among the ID values of countries and Name of the match
    // is shown. No match, as for 99, and a null key both give an empty text.
    tools.AddLookupField("CountryName", CdsFieldType::String, 200, &countries, "CountryID", "ID", "Name");
    tools.CreateDataSet();
    const struct { const char *name; QVariant country; } rows[] = {
        {"one", 2}, {"two", 1}, {"three", 99}, {"four", QVariant()}};
    for (const auto &r : rows) {
        tools.Append();
        tools.FieldByName("Name").SetAsString(r.name);
        tools.FieldByName("CountryID").SetAsVariant(r.country);
        tools.Post();
    }
    EXPECT_EQ(column(tools, "CountryName"),
              QStringList({"Germany;Deutschland", "United States;Vereinigte Staaten", "", ""}));
    EXPECT_EQ(tools.FieldCount(), 4);
    EXPECT_TRUE(tools.FieldByName("CountryName").ReadOnly());

    // The looked-up table's cursor stays; its changes show at once.
    countries.Last();
    ASSERT_TRUE(countries.Locate("ID", 2));
    countries.Edit();
    countries.FieldByName("Name").SetAsString("Deutschland");
    countries.Post();
    countries.First();
    // The first tool points to country 2 while countries stands on its first row, so a lookup that
    // moved that cursor would show in RecNo below.
    tools.First();
    EXPECT_EQ(tools.FieldByName("CountryName").AsString(), "Deutschland");
    EXPECT_EQ(countries.RecNo(), 1);

    // A lookup column can be searched and is not written to the file.
    EXPECT_TRUE(tools.Locate("CountryName", "united states", CdsLocateOption::CaseInsensitive | CdsLocateOption::PartialKey));
    EXPECT_EQ(tools.FieldByName("Name").AsString(), "two");
    tools.Edit();
    EXPECT_THROW(tools.FieldByName("CountryName").SetAsString("x"), vx::Error);
    tools.Cancel();
    const QString path = dir.filePath("tools.cds");
    tools.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("CountryName"));
}

TEST_F(ClientDataSetTest, LocateLookupAndFilter)
{
    ClientDataSet ds;
    ds.LoadFromFile(write("e.cds", kEngines));
    EXPECT_TRUE(ds.Locate("Name", "GOOGLE", CdsLocateOption::CaseInsensitive));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
    EXPECT_FALSE(ds.Locate("Name", "GOOGLE"));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1); // a miss does not move
    // With several fields, the shortened text applies to Name, while Country_ID is matched in
    // full.
    EXPECT_TRUE(ds.Locate("Country_ID;Name", QVariantList{2, "bi"}, CdsLocateOption::PartialKey));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 7);
    EXPECT_TRUE(ds.Locate("ID", "3")); // converted to the field's type
    // A value that cannot be converted is simply not found; a number of values that does not fit
    // the fields, as in the next line, is an error.
    EXPECT_FALSE(ds.Locate("ID", "three"));
    EXPECT_THROW(ds.Locate("ID;Name", 3), vx::Error);

    ds.First();
    EXPECT_EQ(ds.Lookup("ID", 7, "Name").toString(), "bing");
    // Several result fields come back as a list in the order asked for, a single one as a plain
    // value.
    EXPECT_EQ(ds.Lookup("ID", 7, "Name;Country_ID").toList(), QVariantList({"bing", 2}));
    EXPECT_FALSE(ds.Lookup("ID", 8, "Name").isValid());
    // The row found was the third, so this shows that Lookup leaves the cursor alone.
    EXPECT_EQ(ds.RecNo(), 1);

    ds.SetOnFilterRecord([](ClientDataSet &d) { return d.FieldByName("Country_ID").AsInteger() == 1; });
    ds.SetFiltered(true);
    EXPECT_EQ(column(ds, "Name"), QStringList({"yahoo", "Google"}));
    // bing belongs to country 2, and rows hidden by the filter cannot be located.
    EXPECT_FALSE(ds.Locate("Name", "bing"));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 3);

    // A failing filter reports its error and leaves the rows as they were shown.
    ds.SetOnFilterRecord([](ClientDataSet &d) -> bool {
        if (d.FieldByName("ID").AsInteger() == 7)
            throw vx::Error("bad row");
        return true;
    });
    // The filter accepts two rows before it throws on the third. That partial result must not be
    // taken over, so all three rows stay visible.
    EXPECT_THROW(ds.SetFiltered(true), vx::Error);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetOnFilterRecord({});
    EXPECT_EQ(column(ds, "Name"), QStringList({"yahoo", "Google", "bing"}));
}

TEST_F(ClientDataSetTest, CursorAndDelete)
{
    ClientDataSet ds;
    ds.LoadFromFile(write("e.cds", kEngines));
    int changed = 0;
    // Counts the signals. Moving the cursor must not raise it, so after the three deletions below
    // the count is exactly 3.
    QObject::connect(&ds, &ClientDataSet::dataChanged, [&changed] { ++changed; });
    ds.First();
    EXPECT_TRUE(ds.Bof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);

    // RecNo counts from 1, so this is Google, between yahoo and bing.
    ds.SetRecNo(2);
    const quint64 mark = ds.Bookmark();
    ds.Delete(); // the next row becomes current
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "bing");
    EXPECT_FALSE(ds.GotoBookmark(mark));
    ds.Delete(); // the last row: the one before becomes current
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "yahoo");
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    // Without a current row a field reads as empty, while Delete raises an error.
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "");
    EXPECT_THROW(ds.Delete(), vx::Error);
    EXPECT_EQ(changed, 3);

    // Until EnableControls the signal is held back, and then it is sent once for all that
    // happened: 3 becomes 4.
    ds.DisableControls();
    ds.Edit(); // on an empty table: a new row
    EXPECT_EQ(ds.State(), vx::CdsState::Insert);
    ds.FieldByName("Name").SetAsString("new");
    ds.FieldByName("Country_ID").SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(changed, 3);
    ds.EnableControls();
    EXPECT_EQ(changed, 4);
    // The packet's counter stood at 40 and still holds after the table was emptied.
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 40);

    ds.Close();
    EXPECT_THROW(ds.First(), vx::Error);
    EXPECT_THROW(ds.Open(), vx::Error); // no file to open
}

TEST_F(ClientDataSetTest, MalformedPacketsFailClearlyAndKeepTheTable)
{
    // Most cases take the valid engine packet and break it in one place, so the error can come
    // from that place only. 2023 has no 29 February, "1,1" has a comma for a decimal point, and
    // the binary data states its length because it contains zero bytes. The last case opens 100000
    // elements without closing one, which has to end in an error and not in an exhausted stack.
    const struct { const char *what; QByteArray data; } cases[] = {
        {"empty file", ""},
        {"binary form", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8)},
        {"plain text", "hello"},
        {"other XML", "<?xml version=\"1.0\"?><html><body/></html>"},
        {"no fields", QByteArray(kHead) + "<ROWDATA/></DATAPACKET>"},
        {"truncated", kEngines.left(kEngines.size() / 2)},
        {"bad integer", QByteArray(kEngines).replace("Country_ID=\"2\"", "Country_ID=\"two\"")},
        {"bad date", QByteArray(kEngines).replace("20240229T", "20230229T")},
        {"bad boolean", QByteArray(kEngines).replace("\"TRUE\"", "\"maybe\"")},
        {"bad float", QByteArray(kEngines).replace("\"1.1\"", "\"1,1\"")},
        {"unknown type", QByteArray(kEngines).replace("fieldtype=\"r8\"", "fieldtype=\"r16\"")},
        {"field twice", QByteArray(kEngines).replace("attrname=\"EncodeURL\"", "attrname=\"Name\"")},
        {"unnamed field", QByteArray(kEngines).replace("attrname=\"EncodeURL\"", "")},
        {"bad width", QByteArray(kEngines).replace("WIDTH=\"100\"", "WIDTH=\"-1\"")},
        {"bad counter", QByteArray(kEngines).replace("AUTOINCVALUE=\"40\"", "AUTOINCVALUE=\"x\"")},
        {"unclosed element", QByteArray(kEngines).replace("<ROW ID=\"1\"", "<ROW ID=\"1\" <x")},
        {"trailing junk", kEngines + "<more/>"},
        {"undefined entity", QByteArray(kEngines).replace("yahoo", "ya&hoo;")},
        {"bad character reference", QByteArray(kEngines).replace("yahoo", "ya&#xZZ;")},
        {"end tag mismatch", QByteArray(kEngines).replace("</ROWDATA>", "</ROWS>")},
        {"attribute twice", QByteArray(kEngines).replace("<ROW ID=\"1\"", "<ROW ID=\"1\" ID=\"2\"")},
        {"unquoted attribute", QByteArray(kEngines).replace("ID=\"7\"", "ID=7")},
        {"< in attribute", QByteArray(kEngines).replace("yahoo", "ya<hoo")},
        {"document type", QByteArray(kEngines).replace("<DATAPACKET", "<!DOCTYPE x [<!ENTITY a \"b\">]><DATAPACKET")},
        {"deep nesting", QByteArray(kHead) + QByteArray("<X>").repeated(100000)},
    };
    ClientDataSet ds;
    ds.LoadFromFile(write("good.cds", kCountries));
    // Puts the cursor on DE, so the checks in the loop notice a lost position as well as lost
    // rows.
    ds.Last();
    for (const auto &c : cases) {
        const QString path = write("bad.cds", c.data);
        // Written as try and catch, not EXPECT_THROW, because the message has to name the file
        // that failed.
        try {
            ds.LoadFromFile(path);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const vx::Error &e) {
            EXPECT_TRUE(e.message().contains(path)) << c.what << ": " << e.message().toStdString();
        }
        // The good table with its two rows and three fields must still be there after each
        // failure, so loading may replace it only once the new packet has been read completely.
        EXPECT_EQ(ds.RecordCount(), 2) << c.what;
        EXPECT_EQ(ds.FieldByName("Abbr").AsString(), "DE") << c.what;
        EXPECT_EQ(ds.FieldCount(), 3) << c.what;
    }
    EXPECT_THROW(ds.LoadFromFile(dir.filePath("missing.cds")), vx::Error);
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(ClientDataSetTest, EveryTruncationIsRejectedWithoutCrash)
{
    // Cut at each byte: a packet that no longer closes its root is never taken.
    for (qsizetype n = 0; n < kEngines.size(); ++n)
        EXPECT_THROW(vx::cdsReadXmlPacket(kEngines.left(n)), vx::Error) << n;
}

TEST_F(ClientDataSetTest, SpecialCharactersRoundTrip)
{
    // Each value is awkward in XML in its own way: quotes and brackets, text that already looks
    // like a reference and must not be decoded twice, spaces at the ends, and line breaks, which a
    // parser turns into spaces unless they are written as references.
    const QStringList values = {
        R"(say "hi" & 'bye')",
        "<tag attr=\"x\">a > b</tag>",
        "line 1\nline 2\r\nline 3\ttabbed",
        "  padded  ",
        QString::fromUtf8("Größe — ça coûte 5 € • 日本語 • 😀"),
        "&amp; stays literal &#10;",
        "]]> and <![CDATA[",
    };
    ClientDataSet ds;
    ds.AddFieldDef("S", CdsFieldType::String, 100);
    ds.AddFieldDef("M", CdsFieldType::Memo);
    ds.AddFieldDef(QString::fromUtf8("Größe in €"), CdsFieldType::String, 100); // no XML name
    ds.AddFieldDef("1<2", CdsFieldType::String, 100);
    ds.CreateDataSet();
    for (const QString &v : values) {
        ds.Append();
        // The same value goes into all the columns, so each column read back has to equal the
        // whole list, whatever its type or name.
        for (int i = 0; i < ds.FieldCount(); ++i)
            ds.Fields(i).SetAsString(v);
        ds.Post();
    }
    const QString path = dir.filePath("special.cds");
    ds.SaveToFile(path);
    ClientDataSet back;
    back.LoadFromFile(path);
    for (int i = 0; i < ds.FieldCount(); ++i)
        EXPECT_EQ(column(back, ds.Fields(i).FieldName()), values) << i;

    // XML cannot carry other control characters: they are left out, the rest stays.
    ds.First();
    ds.Edit();
    // The literal is split because b and c are hex digits and would otherwise be read as part of
    // the escape before them.
    ds.FieldByName("S").SetAsString(QString("a\x01" "b\x1f" "c"));
    ds.Post();
    ds.SaveToFile(path);
    back.LoadFromFile(path);
    EXPECT_EQ(back.FieldByName("S").AsString(), "abc");
}

TEST_F(ClientDataSetTest, OlderPacketsAreRead)
{
    // Windows-1252 bytes without an encoding, control characters as references,
    // a field name that is no XML name, and a change log still in the file.
    const QByteArray packet = QByteArray(kHead) + "<METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"Last_Modified\" fieldname=\"Last Modified\" fieldtype=\"string\" WIDTH=\"30\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4 2 0 8\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"1\" ID=\"1\" Last_Modified=\"caf\xe9 \x80 5\"/>"
        "<ROW RowState=\"8\" Last_Modified=\"changed&#1;\"/>"
        "<ROW RowState=\"2\" ID=\"2\" Last_Modified=\"gone\"/>"
        "<ROW RowState=\"4\" ID=\"3\" Last_Modified=\"\x93quoted\x94\"/>"
        "<ROW ID=\"4\" Last_Modified=\"caf\xe9 \x80 5\"/>"
        "</ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    ds.LoadFromFile(write("old.cds", packet));
    // In the expected result the row with state 1 is replaced by the one with state 8, which has
    // no ID of its own and shows 1 from the row before it. The row with state 2 is gone, and those
    // with state 4 or none are kept. The bytes e9, 80, 93 and 94 are é, the euro sign and curly
    // quotes in Windows-1252.
    EXPECT_EQ(column(ds, "Last Modified"),
              QStringList({"changed", QString::fromUtf8("“quoted”"), QString::fromUtf8("café € 5")}));
    EXPECT_EQ(column(ds, "ID"), QStringList({"1", "3", "4"}));

    // Written back as UTF-8 without the change log, under the same names.
    const QString path = dir.filePath("new.cds");
    ds.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("attrname=\"Last_Modified\" fieldname=\"Last Modified\""));
    EXPECT_FALSE(written.contains("CHANGE_LOG"));
    EXPECT_FALSE(written.contains("RowState"));
    EXPECT_TRUE(written.contains(QString::fromUtf8("café €").toUtf8()));
}

TEST_F(ClientDataSetTest, XmlFormsOfOtherWritersAreRead)
{
    // Comments, processing instructions, single quotes, references, line breaks
    // inside values, unknown elements and text between elements.
    const QByteArray packet =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n<!-- exported -->\n"
        "<DATAPACKET Version='2.0'>\n  <METADATA>\n    <FIELDS>\n"
        "      <FIELD attrname='Name' fieldtype='string' WIDTH='40'><PARAM Name='x' Value='y'/></FIELD>\n"
        "    </FIELDS>\n    <PARAMS/>\n  </METADATA>\n  <?hint x?>\n  <ROWDATA>\n"
        "    <ROW Name='&#65;&#x42;&lt;&gt;&amp;&quot;&apos;'/>\n"
        "    <ROW Name=\"two\nlines\"/><![CDATA[ignored]]>\n"
        "    <OTHER><ROW Name='not a row'/></OTHER>\n"
        "  </ROWDATA>\n</DATAPACKET>\n<!-- end -->\n";
    ClientDataSet ds;
    ds.LoadFromFile(write("forms.cds", packet));
    // &#65; and &#x42; give A and B, and the line break inside the second value becomes a space.
    // The ROW inside OTHER is not counted, as it does not stand directly in ROWDATA.
    EXPECT_EQ(column(ds, "Name"), QStringList({"AB<>&\"'", "two lines"}));

    // The same table written as UTF-16 with a byte-order mark.
    QString text = QString::fromUtf8(packet.mid(3));
    text.replace("encoding='UTF-8'", "encoding='UTF-16'");
    text.replace("two", QString::fromUtf8("zwö"));
    // The mark FF FE announces the low byte first, the order in which the loop writes each
    // character.
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
    // Loads into the dataset that still holds the first table, whose rows are replaced. The ö
    // shows that the characters were decoded and not just stripped of zero bytes.
    ds.LoadFromFile(write("utf16.cds", utf16));
    EXPECT_EQ(column(ds, "Name").last(), QString::fromUtf8("zwö lines"));
}

TEST_F(ClientDataSetTest, NestedTablesRoundTrip)
{
    const QByteArray packet = QByteArray(kHead) + "<METADATA><FIELDS>"
        "<FIELD attrname=\"Order\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"Lines\" fieldtype=\"nested\"><FIELDS>"
        "<FIELD attrname=\"Item\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"Qty\" fieldtype=\"i2\"/></FIELDS><PARAMS/></FIELD>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW Order=\"1\"><Lines><ROWLines Item=\"pen\" Qty=\"2\"/><ROWLines Item=\"ink\"/></Lines></ROW>"
        "<ROW Order=\"2\"/>"
        "</ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    ds.LoadFromFile(write("nested.cds", packet));
    ds.First();
    ClientDataSet lines;
    // A copy is made because LoadFromPacket takes the packet over by move; the row in ds keeps its
    // nested table for the save below.
    lines.LoadFromPacket(std::move(*vx::cdsClonePacket(*ds.FieldByName("Lines").AsNested())));
    EXPECT_EQ(column(lines, "Item"), QStringList({"pen", "ink"}));
    EXPECT_EQ(column(lines, "Qty"), QStringList({"2", ""}));

    const QString path = dir.filePath("nested2.cds");
    ds.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // The inner rows are named ROW plus the field name. The unset Qty is left out, and the order
    // without lines gets no Lines element at all.
    EXPECT_TRUE(written.contains("<ROW Order=\"1\"><Lines><ROWLines Item=\"pen\" Qty=\"2\"/>"
                                 "<ROWLines Item=\"ink\"/></Lines></ROW><ROW Order=\"2\"/>"));
    // Only the two orders count as rows of the packet, not the lines inside them.
    EXPECT_EQ(vx::cdsReadXmlPacket(written).rows.size(), 2u);
}

// A store that keeps the packet in memory and records what it was asked to write.
class MemoryStore : public vx::CdsStore
{
public:
    // In the initializer the outer xml is the member and the inner one the parameter.
    explicit MemoryStore(QByteArray xml) : xml(std::move(xml)) {}
    QString location() const override { return "memory"; }
    bool exists() const override { return true; }
    vx::CdsPacket load() override { return vx::cdsReadXmlPacket(xml); }
    // The failure comes before anything is stored, so a failed save leaves both the packet and the
    // recorded changes as they were.
    void save(const vx::CdsPacket &p, const std::vector<vx::CdsChange> &c) override
    {
        if (failSaves)
            throw vx::Error("disk full");
        xml = vx::cdsWriteXmlPacket(p);
        changes = c;
    }
    QByteArray xml;
    std::vector<vx::CdsChange> changes;
    bool failSaves = false;
};

TEST_F(ClientDataSetTest, StoreReceivesTheChangesSinceTheLastSave)
{
    auto owned = std::make_unique<MemoryStore>(kCountries);
    // The dataset owns the store from SetStore on; this pointer is only for looking inside and is
    // valid as long as ds lives.
    MemoryStore *store = owned.get();
    ClientDataSet ds;
    ds.SetStore(std::move(owned));
    ds.Open();
    ds.First();
    const quint64 first = ds.Bookmark();
    ds.Edit();
    ds.FieldByName("Abbr").SetAsString("USA");
    // The edit of the first row was not posted by hand. Append does that first, which is why a
    // Modified entry shows up below.
    ds.Append();
    ds.FieldByName("Name").SetAsString("France");
    ds.Post();
    const quint64 added = ds.Bookmark();
    ds.Last();
    // The rows are the United States, Germany and France, so one step back from the end is
    // Germany.
    ds.Prior();
    ds.Delete();

    store->failSaves = true;
    EXPECT_THROW(ds.Save(), vx::Error);
    EXPECT_EQ(ds.PendingChanges().size(), 3u); // kept for the next try
    store->failSaves = false;
    ds.Save();
    // The changes come in the order they were made, and their row numbers are the ones Bookmark
    // returned.
    ASSERT_EQ(store->changes.size(), 3u);
    EXPECT_EQ(store->changes[0].kind, vx::CdsChange::Modified);
    EXPECT_EQ(store->changes[0].rowId, first);
    EXPECT_EQ(store->changes[1].kind, vx::CdsChange::Inserted);
    EXPECT_EQ(store->changes[1].rowId, added);
    EXPECT_EQ(store->changes[2].kind, vx::CdsChange::Deleted);
    EXPECT_TRUE(ds.PendingChanges().empty());
    EXPECT_TRUE(store->xml.contains("Abbr=\"USA\""));
    EXPECT_TRUE(store->xml.contains("Name=\"France\""));
    EXPECT_FALSE(store->xml.contains("Germany"));
}

TEST_F(ClientDataSetTest, PostedRowsTakeTheirPlace)
{
    ClientDataSet ds;
    ds.LoadFromFile(write("e.cds", kEngines)); // yahoo, Google, bing
    ds.SetRecNo(2);
    ds.Insert(); // without an index: before the current row
    ds.FieldByName("Name").SetAsString("ask");
    ds.FieldByName("Country_ID").SetAsInteger(2);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(column(ds, "Name"), QStringList({"yahoo", "ask", "Google", "bing"}));

    ds.SetOnFilterRecord([](ClientDataSet &d) { return d.FieldByName("Country_ID").AsInteger() == 2; });
    ds.SetFiltered(true);
    EXPECT_EQ(column(ds, "Name"), QStringList({"ask", "bing"}));
    ds.First();
    ds.Edit();
    ds.FieldByName("Country_ID").SetAsInteger(1); // leaves the filter
    ds.Post();
    // Once the edited row no longer passes the filter, the next visible one becomes current.
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "bing");
    EXPECT_EQ(ds.RecordCount(), 1);

    // The same order as a full rebuild gives.
    ds.SetFiltered(false);
    ds.SetIndexFieldNames("Country_ID");
    ds.Append();
    ds.FieldByName("Name").SetAsString("baidu");
    ds.FieldByName("Country_ID").SetAsInteger(1);
    ds.Post();
    const QStringList incremental = column(ds, "Name");
    // Switching to another index and back forces the order to be built from scratch. It has to
    // match the one reached by fitting in a single row, or rows would jump at the next rebuild.
    ds.SetIndexFieldNames("Name");
    ds.SetIndexFieldNames("Country_ID");
    EXPECT_EQ(column(ds, "Name"), incremental);
    // Four rows share country 1. ask stands behind Google here although it was inserted before it,
    // because equal keys follow the order in which the rows arrived.
    EXPECT_EQ(incremental, QStringList({"yahoo", "Google", "ask", "baidu", "bing"})); // equals by arrival

    ClientDataSet other;
    other.LoadFromFile(write("a.cds", kAccepted));
    other.SetMasterSource(&ds, "ID", "Engine_ID");
    // other already follows ds, so making ds follow other would close a circle.
    EXPECT_THROW(ds.SetMasterSource(&other, "Engine_ID", "ID"), vx::Error);
}

TEST_F(ClientDataSetTest, FailedSaveKeepsTheOldFile)
{
    const QString path = write("c.cds", kCountries);
    ClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    ds.First();
    ds.Edit();
    ds.FieldByName("Abbr").SetAsString("USA");
    // Save writes to the file that Open read from.
    ds.Save(); // posts first
    EXPECT_EQ(ds.State(), vx::CdsState::Browse);
    ClientDataSet back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.FieldByName("Abbr").AsString(), "USA");

    // The folder does not exist, so the save has to raise an error and leave no file behind.
    EXPECT_THROW(ds.SaveToFile(dir.filePath("no/such/folder/x.cds")), vx::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/x.cds")));
}

} // namespace
