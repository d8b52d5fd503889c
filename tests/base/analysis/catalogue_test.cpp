// The check catalogue and the check tree built from it.
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisTree.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztSharedStores.h"
#include "generalutils/muClasses.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with an empty exclusion list.
class Catalogue : public ::testing::Test
{
protected:
    // The list is global, so IDs left by one test would change what the next one sees.
    void SetUp() override { ExclusionList().Clear(); }
    void TearDown() override { ExclusionList().Clear(); }

    // GoogleTest creates a new fixture for each test, so changes to the project's items do not
    // carry over.
    TZTProject project;
};

// Names the missing id in the test output before the caller goes on with the null pointer.
TsviValueItem *item(TSiteAnalysisItem *analysis, int id)
{
    TsviValueItem *i = analysis->FindItem(id);
    EXPECT_TRUE(i) << id;
    return i;
}

} // namespace

// Walks the groups and their direct checks. Each one is initialized before its texts are looked
// at, because InitializeItem() is what fills them in. A text that still begins with IDS_ is a key
// for which no wording was found.
TEST_F(Catalogue, EveryItemOfTheSkeletonHasARowAndATitle)
{
    TCatalogueContext context{&project, false, nullptr};
    TsviValueItems *groups = project.AnalysisItem()->Items();
    for (int g = 0; g < groups->Count(); ++g) {
        TsviValueItem *group = groups->Items(g);
        InitializeItem(group, context);
        EXPECT_TRUE(FindCatalogueRow(group->ID)) << group->ID;
        EXPECT_FALSE(group->Title.isEmpty()) << group->ID;
        for (int c = 0; c < group->SubItems()->Count(); ++c) {
            TsviValueItem *check = group->SubItems()->Items(c);
            InitializeItem(check, context);
            EXPECT_TRUE(FindCatalogueRow(check->ID)) << check->ID;
            EXPECT_FALSE(check->Title.startsWith(QLatin1String("IDS_"))) << check->ID << " has no text";
            EXPECT_FALSE(check->Description.startsWith(QLatin1String("IDS_"))) << check->ID << " has no text";
        }
    }
    // Two fixed samples make sure that titles are not merely present but belong to the right ID.
    EXPECT_EQ(item(project.AnalysisItem(), 257)->Title, QStringLiteral("HTML Code Validation"));
    EXPECT_EQ(item(project.AnalysisItem(), 519)->Title, QStringLiteral("Alexa Rank"));
}

// The values set beforehand differ from those of the row wherever the row has one, so a taken
// value can be told from a kept one. Item 258 goes from 9 and 0 to 0 and 2, which also shows that
// a 0 from the row is a real value and replaces the 9.
TEST_F(Catalogue, FixActionAndImportanceFromTheRowOrKeptWhereTheRowHasNone)
{
    TCatalogueContext context{&project, false, nullptr};
    struct Case
    {
        int id;
        int fixBefore, importanceBefore;
        int fix, importance;
    };
    const Case cases[] = {
        {258, 9, 0, 0, 2},    // both from the row
        {261, 3, 0, 6, 0},    // importance kept
        {1843, 7, 2, 7, 0},   // fix kept
        {2148, 4, 2, 4, 2},   // both kept
    };
    for (const Case &c : cases) {
        TsviValueItem *i = item(project.AnalysisItem(), c.id);
        i->FixAction = c.fixBefore;
        i->Importance = c.importanceBefore;
        InitializeItem(i, context);
        EXPECT_EQ(i->FixAction, c.fix) << c.id;
        EXPECT_EQ(i->Importance, c.importance) << c.id;
    }
}

// Exclusion changes both the value and the report choice, while an item that is not excluded keeps
// both, even when its choice is to stay out.
TEST_F(Catalogue, ExcludedItemIsValuedAndLeftOutOfReportsOthersKeepTheirReportChoice)
{
    ExclusionList().Add(QStringLiteral("258"));
    TCatalogueContext context{&project, false, nullptr};
    TsviValueItem *excluded = item(project.AnalysisItem(), 258);
    // A poor value of 20 proves that the 100 below comes from the exclusion.
    excluded->SetValue(20);
    InitializeItem(excluded, context);
    EXPECT_EQ(excluded->Value(), 100);
    EXPECT_FALSE(excluded->IncludeInReport);

    // What the report settings dialog chose stays.
    TsviValueItem *chosenOut = item(project.AnalysisItem(), 259);
    chosenOut->IncludeInReport = false;
    // The same 20 as above, and it must survive here.
    chosenOut->SetValue(20);
    InitializeItem(chosenOut, context);
    EXPECT_FALSE(chosenOut->IncludeInReport);
    EXPECT_EQ(chosenOut->Value(), 20);
}

// The local flag in the context decides, not the project's address, so the same project serves
// both rounds. The address only matters for IsLocal() at the end.
TEST_F(Catalogue, LocalDiskDisablesTheOffItemsWhateverTheLetterCase)
{
    struct Case
    {
        int id;
        bool localOff;
    };
    // Neighbours such as 1815 and 1816 differ, so the setting belongs to the single row and not to
    // a range of IDs or a whole group.
    const Case cases[] = {{260, true}, {1025, true}, {1815, true}, {257, false}, {1816, false}, {2148, false}};
    // Local comes first, so the second round also shows that Disabled is cleared again on items
    // that were switched off before.
    for (bool local : {true, false}) {
        TCatalogueContext context{&project, local, nullptr};
        for (const Case &c : cases) {
            TsviValueItem *i = item(project.AnalysisItem(), c.id);
            InitializeItem(i, context);
            EXPECT_EQ(i->Disabled, local && c.localOff) << c.id << " local " << local;
        }
    }
    // The upper-case scheme must be recognised as well.
    project.URL = QStringLiteral("FILE:///srv/site/index.html");
    EXPECT_TRUE(project.IsLocal());
}

// Values from the defaults object take precedence over those of the project item and of the
// catalogue row.
TEST_F(Catalogue, DefaultsCompletedByInitializeReachEveryProjectItem)
{
    // An older defaults file without item 264: Initialize gives it 100 and 1.
    TSiteAnalysisItem defaults;
    defaults.Initialize();
    defaults.FindItem(264)->Weight = 100;
    defaults.FindItem(258)->Weight = 300;
    // Zero is the telling value: the row gives 258 an importance of 2, so a zero mistaken for "not
    // set" would turn into 2.
    defaults.FindItem(258)->Importance = 0;
    TCatalogueContext context{&project, false, &defaults};

    TsviValueItem *fresh = item(project.AnalysisItem(), 264);
    // Differs from the default of 100, so the test notices if the project's own weight is kept.
    fresh->Weight = 7;
    InitializeItem(fresh, context);
    EXPECT_EQ(fresh->Weight, 100);
    // The test never sets this importance; the 1 comes from Initialize() on the defaults.
    EXPECT_EQ(fresh->Importance, 1);

    TsviValueItem *edited = item(project.AnalysisItem(), 258);
    InitializeItem(edited, context);
    EXPECT_EQ(edited->Weight, 300);
    EXPECT_EQ(edited->Importance, 0) << "the defaults win over the factory importance";
}

// Checks when the rows under item 1025 are kept and when they are replaced, then what each row
// takes from its engine record.
TEST_F(Catalogue, EngineSubItemsAreRebuiltOncePerEngineRecord)
{
    // The importance of an engine is mapped to a smaller scale: 1 becomes 0, 3 becomes 1 and 4
    // becomes 2.
    const struct
    {
        int id, importance;
        const char *name;
        int expectedImportance;
    } engines[] = {{3, 1, "Alpha", 0}, {5, 3, "Beta", 1}, {9, 4, "Gamma", 2}};
    for (const auto &e : engines) {
        TEngineSubmissionItem *rec = project.EngineSubmissionItems()->Add();
        rec->ID = e.id;
        rec->Importance = e.importance;
        rec->Name = QString::fromLatin1(e.name);
        rec->URL = QStringLiteral("https://%1.example/").arg(rec->Name.toLower());
    }
    TCatalogueContext context{&project, false, nullptr};
    TsviValueItem *submission = item(project.AnalysisItem(), 1025);
    InitializeItem(submission, context);
    // Described again (the optimisation view does on every refresh, also
    // while an analysis runs over these rows): the same rows stay.
    QList<QPointer<TsviValueItem>> rows;
    // A QPointer turns null when its object is deleted. A rebuilt row is therefore noticed even if
    // the new one happens to get the same memory address, which plain pointers would miss.
    for (int i = 0; i < submission->SubItems()->Count(); ++i)
        rows << submission->SubItems()->Items(i);
    InitializeItem(submission, context);
    // Stops the test here on a wrong count, since the loop below indexes three rows.
    ASSERT_EQ(submission->SubItems()->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].data(), submission->SubItems()->Items(i));
    // Another set of engines makes new rows.
    project.EngineSubmissionItems()->Items(2)->ID = 11;
    InitializeItem(submission, context);
    // The row's ID is the engine's ID with a fixed set of high bits added: 11 gives 1879048203.
    EXPECT_EQ(submission->SubItems()->Items(2)->ID, 11 | 1879048192);
    // Going back to 9 is again a different set, so the rows are made anew and must match the table
    // above.
    project.EngineSubmissionItems()->Items(2)->ID = 9;
    InitializeItem(submission, context);
    ASSERT_EQ(submission->SubItems()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TsviValueItem *sub = submission->SubItems()->Items(i);
        EXPECT_EQ(sub->ID, engines[i].id | 1879048192);
        EXPECT_EQ(sub->Title, QString::fromLatin1(engines[i].name));
        EXPECT_EQ(sub->Importance, engines[i].expectedImportance);
        EXPECT_EQ(sub->FixAction, 18);
        // The row points to the project's own record, not to a copy of it.
        EXPECT_EQ(sub->EngineData, project.EngineSubmissionItems()->Items(i));
    }
}

// The figures 30 and 3 differ on purpose: the Google title must use MaxTop100 and the Bing title
// the number of rank pages, and a mix-up would show.
TEST_F(Catalogue, RankingTitlesCarryTheProjectsFiguresOrTheStandByProjects)
{
    project.MaxTop100 = 30;
    project.PrimaryEngines = QStringLiteral("Google");
    project.SetPrimaryKeyword(QStringLiteral("cheap flights"));
    project.SetMaxRankPages(3);
    TCatalogueContext context{&project, false, nullptr};
    TsviValueItem *top = item(project.AnalysisItem(), 1537);
    InitializeItem(top, context);
    EXPECT_EQ(top->Title, QStringLiteral("Top 30 ranking in Google"));
    EXPECT_EQ(top->Description, QStringLiteral("Retrieves top 30 results for \"cheap flights\" from Google search."));
    TsviValueItem *bing = item(project.AnalysisItem(), 1540);
    InitializeItem(bing, context);
    EXPECT_EQ(bing->Title, QStringLiteral("Top 3 Ranking in Bing"));
    EXPECT_EQ(bing->Description, QStringLiteral("Queries the project keywords in \"Bing\"."));

    // The same item is described again without a project. The stand-by word must replace the
    // "cheap flights" of the first call, and the null project must not be used.
    TCatalogueContext noProject{nullptr, false, nullptr};
    InitializeItem(top, noProject);
    EXPECT_TRUE(top->Description.contains(QLatin1String("\"keyword\""))) << top->Description.toStdString();
}

// Categories count from 1; the numbers just outside the range, 0 and 6, give an empty text instead
// of an error.
TEST_F(Catalogue, CategoriesOneToFive)
{
    EXPECT_EQ(GroupIndexToCategory(0), QString());
    EXPECT_EQ(GroupIndexToCategory(6), QString());
    EXPECT_EQ(GroupIndexToCategory(1), QStringLiteral("Title Tag"));
    EXPECT_EQ(GroupIndexToCategory(5), QStringLiteral("Technical SEO aspects"));
    TsviValueItem *title = item(project.AnalysisItem(), 1859);
    InitializeItem(title, {&project, false, nullptr});
    // The caption puts the category and a colon before the item's own title.
    EXPECT_EQ(ItemCaption(title), QStringLiteral("Title Tag: Title length"));
}

// A round trip through the file: written by SaveAnalysisExcludeList(), read by LoadSharedStores().
TEST_F(Catalogue, ExclusionFileIsReadBackByTheMainWindowsStores)
{
    // Created first, so that the globals are set up, and DataFolder is read, only once the test
    // environment exists.
    vx::test::TestEnv env;
    ReinitializeGlobals();
    ExclusionList().Add(QStringLiteral("1792"));
    ExclusionList().Add(QStringLiteral("258"));
    // Added twice on purpose: three calls must come back as two entries.
    ExclusionList().Add(QStringLiteral("258"));
    QDir().mkpath(DataFolder);
    SaveAnalysisExcludeList();
    // Emptied so that the entries found afterwards can only come from the file.
    ExclusionList().Clear();
    LoadSharedStores();
    EXPECT_EQ(ExclusionList().Count(), 2);
    EXPECT_TRUE(IsExcludedForAllProjects(258));
    EXPECT_TRUE(IsExcludedForAllProjects(1792));
    // After the stores are freed ExclusionList() must still be callable and return an empty list.
    FreeSharedStores();
    EXPECT_EQ(ExclusionList().Count(), 0) << "without the main window's list an empty one";
}

// ---------------------------------------------------------------------------
// The view's tree

TEST_F(Catalogue, TreeLeavesOutExcludedAndDisabledChecksGetAnUncheckedBox)
{
    ExclusionList().Add(QStringLiteral("2048")); // a whole group
    ExclusionList().Add(QStringLiteral("259"));  // one check
    // Set before Build(), which takes the first state of each box from its item.
    item(project.AnalysisItem(), 1794)->Checked = false;
    TAnalysisTree tree;
    tree.Build(project.AnalysisItem(), {&project, true, nullptr});

    QList<int> groups;
    // Group 2048 is missing from the expected list because the exclusion of a group removes it
    // with all its checks.
    for (const auto &g : tree.Roots())
        groups << g->Item->ID;
    EXPECT_EQ(groups, (QList<int>{256, 512, 1024, 1536, 1792}));
    EXPECT_FALSE(tree.FindNode(item(project.AnalysisItem(), 259)));

    // Unlike an excluded check, a disabled one keeps its node, so the user sees it but cannot tick
    // it.
    TAnalysisNode *robots = tree.FindNode(item(project.AnalysisItem(), 260));
    ASSERT_TRUE(robots);
    EXPECT_FALSE(robots->Enabled);
    EXPECT_EQ(robots->CheckState, Qt::Unchecked);

    struct Case
    {
        int group;
        Qt::CheckState state;
    };
    // Local site: 260-262 of the technical group are off, the whole site-rank
    // group is off; one home-page check is unticked.
    const Case cases[] = {{256, Qt::PartiallyChecked}, {512, Qt::Unchecked}, {1792, Qt::PartiallyChecked}};
    for (const Case &c : cases) {
        TAnalysisNode *g = tree.FindNode(item(project.AnalysisItem(), c.group));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->CheckState, c.state) << c.group;
        // A partly ticked group still counts as checked in its item; only a fully unticked one
        // does not.
        EXPECT_EQ(g->Item->Checked, c.state != Qt::Unchecked) << c.group;
    }
}

// Ticks travel in both directions: a check updates its group, a group sets all its checks, and
// each change is written to the items as well.
TEST_F(Catalogue, TreeBoxesFollowEachOtherAndTheItems)
{
    TAnalysisTree tree;
    tree.Build(project.AnalysisItem(), {&project, false, nullptr});
    // The baseline for the counts below; in a fresh project that is not local every check starts
    // ticked.
    const int all = tree.CheckCount();
    EXPECT_EQ(tree.CheckedCount(), all);

    TAnalysisNode *group = tree.FindNode(item(project.AnalysisItem(), 256));
    tree.SetCheckState(group->Children[0].get(), Qt::Unchecked);
    EXPECT_EQ(group->CheckState, Qt::PartiallyChecked);
    EXPECT_FALSE(group->Children[0]->Item->Checked);
    tree.SetCheckState(group, Qt::Unchecked);
    // One child was already off, yet the count is lower by the full number of children: unticking
    // the group must not count that child twice.
    EXPECT_EQ(tree.CheckedCount(), all - int(group->Children.size()));
    EXPECT_FALSE(group->Item->Checked);
    tree.SetCheckState(group, Qt::Checked);
    EXPECT_EQ(group->CheckState, Qt::Checked);

    tree.CheckAll(false);
    EXPECT_EQ(tree.CheckedCount(), 0);
    tree.CheckAll(true);
    EXPECT_EQ(tree.CheckedCount(), all);
}

TEST_F(Catalogue, SortOrdersEachLevelAndKeepsTiesInPlace)
{
    TAnalysisTree tree;
    tree.Build(project.AnalysisItem(), {&project, false, nullptr});
    TAnalysisNode *tech = tree.FindNode(item(project.AnalysisItem(), 256));
    // The two 40s are the tie. Sorted from high to low the order becomes 90, 40, 40, 10, with the
    // 40 that stood first still ahead.
    const int values[] = {40, 90, 40, 10};
    for (int i = 0; i < 4; ++i)
        tech->Children[size_t(i)]->Item->SetValue(values[i]);
    // Remembered by ID before sorting, because the value alone cannot tell the two apart.
    const int firstForty = tech->Children[0]->Item->ID;
    tree.Sort(TAnalysisColumn::Rating, Qt::DescendingOrder);
    // Looked up again through its item, so the test does not rely on the node pointer staying
    // valid across the sort.
    tech = tree.FindNode(item(project.AnalysisItem(), 256));
    EXPECT_EQ(tech->Children[0]->Item->Value(), 90);
    EXPECT_EQ(tech->Children[1]->Item->ID, firstForty);
    // The flat list has to start with a root followed directly by that root's first child, also
    // after sorting.
    const QList<TAnalysisNode *> order = tree.Nodes();
    EXPECT_EQ(order.first()->Level(), 0);
    EXPECT_EQ(order[1]->Parent, order.first()) << "children follow their parent";
}
