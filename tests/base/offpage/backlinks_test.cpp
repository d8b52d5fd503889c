// The backlinks list without windows: rank-cache ages, duplicates, the
// nofollow and invalid-item rules, the list file, the cells, statistics and
// countries, the filter rows and files, and the report's escaping.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "offpage/ztBackLinksAnalyzer.h"
#include "offpage/ztBackLinksList.h"
#include "offpage/ztBackLinksRankCache.h"
#include "core/CdsSqliteStore.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/NearlyFullDisk.h"
#include "web/ztSiteMapManager.h"

#include <QFile>
#include <QScopeGuard>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test an analyzer whose files lie in a folder of its own, so rank caches and lists of
// one test never reach the next.
class BacklinksTest : public ::testing::Test
{
protected:
    // The default locale and the clock belong to the whole process. Resetting them here also
    // covers a test that an ASSERT ended early.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        vx::resetClock();
    }
    // A refused URL is recorded as a failure, but the null is still returned, because ASSERT
    // cannot be used in a function with a result.
    TXMLUrlItem *add(const QString &url)
    {
        TXMLUrlItem *item = analyzer.AddBacklink(url, bsManual);
        EXPECT_NE(item, nullptr) << url.toStdString();
        return item;
    }
    // A snapshot of the pointers in list order. After a deletion take a new one, as the old list
    // would still hold the removed items.
    QList<TXMLUrlItem *> items() const
    {
        QList<TXMLUrlItem *> list;
        for (int i = 0; i < analyzer.Manager()->XMLUrlItems()->Count(); ++i)
            list << analyzer.Manager()->XMLUrlItems()->Items(i);
        return list;
    }

    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it: the analyzer is gone by the time its
    // files are deleted.
    TBackLinksAnalyzer analyzer{dir.path()};
};

TEST_F(BacklinksTest, RankCacheAgesDecideWhatIsFetched)
{
    // The day is handed to the cache as a plain number, so this test does not need the clock.
    const int today = 46000;
    // Both limits are exclusive. Traffic is fetched again from day 31, PageRank from day 91, while
    // at exactly 30 and 90 days the stored value still holds.
    struct Case { int Age; bool PageRank, Traffic; } cases[] = {
        {29, false, false}, {30, false, false}, {31, false, true},
        {89, false, true},  {90, false, true},  {91, true, true},
    };
    for (const Case &c : cases) {
        const QString host = QStringLiteral("age%1.example").arg(c.Age);
        analyzer.PageRanks().Store(host, 4, today - c.Age);
        analyzer.AlexaRanks().Store(QStringLiteral("WWW.") + host.toUpper(), 1000, today - c.Age);
        EXPECT_EQ(analyzer.PageRanks().NeedsFetch(host, today), c.PageRank) << c.Age;
        EXPECT_EQ(analyzer.AlexaRanks().NeedsFetch(host, today), c.Traffic) << c.Age; // case and www. aside
    }
    // A host without an entry counts as due, whatever the day.
    EXPECT_TRUE(analyzer.PageRanks().NeedsFetch(QStringLiteral("never.example"), today));
}

TEST_F(BacklinksTest, RankCacheSurvivesReopenAndDamage)
{
    analyzer.PageRanks().Store(QStringLiteral("a.example"), 5, 100);
    {
        // A second cache on the same file, opened while the analyzer's own still exists, so the
        // rank has to be in the file and not only in memory.
        TBackLinksRankCache again(analyzer.PageRanks().FileName(), 90);
        ASSERT_TRUE(again.Open());
        ASSERT_TRUE(again.Find(QStringLiteral("A.example")).has_value());
        EXPECT_EQ(again.Find(QStringLiteral("a.example"))->Rank, 5);
    }
    // What is no cache of ours is put aside for an empty cache that works.
    const QString text = dir.filePath(QStringLiteral("text.cds"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no database at all, just text that fills a page........");
    f.close();
    // Another program's "ranks": other columns, a view, our table with a rule
    // of its own.
    const QString columns = dir.filePath(QStringLiteral("columns.cds"));
    const QString view = dir.filePath(QStringLiteral("view.cds"));
    const QString rule = dir.filePath(QStringLiteral("rule.cds"));
    // The third has exactly the right columns. Only its trigger, which refuses every insert, gives
    // it away, so comparing columns would not be enough to recognise it.
    const struct { QString file; QStringList sql; } others[] = {
        {columns, {"CREATE TABLE ranks (domain INTEGER, rank TEXT)"}},
        {view, {"CREATE VIEW ranks AS SELECT 'a' AS domain, 1 AS rank, 2 AS day"}},
        {rule, {"CREATE TABLE ranks (domain TEXT PRIMARY KEY COLLATE NOCASE, rank INTEGER NOT NULL, day INTEGER NOT NULL)",
                "CREATE TRIGGER no BEFORE INSERT ON ranks BEGIN SELECT RAISE(ABORT, 'no'); END"}},
    };
    for (const auto &other : others) {
        // The connection lives for one round of the loop, so it is gone before the cache opens the
        // same file.
        vx::SqliteConnection connection(other.file, false);
        for (const QString &sql : other.sql)
            vx::sqliteExec(connection.db(), sql);
    }
    for (const QString &damaged : {text, columns, view, rule}) {
        TBackLinksRankCache cache(damaged, 30);
        ASSERT_TRUE(cache.Open()) << damaged.toStdString();
        EXPECT_FALSE(cache.Find(QStringLiteral("a.example")).has_value());
        // Opening alone proves little, as the table with the trigger opens too. Storing and
        // finding a rank shows that the replacement really works.
        EXPECT_NO_THROW(cache.Store(QStringLiteral("a.example"), 7, 1)) << damaged.toStdString();
        EXPECT_EQ(cache.Find(QStringLiteral("a.example"))->Rank, 7);
        // The file that was put aside is kept under this name and not deleted, since it may belong
        // to someone else.
        EXPECT_TRUE(QFile::exists(damaged + QStringLiteral(".damaged"))) << damaged.toStdString();
    }
}

TEST_F(BacklinksTest, RankNeedsFollowTheCache)
{
    // DecideRankNeeds takes no day and goes by the clock, so the clock is fixed to keep it in step
    // with the days stored here.
    vx::setFixedNow(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    const int today = int(vx::Today());
    analyzer.PageRanks().Store(QStringLiteral("fresh.example"), 3, today - 31);
    analyzer.AlexaRanks().Store(QStringLiteral("fresh.example"), 900, today - 31);
    TXMLUrlItem *item = add(QStringLiteral("http://www.fresh.example/page"));
    analyzer.DecideRankNeeds(item);
    EXPECT_FALSE(item->NeedPageRank);
    EXPECT_TRUE(item->NeedAlexaRank);
}

TEST_F(BacklinksTest, DuplicatesAreCaseFreeAndCanonical)
{
    add(QStringLiteral("http://Example.com/a"));
    EXPECT_EQ(analyzer.AddBacklink(QStringLiteral("HTTP://example.com/a"), bsManual), nullptr);
    EXPECT_EQ(analyzer.AddBacklink(QStringLiteral("  http://example.com/a "), bsManual), nullptr);
    EXPECT_EQ(analyzer.AddBacklink(QStringLiteral("example.com"), bsManual), nullptr); // no scheme
    // One is added: the quotes around the first are stripped, which makes the second a duplicate,
    // and the third is no URL.
    EXPECT_EQ(analyzer.AddLines({QStringLiteral("\"https://x.example/p\""), QStringLiteral("https://x.example/p"),
                                 QStringLiteral("not a url")},
                                bsWebmasterConsole),
              1);
    // New items go to the end of the list, so the last one is what AddLines created.
    const TXMLUrlItem *https = items().last();
    EXPECT_TRUE(https->Loc.startsWith(QLatin1String("https://")));
    EXPECT_EQ(https->Source, bsWebmasterConsole);
}

TEST_F(BacklinksTest, VerifiedPageRecordsNoFollowAndKeepsRanks)
{
    vx::setFixedNow(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    // A numeric host is its own address, so the expected IP does not depend on a name lookup.
    TXMLUrlItem *item = add(QStringLiteral("http://127.0.0.1/page"));
    item->Status = tsCompleted;
    item->Robots = QStringLiteral("nofollow");
    // Character 1 ends each entry in the target list, the last one included.
    item->Target = QStringLiteral("http://site.example/") + QChar(1);
    // Mark both ranks as wanted, and the values below stand for what was fetched, so that
    // verifying the item has something to put into the caches.
    item->NeedPageRank = item->NeedAlexaRank = true;
    item->PageRank = 4.7;
    item->AlexaRank = 1234;
    EXPECT_TRUE(analyzer.ItemVerified(item).isEmpty());
    // The page links to the site, but its robots value turns the completed status into the one
    // used for nofollow.
    EXPECT_EQ(item->Status, tsSkipNOINDEX);
    EXPECT_EQ(item->IPAddress, QStringLiteral("127.0.0.1"));
    // The cache keeps whole numbers: 4.7 is stored as 4, cut off and not rounded.
    EXPECT_EQ(analyzer.PageRanks().Find(QStringLiteral("127.0.0.1"))->Rank, 4);
    EXPECT_EQ(analyzer.AlexaRanks().Find(QStringLiteral("127.0.0.1"))->Rank, 1234);
    EXPECT_EQ(analyzer.PageRanks().Find(QStringLiteral("127.0.0.1"))->Day, int(vx::Today()));
}

TEST_F(BacklinksTest, DeleteInvalidKeepsLinkingAndUnverifiedPages)
{
    TXMLUrlItem *failed = add(QStringLiteral("http://a.example/"));
    failed->Status = tsFailed;
    TXMLUrlItem *missing = add(QStringLiteral("http://b.example/"));
    missing->Status = tsCompleted;
    TXMLUrlItem *noFollowMissing = add(QStringLiteral("http://c.example/"));
    noFollowMissing->Status = tsSkipNOINDEX;
    TXMLUrlItem *linking = add(QStringLiteral("http://d.example/"));
    linking->Status = tsCompleted;
    linking->Target = QStringLiteral("http://site.example/");
    add(QStringLiteral("http://e.example/")); // pending
    // Three go: the failed one, and the completed and the nofollow page without a target. The
    // pending page has no target either, but nobody has looked at it yet, so it stays.
    EXPECT_EQ(analyzer.DeleteInvalid(), 3);
    // The pointers to the deleted items must not be used from here on, which is why the checks
    // read the list again.
    ASSERT_EQ(items().size(), 2);
    EXPECT_EQ(items()[0]->Loc, QStringLiteral("http://d.example/"));
    EXPECT_EQ(items()[1]->Status, tsPending);
}

TEST_F(BacklinksTest, PreparePendingTakesOnlyUnverifiedItems)
{
    // The only one left out at first. An aborted item counts as unverified, just like the new one,
    // which makes 2.
    add(QStringLiteral("http://a.example/"))->Status = tsCompleted;
    add(QStringLiteral("http://b.example/"))->Status = tsAborted;
    add(QStringLiteral("http://c.example/"));
    EXPECT_EQ(analyzer.PreparePending(), 2);
    for (TXMLUrlItem *item : items())
        item->Status = tsCompleted;
    EXPECT_EQ(analyzer.PreparePending(), 0);
}

TEST_F(BacklinksTest, ListIsSavedForTheProjectWithOrWithoutFinalSlash)
{
    const QString savedAppData = AppDataFolder;
    AppDataFolder = dir.filePath(QStringLiteral("AppData/"));
    // AppDataFolder is global, so the guard puts it back even when an ASSERT leaves the test
    // halfway.
    const auto restore = qScopeGuard([&] { AppDataFolder = savedAppData; });
    TZTProject project;
    ASSERT_TRUE(project.SetProjectID(CreateProjectID()));
    project.URL = QStringLiteral("http://site.example");
    analyzer.InitProject(&project);
    add(QStringLiteral("http://a.example/"))->Title = QStringLiteral("A");
    analyzer.SaveProject(&project);
    ASSERT_TRUE(QFile::exists(analyzer.ListFileName()));

    // An analyzer that has never seen the item, so the title it shows must come from the list
    // file.
    TBackLinksAnalyzer other(dir.path());
    other.InitProject(&project);
    ASSERT_EQ(other.Manager()->XMLUrlItems()->Count(), 1);
    EXPECT_EQ(other.Manager()->XMLUrlItems()->Items(0)->Title, QStringLiteral("A"));

    // Another project's list is never written over this one.
    TZTProject stranger;
    stranger.URL = QStringLiteral("http://other.example/");
    // Emptied before it is saved for the stranger. If that save went to the first project's file,
    // the third analyzer would find no items instead of one.
    other.Manager()->ClearList();
    other.SaveProject(&stranger);
    TBackLinksAnalyzer third(dir.path());
    third.InitProject(&project);
    EXPECT_EQ(third.Manager()->XMLUrlItems()->Count(), 1);
}

TEST_F(BacklinksTest, CellsOfTargetsMetricsAndRanks)
{
    TXMLUrlItem *item = add(QStringLiteral("http://www.blog.example.co.uk/post"));
    item->Status = tsCompleted;
    // Each entry ends with character 1, so two entries carry two of them. The count must be 2 and
    // the text must not end in a stray separator.
    item->Target = QStringLiteral("http://site/a") + QChar(1) + QStringLiteral("http://site/b") + QChar(1);
    item->AncorText = QStringLiteral("one") + QChar(1) + QStringLiteral("two") + QChar(1);
    item->PageRank = 3.9;
    // 0.1 still reads as not available, while the 0.11 in the other metric is shown as a number.
    item->PageAuthority = 0.1;
    item->mozRank = 0.11;
    item->Robots = QStringLiteral("NoFollow");
    EXPECT_EQ(BacklinkCellText(item, bcTargetCount), QStringLiteral("2"));
    EXPECT_EQ(BacklinkCellText(item, bcTargets), QStringLiteral("http://site/a, http://site/b"));
    EXPECT_EQ(BacklinkCellText(item, bcAnchorTexts), QStringLiteral("one, two"));
    // A rank is cut to a whole number and not rounded, so 3.9 shows as 3.
    EXPECT_EQ(BacklinkCellText(item, bcPageRank), QStringLiteral("3"));
    EXPECT_EQ(BacklinkCellText(item, bcPageAuthority), QStringLiteral("N/A"));
    EXPECT_EQ(BacklinkCellText(item, bcPageMozRank), QStringLiteral("0.11"));
    EXPECT_EQ(BacklinkCellText(item, bcAlexaRank), QStringLiteral("N/A"));
    EXPECT_EQ(BacklinkCellText(item, bcAttributes), QStringLiteral("NoFollow"));
    EXPECT_EQ(BacklinkCellText(item, bcServerLocation), QStringLiteral("Unknown"));
    EXPECT_EQ(BacklinkCellText(item, bcSource), QStringLiteral("Manually added"));
    // Without targets the cell shows a notice in place of an empty text, but the count stays 0 and
    // does not take the notice for an entry.
    item->Target.clear();
    EXPECT_EQ(BacklinkCellText(item, bcTargets), QStringLiteral("<Missing backlinks>"));
    EXPECT_EQ(BacklinkCellText(item, bcTargetCount), QStringLiteral("0"));
    // Targets may also be held as text joined by commas. Counting accepts this form too and finds
    // three.
    item->Target = QStringLiteral("x, y, z");
    EXPECT_EQ(BacklinkTargetCount(item), 3);
}

TEST_F(BacklinksTest, FilterRows)
{
    // Numbers and dates in the filter rows are read by the user's locale: "3,6" is 3.6 and
    // "16.01.2026" is a date.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TXMLUrlItem *item = add(QStringLiteral("http://shop.example.de/x"));
    item->CountryCode = QStringLiteral("DE");
    item->PageRank = 3.5;
    item->AddedOn = vx::toTDateTime(QDateTime(QDate(2026, 1, 15), QTime(0, 0)));
    item->AlexaRank = 500;

    // The item has PageRank 3.5, so "3" lets it pass and "3,6" does not. "x" becomes 0, which 3.5
    // exceeds. Text that is no date counts as now, so the date the item was added has to lie in
    // the past for that row to reject it.
    struct Case
    {
        QList<TBacklinkFilterRow> Rows;
        bool Or;
        bool Accepted;
        const char *What;
    } cases[] = {
        {{{bcServerLocation, fcEqual, "de"}}, false, true, "country code, not name, case-free"},
        {{{bcServerLocation, fcEqual, "Germany"}}, false, false, "the name does not match"},
        {{{bcPageRank, fcGreaterThan, "3"}}, false, true, "PageRank above 3"},
        {{{bcPageRank, fcGreaterThan, "3,6"}}, false, false, "decimal comma"},
        {{{bcPageRank, fcGreaterThan, "x"}}, false, true, "not a number is 0"},
        {{{bcAlexaRank, fcLessOrEqual, "500"}}, false, true, "integers"},
        {{{bcBacklink, fcContaining, "SHOP"}}, false, true, "containing, case-free"},
        {{{bcBacklink, fcExcluding, "shop"}}, false, false, "excluding"},
        {{{bcBacklink, fcContaining, ""}}, true, true, "OR of an empty row accepts"},
        {{{bcBacklink, fcContaining, "zzz"}, {bcPageRank, fcLessThan, "1"}}, true, false, "OR of two misses"},
        {{{bcBacklink, fcContaining, "zzz"}, {bcPageRank, fcLessThan, "9"}}, true, true, "OR of a miss and a hit"},
        {{{bcBacklink, fcContaining, "shop"}, {bcPageRank, fcLessThan, "1"}}, false, false, "AND of hit and miss"},
        {{{bcBacklink, fcGreaterThan, "a"}}, true, true, "a row that says nothing rejects nothing"},
        {{{bcAddedOn, fcLessThan, "16.01.2026"}}, false, true, "a date in the user's locale"},
        {{{bcAddedOn, fcGreaterThan, "kein Datum"}}, false, false, "not a date is now"},
    };
    for (const Case &c : cases) {
        TBacklinkFilter filter;
        filter.Rows = c.Rows;
        filter.OrLogic = c.Or;
        filter.Applied = true;
        EXPECT_EQ(filter.Accepts(item), c.Accepted) << c.What;
        // The same rows once more, switched off: a filter that is not applied accepts the item
        // whatever its rows say.
        filter.Applied = false;
        EXPECT_TRUE(filter.Accepts(item)) << c.What;
    }
}

TEST_F(BacklinksTest, FilterFileRoundTrip)
{
    TBacklinkFilter filter;
    filter.OrLogic = true;
    // Values that a careless file format would damage: quotes, blanks at both ends and a decimal
    // comma. The comma has to come back as typed, since it is text until a comparison reads it.
    filter.Rows = {{bcServerLocation, fcEqual, "DE"}, {bcPageRank, fcGreaterThan, "3,5"},
                   {bcBacklink, fcContaining, " quoted \"value\" "}};
    const QString file = dir.filePath(QStringLiteral("my.filter"));
    filter.Save(file);
    TBacklinkFilter loaded;
    loaded.Load(file);
    EXPECT_TRUE(loaded.OrLogic);
    EXPECT_EQ(loaded.Rows, filter.Rows);
    EXPECT_THROW(loaded.Load(dir.filePath(QStringLiteral("missing.filter"))), std::exception);

    // A filter that does not fit on the disk: an error with the cause, and
    // the filter saved before stays as it was.
    vx::test::NearlyFullDisk disk(dir.filePath(QStringLiteral("disk")));
    const QString onDisk = disk.folder() + QStringLiteral("/my.filter");
    // Saved while there is still room. These three rows are what must be found again after the
    // failure.
    filter.Save(onDisk);
    TBacklinkFilter larger = filter;
    // 200 further rows make 203, so a file that was overwritten could not pass for the old one.
    for (int i = 0; i < 200; ++i)
        larger.Rows.append({bcBacklink, fcContaining, QStringLiteral("row %1").arg(i)});
    disk.leaveRoom(0);
    const QString told = vx::test::errorOf([&] { larger.Save(onDisk); });
    EXPECT_TRUE(told.contains(disk.errorText())) << told.toStdString();
    disk.release();
    loaded.Load(onDisk);
    // Three rows again, so the failed save neither cut the old file short nor replaced it.
    EXPECT_EQ(loaded.Rows, filter.Rows);
}

TEST_F(BacklinksTest, StatisticsAndCountriesOfHundredItems)
{
    // The numbers below follow from i. Hosts are all different, with i % 10 giving ten domains. 30
    // items have no country, 50 are DE, 19 FR and 1 JP. Ten failed, ten are nofollow, five
    // completed and 75 are pending.
    for (int i = 0; i < 100; ++i) {
        TXMLUrlItem *item = add(QStringLiteral("http://h%1.d%2.example/").arg(i).arg(i % 10));
        item->CountryCode = i < 30 ? QString() : i < 80 ? QStringLiteral("DE") : i < 99 ? QStringLiteral("FR")
                                                                                        : QStringLiteral("JP");
        item->IPAddress = i < 50 ? QStringLiteral("10.0.0.%1").arg(i % 5) : QString();
        item->PageRank = i % 12;
        item->DomainAuthority = i;
        item->Status = i < 10 ? tsFailed : i < 20 ? tsSkipNOINDEX : i < 25 ? tsCompleted : tsPending;
        // Of the completed items 20 to 24 only the last three get a target, which makes 3 followed
        // and 2 missing.
        if (i >= 22 && i < 25)
            item->Target = QStringLiteral("http://site/");
    }
    const TBacklinksStatistics s = ComputeBacklinkStatistics(items());
    EXPECT_EQ(s.Available, 100);
    // Equals the number of items with an address, 0 to 49, and not the 25 whose check has
    // finished.
    EXPECT_EQ(s.Analysed, 50);
    EXPECT_EQ(s.Invalid, 10);
    EXPECT_EQ(s.NoFollow, 10);
    // Only the completed pages count here. The ten nofollow pages have no target either, but they
    // are counted under NoFollow alone.
    EXPECT_EQ(s.Missing, 2);
    EXPECT_EQ(s.Follow, 3);
    EXPECT_EQ(s.UniqueIPs, 6); // five addresses and the empty one
    EXPECT_EQ(s.UniqueHosts, 100);
    EXPECT_EQ(s.UniqueDomains, 10);
    int prTotal = 0;
    for (int c : s.PageRankClasses)
        prTotal += c;
    // PageRank runs from 0 to 11 in this data, and the sum shows that each item falls into exactly
    // one class, those at both ends included.
    EXPECT_EQ(prTotal, 100);
    // Authority equals i, so 0 to 20 are 21 items. The last class takes 61 to 99, which are 39.
    EXPECT_EQ(s.DomainAuthorityClasses[0], 21); // 0 to 20
    EXPECT_EQ(s.DomainAuthorityClasses[5], 39); // above 60

    const QList<TBacklinkCountry> countries = CountBacklinkCountries(items());
    ASSERT_EQ(countries.size(), 4);
    // The largest count comes first: DE with 50, then the items without a country with 30, listed
    // as "--", then FR and JP.
    EXPECT_EQ(countries[0].Code, QStringLiteral("DE"));
    EXPECT_EQ(countries[1].Code, QStringLiteral("--"));
    EXPECT_EQ(countries[1].Count, 30);
    EXPECT_EQ(countries[1].Share, QStringLiteral("30 %"));
    EXPECT_TRUE(countries[1].InPie);
    EXPECT_FALSE(countries[3].InPie); // JP: 1 % is not above 1 %
    // The parts add up to the total once the 3 followed links, which the line does not show, are
    // included: 2 + 10 + 10 + 75 + 3 = 100.
    EXPECT_EQ(BacklinkStatusLine(s),
              QStringLiteral("Total links: 100; Missing backlinks: 2; NoFollow: 10; Broken URLs: 10; Not analyzed: 75"));
}

TEST_F(BacklinksTest, PieTakesTheFirstEightCountriesAboveOnePercent)
{
    // Ten countries of 10, 9, ... 1 items: most first, eight slices.
    const QStringList codes{"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ"};
    // Code number c gets 10 - c items, 55 in all. The host holds both the running number and the
    // code, so no URL is turned away as a duplicate.
    for (int c = 0; c < codes.size(); ++c)
        for (int i = 0; i < 10 - c; ++i)
            add(QStringLiteral("http://%1.%2.example/").arg(i).arg(codes[c]))->CountryCode = codes[c];
    const QList<TBacklinkCountry> countries = CountBacklinkCountries(items());
    ASSERT_EQ(countries.size(), 10);
    int slices = 0;
    for (int c = 0; c < countries.size(); ++c) {
        EXPECT_EQ(countries[c].Code, codes[c]);
        slices += countries[c].InPie;
        // The last two have 2 and 1 of 55, about 3.6 and 1.8 percent. Both are above one percent,
        // so only the limit of eight slices keeps them out.
        EXPECT_EQ(countries[c].InPie, c < 8) << c;
    }
    EXPECT_EQ(slices, 8);
    // 10 / 55 is 18.18 percent, which three digits turn into 18.2.
    EXPECT_EQ(countries[0].Share, QStringLiteral("18.2 %")); // 10 of 55, three digits
}

TEST_F(BacklinksTest, ReportEscapesEveryOutsideText)
{
    // Markup comes in by three ways: the page's URL, its anchor text and the project URL passed
    // below, whose quote would also end an attribute it is written into.
    TXMLUrlItem *item = add(QStringLiteral("http://evil.example/?a=<script>"));
    item->AncorText = QStringLiteral("<b>bold</b>") + QChar(1);
    const QString html = BuildBacklinksTable(items(), QStringLiteral("http://site.example/\"><script>x</script>"),
                                             ComputeBacklinkStatistics(items()));
    EXPECT_FALSE(html.contains(QLatin1String("<script>")));
    EXPECT_FALSE(html.contains(QLatin1String("<b>bold")));
    // The escaped form has to be there, which shows that the text was converted and not just
    // dropped.
    EXPECT_TRUE(html.contains(QLatin1String("&lt;b&gt;bold&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("<tr class=\"odd\">")) == false); // one row only
    EXPECT_TRUE(html.contains(QLatin1String("id=\"report_content\"")));
}

} // namespace
