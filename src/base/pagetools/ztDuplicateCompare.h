#pragma once
// The duplicate content finder's comparison: the visible text of every page
// is read once, then every pair of pages is compared on worker threads. A
// pair's similarity is the length of the longest common substring of the two
// texts in percent of the longer text. A pair that could not be compared (a page whose copy could not
// be read, or a run cancelled before the pair) holds NaN, never 0.
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class QThreadPool;

// Percent similarity of two texts: 0 when either is empty, else the longest
// common substring x 100 / the longer length (identical texts give 100).
double GetSimilarity(const QString &A, const QString &B);
// The same percentage from a common substring length and the two lengths.
double SimilarityPercent(int ALongest, qsizetype ALengthA, qsizetype ALengthB);
// The inner text of the first BODY element of a page; empty without one.
QString PageBodyText(const QString &AHTML);

// A symmetric n x n table of percentages; the diagonal is 0, other entries
// start as "not compared".
class TSimilarityMatrix
{
public:
    void Resize(int ACount);
    int Count() const { return m_count; }
    double At(int i, int j) const { return m_values[size_t(i) * size_t(m_count) + size_t(j)]; }
    // Sets (i, j) and (j, i).
    void Set(int i, int j, double AValue);
    static bool IsCompared(double AValue);
    // The pairs i < j whose similarity is at least APercent.
    int CountAtLeast(double APercent) const;

private:
    int m_count = 0;
    std::vector<double> m_values;
};

// Shared between the one who runs a comparison and its workers.
struct TCompareControl
{
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Paused{false};
    std::atomic<int> PagesRead{0};
    std::atomic<qint64> PairsDone{0};
};

// Page texts in page order; no value for a page whose copy could not be read.
using TPageTexts = std::vector<std::optional<QString>>;

// Reads the cached copies and takes their body texts, on APool's threads
// (the global pool when null); blocks until done or cancelled.
TPageTexts LoadPageTexts(const QStringList &ACachedFiles, TCompareControl &AControl,
                         QThreadPool *APool = nullptr);
// Compares every pair i < j into AMatrix (sized to the texts when it is not) on APool's
// threads; blocks. AOnRow, when given, is called on a worker thread after row
// i (all pairs (i, j), j > i) is done.
void CompareAllPairs(const TPageTexts &ATexts, TSimilarityMatrix &AMatrix, TCompareControl &AControl,
                     QThreadPool *APool = nullptr, const std::function<void(int)> &AOnRow = {});

// One comparison run in the background for a view: Start returns at once;
// RowCompared and then Finished arrive on the owner's thread. The
// matrix may be read for rows announced by RowCompared, and whole once
// Finished has arrived.
class TDuplicateComparison : public QObject
{
    Q_OBJECT
public:
    explicit TDuplicateComparison(QObject *parent = nullptr);
    // Cancels and waits for the workers.
    ~TDuplicateComparison() override;

    void Start(const QStringList &ACachedFiles);
    void Cancel();
    // Holds the workers (also of a run started later) until resumed.
    void SetPaused(bool AValue);
    bool Running() const { return m_running; }
    // Cancels a running comparison and waits until its workers have ended.
    void Wait();

    const TSimilarityMatrix &Matrix() const { return m_matrix; }
    int PagesRead() const { return m_control ? m_control->PagesRead.load() : 0; }
    qint64 PairsDone() const { return m_control ? m_control->PairsDone.load() : 0; }
    qint64 PairsTotal() const;
    int Count() const { return int(m_files.size()); }
    // Pages whose copy could not be read in the last run.
    QList<int> UnreadPages() const { return m_unread; }

signals:
    void RowCompared(int ARow);
    void Finished(bool ACancelled);

private:
    QStringList m_files;
    TSimilarityMatrix m_matrix;
    std::shared_ptr<TCompareControl> m_control;
    std::unique_ptr<QThreadPool> m_pool;
    QList<int> m_unread;
    bool m_running = false;
    bool m_paused = false;
    std::unique_ptr<QThread> m_thread;
    int m_run = 0;
};
