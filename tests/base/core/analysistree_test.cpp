/*
 * Builds small trees of rated checks, by hand and through Initialize, and pins how values,
 * statuses and saved bytes come out of them. An analysis holds groups, a group holds checks and a
 * check may hold sub-items, with one item type used at each level. What a number means depends on
 * who asks: Value averages the direct sub-items, StoredValue works its way up from below, and
 * UpdateRating takes the checks' own values. The two local helpers build and list trees, while
 * streamOf turns an analysis into bytes so that two states can be compared whole.
 */
#include "core/ztClasses.h"

#include "generalutils/StoredProperties.h"
#include "platform/DateTime.h"
#include "support/StreamHelpers.h"
#include "support/TestEnv.h"


#include <gtest/gtest.h>

using vx::test::loadStream;
using vx::test::streamOf;

namespace {

// Takes the direct children only, in list order, so comparing the result checks both which items
// are there and how they are sorted.
QList<int> ids(const TsviValueItems *items)
{
    QList<int> result;
    for (int i = 0; i < items->Count(); ++i)
        result.append(items->Items(i)->ID);
    return result;
}

// Returns the new item so that calls can be nested to build deeper levels. The value goes through
// SetValue and is clamped to 0..100, and the default weight of 100 equals the constructor's.
TsviValueItem *addItem(TsviValueItems *items, int id, int value = 0, int weight = 100)
{
    TsviValueItem *item = items->Add();
    item->ID = id;
    item->SetValue(value);
    item->Weight = weight;
    return item;
}

} // namespace

// The mismatch check only proves that declared defaults and constructors agree with each other, so
// the lines after it pin the values of an item themselves.
TEST(AnalysisTree, DeclaredDefaultsMatchTheConstructors)
{
    TsviValueItem item;
    TSiteAnalysisItem analysis;
    TSummary summary;
    // The list type is spelled out because the three addresses have different types, from which no
    // common one could be deduced.
    for (const QObject *o : std::initializer_list<const QObject *>{&item, &analysis, &summary})
        EXPECT_TRUE(vx::stored::defaultMismatches(o).isEmpty()) << o->metaObject()->className();
    EXPECT_EQ(item.Weight, 100);
    EXPECT_EQ(item.Importance, 1);
    EXPECT_TRUE(item.Checked);
    EXPECT_TRUE(item.IncludeInReport);
}

// With sub-items, Value() is computed from them and rounded to a whole number, a half going to the
// even neighbour: 149 / 2 = 74.5 gives 74, but 151 / 2 = 75.5 gives 76. SetValue still works on
// such an item, yet only OwnValue() shows the result.
TEST(AnalysisTree, ValueOfAnItemWithSubItemsIsTheirMeanHalvesToEven)
{
    struct Case
    {
        std::vector<int> subs;
        int expected;
    };
    const Case cases[] = {
        {{100, 50, 0}, 50},
        {{100, 49}, 74}, // 74.5
        {{100, 51}, 76}, // 75.5
        {{1, 2}, 2},     // 1.5
        {{2, 3}, 2},     // 2.5
        {{0, 1, 1}, 1},  // 0.67
        {{40}, 40},
    };
    for (const Case &c : cases) {
        TsviValueItem item;
        item.SetValue(99); // its own value plays no part once it has sub-items
        for (int v : c.subs)
            addItem(item.SubItems(), 1, v);
        EXPECT_EQ(item.Value(), c.expected);
        EXPECT_EQ(item.OwnValue(), 99);
    }
    // Only the sub-items' own values count, not the means below them.
    TsviValueItem item;
    // The first sub-item has an own value of 20 above a child with 100. Value() stops at the own
    // values, (20 + 40) / 2 = 30, while StoredValue() takes the child's mean instead, (100 + 40) /
    // 2 = 70.
    TsviValueItem *sub = addItem(item.SubItems(), 1, 20);
    addItem(sub->SubItems(), 2, 100);
    addItem(item.SubItems(), 3, 40);
    EXPECT_EQ(item.Value(), 30);
    // A file keeps the mean of what the sub-items keep, which is what their
    // own values become on reading.
    EXPECT_EQ(item.StoredValue(), 70);
    // The Qt property reads the stored mean, so property("Value") and Value() differ on an item
    // like this one.
    EXPECT_EQ(item.property("Value").toInt(), 70);
}

TEST(AnalysisTree, ValueIsClampedTo0To100)
{
    const std::pair<int, int> cases[] = {{130, 100}, {-5, 0}, {0, 0}, {100, 100}, {55, 55}};
    for (auto [set, stored] : cases) {
        TsviValueItem item;
        item.SetValue(set);
        EXPECT_EQ(item.Value(), stored) << set;
    }
    // Also when a file holds a value out of range.
    TSiteAnalysisItem a;
    a.Initialize();
    // Setting the property by name has to go through the same clamp as SetValue: 250 ends as 100.
    a.FindItem(257)->setProperty("Value", 250);
    EXPECT_EQ(a.FindItem(257)->Value(), 100);
}

// On an empty analysis Initialize adds six groups with 62 checks between them and stamps the date.
// On a complete one it changes nothing that is saved.
TEST(AnalysisTree, InitializeBuildsTheSkeletonOnce)
{
    // Initialize takes the date from the clock, which is pinned so that there is an exact value to
    // compare with. Resetting it right after the call keeps the fixed time out of other tests.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 3), QTime(14, 5)));
    TSiteAnalysisItem a;
    a.Initialize();
    vx::resetClock();
    EXPECT_EQ(ids(a.Items()), (QList<int>{256, 512, 1024, 1536, 1792, 2048}));
    int checks = 0;
    for (int i = 0; i < a.Items()->Count(); ++i)
        checks += a.Items()->Items(i)->SubItems()->Count();
    EXPECT_EQ(checks, 62);
    // The order is the skeleton's own and not numeric: 516 stands behind 517 to 519.
    EXPECT_EQ(ids(a.FindItem(512)->SubItems()), (QList<int>{517, 518, 519, 516}));
    EXPECT_EQ(a.Date, vx::toTDateTime(QDateTime(QDate(2024, 3, 3), QTime(14, 5))));

    // Categories of the home-page group; 0 elsewhere.
    const std::pair<int, int> categories[] = {{1793, 1}, {1860, 1}, {1815, 2}, {1829, 2}, {1794, 3},
                                             {1863, 3}, {1814, 4}, {1801, 4}, {1795, 5}, {1875, 5},
                                             {257, 0}, {2248, 0}};
    for (auto [id, category] : categories)
        EXPECT_EQ(a.FindItem(id)->GroupIndex, category) << id;
    EXPECT_EQ(a.FindItem(1793)->Level(), 1);
    EXPECT_EQ(a.FindItem(1792)->Level(), 0);
    EXPECT_EQ(a.FindItem(1793)->ParentItem(), a.FindItem(1792));

    // Comparing whole streams also catches what the checks above do not look at, such as a doubled
    // item. The clock runs normally again by now, so a date stamped a second time would show as
    // well.
    const QByteArray once = streamOf(a);
    a.Initialize();
    EXPECT_EQ(streamOf(a), once);
}

// Initialize repairs a tree in place: it moves current checks with their values to the group they
// belong to, drops what the skeleton no longer has and adds what is missing.
TEST(AnalysisTree, InitializeBringsAnOlderAnalysisIntoLine)
{
    TSiteAnalysisItem a;
    // A date that is already set must survive, since only an analysis without one is stamped.
    a.Date = 40000.5;
    TsviValueItem *rank = addItem(a.Items(), 512);
    addItem(rank->SubItems(), 513, 70);   // no longer a check
    addItem(rank->SubItems(), 516, 60);   // kept, moves behind 517..519
    addItem(rank->SubItems(), 1025, 90);  // belongs to group 1024
    TsviValueItem *old = addItem(a.Items(), 768);
    addItem(old->SubItems(), 769, 10);
    addItem(old->SubItems(), 257, 33);    // a current check under an old group
    TsviValueItem *group1792 = addItem(old->SubItems(), 1792); // a group below another item
    addItem(group1792->SubItems(), 1793, 44);
    addItem(addItem(a.Items(), 2048)->SubItems(), 2248, 12)->Title = QStringLiteral("mobile");

    a.Initialize();
    EXPECT_EQ(a.Date, 40000.5);
    // Groups found at the top level, 512 and 2048, keep their places, and the missing ones follow
    // in skeleton order. 1792 was not at the top level before and so comes with these, while 768
    // is gone although two of its descendants were kept.
    EXPECT_EQ(ids(a.Items()), (QList<int>{512, 2048, 256, 1024, 1536, 1792}));
    EXPECT_EQ(a.FindItem(768), nullptr);
    EXPECT_EQ(a.FindItem(513), nullptr);
    EXPECT_EQ(ids(a.FindItem(512)->SubItems()), (QList<int>{517, 518, 519, 516}));
    EXPECT_EQ(a.FindItem(516)->Value(), 60);
    EXPECT_EQ(a.FindItem(1025)->ParentItem(), a.FindItem(1024));
    EXPECT_EQ(a.FindItem(1025)->Value(), 90);
    EXPECT_EQ(a.FindItem(257)->ParentItem(), a.FindItem(256));
    EXPECT_EQ(a.FindItem(257)->Value(), 33);
    EXPECT_EQ(a.FindItem(1793)->Value(), 44);
    EXPECT_EQ(a.FindItem(1792)->Level(), 0);
    EXPECT_EQ(a.FindItem(2248)->Title, QStringLiteral("mobile"));
    EXPECT_EQ(ids(a.FindItem(2048)->SubItems()), (QList<int>{2148, 2248}));

    const QByteArray once = streamOf(a);
    a.Initialize();
    EXPECT_EQ(streamOf(a), once);
}

// Checks count with their own values, so the one with a sub-item brings 40 and not its mean of
// 100: (100 * 1 + 40 * 3) / 4 = 55. The group's weight of 1000 must not enter the sum.
TEST(AnalysisTree, UpdateRatingIsTheWeightedMeanOfTheChecksOwnValues)
{
    TSiteAnalysisItem a;
    TsviValueItem *group = addItem(a.Items(), 256, 0, 1000); // a group's weight plays no part
    addItem(group->SubItems(), 257, 100, 1);
    TsviValueItem *withSubs = addItem(group->SubItems(), 258, 40, 3);
    addItem(withSubs->SubItems(), 1, 100); // its mean is 100, its own value 40
    a.Status = visCompleted;
    // Both checks have to be completed, because a single pending one would take the analysis back
    // to visPending.
    for (int i = 0; i < 2; ++i)
        group->SubItems()->Items(i)->Status = visCompleted;
    a.UpdateRating();
    EXPECT_DOUBLE_EQ(a.Rating, (100.0 * 1 + 40.0 * 3) / 4);
    EXPECT_EQ(a.Status, visCompleted);
    EXPECT_TRUE(a.AllChecked);

    // All weights 0: rating 0, no division by zero.
    for (int i = 0; i < 2; ++i)
        group->SubItems()->Items(i)->Weight = 0;
    a.UpdateRating();
    EXPECT_EQ(a.Rating, 0);
}

// A check that is pending, or aborted without being disabled, takes a completed analysis back to
// visPending. Failed and active checks leave it completed, and so does an aborted one that is
// disabled.
TEST(AnalysisTree, UpdateRatingStatusAndAllChecked)
{
    struct Case
    {
        TsviValueItemStatus status;
        bool disabled;
        TsviValueItemStatus expected;
    };
    const Case cases[] = {
        {visPending, false, visPending},
        {visAborted, false, visPending},
        {visAborted, true, visCompleted},
        {visFailed, false, visCompleted},
        {visActive, false, visCompleted},
    };
    for (const Case &c : cases) {
        TSiteAnalysisItem a;
        TsviValueItem *check = addItem(addItem(a.Items(), 256)->SubItems(), 257);
        check->Status = c.status;
        check->Disabled = c.disabled;
        a.Status = visCompleted;
        a.UpdateRating();
        EXPECT_EQ(a.Status, c.expected) << int(c.status) << c.disabled;
    }

    // An unchecked item counts against AllChecked when it is in the report and not osExcluded. Of
    // the four rows only the second meets both conditions and gives false.
    struct Checked
    {
        bool checked;
        bool inReport;
        TOptimizationStatus optimization;
        bool allChecked;
    };
    const Checked checkedCases[] = {
        {true, true, osUnknown, true},
        {false, true, osNotoptimized, false},
        {false, false, osUnknown, true},
        {false, true, osExcluded, true},
    };
    for (const Checked &c : checkedCases) {
        TSiteAnalysisItem a;
        TsviValueItems *checks = addItem(a.Items(), 256)->SubItems();
        // This first check keeps its defaults, checked and in the report, so the result hangs on
        // the second one alone.
        addItem(checks, 257);
        TsviValueItem *check = addItem(checks, 258);
        check->Checked = c.checked;
        check->IncludeInReport = c.inReport;
        check->OptimizationStatus = c.optimization;
        a.UpdateRating();
        EXPECT_EQ(a.AllChecked, c.allChecked);
    }
}

TEST(AnalysisTree, FindByIdSearchesTwoLevelsItemBeforeItsSubItems)
{
    TsviValueItems items;
    TsviValueItem *first = addItem(&items, 1);
    TsviValueItem *nested = addItem(first->SubItems(), 7);
    TsviValueItem *second = addItem(&items, 7);
    addItem(addItem(second->SubItems(), 2)->SubItems(), 9); // third level
    // ID 7 occurs twice. The search goes through an item's sub-items before it moves on to the
    // next item, so the nested one wins over the later one at the top level.
    EXPECT_EQ(items.FindByID(7), nested);
    EXPECT_EQ(items.FindByID(1), first);
    EXPECT_EQ(items.FindByID(9), nullptr);
    EXPECT_EQ(items.FindByID(42), nullptr);
}

// Assign carries over how a check is set up, down the whole sub-tree, but neither title nor value:
// the target keeps its own title and a value of 0, and the copied sub-item has an empty title.
TEST(AnalysisTree, AssignCopiesIdWeightImportanceAndTheSubTree)
{
    TsviValueItem source;
    source.ID = 257;
    source.Weight = 7;
    source.Importance = 3;
    source.Title = QStringLiteral("title");
    source.SetValue(80);
    TsviValueItem *sub = addItem(source.SubItems(), 1, 50, 9);
    sub->Title = QStringLiteral("sub");
    addItem(sub->SubItems(), 2, 10, 4);

    TsviValueItem target;
    target.Title = QStringLiteral("kept");
    target.Assign(&source);
    EXPECT_EQ(target.ID, 257);
    EXPECT_EQ(target.Weight, 7);
    EXPECT_EQ(target.Importance, 3);
    EXPECT_EQ(target.Title, QStringLiteral("kept"));
    EXPECT_EQ(target.OwnValue(), 0);
    ASSERT_EQ(target.SubItems()->Count(), 1);
    EXPECT_EQ(target.SubItems()->Items(0)->Weight, 9);
    EXPECT_TRUE(target.SubItems()->Items(0)->Title.isEmpty());
    ASSERT_EQ(target.SubItems()->Items(0)->SubItems()->Count(), 1);
    EXPECT_EQ(target.SubItems()->Items(0)->SubItems()->Items(0)->Weight, 4);
}

// The item's ID picks the check whose settings are copied. ID 99 is not in the tree, so the weight
// of 5 stays as it was.
TEST(AnalysisTree, SetParamsToTakesTheDefaultsWeights)
{
    TSiteAnalysisItem defaults;
    defaults.Initialize();
    defaults.FindItem(257)->Weight = 250;
    defaults.FindItem(257)->Importance = 3;
    TsviValueItem item;
    item.ID = 257;
    defaults.SetParamsTo(&item);
    EXPECT_EQ(item.Weight, 250);
    EXPECT_EQ(item.Importance, 3);
    item.ID = 99;
    item.Weight = 5;
    defaults.SetParamsTo(&item);
    EXPECT_EQ(item.Weight, 5);
}

TEST(AnalysisTree, HistoryFileRoundTrip)
{
    vx::test::TestEnv env;
    TSiteAnalysisItem a;
    a.Initialize();
    a.Date = 45000.5;
    a.Status = visCompleted;
    a.Rating = 66.5;
    TsviValueItem *engines = a.FindItem(1025);
    // The mean of these two is 74.5, which rounds to the even 74, and that is the number the file
    // gets for check 1025.
    addItem(engines->SubItems(), 1025, 100);
    addItem(engines->SubItems(), 1025, 49);
    // Failed and Category are set only to show below that they do not come back from the file,
    // unlike the Top10Items entry.
    a.FindItem(257)->Failed = true;
    a.FindItem(257)->Category = QStringLiteral("run-time");
    a.FindItem(257)->Top10Items()->Add()->SetValue(12);
    const QString file = env.path(QStringLiteral("202401011200.adb"));
    a.SaveToFile(file);

    TSiteAnalysisItem back;
    back.LoadFromFile(file);
    // What was read saves to the very bytes it was read from.
    EXPECT_EQ(streamOf(back), streamOf(a));
    EXPECT_EQ(back.Date, 45000.5);
    EXPECT_EQ(back.Status, visCompleted);
    EXPECT_EQ(back.Rating, 66.5); // kept until rated again
    EXPECT_EQ(back.FindItem(1025)->Value(), 74);
    EXPECT_EQ(back.FindItem(1025)->OwnValue(), 74); // the file holds the mean
    EXPECT_FALSE(back.FindItem(257)->Failed);
    EXPECT_TRUE(back.FindItem(257)->Category.isEmpty());
    EXPECT_EQ(back.FindItem(257)->Top10Items()->Items(0)->Value(), 12);
    // The check's mean became its own value, so its group now averages it.
    EXPECT_EQ(a.FindItem(1024)->Value(), 0);
    EXPECT_EQ(back.FindItem(1024)->Value(), 74);
    // Own value and mean of the check agree now, so another round trip has nothing left to change.
    back.SaveToFile(file);
    TSiteAnalysisItem again;
    again.LoadFromFile(file);
    EXPECT_EQ(streamOf(again), streamOf(back));
}

// Assign copies the plain fields only. The target's Top10 keeps its one entry and TopRanks stays
// empty, although the source has an entry in each.
TEST(AnalysisTree, SummaryAssignLeavesTheListsAlone)
{
    TSummary source;
    source.PageRank = 4;
    source.DomainMozRank = 3.5;
    source.SiteAge = 36000;
    source.Sitemap = QStringLiteral("found");
    source.ExternalDomains = 12;
    source.Top10()->Add(QStringLiteral("a"));
    source.TopRanks()->Add(QStringLiteral("1"));
    TSummary target;
    target.Top10()->Add(QStringLiteral("kept"));
    target.Assign(&source);
    EXPECT_EQ(target.PageRank, 4);
    EXPECT_EQ(target.DomainMozRank, 3.5);
    EXPECT_EQ(target.SiteAge, 36000);
    EXPECT_EQ(target.Sitemap, QStringLiteral("found"));
    EXPECT_EQ(target.ExternalDomains, 12);
    EXPECT_EQ(target.Top10()->List(), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(target.TopRanks()->Count(), 0);
}
