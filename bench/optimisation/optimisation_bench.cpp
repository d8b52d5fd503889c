// The optimisation view's lists on a generated analysis (10,000 pages by
// default, about 100,000 rows): the time to fill the three models, to sort
// them, to apply a two-group filter, and the memory the models take.
//   optimisation_bench [pages] [runs]
#include "AnalysisGenerator.h"

#include "analysis/ztFilterGroups.h"
#include "analysis/ztOptimizationData.h"
#include "analysis/ztOptimizationModels.h"
#include "core/ztDataModule.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Reads this process's resident size from a line such as "VmRSS:   1234 kB": dropping the
// six-character label and trimming leaves "1234 kB", whose first word is the number. Returns 0 if
// the file cannot be opened or has no such line.
long residentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The thread's processor time: on a shared machine the wall clock mostly
// measures the other programs.
double cpuMs()
{
    timespec ts{};
    // This clock counts only the calling thread, so work a measured call handed to another thread
    // would not show in the figures.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Calls f() the given number of times and returns the middle time, so one slow run does not move
// the figure. runs must be at least 1, which main ensures by clamping its argument. For an even
// count the upper of the two middle values is taken: 4 runs give index 2, the third smallest.
template <class F>
double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        f();
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What the view holds for one project, kept in one heap object so that main can read the resident
// memory just before it is made and just after its first fill.
struct TViewModels
{
    TOptimizationTreeModel analysis;
    TProblemListModel problems;
    TPageTreeModel pages;
    TPageItemIndex index;
};

// Replaces the contents of all the models from the project and the crawl. An empty isFiltered
// means no filter; otherwise it returns true for an item to leave out. The lists are built in a
// local and moved into the models, so the fill time does not include copying them.
void fill(TViewModels &m, TZTProject &project, TLinkCheckManager &crawl,
          const std::function<bool(const TsviValueItem *)> &isFiltered)
{
    TOptimizationLists lists;
    BuildOptimizationLists(project.AnalysisItem(), isFiltered, lists);
    m.analysis.SetTree(std::move(lists.Tree));
    m.problems.SetItems(std::move(lists.Problems), project.URL);
    TPageTree pages;
    BuildPageTree(&crawl, project.URL, pages);
    m.pages.SetTree(std::move(pages));
    // The page tree's first sort counts as part of the fill. It also leaves the rows in ascending
    // order before the descending URL sort is timed.
    m.pages.sort(pgURL, Qt::AscendingOrder);
    m.index.Build(project.AnalysisItem());
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication constructor, which loads the platform plugin; with
    // "offscreen" the program needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the clamp turns that into 1: "abc" means one
    // page, not the default.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // Users have a language; the C locale would compare code points.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TsiLang common; // the status and importance names the filter compares with
    common.LoadFromFile(TDM::CommonTextFile);
    strsNotoptimized = common.GetText(QStringLiteral("strsNotoptimized"));
    strsOptimized = common.GetText(QStringLiteral("strsOptimized"));

    TZTProject project;
    project.URL = QStringLiteral("https://www.example.com/");
    const int subItems = vx::bench::generateAnalysis(project, pages);
    TLinkCheckManager crawl;
    vx::bench::generateCrawl(crawl, project.URL, pages);

    // Read once the generated analysis and crawl exist, so their memory is not counted as the
    // models'.
    const long before = residentKB();
    auto models = std::make_unique<TViewModels>();
    // The first fill is timed apart because it starts from empty models, while the repeated fills
    // below also replace and release the earlier contents.
    const double firstStart = cpuMs();
    fill(*models, project, crawl, nullptr);
    const double firstFill = cpuMs() - firstStart;
    const long after = residentKB();
    // The row counts are taken now because the filter runs further down put a smaller tree and
    // list into the same models.
    const int treeRows = int(models->analysis.Tree().Nodes.size());
    const int problemRows = models->problems.Count();
    const int pageRows = int(models->pages.Tree().Nodes.size());

    const double fillMs = medianMs(runs, [&] { fill(*models, project, crawl, nullptr); });

    // A single run, timed before any other sort of the check tree. The repeated measure on the
    // next line asks for the same column and direction again, so it shows the cost of sorting once
    // more.
    const double sortFirst = medianMs(1, [&] { models->analysis.sort(acElement, Qt::AscendingOrder); });
    const double sortElement = medianMs(runs, [&] { models->analysis.sort(acElement, Qt::AscendingOrder); });
    const double sortElementDesc = medianMs(runs, [&] { models->analysis.sort(acElement, Qt::DescendingOrder); });
    // The models are not refilled between the measures, so each sort works on what the one before
    // it left; changing the order of these lines can change the figures.
    const double sortStatus = medianMs(runs, [&] { models->analysis.sort(acStatus, Qt::AscendingOrder); });
    const double sortProblem = medianMs(runs, [&] { models->problems.sort(pcProblem, Qt::AscendingOrder); });
    const double sortDocument = medianMs(runs, [&] { models->problems.sort(pcDocument, Qt::DescendingOrder); });
    const double sortPageURL = medianMs(runs, [&] { models->pages.sort(pgURL, Qt::DescendingOrder); });
    const double sortPageSize = medianMs(runs, [&] { models->pages.sort(pgTotalSize, Qt::AscendingOrder); });

    // Two groups: (status "Not optimized") AND (value below 60 OR element containing "shop").
    TFilterBlocks blocks;
    TFilterBlock *g1 = blocks.Add();
    g1->BoolAnd = true;
    TFilterElement *c1 = g1->Elements()->Add();
    // Columns are given by number: here 3 is the status, and in the second group 4 is the value
    // and 0 the element.
    c1->ColumnIndex = 3;
    c1->FilterOperator = foEqual;
    c1->Value = common.GetText(QStringLiteral("strsNotoptimized"));
    TFilterBlock *g2 = blocks.Add();
    TFilterElement *c2 = g2->Elements()->Add();
    c2->ColumnIndex = 4;
    c2->FilterOperator = foLessThan;
    c2->Value = QStringLiteral("60");
    TFilterElement *c3 = g2->Elements()->Add();
    c3->ColumnIndex = 0;
    c3->FilterOperator = foContaining;
    c3->Value = QStringLiteral("shop");
    // As the view applies it: the item lists are rebuilt, the page tree stays.
    int filteredRows = 0;
    const double filterMs = medianMs(runs, [&] {
        // Made inside the timed call, so preparing the filter counts in each run.
        TFilterEvaluator filter(&blocks);
        TOptimizationLists lists;
        // The builder asks which items to leave out while Matches tells which ones fit, hence the
        // negation.
        BuildOptimizationLists(project.AnalysisItem(),
                               [&](const TsviValueItem *i) { return !filter.Matches(FilterSubjectOf(i)); }, lists);
        models->analysis.SetTree(std::move(lists.Tree));
        models->problems.SetItems(std::move(lists.Problems), project.URL);
        filteredRows = int(models->analysis.Tree().Nodes.size());
    });

    std::printf("processor time of the GUI thread, median of %d runs\n", runs);
    std::printf("optimisation lists: %d pages, %d sub-items; check tree %d rows, problem list %d rows, page tree %d rows\n",
                pages, subItems, treeRows, problemRows, pageRows);
    std::printf("  fill the three models:         %8.1f ms (first %.1f ms)\n", fillMs, firstFill);
    std::printf("  sort check tree by Element:    %8.1f ms first, then %.1f ms (descending %.1f ms)\n", sortFirst,
                sortElement, sortElementDesc);
    std::printf("  sort check tree by Status:     %8.1f ms\n", sortStatus);
    std::printf("  sort problem list by Problem:  %8.1f ms\n", sortProblem);
    std::printf("  sort problem list by Document: %8.1f ms\n", sortDocument);
    std::printf("  sort page tree by URL:         %8.1f ms (by Total Size %.1f ms)\n", sortPageURL, sortPageSize);
    std::printf("  two-group filter, lists rebuilt: %6.1f ms (%d rows left)\n", filterMs, filteredRows);
    // Resident memory counts whole pages held by the process, so space the allocator kept from the
    // temporary lists of the first fill can be included.
    std::printf("  memory of the models:          %8.1f MB (resident %ld -> %ld KB)\n",
                double(after - before) / 1024.0, before, after);
    return 0;
}
