// The analysis run with stand-in checks on a site on the local disk.
#include "RunTestSupport.h"

#include "platform/DateTime.h"
#include "platform/Wait.h"

#include <QFile>

using vx::test::RunFixture;

namespace {
using AnalysisRun = RunFixture;
} // namespace

// Values under 50 are errors, 50 to 74 warnings, and 75 upwards optimized. Errors and warnings
// share osNotoptimized and differ only in the counts: 49 gives the one error, 50 and 74 the two
// warnings, and 75 adds to neither.
TEST_F(AnalysisRun, StatusRuleAt49_50_74_75)
{
    struct Case
    {
        int id, value;
        TOptimizationStatus status;
    };
    const Case cases[] = {
        {1793, 49, osNotoptimized}, // error
        {1794, 50, osNotoptimized}, // warning
        {1795, 74, osNotoptimized}, // warning
        {1796, 75, osOptimized},
    };
    QList<int> ids;
    QList<QPair<int, int>> values;
    for (const Case &c : cases) {
        ids << c.id;
        values << qMakePair(c.id, c.value);
    }
    buildWithOnly(ids);
    rate(values);
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted) << run.LastError().toStdString();
    for (const Case &c : cases) {
        EXPECT_EQ(item(c.id)->OptimizationStatus, c.status) << c.value;
        EXPECT_EQ(item(c.id)->Status, visCompleted);
        EXPECT_TRUE(item(c.id)->Ready);
    }
    EXPECT_EQ(run.ItemsCount(), 4);
    EXPECT_EQ(run.ErrorsCount(), 1);
    EXPECT_EQ(run.WarningsCount(), 2);
    // Asserted, since first() below must not be called on an empty list.
    ASSERT_EQ(host.summaries.size(), 1);
    EXPECT_EQ(host.summaries.first(), QStringLiteral("4 elements of your website has been analyzed. The program has "
                                                     "found 1 error(s) and generated 2 warning(s)."));
    // The checks left unticked are still pending.
    EXPECT_EQ(project.AnalysisItem()->Status, visPending);
    // Shown and hidden must balance, or the progress display would stay open after the run.
    EXPECT_EQ(host.progressShown, 1);
    EXPECT_EQ(host.progressHidden, 1);
    EXPECT_TRUE(host.resultColumns);
}

TEST_F(AnalysisRun, ThrowingCheckFailsItsItemAndTheRunGoesOn)
{
    buildWithOnly({1793, 1794});
    AnalysisChecks()[1793] = [](TAnalysisRun &, TAnalysisNode *, TsviValueItem *AItem) {
        // Data written before the throw must be gone afterwards, so that a failed item shows no
        // half result.
        AItem->Data = QStringLiteral("half done");
        throw vx::Error(QStringLiteral("parser gave up"));
    };
    rate({{1794, 90}});
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_EQ(item(1793)->Status, visFailed);
    EXPECT_TRUE(item(1793)->Data.isEmpty());
    EXPECT_FALSE(item(1793)->Ready);
    EXPECT_EQ(item(1794)->Status, visCompleted);
    EXPECT_EQ(item(1794)->Value(), 90);
    // The failed item still counts as analyzed.
    EXPECT_EQ(run.ItemsCount(), 2);
    // The run completes, yet the text of the failed check remains readable here.
    EXPECT_EQ(run.LastError(), QStringLiteral("parser gave up"));
}

TEST_F(AnalysisRun, AFailedTransferIsShownInWordsWithItsCodeAsDetails)
{
    buildWithOnly({1793});
    AnalysisChecks()[1793] = [](TAnalysisRun &, TAnalysisNode *, TsviValueItem *) {
        // Unlike the plain vx::Error above, which leaves Data empty, this exception has its text
        // shown in the item: plain words on the first line, the raw code on the last.
        throw TCheckFailed(QStringLiteral("net::ERR_NAME_NOT_RESOLVED (Code -105)"));
    };
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_EQ(item(1793)->Status, visFailed);
    const QStringList lines = item(1793)->Data.split(QLatin1Char('\n'));
    // With a single line, first and last would be the same text and the two checks below would
    // contradict each other.
    ASSERT_GE(lines.size(), 2);
    EXPECT_FALSE(lines.first().contains(QLatin1String("ERR_"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().contains(QLatin1String("net::ERR_NAME_NOT_RESOLVED")));
}

TEST_F(AnalysisRun, ExcludedItemsCountGet100AndAreNotChecked)
{
    buildWithOnly({1793, 1794, 1795});
    int called = 0;
    for (int id : {1793, 1794, 1795})
        AnalysisChecks()[id] = [&called](TAnalysisRun &, TAnalysisNode *, TsviValueItem *AItem) {
            ++called;
            AItem->SetValue(10);
        };
    item(1793)->OptimizationStatus = osExcluded;
    // A value other than 100 beforehand shows that the run itself writes the 100.
    item(1793)->SetValue(5);
    // Left out of the report only: still checked and rated as it is.
    item(1794)->IncludeInReport = false;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    // Items 1794 and 1795 are checked; the excluded 1793 is passed over.
    EXPECT_EQ(called, 2);
    EXPECT_EQ(item(1793)->Value(), 100);
    EXPECT_EQ(item(1794)->Value(), 10);
    for (int id : {1793, 1794}) {
        EXPECT_EQ(item(id)->Status, visCompleted) << id;
        EXPECT_TRUE(item(id)->Ready) << id;
    }
    EXPECT_EQ(run.ItemsCount(), 3);
    // The two values of 10 are errors. The excluded item counts among the three items, but its 100
    // adds no error.
    EXPECT_EQ(run.ErrorsCount(), 2);
    EXPECT_LT(project.AnalysisItem()->Rating, 100) << "an unreported item is no free 100";
}

TEST_F(AnalysisRun, ItemTheProjectExcludesIsCheckedButNotCounted)
{
    buildWithOnly({1793});
    rate({{1793, 10}});
    // Here the exclusion comes from the project and not from the item's own status. A value of 10
    // would normally be an error, but the run marks the item osExcluded and the error count stays
    // 0.
    project.AddExcludedItem(item(1793));
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_EQ(item(1793)->OptimizationStatus, osExcluded);
    EXPECT_EQ(run.ErrorsCount(), 0);
}

TEST_F(AnalysisRun, CheckNotYetBuiltFailsWithAClearTextAndNoValue)
{
    buildWithOnly({1864});
    // An empty entry stands for a check without code; the run has to test for it before calling.
    AnalysisChecks()[1864] = {};
    // A value of 0 would rate as an error, so the item must end as osUnknown and not ready in
    // spite of it.
    item(1864)->SetValue(0);
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_EQ(item(1864)->Status, visFailed);
    EXPECT_EQ(item(1864)->Data, TAnalysisRun::CheckNotAvailableText());
    // The user must see words, not the name of a string resource.
    EXPECT_FALSE(item(1864)->Data.startsWith(QLatin1String("IDS_")));
    EXPECT_FALSE(item(1864)->Ready);
    EXPECT_EQ(item(1864)->OptimizationStatus, osUnknown);
}

TEST_F(AnalysisRun, StopInsideACheckFailsThatItemAbortsTheRestAndWritesNoHistory)
{
    buildWithOnly({1793, 1794, 1795});
    // The check catches the stop itself, as checks that keep their own errors do.
    AnalysisChecks()[1793] = [](TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem) {
        // Stop only asks for the end; it is WaitStep that throws. As the exception is swallowed
        // here and a value of 100 set, the run must look for the stop again once the check
        // returns, and fail the item.
        ARun.Stop();
        try {
            ARun.WaitStep();
        } catch (const vx::SilentAbort &) {
        }
        AItem->SetValue(100);
    };
    rate({{1794, 90}, {1795, 90}});
    EXPECT_EQ(run.Start(), TAnalysisRun::rsStopped);
    EXPECT_EQ(item(1793)->Status, visFailed);
    EXPECT_TRUE(item(1793)->Data.isEmpty());
    // Items whose checks had not begun are aborted; only the one being checked is failed.
    EXPECT_EQ(item(1794)->Status, visAborted);
    EXPECT_EQ(item(1795)->Status, visAborted);
    EXPECT_TRUE(host.summaries.isEmpty());
    EXPECT_TRUE(historyFiles().isEmpty());
    EXPECT_EQ(host.reports, 0);
    // The project is saved after a stop, while history, report and summary are left out.
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));
    EXPECT_EQ(project.AnalysisItem()->Status, visPending);
    EXPECT_FALSE(run.Running());
}

TEST_F(AnalysisRun, GroupPreparationsRunWhenTheirGroupIsEnteredCompetitorsOnce)
{
    QStringList prepared;
    // Each preparation is replaced by a recorder of its group's number, so the list shows both
    // which ones ran and in what order.
    for (int id : {256, 1536, 1792})
        GroupPreparations()[id] = [&prepared, id](TAnalysisRun &, TsviValueItem *) {
            prepared << QString::number(id);
        };
    rate({{1793, 80}, {1794, 80}, {257, 80}});
    buildWithOnly({1793, 1794});
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    // Two checks of group 1792 lead to a single preparation.
    EXPECT_EQ(prepared, QStringList{QStringLiteral("1792")}) << "no crawl without the technical group";

    // The recorder adds to the same list on each run, so it is emptied before the second one.
    prepared.clear();
    buildWithOnly({257, 1793});
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    // With 257 ticked, its group 256 is entered too, and before 1792.
    EXPECT_EQ(prepared, (QStringList{QStringLiteral("256"), QStringLiteral("1792")}));
}

TEST_F(AnalysisRun, HistoryFileOnlyWhenAskedOrUnattended)
{
    rate({{1793, 80}});
    buildWithOnly({1793});
    // Both switches are off, so an attended run must leave neither a history file nor a report.
    run.AutoHistory = false;
    run.AutoReport = false;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_TRUE(historyFiles().isEmpty());
    EXPECT_EQ(host.reports, 0);

    run.AutoHistory = true;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_EQ(historyFiles().size(), 1);

    // Unattended mode overrides the switches: with AutoHistory and AutoReport both off, this run
    // still writes a history file and a report.
    ScheduledMode = true;
    run.AutoHistory = false;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    EXPECT_EQ(historyFiles().size(), 2) << "a second run of the same minute keeps its own file";
    EXPECT_EQ(host.reports, 1);
    // The two attended runs before gave one summary and one progress display each; the third adds
    // none.
    EXPECT_EQ(host.summaries.size(), 2) << "no summary unattended";
    EXPECT_EQ(host.progressShown, 2);
}

TEST_F(AnalysisRun, TheOverallBarIsFullOnlyAfterTheLastItem)
{
    buildWithOnly({1793, 1794});
    QList<QPair<int, int>> duringChecks;
    for (int id : {1793, 1794})
        AnalysisChecks()[id] = [this, &duringChecks](TAnalysisRun &, TAnalysisNode *, TsviValueItem *AItem) {
            // Reads the newest progress pair, done and total, from inside the check. The run must
            // therefore have reported at least once before the first check starts.
            duringChecks << host.overall.last();
            AItem->SetValue(80);
        };
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    // The bar moves on after an item, not at its start: 0 of 2 during the first check, 1 of 2
    // during the second, and 2 of 2 only at the end.
    EXPECT_EQ(duringChecks, (QList<QPair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(host.overall.last(), qMakePair(2, 2));
}

TEST_F(AnalysisRun, AReportThatIsNotWrittenFailsTheRun)
{
    rate({{1793, 80}});
    buildWithOnly({1793});
    host.reportError = QStringLiteral("Cannot create the folder \"Reports\".");
    run.AutoReport = false;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted) << "no report asked for";

    run.AutoReport = true;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsFailed);
    EXPECT_EQ(run.LastError(), host.reportError);
    EXPECT_TRUE(host.warnings.contains(host.reportError));
    // One file from each Start, so the failed report does not cost the second run its history.
    EXPECT_EQ(historyFiles().size(), 2) << "the history is still kept";
}

TEST_F(AnalysisRun, HomePageThatIsNoHTMLFailsTheRunButTheProjectIsSaved)
{
    rate({{1793, 80}});
    buildWithOnly({1793});
    // The page loads but is not HTML, so the run fails before its first check and the items stay
    // pending, not aborted.
    fetcher.html = false;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsFailed);
    ASSERT_EQ(host.warnings.size(), 1);
    EXPECT_TRUE(host.warnings.first().startsWith(QLatin1String("Could not analyze the web site. Error: ")))
        << host.warnings.first().toStdString();
    EXPECT_EQ(item(1793)->Status, visPending);
    EXPECT_EQ(project.AnalysisItem()->Status, visPending);
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));
    EXPECT_TRUE(historyFiles().isEmpty());
}

TEST_F(AnalysisRun, HomePageIsParsedAndKeptInTheDataFolder)
{
    rate({{1793, 80}});
    buildWithOnly({1793});
    fetcher.source = QStringLiteral("<html><head><title>Fresh coffee</title></head><body>x</body></html>");
    EXPECT_EQ(run.Start(), TAnalysisRun::rsCompleted);
    // The blank page is loaded first, then the site, and nothing else.
    EXPECT_EQ(fetcher.loaded, (QStringList{QStringLiteral("about:blank"), project.URL}));
    // The home page is held as the first entry of the top-10 list, ahead of any competitors.
    TTop10Item *home = project.Top10Items()->Items(0);
    EXPECT_TRUE(home->Loaded());
    EXPECT_EQ(home->Title, QStringLiteral("Fresh coffee"));
    // A local page keeps its file name.
    EXPECT_TRUE(QFile::exists(TAnalysisRun::DataFolder(&project) + QStringLiteral("index.html")));
}

TEST_F(AnalysisRun, NotStartedWithoutProjectOrReachableSite)
{
    buildWithOnly({1793});
    CurrentProject = nullptr;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsNotStarted);
    // value(0) yields an empty string when no warning was given, so the test fails cleanly and
    // does not index an empty list.
    EXPECT_EQ(host.warnings.value(0), QStringLiteral("No project loaded. Please open an existing or create a new project."));

    CurrentProject = &project;
    project.URL = QStringLiteral("file://") + env.path(QStringLiteral("site/missing.html"));
    EXPECT_EQ(run.Start(), TAnalysisRun::rsNotStarted);
    // The warnings add up over the starts: the first is from the missing project, the second from
    // the missing page.
    ASSERT_EQ(host.warnings.size(), 2);
    EXPECT_TRUE(host.warnings[1].contains(QLatin1String("missing.html")));
    // A run that never starts must not touch the project file or show progress.
    EXPECT_FALSE(QFile::exists(CurrentProjectFileName));
    EXPECT_EQ(host.progressShown, 0);

    ScheduledMode = true;
    EXPECT_EQ(run.Start(), TAnalysisRun::rsNotStarted);
    EXPECT_EQ(host.warnings.size(), 2) << "nothing is shown unattended";
    // Unattended, the reason is found only in LastError.
    EXPECT_FALSE(run.LastError().isEmpty());
}
