// The real program's unattended website analysis of a small site on
// 127.0.0.1, started as the task planner starts it: by hand with a list file
// and a task number, and by the planner's own runner.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztUnattendedLog.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Wait.h"
#include "taskplanner/ztTaskPlanner.h"
#include "taskplanner/ztTaskRunner.h"

#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vx::test;

namespace {

// The item the project excludes: it counts with 100 without being checked.
constexpr int kExcludedItem = 1793;
// The groups whose checks ask hosts other than the site (the web archive,
// link metrics, search engines, the page-speed service) stay unticked.
constexpr int kOutsideGroups[] = {512, 1024, 1536, 2048};

class UnattendedAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folders of the test's home, as the program finds them (the
        // project data lives beside the projects folder of the settings).
        ReinitializeGlobals();
        LoadGlobalSettings();
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        const QByteArray page = "<html><head><title>%1</title>"
                                "<meta name=\"description\" content=\"Coffee at home\">"
                                "<link rel=\"stylesheet\" href=\"css/site.css\"></head><body><h1>%1</h1>"
                                "<a href=\"/beans.html\">Beans</a> <a href=\"/roast.html\">Roast</a> "
                                "<a href=\"/gone.html\">Gone</a></body></html>";
        for (const char *path : {"/", "/beans.html", "/roast.html"})
            srv.route(QString::fromLatin1(path), HttpReply::html(QByteArray(page).replace("%1", path)));
        srv.route(QStringLiteral("/css/site.css"), HttpReply::text("body{color:#333}"));

        TZTProject project;
        project.Title = QStringLiteral("Coffee");
        project.URL = srv.url(QStringLiteral("/"));
        project.SetProjectID(CreateProjectID());
        project.SetPrimaryKeyword(QStringLiteral("coffee"));
        project.AnalysisItem()->Initialize();
        project.AnalysisItem()->FindItem(kExcludedItem)->OptimizationStatus = osExcluded;
        for (const int id : kOutsideGroups) {
            TsviValueItem *group = project.AnalysisItem()->FindItem(id);
            group->Checked = false;
            for (int i = 0; i < group->SubItems()->Count(); ++i)
                group->SubItems()->Items(i)->Checked = false;
        }
        projectFile = env.path(QStringLiteral("Documents/Vantrix 11/coffee.sit"));
        QDir().mkpath(QFileInfo(projectFile).absolutePath());
        project.SaveToFile(projectFile);
        projectID = project.ProjectID();
    }

    QString projectFolder() const { return vx::projectDataFolder(projectID).value_or(QString()); }
    QString analysisFolder() const { return projectFolder() + "Analysis/"; }
    QString reportFolder() const { return projectFolder() + "Reports/"; }

    TestEnv env;
    HttpTestServer srv;
    QString projectFile, projectID;
};

} // namespace

TEST_F(UnattendedAnalysis, RunsHeadlessAndKeepsTheRatingAndItsHistory)
{
    const QString list = env.writeFile(QStringLiteral("tasks/list.txt"), projectFile.toUtf8() + "\n");
    ASSERT_EQ(runHeadless(mainProgram(), {QStringLiteral("-analysis"), list, QStringLiteral("7")}, {}, 300000), 0);
    EXPECT_EQ(readFile(list + QStringLiteral("7.log")), crlfLines({projectFile, vx::noErrorText(), "", "0"}));

    // The home page came through the hidden browser with its style sheet,
    // and the crawl went through the site.
    EXPECT_TRUE(QFile::exists(analysisFolder() + QStringLiteral("index.html")));
    EXPECT_EQ(readFile(analysisFolder() + QStringLiteral("css/site.css")), QByteArray("body{color:#333}"));
    EXPECT_GE(srv.requestCount(QStringLiteral("/beans.html")), 1);
    EXPECT_TRUE(QFile::exists(analysisFolder() + QStringLiteral("technical.dat")));

    TZTProject project;
    project.LoadFromFile(projectFile);
    TSiteAnalysisItem *analysis = project.AnalysisItem();
    // Every ticked check ended; the unticked ones are still to do.
    EXPECT_EQ(analysis->Status, visPending);
    for (int g = 0; g < analysis->Items()->Count(); ++g) {
        const TsviValueItems *checks = analysis->Items()->Items(g)->SubItems();
        for (int i = 0; i < checks->Count(); ++i) {
            const TsviValueItem *check = checks->Items(i);
            if (check->Checked && !check->Disabled) {
                EXPECT_EQ(check->Status, visCompleted) << check->ID << ": " << check->Data.toStdString();
            }
        }
    }
    EXPECT_EQ(analysis->FindItem(kExcludedItem)->Value(), 100);
    EXPECT_EQ(analysis->FindItem(kExcludedItem)->Status, visCompleted);
    // The checks rated the home page and the crawl; the unticked ones waited.
    EXPECT_EQ(analysis->FindItem(1794)->Status, visCompleted);
    EXPECT_EQ(analysis->FindItem(258)->Status, visCompleted);
    EXPECT_EQ(analysis->FindItem(258)->Data, QStringLiteral("1 broken links found"));
    EXPECT_EQ(analysis->FindItem(1537)->Status, visPending);
    EXPECT_GT(analysis->Rating, 0);
    EXPECT_LT(analysis->Rating, 100);

    // An unattended run always keeps the analysis in the history.
    const QStringList history = QDir(analysisFolder()).entryList({QStringLiteral("*.adb")}, QDir::Files);
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{12}\\.adb$")).match(history.first()).hasMatch())
        << history.first().toStdString();
    TSiteAnalysisItem stored;
    stored.LoadFromFile(analysisFolder() + history.first());
    EXPECT_DOUBLE_EQ(stored.Rating, analysis->Rating);
    EXPECT_FALSE(QFile::exists(GetLockFileName(projectFile)));

    // And always writes the analysis report of the run.
    const QStringList reports = QDir(reportFolder()).entryList({QStringLiteral("analysis_*.html")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1) << reportFolder().toStdString();
    const QString report = QString::fromUtf8(readFile(reportFolder() + reports.first()));
    EXPECT_TRUE(report.contains(QStringLiteral("1 broken links found"))) << report.toStdString();
    // Each element as the analysis view describes it: its description,
    // value, status picture, the broken link itself, and its category.
    EXPECT_TRUE(report.contains(QStringLiteral("<li>") + srv.url(QStringLiteral("/gone.html")) + QStringLiteral("</li>")));
    EXPECT_TRUE(report.contains(QStringLiteral("<td class=\"spalteName\">Value:</td>")));
    EXPECT_TRUE(report.contains(QStringLiteral("<img src=\"ok.png\">")) || report.contains(QStringLiteral("<img src=\"error.png\">")));
    EXPECT_TRUE(QFile::exists(reportFolder() + QStringLiteral("ok.png")));
    EXPECT_FALSE(report.contains(QStringLiteral("<a href=\"#group1\"></a>")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<h3>[^<]+</h3>")).match(report).hasMatch()) << "category captions";
}

TEST_F(UnattendedAnalysis, AReportThatCannotBeWrittenFailsTheJob)
{
    // A file where the report folder belongs.
    ASSERT_TRUE(QDir().mkpath(projectFolder()));
    QFile blocker(reportFolder().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    ASSERT_TRUE(QFileInfo(reportFolder().chopped(1)).isFile());

    const QString list = env.writeFile(QStringLiteral("tasks/list.txt"), projectFile.toUtf8() + "\n");
    ASSERT_EQ(runHeadless(mainProgram(), {QStringLiteral("-analysis"), list, QStringLiteral("8")}, {}, 300000), 0);
    const QStringList log = QString::fromUtf8(readFile(list + QStringLiteral("8.log"))).split(QStringLiteral("\r\n"));
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), projectFile);
    EXPECT_NE(log.at(1), vx::noErrorText());
    EXPECT_TRUE(log.at(1).contains(QStringLiteral("Reports"))) << log.join('|').toStdString();
    EXPECT_NE(log.last(), QStringLiteral("0"));
    // The history of the run is still kept.
    EXPECT_EQ(QDir(analysisFolder()).entryList({QStringLiteral("*.adb")}, QDir::Files).size(), 1);
}

TEST_F(UnattendedAnalysis, ThePlannersTaskCompletes)
{
    TZTTaskPlanner planner;
    planner.Runner()->SetProgramPath(mainProgram());
    TZTTaskItem *task = planner.NewTask();
    task->TaskType = ztTasks::ttAnalysis;
    task->Projects()->SetList({projectFile});
    planner.AddNewTask(task);
    ASSERT_TRUE(planner.Run(task));
    ASSERT_TRUE(vx::waitUntil([&planner] { return planner.Runner()->RunningCount() == 0; }, 300000));
    EXPECT_EQ(task->Status, ztTasks::tsCompleted) << task->LastResults()->List().join('\n').toStdString();
    EXPECT_EQ(task->LastResults()->List(), (QStringList{projectFile, vx::noErrorText(), QString(), "0"}));
}
