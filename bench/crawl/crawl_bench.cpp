// Crawls a site headless with the real crawl manager and prints one line of
// figures; the broken links go to a file, one URL a line.
//   crawl_bench <start URL> <threads> <broken.txt> [all.txt] [--save <state file>]
// With --save the crawl state is written after the figures are taken and the
// time and size of the save are printed as well. Reading a state back:
//   crawl_bench --load <state file> [--resave <state file>]
#include "core/ztGlobals.h"
#include "web/ztSiteMapManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

// Processor time of the process so far (user and system), in seconds.
double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Resident memory now.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * 4096 / 1048576;
}

qint64 totalLinks(const TLinkCheckManager &manager)
{
    qint64 links = 0;
    for (int i = 0; i < manager.XMLUrlItems()->Count(); ++i)
        links += manager.XMLUrlItems()->Items(i)->OutLinks()->TotalLinks();
    return links;
}

// What the crawl's table of link texts holds.
void printTable(const TLinkCheckManager &manager)
{
    const TLinkTable *table = manager.XMLUrlItems()->LinkTable();
    qint64 records = 0;
    for (int i = 0; i < manager.XMLUrlItems()->Count(); ++i) {
        const TXMLUrlItem *item = manager.XMLUrlItems()->Items(i);
        records += item->OutLinks()->Count() + item->InLinks()->Count();
    }
    std::printf("texts=%d ref_lists=%d table_mb=%.1f link_records=%lld\n", table->TextCount(),
                table->RefListCount(), double(table->MemoryUse()) / 1048576, records);
}

int load(const QString &file, const QString &resave)
{
    TLinkCheckManager manager;
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    try {
        manager.LoadFromFile(file);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("load_pages=%d load_links=%lld load_seconds=%.3f load_cpu_seconds=%.3f load_peak_mb=%.1f "
                "load_end_mb=%.1f\n",
                manager.XMLUrlItems()->Count(), totalLinks(manager), seconds, cpuSeconds() - cpu, peakMb(),
                residentMb());
    printTable(manager);
    if (!resave.isEmpty()) {
        timer.restart();
        cpu = cpuSeconds();
        manager.SaveToFile(resave);
        std::printf("resave_seconds=%.3f resave_cpu_seconds=%.3f\n", double(timer.nsecsElapsed()) / 1e9,
                    cpuSeconds() - cpu);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == u"--load") {
        const QString resave = args.size() == 4 && args[2] == u"--resave" ? args[3] : QString();
        return load(args[1], resave);
    }
    QString saveTo;
    if (const qsizetype at = args.indexOf(QStringLiteral("--save")); at >= 0 && at + 1 < args.size()) {
        saveTo = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr,
                     "usage: %s <start URL> <threads> <broken.txt> [all.txt] [--save <state file>]\n"
                     "       %s --load <state file> [--resave <state file>]\n",
                     argv[0], argv[0]);
        return 2;
    }
    // The page cache goes to a folder of its own, removed afterwards.
    QTemporaryDir data;
    DataFolder = data.path() + QLatin1Char('/');

    TLinkCheckManager manager;
    manager.SetBaseURL(args[0]);
    manager.MaxThreadsCount = args[1].toInt();
    manager.MaxPagesCount = 1000000;
    manager.MaxScanLevel = 1000;
    // The kinds of links a link checker follows: pages, frames, images,
    // scripts and style sheets.
    manager.ReportLinks = {ltA, ltAREA, ltFRAME, ltIFRAME, ltIMG, ltLINK, ltScript};

    QElapsedTimer timer;
    QObject::connect(&manager, &TLinkCheckManager::OnScanCompleted, &app, [&] {
        if (!manager.Scanning)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(0, &app, [&] {
        timer.start();
        manager.Start();
    });
    app.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    QElapsedTimer phase;
    phase.start();
    manager.PrepareStatistics();
    const double statsSeconds = double(phase.nsecsElapsed()) / 1e9;
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    int broken = 0;
    for (auto it = manager.BrokenLinks.cbegin(); it != manager.BrokenLinks.cend(); ++it) {
        out.write(it.key().toUtf8() + '\n');
        ++broken;
    }
    int html = 0;
    int fetched = 0;
    qint64 inLinks = 0;
    for (int i = 0; i < manager.XMLUrlItems()->Count(); ++i) {
        const TXMLUrlItem *item = manager.XMLUrlItems()->Items(i);
        html += item->ContentType.contains(QLatin1String("text/html"));
        fetched += item->Status != tsSkipExternal; // outside links are recorded, not fetched
        inLinks += item->InLinks()->Count();
    }
    if (args.size() == 4) {
        QFile all(args[3]);
        if (all.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (int i = 0; i < manager.XMLUrlItems()->Count(); ++i) {
                const TXMLUrlItem *item = manager.XMLUrlItems()->Items(i);
                all.write(QStringLiteral("%1\t%2\t%3\n").arg(item->Loc).arg(item->StatusCode).arg(item->ContentType).toUtf8());
            }
    }
    printTable(manager);
    std::printf("stats_seconds=%.3f\n", statsSeconds);
    // The peak so far is the crawl's; resident memory now has the crawl still held.
    std::printf("pages=%d fetched=%d html=%d links=%lld in_links=%lld broken=%d seconds=%.3f peak_mb=%.1f end_mb=%.1f\n",
                manager.XMLUrlItems()->Count(), fetched, html, totalLinks(manager), inLinks, broken, seconds,
                peakMb(), residentMb());
    if (!saveTo.isEmpty()) {
        timer.restart();
        const double cpu = cpuSeconds();
        manager.SaveToFile(saveTo);
        std::printf("save_seconds=%.3f save_cpu_seconds=%.3f save_bytes=%lld save_peak_mb=%.1f\n",
                    double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpu, QFileInfo(saveTo).size(), peakMb());
    }
    std::fflush(stdout);
    return 0;
}
