/*
 * Checks the text comparison behind duplicate page detection, from single strings up to whole runs
 * over cached files. The substring search is held against a slow table written here, so expected
 * values come from an independent calculation. The run tests share a fixture that writes five
 * small pages to disk, loads them back and compares every pair, with GetSimilarity on the original
 * strings as the reference. One control object passes through loading and comparing, carrying the
 * cancel flag and the count of finished pairs. The last tests drive the same work in the
 * background and learn of its progress through signals.
 */
#include "pagetools/ztDuplicateCompare.h"
#include "web/ztSimilarity.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The plain definition: the table of common run lengths.
int plainLongestCommonSubstring(const QString &a, const QString &b)
{
    const QStringView s(a);
    const QStringView t(b);
    // Two rows are enough, since a cell needs only its upper left neighbour. Index 0 is a border
    // that stays 0 in both rows, so j = 1 needs no special case.
    std::vector<int> prev(size_t(t.size()) + 1, 0), cur(size_t(t.size()) + 1, 0);
    int best = 0;
    for (qsizetype i = 1; i <= s.size(); ++i) {
        for (qsizetype j = 1; j <= t.size(); ++j) {
            // The cell holds the length of the common run ending at exactly these two units. For
            // "abcd" and "abcdwxyz" the diagonal grows 1, 2, 3, 4, and a mismatch drops back to 0.
            cur[size_t(j)] = s[i - 1] == t[j - 1] ? prev[size_t(j) - 1] + 1 : 0;
            best = std::max(best, cur[size_t(j)]);
        }
        // The old row now in cur needs no clearing: the next pass overwrites each cell from 1 up.
        std::swap(prev, cur);
    }
    return best;
}

// Letters start at "A" and bounded() excludes its limit, so an alphabet of 1 gives only "A". With
// 60000 the highest unit is 65 + 59999 = 60064, which still fits 16 bits and takes in lone
// surrogates.
QString randomText(QRandomGenerator &rng, int length, int alphabet)
{
    QString s(length, Qt::Uninitialized);
    for (QChar &c : s)
        c = QChar(char16_t(0x41 + rng.bounded(alphabet)));
    return s;
}

// A page of a copied site: a common block put into random text.
QString withBlock(QRandomGenerator &rng, const QString &block, int alphabet)
{
    return randomText(rng, rng.bounded(200), alphabet) + block + randomText(rng, rng.bounded(200), alphabet);
}

} // namespace

TEST(GetSimilarity, Table)
{
    // The expected value is 100 times the longest common run divided by the longer length: 16,384
    // of 20,000 gives 81.92, and "bc" out of three letters gives 66.67. Two empty texts count as
    // 0, not as identical.
    struct Case {
        const char *name;
        QString a, b;
        double expected;
    } cases[] = {
        {"1,000 identical characters", QString(1000, u'a'), QString(1000, u'a'), 100.0},
        {"one empty", QString(1000, u'a'), QString(), 0.0},
        {"both empty", QString(), QString(), 0.0},
        {"20,000 identical", QString(20000, u'q'), QString(20000, u'q'), 100.0},
        {"40,000 identical", QString(40000, u'z'), QString(40000, u'z'), 100.0},
        {"alike in the first 16,384 only", QString(20000, u'q'), QString(16384, u'q') + QString(3616, u'r'), 81.92},
        {"half of the longer text", QStringLiteral("abcd"), QStringLiteral("abcdwxyz"), 50.0},
        {"case counts", QStringLiteral("Abc"), QStringLiteral("abc"), 2 * 100.0 / 3},
        {"nothing in common", QStringLiteral("abc"), QStringLiteral("xyz"), 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(GetSimilarity(c.a, c.b), c.expected, 1e-9) << c.name;
        EXPECT_NEAR(GetSimilarity(c.b, c.a), c.expected, 1e-9) << c.name << " (swapped)";
    }
}

TEST(LongestCommonSubstring, SameAsThePlainDefinitionOnRandomTexts)
{
    // A fixed seed repeats the same texts on each run, so a reported alphabet and round can be
    // reproduced.
    QRandomGenerator rng(20261217);
    // Small alphabets make long repeats and many splits of the automaton;
    // large ones (up to most of the code units) make wide states.
    for (int alphabet : {1, 2, 4, 26, 300, 60000}) {
        for (int round = 0; round < 60; ++round) {
            const QString a = randomText(rng, rng.bounded(400), alphabet);
            // Every third round plants a tail of the first text in the second, because independent
            // texts over a large alphabet share hardly anything. The + 1 lets the tail be empty
            // and keeps the bound above 0 when the first text is empty.
            const QString b = round % 3 == 0 ? withBlock(rng, a.mid(rng.bounded(a.size() + 1)), alphabet)
                                             : randomText(rng, rng.bounded(400), alphabet);
            ASSERT_EQ(LongestCommonSubstring(a, b), plainLongestCommonSubstring(a, b))
                << "alphabet " << alphabet << " round " << round;
            ASSERT_EQ(LongestCommonSubstring(b, a), plainLongestCommonSubstring(a, b));
        }
    }
}

TEST(LongestCommonSubstring, LongTextsAreComparedWhole)
{
    QRandomGenerator rng(7);
    // The common block lies far into the first text: a state count beyond
    // 16 bits.
    const QString block = randomText(rng, 3000, 3);
    const QString a = randomText(rng, 70000, 3) + block;
    const QString b = randomText(rng, 500, 3) + block + randomText(rng, 200, 3);
    const int fast = LongestCommonSubstring(a, b);
    // The length is not simply 3000: with three letters, the units next to the block often match
    // by chance and lengthen the run.
    EXPECT_EQ(fast, plainLongestCommonSubstring(a, b));
    // Surrogate pairs compare unit by unit.
    const QString emoji = QString::fromUtf8("x\xF0\x9F\x98\x80y");
    EXPECT_EQ(LongestCommonSubstring(emoji, QString::fromUtf8("\xF0\x9F\x98\x80")), 2);
}

TEST(LongestCommonSubstring, OneAutomatonAnswersForManyTexts)
{
    QRandomGenerator rng(11);
    // The matcher lives across all rounds, so Build must drop the previous text entirely, and
    // LongestMatch must leave the automaton fit for the next query.
    TSubstringMatcher matcher;
    for (int round = 0; round < 20; ++round) {
        const QString a = randomText(rng, rng.bounded(1, 300), 5);
        matcher.Build(a);
        for (int k = 0; k < 5; ++k) {
            const QString b = randomText(rng, rng.bounded(300), 5);
            ASSERT_EQ(matcher.LongestMatch(b), plainLongestCommonSubstring(a, b));
        }
    }
}

TEST(PageBodyText, FirstBodyOnly)
{
    EXPECT_EQ(PageBodyText(QStringLiteral("<html><head><title>T</title></head><body><p>Hello</p> world</body></html>"))
                  .simplified(),
              QStringLiteral("Hello world"));
    EXPECT_EQ(PageBodyText(QStringLiteral("<html><head><title>No body</title></head></html>")), QString());
    EXPECT_EQ(PageBodyText(QString()), QString());
}

// Pages 0, 1 and 4 share a 500-letter block, page 2 is unrelated and page 3 has an empty body.
// Index i means the same page in files, bodies and the matrix.
class CompareAllPairsTest : public ::testing::Test
{
protected:
    vx::test::TestEnv env;
    QStringList files;
    QStringList bodies;

    void SetUp() override
    {
        QRandomGenerator rng(5);
        const QString shared = randomText(rng, 500, 20);
        // The letters run from "A" to "T", with no markup or spaces, so the text extracted from a
        // page equals its entry here.
        bodies = {shared + randomText(rng, 100, 20), randomText(rng, 50, 20) + shared, randomText(rng, 700, 20),
                  QString(), shared};
        for (int i = 0; i < bodies.size(); ++i)
            files << env.writeFile(QStringLiteral("cache/p%1.html").arg(i),
                                   (QStringLiteral("<html><body>") + bodies[i] + QStringLiteral("</body></html>"))
                                       .toUtf8());
    }
};

TEST_F(CompareAllPairsTest, EveryPairAsGetSimilarityGivesIt)
{
    TCompareControl control;
    const TPageTexts texts = LoadPageTexts(files, control);
    TSimilarityMatrix matrix;
    std::vector<int> rows;
    std::mutex lock;
    CompareAllPairs(texts, matrix, control, nullptr, [&](int row) {
        // Rows may be reported from several threads, and push_back on a shared vector needs the
        // lock.
        std::lock_guard<std::mutex> g(lock);
        rows.push_back(row);
    });
    ASSERT_EQ(matrix.Count(), bodies.size());
    for (int i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(matrix.At(i, i), 0);
        for (int j = 0; j < bodies.size(); ++j)
            if (i != j) {
                EXPECT_DOUBLE_EQ(matrix.At(i, j), GetSimilarity(bodies[i], bodies[j])) << i << "," << j;
            }
    }
    std::sort(rows.begin(), rows.end());
    // Five pages make 4 + 3 + 2 + 1 = 10 pairs. The last page has no later partner and so no row;
    // sorting first makes the order of completion irrelevant.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(control.PairsDone.load(), 10);
}

TEST_F(CompareAllPairsTest, IdenticalLongPagesAreAlike)
{
    const QString body = randomText(*QRandomGenerator::global(), 40000, 26);
    const QByteArray page = "<html><body><p>" + body.toUtf8() + "</p></body></html>";
    const QStringList pages{env.writeFile(QStringLiteral("cache/long1.html"), page),
                            env.writeFile(QStringLiteral("cache/long2.html"), page)};
    TCompareControl control;
    const TPageTexts texts = LoadPageTexts(pages, control);
    TSimilarityMatrix matrix;
    CompareAllPairs(texts, matrix, control);
    EXPECT_EQ(matrix.At(0, 1), 100.0);
}

TEST_F(CompareAllPairsTest, AnUnreadablePageIsNotComparedRatherThanZero)
{
    files[2] = env.path(QStringLiteral("cache/missing.html"));
    TCompareControl control;
    const TPageTexts texts = LoadPageTexts(files, control);
    EXPECT_FALSE(texts[2].has_value());
    EXPECT_TRUE(texts[3].has_value()); // an empty body is a text
    TSimilarityMatrix matrix;
    CompareAllPairs(texts, matrix, control);
    for (int j = 0; j < bodies.size(); ++j)
        if (j != 2) {
            EXPECT_FALSE(TSimilarityMatrix::IsCompared(matrix.At(2, j))) << j;
        }
    // The empty page scores a real 0, which must stay distinguishable from a pair that was not
    // compared.
    EXPECT_EQ(matrix.At(0, 3), 0);
    EXPECT_TRUE(TSimilarityMatrix::IsCompared(matrix.At(0, 3)));
}

TEST_F(CompareAllPairsTest, CancelledRunLeavesPairsNotCompared)
{
    TCompareControl control;
    const TPageTexts texts = LoadPageTexts(files, control);
    // Set only after loading, which takes the same control, so that the comparison alone meets the
    // flag.
    control.Cancelled = true;
    TSimilarityMatrix matrix;
    CompareAllPairs(texts, matrix, control);
    EXPECT_EQ(control.PairsDone.load(), 0);
    EXPECT_FALSE(TSimilarityMatrix::IsCompared(matrix.At(0, 1)));
    EXPECT_EQ(matrix.CountAtLeast(50), 0);
}

TEST_F(CompareAllPairsTest, BackgroundRunReportsRowsAndEnd)
{
    TDuplicateComparison comparison;
    QSignalSpy finished(&comparison, &TDuplicateComparison::Finished);
    QSignalSpy rows(&comparison, &TDuplicateComparison::RowCompared);
    comparison.Start(files);
    EXPECT_TRUE(comparison.Running());
    // Waiting runs the event loop, which delivers signals sent from another thread.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(comparison.Running());
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(rows.size(), 4);
    EXPECT_EQ(comparison.PairsDone(), comparison.PairsTotal());
    EXPECT_DOUBLE_EQ(comparison.Matrix().At(4, 0), GetSimilarity(bodies[4], bodies[0]));
    EXPECT_TRUE(comparison.UnreadPages().isEmpty());
}

TEST_F(CompareAllPairsTest, PausedRunWaitsAndCancelEndsIt)
{
    TDuplicateComparison comparison;
    QSignalSpy finished(&comparison, &TDuplicateComparison::Finished);
    // Pausing before the start leaves no moment in which a pair could be compared.
    comparison.SetPaused(true);
    comparison.Start(files);
    QTest::qWait(200);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(comparison.PairsDone(), 0);
    // The pause is never lifted, so Cancel has to end a waiting run by itself; Finished then
    // carries true.
    comparison.Cancel();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.first().first().toBool());
}
