// The default-settings selection: the exclusion list, its import and export.
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisSelection.h"
#include "core/ztClasses.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The exclusion list is shared by the whole program, so it is emptied before and after each test;
// otherwise one test's exclusions would be picked up by the next Fill.
class Selection : public ::testing::Test
{
protected:
    void SetUp() override { ExclusionList().Clear(); }
    void TearDown() override { ExclusionList().Clear(); }

    static TAnalysisNode *node(TAnalysisSelection &s, int id)
    {
        for (TAnalysisNode *n : s.Nodes())
            if (n->Item->ID == id)
                return n;
        // The callers use the result straight away, so the ID asked for must be in the filled
        // selection.
        ADD_FAILURE() << id;
        return nullptr;
    }

    vx::test::TestEnv env;
};

} // namespace

TEST_F(Selection, MixedGroupStaysOutOfTheListItsUncheckedChecksGoIn)
{
    TAnalysisSelection s;
    // False means the site is not a local one, so web checks can be ticked here; the last test
    // passes true.
    s.Fill(false, nullptr);
    EXPECT_TRUE(s.ExcludedIDs().isEmpty());
    s.SetCheckState(node(s, 258), Qt::Unchecked);
    s.SetCheckState(node(s, 1025), Qt::Unchecked); // the group's only check
    EXPECT_EQ(node(s, 256)->CheckState, Qt::PartiallyChecked);
    EXPECT_EQ(node(s, 1024)->CheckState, Qt::Unchecked);
    // Group 1024 has lost its only check and is listed together with it. Group 256 still has
    // ticked checks, so only 258 is listed; naming 256 would exclude them all.
    EXPECT_EQ(s.ExcludedIDs(), (QStringList{QStringLiteral("258"), QStringLiteral("1024"), QStringLiteral("1025")}));
    // Until Apply, the changes live in this selection only; the program-wide list is what
    // IsExcludedForAllProjects asks.
    s.Apply();
    EXPECT_TRUE(IsExcludedForAllProjects(1024));
    EXPECT_FALSE(IsExcludedForAllProjects(256));

    // Filled again from the list: the group named by the list opens unchecked.
    TAnalysisSelection again;
    again.Fill(false, nullptr);
    EXPECT_EQ(node(again, 1024)->CheckState, Qt::Unchecked);
    EXPECT_EQ(node(again, 258)->CheckState, Qt::Unchecked);
    EXPECT_EQ(again.ExcludedIDs(), s.ExcludedIDs());
}

TEST_F(Selection, ExportImportRoundTripAndAllCheckedGivesAnEmptyFile)
{
    const QString file = env.path(QStringLiteral("selection.dat"));
    TAnalysisSelection s;
    s.Fill(false, nullptr);
    TAnalysisSelection::WriteIDFile(file, s.ExcludedIDs());
    // The file names only what is excluded, so with everything ticked it has no content.
    EXPECT_EQ(QFile(file).size(), 0);

    s.SetCheckState(node(s, 2048), Qt::Unchecked);
    s.SetCheckState(node(s, 1859), Qt::Unchecked);
    const QStringList exported = s.ExcludedIDs();
    TAnalysisSelection::WriteIDFile(file, exported);

    TAnalysisSelection other;
    other.Fill(false, nullptr);
    other.ImportIDs(TAnalysisSelection::ReadIDFile(file));
    EXPECT_EQ(other.ExcludedIDs(), exported);

    TAnalysisSelection::WriteIDFile(file, {});
    // The import replaces the earlier state: the exclusions taken over above are gone, not merged.
    other.ImportIDs(TAnalysisSelection::ReadIDFile(file));
    EXPECT_TRUE(other.ExcludedIDs().isEmpty()) << "an empty file checks every item";
}

TEST_F(Selection, FileThatIsNoSelectionIsRefused)
{
    // One line that is no ID spoils the whole file, even after a valid one.
    const QString file = env.writeFile(QStringLiteral("bad.dat"), "258\nhello\n");
    EXPECT_THROW(TAnalysisSelection::ReadIDFile(file), vx::Error);
    // A missing file must not pass for an empty one, since that would tick every item.
    EXPECT_THROW(TAnalysisSelection::ReadIDFile(env.path(QStringLiteral("missing.dat"))), vx::Error);
}

TEST_F(Selection, LocalSiteCannotExcludeWebChecksForEveryProject)
{
    // Listed before Fill, so that the selection starts with an exclusion of a check it then
    // disables.
    ExclusionList().Add(QStringLiteral("262"));
    TAnalysisSelection s;
    s.Fill(true, nullptr);
    TAnalysisNode *robots = node(s, 260);
    EXPECT_FALSE(robots->Enabled);
    EXPECT_EQ(robots->CheckState, Qt::Unchecked);
    EXPECT_EQ(node(s, 512)->CheckState, Qt::Unchecked) << "every check of the site-rank group is off";
    // Ticking everything passes over disabled nodes.
    s.CheckAll(true);
    EXPECT_EQ(robots->CheckState, Qt::Unchecked);
    // Disabled checks keep what the list said: 262 stays, 260, 261 and the
    // site-rank group stay out of it.
    EXPECT_EQ(s.ExcludedIDs(), QStringList{QStringLiteral("262")});
}
