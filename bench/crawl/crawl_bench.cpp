// Crawls a site headless with the real crawl manager and prints one line of
// figures; the broken links go to a file, one URL a line.
//   crawl_bench <start URL> <threads> <broken.txt> [all.txt]
#include "core/ztGlobals.h"
#include "web/ztSiteMapManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <start URL> <threads> <broken.txt> [all.txt]\n", argv[0]);
        return 2;
    }
    // The page cache goes to a folder of its own, removed afterwards.
    QTemporaryDir data;
    DataFolder = data.path() + QLatin1Char('/');

    TLinkCheckManager manager;
    manager.SetBaseURL(QString::fromLocal8Bit(argv[1]));
    manager.MaxThreadsCount = QByteArray(argv[2]).toInt();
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

    manager.PrepareStatistics();
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    int broken = 0;
    for (auto it = manager.BrokenLinks.cbegin(); it != manager.BrokenLinks.cend(); ++it) {
        out.write(it.key().toUtf8() + '\n');
        ++broken;
    }
    int html = 0;
    int fetched = 0;
    qint64 links = 0, inLinks = 0;
    for (int i = 0; i < manager.XMLUrlItems()->Count(); ++i) {
        const TXMLUrlItem *item = manager.XMLUrlItems()->Items(i);
        html += item->ContentType.contains(QLatin1String("text/html"));
        fetched += item->Status != tsSkipExternal; // outside links are recorded, not fetched
        links += item->OutLinks()->TotalLinks();
        inLinks += item->InLinks()->Count();
    }
    if (argc == 5) {
        QFile all(QString::fromLocal8Bit(argv[4]));
        if (all.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (int i = 0; i < manager.XMLUrlItems()->Count(); ++i) {
                const TXMLUrlItem *item = manager.XMLUrlItems()->Items(i);
                all.write(QStringLiteral("%1\t%2\t%3\n").arg(item->Loc).arg(item->StatusCode).arg(item->ContentType).toUtf8());
            }
    }
    // Resident memory now, with the crawl still held, beside the peak.
    double endMb = 0;
    if (QFile statm(QStringLiteral("/proc/self/statm")); statm.open(QIODevice::ReadOnly))
        endMb = statm.readAll().split(' ').value(1).toDouble() * 4096 / 1048576;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("pages=%d fetched=%d html=%d links=%lld in_links=%lld broken=%d seconds=%.3f peak_mb=%.1f end_mb=%.1f\n",
                manager.XMLUrlItems()->Count(), fetched, html, links, inLinks, broken, seconds,
                double(ru.ru_maxrss) / 1024, endMb);
    return 0;
}
