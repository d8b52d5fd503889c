// The link validator view driven offscreen over a site, or the bare crawl of
// the same site with the same settings; one line of figures:
//   sitechecker_bench --bare|--view <start URL> <threads>
// seconds=, peak_mb=, pages=, stall_ms= (the longest the GUI thread went
// without running its event loop during the crawl) and stall_at_s= (when). VX_BENCH_HIDDEN=1 runs
// the view without showing it (what painting the list costs).
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "platform/Wait.h"
#include "sitetools/ztSiteChecker.h"
#include "sitetools/ztSiteCheckerTools.h"
#include "web/ztCrawlSettings.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double peakMb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on every progress update would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: sitechecker_bench --bare|--view <start URL> <threads>\n");
        return 2;
    }
    const bool view = args.at(1) == QLatin1String("--view");
    InitializeGlobals();
    g_SoundsDisabled = true;
    g_MaxThreads = args.at(3).toInt();
    g_CheckerMaxLevel = 65535;
    g_CheckerMaxPagesCount = 1000000;
    TZTProject project;
    project.URL = args.at(2);
    project.SetMaxScanLevel(65535);
    project.SetMaxScanPages(1000000);
    CurrentProject = &project;

    // The GUI thread's longest gap between two timer ticks.
    QElapsedTimer sinceTick;
    qint64 stall = 0, stallAt = 0;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap > stall) {
            stall = gap;
            stallAt = clock.elapsed();
        }
    });

    TLinkCheckManager *manager = nullptr;
    TLinkCheckManager bare;
    TfrmSiteChecker *checker = nullptr;
    if (view) {
        checker = new TfrmSiteChecker();
        checker->resize(1200, 800);
        checker->Attach(0);
        if (qEnvironmentVariableIsEmpty("VX_BENCH_HIDDEN"))
            checker->show();
        manager = checker->Visible().Manager;
    } else {
        TakeScanSettings(&project);
        ApplySiteToolSettings(&bare, stLinkValidator, project.URL);
        manager = &bare;
    }
    app.processEvents();
    sinceTick.start();
    ticker.start();
    clock.start();
    if (view) {
        checker->StartAnalysis();
    } else {
        bare.Start();
    }
    vx::waitUntil([manager] { return !manager->Scanning && manager->Window()->Channel()->Running() == 0; }, -1);
    const double seconds = double(clock.elapsed()) / 1000.0;
    // A second more of ticks: whatever the crawl's end runs on later passes
    // of the event loop (the link statistics) counts as well.
    vx::waitUntil([] { return false; }, 1000);
    ticker.stop();
    std::printf("seconds=%.2f peak_mb=%.1f pages=%d stall_ms=%lld stall_at_s=%.2f\n", seconds, peakMb(),
                manager->XMLUrlItems()->Count(), static_cast<long long>(stall), double(stallAt) / 1000.0);
    delete checker;
    CurrentProject = nullptr;
    return 0;
}
