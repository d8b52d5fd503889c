// The ranking history file as the check, the analysis and the readers share
// it, and the URL ranking summary read from it.
#include "core/CdsSqliteStore.h"
#include "core/ClientDataSet.h"
#include "core/ztClasses.h"
#include "core/ztRankingData.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "ranking/ztRankingHistory.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Record = TRankingData::Record;

// Runs the history against a file in a temporary environment and under a fixed clock, since the
// day of a record comes from the current time. Tests write with check() and compare with rows(),
// which does not go through TRankingData.
class RankingHistory : public ::testing::Test
{
protected:
    // Only the path is set. The folders do not exist yet, so the first write has to create them.
    void SetUp() override { file = env.path(QStringLiteral("Projects/p/Analysis/ranking.cds")); }
    // The fixed time is global, so it must be taken back before another test runs.
    void TearDown() override { vx::resetClock(); }

    // Day 0 is 1 March 2024, the same date from which rows() counts.
    static void onDay(int day, int hour = 10)
    {
        vx::setFixedNow(QDateTime(QDate(2024, 3, 1).addDays(day), QTime(hour, 0)));
    }
    // One check on one day: the hits as (position, URL).
    void check(int day, const QString &keyword, const QList<QPair<int, QString>> &hits,
               const QString &engine = QStringLiteral("Google"))
    {
        // The clock has to be set before the records are made, as Update is given no date.
        onDay(day);
        TRankingData data;
        data.Begin(file);
        // A failed ASSERT leaves only this helper; the test that called it goes on and fails as
        // well.
        ASSERT_FALSE(data.Unreadable()) << data.LastError().toStdString();
        for (const auto &[pos, url] : hits)
            ASSERT_TRUE(data.Update(pos, url, QStringLiteral("site.example"), engine, keyword));
        // End writes the collected hits to the file, so its result decides whether the check was
        // stored.
        ASSERT_TRUE(data.End()) << data.LastError().toStdString();
    }
    // Every row as a client dataset reads the file: "day KEYWORD ENGINE URL POS".
    QStringList rows() const
    {
        vx::ClientDataSet ds;
        ds.SetStore(std::make_unique<vx::CdsSqliteStore>(file));
        ds.Open();
        QStringList out;
        // QDATE holds whole day numbers; subtracting that of 1 March 2024 gives the small offsets
        // used in the expected texts.
        const int first = int(vx::toTDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
        for (ds.First(); !ds.Eof(); ds.Next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(QString::number(ds.FieldByName(QStringLiteral("QDATE")).AsInteger() - first),
                            ds.FieldByName(QStringLiteral("KEYWORD")).AsString(),
                            ds.FieldByName(QStringLiteral("ENGINE")).AsString(),
                            ds.FieldByName(QStringLiteral("URL")).AsString(),
                            QString::number(ds.FieldByName(QStringLiteral("POS")).AsInteger()));
        return out;
    }

    vx::test::TestEnv env;
    QString file;
};

// Writes each item as "URL position/previous/change/best/worst", so that a whole summary can be
// compared as one string.
QString summaryOf(const TURLRankingItems &items)
{
    QStringList out;
    for (int i = 0; i < items.Count(); ++i) {
        const TURLRankingItem *it = items.Items(i);
        out << QStringLiteral("%1 %2/%3/%4/%5/%6")
                   .arg(it->URL)
                   .arg(it->Position)
                   .arg(it->Previous)
                   .arg(it->Change)
                   .arg(it->Best)
                   .arg(it->Worst);
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// The latest record gives the position and the one before it the previous value. Change is
// previous minus position, so moving up is positive. For 8, 5, 6 that is position 6, previous 5,
// change 5 - 6 = -1, best 5 and worst 8. A single record is its own previous one, with change 0.
TEST(URLRankingSummary, PositionsOverTheDaysInStorageOrder)
{
    auto rec = [](int day, int pos, const char *url) {
        Record r;
        r.QDate = 45000 + day;
        r.Pos = pos;
        r.URL = QString::fromLatin1(url);
        return r;
    };
    struct Case
    {
        const char *name;
        QList<Record> records;
        const char *expected;
    };
    const Case cases[] = {
        {"three days 8, 5, 6", {rec(0, 8, "a"), rec(1, 5, "a"), rec(2, 6, "a")}, "a 6/5/-1/5/8"},
        {"one record", {rec(0, 4, "a")}, "a 4/4/0/4/4"},
        {"moving up", {rec(0, 9, "a"), rec(1, 2, "a")}, "a 2/9/7/2/9"},
        {"two URLs in the order first met, case ignored",
         {rec(0, 3, "b"), rec(0, 7, "a"), rec(1, 1, "B"), rec(1, 9, "a")},
         "B 1/3/2/1/3; a 9/7/-2/7/9"},
        {"records without URL are skipped", {rec(0, 4, ""), rec(1, 6, "a")}, "a 6/6/0/6/6"},
        {"no records", {}, ""},
    };
    for (const Case &c : cases) {
        TURLRankingItems items;
        // The leftover item has to disappear, even with no records at all: building replaces the
        // list's content.
        items.Add()->URL = QStringLiteral("stale");
        BuildURLRankingSummary(c.records, &items);
        EXPECT_EQ(summaryOf(items), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(URLRankingSummary, WebsiteAndURLFilters)
{
    auto rec = [](const char *url, const char *domain) {
        Record r;
        r.URL = QString::fromUtf8(url);
        r.Domain = QString::fromUtf8(domain);
        return r;
    };
    const TRankingRecords records = {rec("http://site.example/a", "site.example"),
                                     rec("http://Site.Example/b", "SITE.example"),
                                     rec("http://other.example/", "other.example"),
                                     rec("http://bücher.example/", "BÜCHER.example")};
    EXPECT_EQ(RecordsOfWebsite(records, QStringLiteral("http://www.site.example/")).size(), 2);
    EXPECT_EQ(RecordsOfWebsite(records, QStringLiteral("https://bücher.example/x")).size(), 1);
    EXPECT_EQ(RecordsOfURL(records, QStringLiteral("HTTP://SITE.EXAMPLE/A")).size(), 1);
    EXPECT_TRUE(RecordsOfURL(records, QStringLiteral("http://site.example/c")).isEmpty());
}

// Begin and End without any Update are enough to create the folders and a valid, empty file.
// Reading from it gives an empty list and no error.
TEST_F(RankingHistory, AMissingFileIsCreatedEmptyWithItsFolder)
{
    TRankingData data;
    data.Begin(file);
    EXPECT_FALSE(data.Unreadable());
    ASSERT_TRUE(data.End()) << data.LastError().toStdString();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(TRankingData::ReadRecords(file, QStringLiteral("k"), QStringLiteral("Google")).isEmpty());
}

// A file of zero length is treated like a missing one, not like an unreadable one.
TEST_F(RankingHistory, AFileOfNoBytesBecomesAHistory)
{
    env.writeFile(QStringLiteral("Projects/p/Analysis/ranking.cds"), QByteArray());
    check(0, QStringLiteral("seo"), {{5, QStringLiteral("https://site.example/")}});
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(RankingHistory, OneRecordPerDayKeywordEngineAndURL)
{
    const QString x = QStringLiteral("https://site.example/x");
    const QString y = QStringLiteral("https://site.example/y");
    check(0, QStringLiteral("seo"), {{5, x}});
    check(0, QStringLiteral("seo"), {{3, x}});           // same day again: the later position
    check(0, QStringLiteral("seo"), {{9, y}, {7, y}, {8, y}}); // several times in one run: the best
    check(0, QStringLiteral("seo"), {{2, x}}, QStringLiteral("Bing"));
    check(1, QStringLiteral("seo"), {{4, x}});           // next day: a new record
    // The rows appear in the order they were first created. Updating the record of x on the same
    // day did not move it.
    EXPECT_EQ(rows(), (QStringList{"0 seo Google " + x + " 3", "0 seo Google " + y + " 7", "0 seo Bing " + x + " 2",
                                   "1 seo Google " + x + " 4"}));
}

// The second check meets the first one's record although keyword, engine and URL are all spelled
// differently. The umlauts matter: SQLite's built-in NOCASE folds ASCII letters only and would
// leave two rows here.
TEST_F(RankingHistory, KeysMatchWithoutRegardToLetterCaseAndTakeTheNewSpelling)
{
    check(0, QStringLiteral("Äpfel kaufen"), {{5, QStringLiteral("https://Site.example/Ä")}});
    check(0, QStringLiteral("äPFEL KAUFEN"), {{3, QStringLiteral("https://site.example/ä")}}, QStringLiteral("GOOGLE"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("0 äPFEL KAUFEN GOOGLE https://site.example/ä 3")});
    // Readers find them in any spelling too.
    EXPECT_EQ(TRankingData::ReadRecords(file, QStringLiteral("ÄPFEL kaufen"), QStringLiteral("google")).size(), 1);
}

// Keywords are cut to 200 characters and URLs to 100. If the lookup used the uncut text, it would
// miss the shortened row it had stored earlier.
TEST_F(RankingHistory, ValuesAreCutToTheFieldSizeBeforeTheyAreLookedUp)
{
    // A long result URL used to give a new record on every check of the day.
    const QString longURL = QStringLiteral("https://site.example/") + QString(130, QLatin1Char('p'));
    // 21 + 80 = 101 characters, just one over the limit.
    const QString url101 = QStringLiteral("https://site.example/") + QString(80, QLatin1Char('q'));
    ASSERT_EQ(url101.size(), 101);
    const QString keyword = QString(250, QLatin1Char('k'));
    check(0, keyword, {{6, longURL}, {8, url101}});
    // The second URL goes from 8 to 9: a later run wins even with a worse position. Only within
    // one run does the best count.
    check(0, keyword, {{4, longURL}, {9, url101}});
    const QStringList stored = rows();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0), "0 " + keyword.left(200) + " Google " + longURL.left(100) + " 4");
    EXPECT_EQ(stored.at(1), "0 " + keyword.left(200) + " Google " + url101.left(100) + " 9");
    // The reader is given the full 250 characters and has to cut them the same way to find the
    // rows.
    EXPECT_EQ(TRankingData::ReadRecords(file, keyword, QStringLiteral("Google")).size(), 2);

    // A character of two code units is never split.
    const QString emoji = QString(99, QLatin1Char('e')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(TRankingData::FieldValue(emoji, 100), QString(99, QLatin1Char('e')));
}

// The second check has to find the first one's row by the same text, so the lookup is covered as
// well as the insert.
TEST_F(RankingHistory, TextIsBoundNotPartOfTheStatements)
{
    const QString keyword = QStringLiteral("x'); DROP TABLE cds_rows; --");
    const QString url = QStringLiteral("https://site.example/?q=\"'");
    check(0, keyword, {{1, url}});
    check(0, keyword, {{2, url}});
    EXPECT_EQ(rows(), QStringList{"0 " + keyword + " Google " + url + " 2"});
}

// Both writers begin before either has stored anything, so neither can see the other's record at
// that time.
TEST_F(RankingHistory, TwoWritersOfOneDayShareTheirRecords)
{
    // The analysis and the ranking check may both be open for writing.
    onDay(0);
    const QString url = QStringLiteral("https://site.example/");
    TRankingData analysis, ranking;
    analysis.Begin(file);
    ranking.Begin(file);
    ASSERT_TRUE(analysis.Update(7, url, QStringLiteral("site.example"), QStringLiteral("Google"), QStringLiteral("seo")));
    ASSERT_TRUE(ranking.Update(4, url, QStringLiteral("site.example"), QStringLiteral("google"), QStringLiteral("SEO")));
    // ranking stores its 4 first. analysis then has to find that row when it ends and overwrite
    // it, not add a second one. The last to end decides position and spelling, so 7 with "seo" and
    // "Google" remains, although 4 is better.
    ASSERT_TRUE(ranking.End());
    ASSERT_TRUE(analysis.End());
    EXPECT_EQ(rows(), QStringList{"0 seo Google " + url + " 7"});
}

TEST_F(RankingHistory, RowsAnotherDatasetAddedAreReadAndKeyed)
{
    check(0, QStringLiteral("seo"), {{5, QStringLiteral("https://site.example/a")}});
    {
        // A plain client dataset knows nothing of the key column.
        vx::ClientDataSet ds;
        ds.SetStore(std::make_unique<vx::CdsSqliteStore>(file));
        ds.Open();
        ds.Append();
        // The clock still stands on day 0 from the check above, so this is the whole day number of
        // day 1.
        ds.FieldByName(QStringLiteral("QDATE")).SetAsInteger(int(std::floor(vx::Today())) + 1);
        ds.FieldByName(QStringLiteral("POS")).SetAsInteger(2);
        ds.FieldByName(QStringLiteral("URL")).SetAsString(QStringLiteral("https://site.example/a"));
        ds.FieldByName(QStringLiteral("KEYWORD")).SetAsString(QStringLiteral("SEO"));
        ds.FieldByName(QStringLiteral("ENGINE")).SetAsString(QStringLiteral("Google"));
        ds.Post();
        ds.Save();
    }
    QList<Record> read = TRankingData::ReadRecords(file, QStringLiteral("seo"), QStringLiteral("Google"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(1).Pos, 2);
    // The next writer of that day finds the row instead of adding one.
    check(1, QStringLiteral("seo"), {{1, QStringLiteral("https://site.example/A")}});
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().last(), QStringLiteral("1 seo Google https://site.example/A 1"));
}

TEST_F(RankingHistory, AnOpenWriterShowsWhatItHasNotWrittenYet)
{
    check(0, QStringLiteral("seo"), {{5, QStringLiteral("https://site.example/a")}});
    onDay(1);
    TRankingData data;
    data.Begin(file);
    ASSERT_TRUE(data.Update(3, QStringLiteral("https://site.example/a"), QStringLiteral("site.example"),
                            QStringLiteral("Google"), QStringLiteral("seo")));
    ASSERT_TRUE(data.Update(1, QStringLiteral("https://site.example/b"), QStringLiteral("site.example"),
                            QStringLiteral("Bing"), QStringLiteral("seo")));
    // Records joins the stored rows with the pending ones, older days first: 5 from the file, then
    // 3 from this run. The pending Bing hit is filtered out.
    const QList<Record> seen = data.Records(QStringLiteral("SEO"), QStringLiteral("google"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(1).Pos, 3);
    // The static reader sees the file alone, which does not have the new record before End.
    EXPECT_EQ(TRankingData::ReadRecords(file, QStringLiteral("seo"), QStringLiteral("Google")).size(), 1);
    ASSERT_TRUE(data.End());
    // The same count after End means that the written record is not also kept as pending.
    EXPECT_EQ(data.Records(QStringLiteral("seo"), QStringLiteral("Google")).size(), 2);
}

// A file that cannot be used as a history must be left byte for byte as it was, since starting a
// new one would destroy the data in it.
TEST_F(RankingHistory, AnUnreadableFileIsKeptAndReported)
{
    // QFile does not create folders, and no check has run here to do it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString other = env.path(QStringLiteral("other.cds"));
    {
        // Another table in the same kind of file.
        vx::ClientDataSet ds;
        ds.AddFieldDef(QStringLiteral("NAME"), vx::CdsFieldType::String, 20);
        ds.CreateDataSet();
        ds.SetStore(std::make_unique<vx::CdsSqliteStore>(other));
        ds.Save();
    }
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"not a database", QByteArray("MyBase binary packet \x01\x02 of another version", 41)},
        {"a table of other fields", vx::test::readFile(other)},
    };
    for (const auto &c : cases) {
        {
            // The inner block closes the file, and so writes out its content, before Begin opens
            // it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        TRankingData data;
        data.Begin(file);
        EXPECT_TRUE(data.Unreadable()) << c.name;
        EXPECT_TRUE(data.LastError().contains(file)) << c.name;
        // The result is ignored on purpose; what matters is that End then refuses and the content
        // stays the same.
        data.Update(3, QStringLiteral("https://a.example/"), QStringLiteral("a.example"), QStringLiteral("Google"),
                    QStringLiteral("k"));
        EXPECT_FALSE(data.End()) << c.name;
        EXPECT_EQ(vx::test::readFile(file), c.content) << c.name;
        // Reading throws instead of returning an empty list, which would look like a history
        // without records.
        EXPECT_THROW(TRankingData::ReadRecords(file, QStringLiteral("k"), QStringLiteral("Google")), vx::Error)
            << c.name;
    }
}
