/*
 * Checks how pairwise page similarities become the duplicates report. A matrix filled pair by pair
 * is asked which pairs reach DuplicateThreshold, then goes by pointer, with the page addresses and
 * a text lookup, to BuildBacklinksTable, whose HTML is searched for fragments. The lookup is a
 * stub that puts its key in brackets, so captions show up as keys.
 */
#include "pagetools/ztDuplicateReport.h"

#include <gtest/gtest.h>

namespace {
QString key(const QString &AKey) { return QStringLiteral("[") + AKey + QStringLiteral("]"); }
} // namespace

TEST(DuplicateReport, PairsAtHalfOrMoreAreListed)
{
    TSimilarityMatrix m;
    m.Resize(4);
    m.Set(0, 1, 50.0);
    // Just under the threshold, where (0, 1) is exactly on it: of the five values set, 50, 100 and
    // 75.5 count.
    m.Set(0, 2, 49.99);
    m.Set(1, 2, 100.0);
    m.Set(0, 3, 0.0);
    m.Set(1, 3, 75.5);
    // (2, 3) not compared
    EXPECT_EQ(DuplicatePairs(m), (QList<QPair<int, int>>{{0, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(m.CountAtLeast(DuplicateThreshold), 3);

    TDuplicateReportInput in;
    in.BaseURL = QStringLiteral("http://127.0.0.1/\"><script>");
    in.URLs = QStringList{QStringLiteral("http://127.0.0.1/a.html"), QStringLiteral("http://127.0.0.1/b.html?x=<i>"),
                          QStringLiteral("http://127.0.0.1/c.html"), QStringLiteral("http://127.0.0.1/d.html")};
    in.CrawledCount = 6;
    in.Matrix = &m;
    in.Text = key;
    const QString body = BuildBacklinksTable(in);
    EXPECT_TRUE(body.contains(QStringLiteral("<td>50.00 %</td>")));
    EXPECT_FALSE(body.contains(QStringLiteral("49.99")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>100.00 %</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>75.50 %</td>")));
    // Three rows with one odd class among them: the classes alternate, starting without it.
    EXPECT_EQ(body.count(QStringLiteral("<tr class=\"odd\">")), 1);
    EXPECT_TRUE(body.contains(QStringLiteral("<td>6</td>")));
    EXPECT_FALSE(body.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(body.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<h1>[IDS_22]</h1>")));
    EXPECT_TRUE(body.contains(QStringLiteral("id=\"report_content\"")));
}

TEST(DuplicateReport, OnePageGivesNoRows)
{
    TSimilarityMatrix m;
    m.Resize(1);
    TDuplicateReportInput in;
    in.URLs = QStringList{QStringLiteral("http://127.0.0.1/")};
    in.CrawledCount = 1;
    in.Matrix = &m;
    in.Text = key;
    const QString body = BuildBacklinksTable(in);
    EXPECT_FALSE(body.contains(QStringLiteral("<tr>\n<td><a")));
    EXPECT_EQ(m.CountAtLeast(DuplicateThreshold), 0);
}

TEST(DuplicateReport, CellTexts)
{
    EXPECT_EQ(FormatSimilarity(81.92, QStringLiteral("n/a")), QStringLiteral("81.92 %"));
    EXPECT_EQ(FormatSimilarity(0, QStringLiteral("n/a")), QStringLiteral("0.00 %"));
    // NaN gives the fallback text, while a real 0 is still shown as a percentage.
    EXPECT_EQ(FormatSimilarity(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("n/a")), QStringLiteral("n/a"));
}
