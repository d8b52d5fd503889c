// The duplicate finder's comparison over a whole site: every page's body text
// read once from its cached copy, then all pairs compared on the worker
// threads. Prints the figures, then checks a sample of pairs against the plain
// table of common run lengths.
//
//   duplicates_bench [folder with *.html]   (default: a generated site)
//
// Without a folder (or with one holding no pages) it generates 530 pages
// from a fixed seed: a shared navigation block, body text of 1,500 to 24,000
// characters from a made-up vocabulary, and every 20th page a near-copy of
// its predecessor.
#include "pagetools/ztDuplicateCompare.h"
#include "web/ztSimilarity.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {

QString word(QRandomGenerator &rng)
{
    static const char *syllables[] = {"ta", "ke", "lo", "mi", "run", "sel", "por", "ex", "an", "de",
                                      "qu", "str", "ing", "tion", "ob", "ject", "met", "hod", "va", "lue"};
    QString w;
    const int n = 1 + rng.bounded(4);
    for (int i = 0; i < n; ++i)
        w += QLatin1String(syllables[rng.bounded(20)]);
    return w;
}

QString paragraph(QRandomGenerator &rng, const QStringList &vocabulary, int length)
{
    QString p;
    while (p.size() < length) {
        p += vocabulary[rng.bounded(vocabulary.size())];
        p += rng.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return p;
}

QStringList generateSite(const QString &folder)
{
    QRandomGenerator rng(530);
    QStringList vocabulary;
    for (int i = 0; i < 4000; ++i)
        vocabulary << word(rng);
    const QString navigation = paragraph(rng, vocabulary, 600);
    QStringList files;
    QString previous;
    for (int i = 0; i < 530; ++i) {
        QString body;
        if (i % 20 == 19) {
            body = previous;
            body.insert(rng.bounded(body.size()), paragraph(rng, vocabulary, 200));
        } else {
            body = navigation + paragraph(rng, vocabulary, 1500 + rng.bounded(22500));
        }
        previous = body;
        const QString file = QStringLiteral("%1/page%2.html").arg(folder).arg(i);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Page %1</title></head><body><p>")
                    .arg(i)
                    .toUtf8());
        f.write(body.toUtf8());
        f.write("</p></body></html>");
        files << file;
    }
    return files;
}

int plainLongestCommonSubstring(const QString &a, const QString &b)
{
    const QStringView s(a);
    const QStringView t(b);
    std::vector<int> prev(size_t(t.size()) + 1, 0), cur(size_t(t.size()) + 1, 0);
    int best = 0;
    for (qsizetype i = 1; i <= s.size(); ++i) {
        for (qsizetype j = 1; j <= t.size(); ++j) {
            cur[size_t(j)] = s[i - 1] == t[j - 1] ? prev[size_t(j) - 1] + 1 : 0;
            if (cur[size_t(j)] > best)
                best = cur[size_t(j)];
        }
        std::swap(prev, cur);
    }
    return best;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QStringList files;
    QString source = QStringLiteral("generated site");
    if (argc > 1) {
        QDirIterator it(QString::fromLocal8Bit(argv[1]), {QStringLiteral("*.html")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        source = QString::fromLocal8Bit(argv[1]);
    }
    if (files.isEmpty())
        files = generateSite(work.path());
    if (files.isEmpty()) {
        std::fprintf(stderr, "duplicates_bench: cannot write the generated pages\n");
        return 1;
    }

    TCompareControl control;
    QElapsedTimer timer;
    timer.start();
    const TPageTexts texts = LoadPageTexts(files, control);
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    qint64 characters = 0, longest = 0;
    for (const auto &t : texts)
        if (t) {
            characters += t->size();
            longest = std::max<qint64>(longest, t->size());
        }
    timer.restart();
    const double cpuBefore = cpuSeconds();
    TSimilarityMatrix matrix;
    CompareAllPairs(texts, matrix, control);
    const double compareSeconds = timer.nsecsElapsed() / 1e9;
    const double compareCpu = cpuSeconds() - cpuBefore;

    const qint64 n = qint64(files.size());
    std::printf("source        %s\n", qPrintable(source));
    std::printf("pages         %lld (mean text %lld chars, longest %lld)\n", n, n ? characters / n : 0, longest);
    std::printf("pairs         %lld\n", control.PairsDone.load());
    std::printf("threads       %d\n", QThreadPool::globalInstance()->maxThreadCount());
    std::printf("read+parse_s  %.2f\n", readSeconds);
    std::printf("compare_s     %.2f\n", compareSeconds);
    std::printf("total_s       %.2f  (target: under 30)\n", readSeconds + compareSeconds);
    // On a busy machine the wall time says little; the processor time over
    // the threads is what an idle one would take.
    std::printf("compare_cpu_s %.2f  (/ %d threads = %.2f s)\n", compareCpu,
                QThreadPool::globalInstance()->maxThreadCount(),
                compareCpu / QThreadPool::globalInstance()->maxThreadCount());
    std::printf("peak_MB       %ld  (target: under 500)\n", peakMegabytes());
    std::printf("pairs >= 50%%  %d\n", matrix.CountAtLeast(50));

    // A sample of pairs (the near-copies among them) against the plain table.
    QRandomGenerator rng(1);
    int checked = 0, wrong = 0;
    timer.restart();
    for (int k = 0; k < 24 && n > 1; ++k) {
        int i = int(rng.bounded(n - 1));
        if (k % 4 == 0)
            i = std::min<int>(int(n) - 2, 18 + 20 * int(rng.bounded(std::max<qint64>(n / 20, 1))));
        const int j = k % 4 == 0 ? i + 1 : i + 1 + int(rng.bounded(n - 1 - i));
        if (!texts[size_t(i)] || !texts[size_t(j)])
            continue;
        const QString &a = *texts[size_t(i)], &b = *texts[size_t(j)];
        // The plain table is quadratic: pairs of very long pages are left to
        // the tests' random texts.
        if (qint64(a.size()) * qint64(b.size()) > 1'000'000'000)
            continue;
        const double plain = a.isEmpty() || b.isEmpty()
                                 ? 0
                                 : SimilarityPercent(plainLongestCommonSubstring(a, b), a.size(), b.size());
        ++checked;
        if (plain != matrix.At(i, j)) {
            ++wrong;
            std::printf("  differs: pages %d and %d: %.4f against plain %.4f\n", i, j, matrix.At(i, j), plain);
        }
    }
    std::printf("plain check   %d pairs, %d differ (%.1f s)\n", checked, wrong, timer.nsecsElapsed() / 1e9);
    return wrong ? 1 : 0;
}
