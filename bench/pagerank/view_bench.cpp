// The PageRank calculator's own path, offscreen: the crawl of a served site,
// the calculation, filling the page list and sorting it by PageRank.
//   pagerank_view_bench <start URL> <threads>
// Prints one line of figures: pages, crawl seconds (with the calculation and
// the repaint that end it), the calculation alone from fresh values, its share
// of the crawl, the list fill and the sort in milliseconds.
#include "core/ztGlobals.h"
#include "platform/Wait.h"
#include "sitetools/ztPageRankCalc.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: pagerank_view_bench <start URL> <threads>\n");
        return 2;
    }
    ScheduledMode = true; // no message boxes
    ScanURL = QString::fromLocal8Bit(argv[1]);
    g_MaxThreads = QByteArray(argv[2]).toInt();
    g_CheckerMaxLevel = 65535;
    g_CheckerMaxPagesCount = 1000000;

    auto *view = TZTCustomForm::CreateView<TfrmPageRankCalc>();
    view->resize(1200, 800);
    view->Attach(TfrmPageRankCalc::kView);
    view->show();
    TLinkCheckManager *m = view->Manager;

    QElapsedTimer t;
    t.start();
    view->StartCrawl();
    vx::waitUntil([m] { return !m->Scanning && m->Window()->Channel()->Running() == 0; }, 3600 * 1000);
    QApplication::processEvents();
    const double crawl = double(t.nsecsElapsed()) / 1e9;

    for (int i = 0; i < m->XMLUrlItems()->Count(); ++i)
        m->XMLUrlItems()->Items(i)->PageRank = 1.0;
    t.restart();
    m->CalculatePageRanks(TfrmPageRankCalc::kDamping);
    const double calc = double(t.nsecsElapsed()) / 1e9;

    t.restart();
    view->Model->LoadTree();
    QApplication::processEvents();
    const double fill = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    view->List->sortByColumn(3, Qt::DescendingOrder);
    QApplication::processEvents();
    const double sort = double(t.nsecsElapsed()) / 1e6;

    std::printf("pages=%d rows=%d crawl_s=%.3f calc_s=%.4f calc_share_pct=%.2f fill_ms=%.1f sort_ms=%.1f\n",
                m->XMLUrlItems()->Count(), view->Model->rowCount(), crawl, calc, 100.0 * calc / crawl, fill, sort);
    TZTCustomForm::FreeView(view);
    return 0;
}
