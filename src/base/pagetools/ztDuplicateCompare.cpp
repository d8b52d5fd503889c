/*
 * Measures how alike the texts of cached pages are, pair by pair, and runs this in the background.
 * A run reads the body texts into slots in page order, then fills a symmetric matrix from pool
 * threads. One thread per run drives both phases and blocks on the pool, while results reach the
 * owner only as queued calls. Workers and owner share a control block of atomics for cancelling,
 * pausing and progress. A run number tells the events of the current run from leftovers of an
 * earlier one.
 */
#include "pagetools/ztDuplicateCompare.h"

#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ztSimilarity.h"
#include "web/ztSiteMapTypes.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

double SimilarityPercent(int ALongest, qsizetype ALengthA, qsizetype ALengthB)
{
    if (ALengthA <= 0 || ALengthB <= 0)
        return 0;
    // A common run of 30 characters in texts of 40 and 60 gives 30 * 100 / 60 = 50.
    return double(ALongest) * 100.0 / double(std::max(ALengthA, ALengthB));
}

double GetSimilarity(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return 0;
    return SimilarityPercent(LongestCommonSubstring(A, B), A.size(), B.size());
}

QString PageBodyText(const QString &AHTML)
{
    THTMLParser parser;
    parser.Parse(AHTML);
    TTagNodeList bodies;
    parser.Tree()->GetTags(QStringLiteral("BODY"), &bodies);
    // The text as a reader sees it.
    return bodies.Count() > 0 ? DecodeHTMLEntities(bodies[0]->InnerText(), false) : QString();
}

void TSimilarityMatrix::Resize(int ACount)
{
    m_count = std::max(ACount, 0);
    // NaN marks a pair as not compared, which keeps it apart from a real result of 0.
    m_values.assign(size_t(m_count) * size_t(m_count), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < m_count; ++i)
        m_values[size_t(i) * size_t(m_count) + size_t(i)] = 0;
}

void TSimilarityMatrix::Set(int i, int j, double AValue)
{
    m_values[size_t(i) * size_t(m_count) + size_t(j)] = AValue;
    m_values[size_t(j) * size_t(m_count) + size_t(i)] = AValue;
}

bool TSimilarityMatrix::IsCompared(double AValue)
{
    return !std::isnan(AValue);
}

int TSimilarityMatrix::CountAtLeast(double APercent) const
{
    int count = 0;
    for (int i = 0; i < m_count; ++i)
        for (int j = i + 1; j < m_count; ++j)
            if (IsCompared(At(i, j)) && At(i, j) >= APercent)
                ++count;
    return count;
}

namespace {
QThreadPool *poolOr(QThreadPool *APool)
{
    return APool ? APool : QThreadPool::globalInstance();
}

// Holds a worker while the run is paused; false when it was cancelled.
bool waitWhilePaused(TCompareControl &AControl)
{
    // Cancelling also ends a pause, so a paused run can be waited for without resuming it.
    while (AControl.Paused.load() && !AControl.Cancelled.load())
        QThread::msleep(20);
    return !AControl.Cancelled.load();
}
} // namespace

TPageTexts LoadPageTexts(const QStringList &ACachedFiles, TCompareControl &AControl, QThreadPool *APool)
{
    TPageTexts texts(size_t(ACachedFiles.size()));
    std::vector<int> pages(texts.size());
    std::iota(pages.begin(), pages.end(), 0);
    // Each call writes only its own slot and the vector keeps its size, so the workers need no
    // lock.
    QtConcurrent::blockingMap(poolOr(APool), pages, [&](int i) {
        if (!waitWhilePaused(AControl))
            return;
        QString html;
        // A failed read leaves the slot without a value and its pairs at NaN; a page that was read
        // but has no body text holds an empty string and scores 0.
        if (ReadCachedPage(ACachedFiles[i], html))
            texts[size_t(i)] = PageBodyText(html);
        ++AControl.PagesRead;
    });
    return texts;
}

void CompareAllPairs(const TPageTexts &ATexts, TSimilarityMatrix &AMatrix, TCompareControl &AControl,
                     QThreadPool *APool, const std::function<void(int)> &AOnRow)
{
    const int n = int(ATexts.size());
    // A matrix that already has the right size keeps its old values, so Start resizes it before
    // each run.
    if (AMatrix.Count() != n)
        AMatrix.Resize(n);
    // Pages longest first: page order[k] is compared with every page after
    // it, so each pair walks the shorter text through the automaton of the
    // longer one (built once for its row), and the long rows go first.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Pages without a text count as length 0 and sort to the end.
    const auto length = [&](int i) { return ATexts[size_t(i)] ? ATexts[size_t(i)]->size() : qsizetype(0); };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return length(x) > length(y); });
    // Pairs (i, j > i) still to do per page i: row i is announced when its
    // last one is done, whichever worker did it.
    const auto open = std::make_unique<std::atomic<int>[]>(size_t(n));
    // With 4 pages the counters start at 3, 2, 1, 0. The last page has no later partner, so its
    // row is never announced.
    for (int i = 0; i < n; ++i)
        open[size_t(i)] = n - 1 - i;
    std::vector<int> rows(size_t(std::max(n - 1, 0)));
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(poolOr(APool), rows, [&](int k) {
        // The matcher is reused by later rows on the same thread, hence built starts as false for
        // each row and forces a new Build before the first match.
        thread_local TSubstringMatcher matcher;
        const int i = order[size_t(k)];
        const std::optional<QString> &a = ATexts[size_t(i)];
        bool built = false;
        for (int l = k + 1; l < n; ++l) {
            // Leaving here keeps the remaining pairs at NaN and their counters above zero, so
            // unfinished rows are not announced.
            if (!waitWhilePaused(AControl))
                return;
            const int j = order[size_t(l)];
            const std::optional<QString> &b = ATexts[size_t(j)];
            if (a && b) {
                double s = 0;
                if (!a->isEmpty() && !b->isEmpty()) {
                    if (!built) {
                        matcher.Build(*a);
                        built = true;
                    }
                    s = SimilarityPercent(matcher.LongestMatch(*b), a->size(), b->size());
                }
                AMatrix.Set(i, j, s);
            }
            // Pairs with an unread page count too, which lets the progress reach PairsTotal.
            ++AControl.PairsDone;
            const int row = std::min(i, j);
            // fetch_sub returns the value before the subtraction, so 1 means this was the row's
            // last pair. The acquire-release order makes the entries written by other workers
            // visible before the row is announced.
            if (open[size_t(row)].fetch_sub(1, std::memory_order_acq_rel) == 1 && AOnRow)
                AOnRow(row);
        }
    });
}

TDuplicateComparison::TDuplicateComparison(QObject *parent)
    : QObject(parent), m_pool(std::make_unique<QThreadPool>())
{
}

TDuplicateComparison::~TDuplicateComparison()
{
    Wait();
}

qint64 TDuplicateComparison::PairsTotal() const
{
    // Computed in 64 bits: 100000 pages make 4999950000 pairs, more than an int holds.
    const qint64 n = m_files.size();
    return n * (n - 1) / 2;
}

void TDuplicateComparison::Start(const QStringList &ACachedFiles)
{
    // The old run's threads use m_files and m_matrix directly, so they must have ended before
    // either is changed.
    Wait();
    m_files = ACachedFiles;
    m_unread.clear();
    m_matrix.Resize(int(m_files.size()));
    m_control = std::make_shared<TCompareControl>();
    m_control->Paused = m_paused;
    m_running = true;
    const int run = ++m_run;
    auto control = m_control;
    m_thread.reset(QThread::create([this, control, run] {
        const TPageTexts texts = LoadPageTexts(m_files, *control, m_pool.get());
        QList<int> unread;
        for (size_t i = 0; i < texts.size(); ++i)
            if (!texts[i])
                unread.append(int(i));
        if (!control->Cancelled.load())
            CompareAllPairs(texts, m_matrix, *control, m_pool.get(), [this, run](int row) {
                QMetaObject::invokeMethod(
                    this,
                    [this, run, row] {
                        if (run == m_run && m_running)
                            emit RowCompared(row);
                    },
                    Qt::QueuedConnection);
            });
        const bool cancelled = control->Cancelled.load();
        QMetaObject::invokeMethod(
            this,
            [this, run, unread, cancelled] {
                // Drops an event that was still queued when Wait ended its run or Start began
                // another.
                if (run != m_run || !m_running)
                    return;
                // This call was posted from the thread itself, which may still be returning; it
                // has ended before Finished is emitted.
                if (m_thread)
                    m_thread->wait();
                m_running = false;
                m_unread = unread;
                emit Finished(cancelled);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

void TDuplicateComparison::Cancel()
{
    if (m_control)
        m_control->Cancelled = true;
}

void TDuplicateComparison::SetPaused(bool AValue)
{
    m_paused = AValue;
    if (m_control)
        m_control->Paused = AValue;
}

void TDuplicateComparison::Wait()
{
    if (!m_thread)
        return;
    Cancel();
    m_thread->wait();
    m_thread.reset();
    // With the flag cleared, a Finished still in the queue is ignored, so a run ended here emits
    // none. Cancel alone leaves the flag set and Finished(true) still arrives.
    m_running = false;
}
