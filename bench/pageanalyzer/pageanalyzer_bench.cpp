// The page analyzer's crawl of a site with every page rated as it arrives, or
// the bare link crawl of the same site with the same limits; one line of figures:
//   pageanalyzer_bench --bare|--seo <start URL> <threads> [keyword]
// seconds=, peak_mb=, pages=, and for --seo rated= (pages rated),
// on_workers= (of them rated by the crawl workers) and
// rate_ms= (the mean time to rate one page, over the crawled pages again).
// VX_BENCH_UNRATED=1 crawls without rating, to tell the two shares apart.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "pagetools/ztSeoFactors.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "platform/Wait.h"
#include "web/ztSiteMapManager.h"
#include "web/ztSiteMapThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double peakMb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024;
}

template <class Manager>
void limits(Manager &m, const QString &url, int threads)
{
    m.SetBaseURL(url);
    m.MaxThreadsCount = threads;
    m.MaxScanLevel = 65535;
    m.MaxPagesCount = 1000000;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: pageanalyzer_bench --bare|--seo <start URL> <threads> [keyword]\n");
        return 2;
    }
    const bool seo = args.at(1) == QLatin1String("--seo");
    const QString keyword = args.size() > 4 ? args.at(4) : QStringLiteral("python tutorial");
    InitializeGlobals();
    QElapsedTimer clock;
    if (!seo) {
        EnsureLinkCheckWorker();
        TLinkCheckManager m;
        limits(m, args.at(2), args.at(3).toInt());
        clock.start();
        m.Start();
        vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; }, -1);
        std::printf("seconds=%.2f peak_mb=%.1f pages=%d\n", double(clock.elapsed()) / 1000.0, peakMb(),
                    m.XMLUrlItems()->Count());
        return 0;
    }

    TSiteCheckManager m;
    limits(m, args.at(2), args.at(3).toInt());
    int rated = 0, onWorkers = 0;
    // VX_BENCH_UNRATED=1: the crawl alone, to tell its share from the rating's.
    const bool unrated = !qEnvironmentVariableIsEmpty("VX_BENCH_UNRATED");
    // As the analyzer view: the workers rate the pages, and a page is rated on
    // the GUI thread only when the hand-over could not use the worker's rating.
    m.RatePages = !unrated;
    QObject::connect(&m, &TSiteCheckManager::OnItemAdded, [&](TSiteCheckUrlItem *it) {
        if (it->PrimaryKeyword.isEmpty())
            it->PrimaryKeyword = keyword;
    });
    QObject::connect(&m, &TSiteCheckManager::OnUpdateTreeNode, [&](TSiteCheckUrlItem *it) {
        if (unrated || !it || (it->Status != tsCompleted && it->Status != tsSkipNOINDEX))
            return;
        if (it->SeoRated)
            ++onWorkers;
        else
            AnalyseSeoPage(it->OptimizationItems(), *it);
        it->UpdateRating();
        ++rated;
    });
    clock.start();
    m.Start();
    vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; }, -1);
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double peak = peakMb();

    // Rating alone: every rated page once more.
    QElapsedTimer rating;
    int again = 0;
    rating.start();
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i) {
        TSiteCheckUrlItem *it = m.XMLUrlItems()->GetItem(i);
        if (!it->HasPage())
            continue;
        AnalyseSeoPage(it->OptimizationItems(), *it);
        ++again;
    }
    const double rateMs = again ? double(rating.nsecsElapsed()) / 1e6 / again : 0;
    std::printf("seconds=%.2f peak_mb=%.1f pages=%d rated=%d on_workers=%d rate_ms=%.3f\n", seconds, peak,
                m.XMLUrlItems()->Count(), rated, onWorkers, rateMs);
    return 0;
}
