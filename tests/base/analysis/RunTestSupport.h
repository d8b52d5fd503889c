/*
 * Lets an analysis run go from start to end on canned pages, without a browser or a visible
 * window. RunFixture first builds TestSite, which redirects the globals, and then wires the fake
 * fetcher, the tree and the recording host into the run. A test picks checks with buildWithOnly(),
 * may replace their code with rate(), starts the run and reads what the fakes recorded. The order
 * of the fixture's members matters, because later ones refer to earlier ones.
 */
#pragma once
// What the analysis run tests share: a browser stand-in, a host that records
// what the run asks of the view, and a project in a private home.
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztAnalysisTree.h"
#include "analysis/ztPageFetcher.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace vx::test {

// Answers at once with whatever the test put into its public fields; the source is the same for
// every address.
class FakeFetcher : public TPageFetcher
{
public:
    void LoadPage(const QString &AURL, int, const TWaitStep &AWaitStep) override
    {
        // Noted before the failure below, so loads that fail are in the list too.
        loaded << AURL;
        // Called once per load, as a waiting browser would; if the step throws, location keeps the
        // previous address.
        AWaitStep();
        // The blank page still loads while failLoad is set, so only loads of real pages fail.
        if (failLoad && AURL != QLatin1String("about:blank"))
            throw vx::Error(QStringLiteral("Timeout"));
        location = AURL;
    }
    QString GetBrowserSource(const TWaitStep &) override { return source; }
    QString LocationURL() const override { return location; }
    bool IsHTMLDocument() const override { return html; }
    bool Busy() const override { return false; }
    void Stop() override {}

    QString source = QStringLiteral("<html><head><title>Home</title></head><body><h1>Hi</h1></body></html>");
    bool html = true;
    bool failLoad = false;
    QString location;
    QStringList loaded;
};

// Counts or stores the calls that tests look at and ignores the rest.
class RecordingHost : public TAnalysisRunHost
{
public:
    void ShowWarning(const QString &AText) override { warnings << AText; }
    void ShowProgress(const QString &) override { ++progressShown; }
    void UpdateProgress(const QString &, const QString &, int, int, int APos2, int AMax2) override
    {
        // Calls with a negative APos2 are left out of the list, which therefore holds only real
        // positions.
        if (APos2 >= 0)
            overall << qMakePair(APos2, AMax2);
    }
    void HideProgress() override { ++progressHidden; }
    void ShowResultColumns(bool AReady) override { resultColumns = AReady; }
    void RepaintItem(TsviValueItem *) override {}
    void UpdateActions() override {}
    void UpdateMainStatus() override {}
    void ReloadHistory() override { ++historyReloads; }
    bool GenerateReport(QString &AError) override
    {
        // Counts attempts, failed ones included.
        ++reports;
        AError = reportError;
        return reportError.isEmpty();
    }
    void ShowSummary(const QString &AInstruction) override { summaries << AInstruction; }

    QList<QPair<int, int>> overall; // the overall bar's positions, in order
    QString reportError; // set: the report cannot be written
    QStringList warnings;
    QStringList summaries;
    int progressShown = 0, progressHidden = 0, historyReloads = 0, reports = 0;
    // Starts as true, so a false here proves that the run asked for it.
    bool resultColumns = true;
};

// A project of a site on the local disk in a private home, the current
// project while it lives; the globals, check tables and run mode it changes
// come back as they were.
class TestSite
{
public:
    TestSite()
    {
        // Comes before the folder is saved, so the destructor restores the value set by this call,
        // not an earlier one.
        ReinitializeGlobals();
        m_appData = AppDataFolder;
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        ExclusionList().Clear();
        // Copies of the whole tables, because rate() overwrites single entries in them.
        m_checks = AnalysisChecks();
        m_preparations = GroupPreparations();
        m_scheduled = ScheduledMode;
        ScheduledMode = false;
        project.SetProjectID(CreateProjectID());
        project.SetPrimaryKeyword(QStringLiteral("coffee"));
        sitePage = env.writeFile(QStringLiteral("site/index.html"), "<html><title>Home</title></html>");
        project.URL = QStringLiteral("file://") + sitePage;
        // The global points into this object, so the destructor must reset it before the project
        // member is destroyed.
        CurrentProject = &project;
        CurrentProjectFileName = env.path(QStringLiteral("Projects/site.sit"));
        QDir().mkpath(QFileInfo(CurrentProjectFileName).absolutePath());
    }
    ~TestSite()
    {
        // A destructor's body runs before its members are destroyed, so env and project still
        // exist during the clean-up.
        AnalysisChecks() = m_checks;
        GroupPreparations() = m_preparations;
        ScheduledMode = m_scheduled;
        CurrentProject = nullptr;
        CurrentProjectFileName.clear();
        ExclusionList().Clear();
        AppDataFolder = m_appData;
    }
    // A copy would leave CurrentProject pointing at the first object, and the globals would be put
    // back twice.
    TestSite(const TestSite &) = delete;
    TestSite &operator=(const TestSite &) = delete;

    TestEnv env;
    TZTProject project;
    QString sitePage;

private:
    QHash<int, TAnalysisCheck> m_checks;
    QHash<int, TGroupPreparation> m_preparations;
    bool m_scheduled = false;
    QString m_appData;
};

// The run over the test site's tree.
class RunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.Fetcher = &fetcher;
        run.Tree = &tree;
    }

    // The tree with only the given checks (and their groups) ticked.
    void buildWithOnly(const QList<int> &AIDs)
    {
        tree.Build(project.AnalysisItem(), {&project, project.IsLocal(), nullptr});
        // Build() takes the ticks from the items, so they are all cleared before the wanted ones
        // are set.
        tree.CheckAll(false);
        for (int id : AIDs)
            tree.SetCheckState(node(id), Qt::Checked);
    }
    // An unknown ID, or one left out of the tree, fails the test with its number and gives null.
    // Requires a built tree.
    TAnalysisNode *node(int AID) const
    {
        TsviValueItem *item = project.AnalysisItem()->FindItem(AID);
        TAnalysisNode *n = item ? tree.FindNode(item) : nullptr;
        EXPECT_TRUE(n) << AID;
        return n;
    }
    TsviValueItem *item(int AID) const { return project.AnalysisItem()->FindItem(AID); }
    // Every check of the given IDs rates its item with the value given.
    void rate(const QList<QPair<int, int>> &AValues)
    {
        // Changes the global check table; the destructor of TestSite puts the old one back. The
        // value is captured by copy because the function is called long after the loop has ended.
        for (const auto &v : AValues)
            AnalysisChecks()[v.first] = [value = v.second](TAnalysisRun &, TAnalysisNode *, TsviValueItem *AItem) {
                AItem->SetValue(value);
                AItem->Data = QStringLiteral("measured");
            };
    }
    QStringList historyFiles() const
    {
        // A data folder that does not exist yet gives an empty list.
        return QDir(TAnalysisRun::DataFolder(&project)).entryList({QStringLiteral("*.adb")}, QDir::Files);
    }

    // Must stay the first member: the three references below bind to its parts, and the globals
    // have to be in place before tree and run are constructed.
    TestSite site;
    TestEnv &env = site.env;
    TZTProject &project = site.project;
    QString &sitePage = site.sitePage;
    TAnalysisTree tree;
    FakeFetcher fetcher;
    RecordingHost host;
    // Declared last, so it is destroyed before the host, fetcher and tree it points to.
    TAnalysisRun run{&host};
};

} // namespace vx::test
