// Client datasets over an SQLite file, and the ranking history kept in one.
#include "core/CdsSqliteStore.h"
#include "core/ClientDataSet.h"
#include "core/ztRankingData.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using vx::CdsFieldType;
using vx::ClientDataSet;

namespace {

// Gives each test its own environment and a path for the ranking file. Neither the file nor its
// folder is created here: a test calls createWith, writes the file itself or leaves that to
// TRankingData.
class SqliteStore : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so a machine without the SQLite
    // driver reports the package to install and not a row of follow-up errors.
    void SetUp() override
    {
        ASSERT_TRUE(vx::CdsSqliteStore::driverAvailable()) << "package libqt6sql6-sqlite";
        file = env.path(QStringLiteral("Analysis/ranking.cds"));
    }
    // Runs even when a test stopped at a failed ASSERT, so a pinned date cannot reach the next
    // test.
    void TearDown() override { vx::resetClock(); }

    // The dataset needs no field definitions, since they come from the file along with the rows.
    void open(ClientDataSet &ds)
    {
        ds.SetStore(std::make_unique<vx::CdsSqliteStore>(file));
        ds.Open();
    }
    // Posts the row in memory only; the file does not change before Save. The new row stays
    // current afterwards, so a Delete right after this call removes it.
    static void add(ClientDataSet &ds, int day, int pos, const QString &keyword, const QString &url = {})
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("QDATE")).SetAsInteger(day);
        ds.FieldByName(QStringLiteral("POS")).SetAsInteger(pos);
        ds.FieldByName(QStringLiteral("KEYWORD")).SetAsString(keyword);
        ds.FieldByName(QStringLiteral("URL")).SetAsString(url);
        ds.Post();
    }
    // KEYWORD:POS of every row in storage order.
    QStringList rows()
    {
        // A fresh dataset each time makes the result what the file holds, not what a dataset still
        // open in the test has in memory.
        ClientDataSet ds;
        open(ds);
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("KEYWORD")).AsString() + QLatin1Char(':')
                       + QString::number(ds.FieldByName(QStringLiteral("POS")).AsInteger());
        return out;
    }
    // Writes a ranking table with one row per keyword, numbering POS from 1, so the keywords a, b,
    // c become a:1, b:2, c:3. The fields come from TRankingData, which keeps this table in step
    // with the real one.
    void createWith(const QStringList &keywords)
    {
        QDir().mkpath(env.path(QStringLiteral("Analysis")));
        ClientDataSet ds;
        TRankingData::DefineFields(ds);
        ds.CreateDataSet();
        ds.SetStore(std::make_unique<vx::CdsSqliteStore>(file));
        int pos = 1;
        for (const QString &k : keywords)
            add(ds, 45000, pos++, k);
        ds.Save();
    }

    vx::test::TestEnv env;
    QString file;
};

} // namespace

TEST_F(SqliteStore, TableRoundTripWithEveryKindOfValue)
{
    ClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("I"), CdsFieldType::Integer);
    ds.AddFieldDef(QStringLiteral("F"), CdsFieldType::Float);
    ds.AddFieldDef(QStringLiteral("B"), CdsFieldType::Boolean);
    // The quotes and the space in this name mean that it has to be quoted properly wherever it is
    // used as a column name.
    ds.AddFieldDef(QStringLiteral("S \"q\""), CdsFieldType::String, 20);
    ds.AddFieldDef(QStringLiteral("D"), CdsFieldType::DateTime);
    ds.AddFieldDef(QStringLiteral("X"), CdsFieldType::Blob);
    ds.CreateDataSet();
    ds.SetStore(std::make_unique<vx::CdsSqliteStore>(env.path(QStringLiteral("t.cds"))));
    ds.Append();
    ds.FieldByName(QStringLiteral("I")).SetAsInteger(-7);
    ds.FieldByName(QStringLiteral("F")).SetAsFloat(2.5);
    ds.FieldByName(QStringLiteral("B")).SetAsBoolean(true);
    // Quote, bracket and SQL words have to arrive as plain text. The field is 20 characters wide,
    // so what comes back is the first 20 of them, up to and including TABLE.
    ds.FieldByName(QStringLiteral("S \"q\"")).SetAsString(QStringLiteral("Straße'); DROP TABLE x;--"));
    ds.FieldByName(QStringLiteral("D")).SetAsDateTime(45000.25);
    // The length is given because the data begins with a zero byte, which would otherwise end it
    // at once.
    ds.FieldByName(QStringLiteral("X")).SetAsBytes(QByteArray("\0\1\2", 3));
    ds.Post();
    ds.Append(); // a row of nulls
    ds.Post();
    ds.Save();

    ClientDataSet back;
    back.SetStore(std::make_unique<vx::CdsSqliteStore>(env.path(QStringLiteral("t.cds"))));
    back.Open();
    ASSERT_EQ(back.RecordCount(), 2);
    ASSERT_EQ(back.FieldCount(), 6);
    EXPECT_EQ(back.FieldByName(QStringLiteral("S \"q\"")).Size(), 20);
    back.First();
    EXPECT_EQ(back.FieldByName(QStringLiteral("I")).AsInteger(), -7);
    EXPECT_EQ(back.FieldByName(QStringLiteral("F")).AsFloat(), 2.5);
    EXPECT_TRUE(back.FieldByName(QStringLiteral("B")).AsBoolean());
    EXPECT_EQ(back.FieldByName(QStringLiteral("S \"q\"")).AsString(), QStringLiteral("Straße'); DROP TABLE x;--").left(20));
    EXPECT_EQ(back.FieldByName(QStringLiteral("D")).AsDateTime(), 45000.25);
    EXPECT_EQ(back.FieldByName(QStringLiteral("X")).AsBytes(), QByteArray("\0\1\2", 3));
    back.Next();
    // Fields that were never set come back as null, not as 0 or an empty text.
    EXPECT_TRUE(back.FieldByName(QStringLiteral("I")).IsNull());
    EXPECT_TRUE(back.FieldByName(QStringLiteral("S \"q\"")).IsNull());
}

// Two datasets load the same three rows, then both write. A save that rewrote the whole table
// would lose the other one's row, so only the recorded changes may go to the file.
TEST_F(SqliteStore, SavesOnlyWhatChangedAndKeepsRowsAnotherDatasetAdded)
{
    createWith({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ClientDataSet mine, theirs;
    // Both have to be open before either one saves; otherwise mine would load d and the test would
    // prove nothing.
    open(mine);
    open(theirs);

    // Another writer adds a row after this one loaded the file.
    add(theirs, 45001, 9, QStringLiteral("d"));
    theirs.Save();

    ASSERT_TRUE(mine.Locate(QStringLiteral("KEYWORD"), QStringLiteral("b")));
    mine.Edit();
    mine.FieldByName(QStringLiteral("POS")).SetAsInteger(20);
    mine.Post();
    ASSERT_TRUE(mine.Locate(QStringLiteral("KEYWORD"), QStringLiteral("c")));
    mine.Delete();
    add(mine, 45001, 5, QStringLiteral("e"));
    add(mine, 45001, 6, QStringLiteral("gone"));
    mine.Delete(); // inserted and deleted before the save: never written
    ASSERT_TRUE(mine.Locate(QStringLiteral("KEYWORD"), QStringLiteral("e")));
    // The row exists only in memory so far. Editing it again still has to end in one inserted row
    // that carries the last value, e:7.
    mine.Edit();
    mine.FieldByName(QStringLiteral("POS")).SetAsInteger(7);
    mine.Post();
    mine.Save();

    // a was never touched, b was edited, c is deleted, and d stands before e because it reached
    // the file first.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a:1"), QStringLiteral("b:20"), QStringLiteral("d:9"),
                                   QStringLiteral("e:7")}));

    // A second save edits the row the first one inserted, not another.
    ASSERT_TRUE(mine.Locate(QStringLiteral("KEYWORD"), QStringLiteral("e")));
    mine.Edit();
    mine.FieldByName(QStringLiteral("POS")).SetAsInteger(8);
    mine.Post();
    mine.Save();
    // d:9 has to stay as it is: mine never loaded that row, and it was stored before e, so a row
    // number merely assumed for e could hit it.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a:1"), QStringLiteral("b:20"), QStringLiteral("d:9"),
                                   QStringLiteral("e:8")}));
}

TEST_F(SqliteStore, FileThatIsNoDatabaseIsReportedAndKept)
{
    // QFile creates a file but not the folder it is in.
    QDir().mkpath(env.path(QStringLiteral("Analysis")));
    // 45 is the full length of the text, control characters included. The space after \x03 ends
    // the escape.
    const QByteArray old("MyBase binary packet \x01\x02\x03 from another version", 45);
    {
        // The block closes the file, so its bytes are on disk before Begin opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    TRankingData data;
    data.Begin(file);
    // Begin does not throw here but records the failure. Update still accepts rows afterwards; it
    // is End that returns false and leaves the old bytes in place.
    EXPECT_TRUE(data.Unreadable());
    EXPECT_TRUE(data.LastError().contains(file)) << data.LastError().toStdString();
    EXPECT_TRUE(data.Update(3, QStringLiteral("https://a.example/"), QStringLiteral("a.example"),
                            QStringLiteral("Google"), QStringLiteral("k")));
    EXPECT_FALSE(data.End());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);

    ClientDataSet ds;
    // Opened directly, the same file raises an error, which TRankingData turns into a flag and a
    // message.
    EXPECT_THROW(open(ds), vx::Error);
}

// Within a day, a keyword and engine that differ in letter case only count as the same entry. The
// umlauts matter because SQLite's built-in case folding covers ASCII letters only.
TEST_F(SqliteStore, SameDayUpdateFindsTheKeywordInAnyLetterCaseNextDayAdds)
{
    vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    struct Hit
    {
        const char *keyword;
        const char *engine;
        int position;
    };
    // Five hits make three rows: the second replaces the first, 5 becoming 3, and the last
    // replaces the fourth, 4 becoming 2. The Bing hit stands alone.
    const Hit hits[] = {
        {"Äpfel kaufen", "Google", 5},
        {"äpfel KAUFEN", "google", 3},   // the same row, its spelling replaced
        {"ÄPFEL KAUFEN", "Bing", 8},     // another engine
        {"Ölpreis", "Google", 4},
        {"ölpreis", "GOOGLE", 2},
    };
    TRankingData data;
    data.Begin(file);
    // A file that does not exist yet is a normal start and not an unreadable one.
    EXPECT_FALSE(data.Unreadable());
    for (const Hit &h : hits)
        ASSERT_TRUE(data.Update(h.position, QStringLiteral("https://site.example/"), QStringLiteral("site.example"),
                                QString::fromUtf8(h.engine), QString::fromUtf8(h.keyword)));
    ASSERT_TRUE(data.End()) << data.LastError().toStdString();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("äpfel KAUFEN:3"), QStringLiteral("ÄPFEL KAUFEN:8"),
                                   QStringLiteral("ölpreis:2")}));

    // On the next day the same keyword and engine get a row of their own, so the three rows become
    // four.
    vx::setFixedNow(QDateTime(QDate(2024, 5, 7), QTime(9, 0)));
    data.Begin(file);
    ASSERT_TRUE(data.Update(1, QStringLiteral("https://site.example/"), QStringLiteral("site.example"),
                            QStringLiteral("Google"), QStringLiteral("ölpreis")));
    ASSERT_TRUE(data.End());
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(SqliteStore, RankingRowsKeepTheFieldSizes)
{
    TRankingData data;
    data.Begin(file);
    // The address is 21 + 200 = 221 characters long, and the URL field keeps the first 100.
    const QString longURL = QStringLiteral("https://site.example/") + QString(200, QLatin1Char('x'));
    ASSERT_TRUE(data.Update(2, longURL, QStringLiteral("site.example"), QStringLiteral("Google"),
                               QStringLiteral("k")));
    ASSERT_TRUE(data.End());
    ClientDataSet ds;
    open(ds);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("URL")).AsString(), longURL.left(100));
    // QDATE holds the whole day number, without a time of day.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("QDATE")).AsInteger(), int(vx::Today()));
}
