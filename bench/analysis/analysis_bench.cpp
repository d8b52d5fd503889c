// The website analysis of a site, headless, or only the crawl it makes, with
// the same crawl settings; prints one line of figures.
//   analysis_bench crawl|analysis|analysis-without-validation <start URL> <threads>
// Both crawl as many pages as the analysis allows (kTechnicalMaxPages).
// "analysis" runs every check of the catalogue as an unattended run does,
// with the home page read by a plain download instead of the browser; the
// last mode leaves out the HTML validation, whose checker runs on every page.
//   analysis_bench project|project-without-validation <start URL> <threads> <file.sit>
// writes a project with every check ticked (or all but the validation) and
// the thread count into the settings of the current HOME, for the real
// program's unattended run ("vantrix11 -analysis file.sit").
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztAnalysisTree.h"
#include "analysis/ztPageFetcher.h"
#include "analysis/ztTechnicalData.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "platform/Wait.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztSiteMapManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class DownloadFetcher : public TPageFetcher
{
public:
    void LoadPage(const QString &AURL, int, const TWaitStep &) override
    {
        m_location = AURL;
        m_data.clear();
        if (AURL == QLatin1String("about:blank"))
            return;
        THttpDownload got;
        if (!DownloadURL(AURL, got))
            throw vx::Error(got.StatusText);
        m_data = got.Data;
    }
    QString GetBrowserSource(const TWaitStep &) override { return vx::decodeUtf8OrSystem(m_data); }
    QString LocationURL() const override { return m_location; }
    bool IsHTMLDocument() const override { return true; }
    bool Busy() const override { return false; }
    void Stop() override {}

private:
    QString m_location;
    QByteArray m_data;
};

class QuietHost : public TAnalysisRunHost
{
public:
    void ShowWarning(const QString &AText) override { std::fprintf(stderr, "%s\n", qPrintable(AText)); }
    void ShowProgress(const QString &) override {}
    void UpdateProgress(const QString &, const QString &, int, int, int, int) override {}
    void HideProgress() override {}
    void ShowResultColumns(bool) override {}
    void RepaintItem(TsviValueItem *) override {}
    void UpdateActions() override {}
    void UpdateMainStatus() override {}
    void ReloadHistory() override {}
    bool GenerateReport(QString &) override { return true; }
    void ShowSummary(const QString &) override {}
};

// The project and the settings for the real program's run.
int writeProject(const QString &AURL, int AThreads, const QString &AFileName, bool AValidation)
{
    LoadGlobalSettings();
    g_MaxThreads = AThreads;
    SaveGlobalSettings();
    TZTProject project;
    project.SetProjectID(CreateProjectID());
    project.URL = AURL;
    project.SetPrimaryKeyword(QStringLiteral("python tutorial"));
    // As many pages as the analysis crawls at most, not the project's default.
    project.SetMaxScanPages(kTechnicalMaxPages);
    TSiteAnalysisItem *analysis = project.AnalysisItem();
    analysis->Initialize();
    for (int g = 0; g < analysis->Items()->Count(); ++g) {
        TsviValueItem *group = analysis->Items()->Items(g);
        for (int i = 0; i < group->SubItems()->Count(); ++i) {
            TsviValueItem *item = group->SubItems()->Items(i);
            item->Checked = AValidation || item->ID != 257;
        }
        // What asks hosts other than the site (web archive, link metrics,
        // search engines, page-speed service) is no part of the measure.
        if (group->ID == 512 || group->ID == 1024 || group->ID == 1536 || group->ID == 2048) {
            group->Checked = false;
            for (int i = 0; i < group->SubItems()->Count(); ++i)
                group->SubItems()->Items(i)->Checked = false;
        }
    }
    project.SaveToFile(AFileName);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argc > 1 ? argv[1] : "");
    if (argc == 5 && (mode == QLatin1String("project") || mode == QLatin1String("project-without-validation")))
        return writeProject(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                            QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath(),
                            mode == QLatin1String("project"));
    const QStringList modes = {QStringLiteral("crawl"), QStringLiteral("analysis"),
                               QStringLiteral("analysis-without-validation")};
    if (argc != 4 || !modes.contains(mode)) {
        std::fprintf(stderr,
                     "usage: %s crawl|analysis|analysis-without-validation <start URL> <threads>\n"
                     "       %s project|project-without-validation <start URL> <threads> <file.sit>\n",
                     argv[0], argv[0]);
        return 2;
    }
    QTemporaryDir home;
    DataFolder = home.path() + QStringLiteral("/data/");
    AppDataFolder = home.path() + QStringLiteral("/AppData/");
    TempFolder = home.path() + QStringLiteral("/tmp/");
    for (const QString &folder : {DataFolder, AppDataFolder + QStringLiteral("Projects"), TempFolder})
        QDir().mkpath(folder);
    ScheduledMode = true;
    g_MaxThreads = QByteArray(argv[3]).toInt();

    TZTProject project;
    project.SetProjectID(CreateProjectID());
    project.URL = QString::fromLocal8Bit(argv[2]);
    project.SetPrimaryKeyword(QStringLiteral("python tutorial"));
    // As many pages as the analysis crawls at most, not the project's default.
    project.SetMaxScanPages(kTechnicalMaxPages);
    CurrentProject = &project;
    CurrentProjectFileName = home.path() + QStringLiteral("/site.sit");

    QElapsedTimer timer;
    int pages = 0;
    QString result;
    QTimer::singleShot(0, &app, [&] {
        timer.start();
        if (mode == QLatin1String("crawl")) {
            TLinkCheckManager manager;
            SetupTechnicalCrawl(&manager, &project, project.AnalysisItem(), g_MaxThreads);
            manager.HTMLValidator = false;
            manager.ClearList();
            manager.Start();
            // The wait of the analysis run: event steps of 10 ms.
            while (manager.Scanning)
                vx::pumpFor(10);
            manager.PrepareStatistics();
            pages = manager.XMLUrlItems()->Count();
            result = QStringLiteral("crawled");
        } else {
            QuietHost host;
            DownloadFetcher fetcher;
            TAnalysisTree tree;
            TAnalysisRun run(&host);
            run.Tree = &tree;
            run.Fetcher = &fetcher;
            tree.Build(project.AnalysisItem(), {&project, false, nullptr});
            tree.CheckAll(true);
            if (mode == QLatin1String("analysis-without-validation"))
                tree.SetCheckState(tree.FindNode(project.AnalysisItem()->FindItem(257)), Qt::Unchecked);
            const TAnalysisRun::TResult r = run.Start();
            pages = run.LinkCheckManager()->XMLUrlItems()->Count();
            result = r == TAnalysisRun::rsCompleted ? QStringLiteral("completed") : QStringLiteral("failed");
            result += QStringLiteral(" rating=%1 items=%2").arg(project.AnalysisItem()->Rating, 0, 'f', 2).arg(run.ItemsCount());
        }
        QCoreApplication::quit();
    });
    app.exec();
    std::printf("mode=%s pages=%d seconds=%.2f result=%s\n", qPrintable(mode), pages,
                double(timer.nsecsElapsed()) / 1e9, qPrintable(result.replace(QLatin1Char(' '), QLatin1Char(','))));
    CurrentProject = nullptr;
    return 0;
}
