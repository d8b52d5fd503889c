// The ranking report, its history list and the CSV export of a run.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztRankingData.h"
#include "platform/DateTime.h"
#include "ranking/ztRankingReport.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Builds a finished run by hand: query adds the items a run would leave, and record writes the
// history file, one entry a call. The body method reads both when it is called, so a test adds
// everything first.
class RankingReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGlobals();
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        project.URL = QStringLiteral("http://www.site.example/");
        project.UserURLs()->Add(project.URL);
        queries = project.RankHistoryItems()->Add()->Queries();
        historyFile = env.path(QStringLiteral("Analysis/ranking.cds"));
        reports = env.path(QStringLiteral("Reports"));
    }
    void TearDown() override { vx::resetClock(); }

    // Hits must be given best first, because the first one becomes TopPosition. Without hits
    // TopPosition is left as Add made it.
    TEngineQueryItem *query(const QString &keyword, const QString &engine, TThreadStatus status,
                            const QList<QPair<int, QString>> &hits = {}, int total = 30)
    {
        TEngineQueryItem *q = queries->Add();
        q->Keyword = keyword;
        q->Engine = engine;
        q->Status = status;
        q->TotalFound = total;
        for (const auto &[pos, url] : hits) {
            if (q->TopPosition == 0)
                q->TopPosition = pos;
            // The URL is put in last, so a percent sign in it is not taken for a place marker; the
            // trailing space matches the entries a run writes.
            q->URLs()->Add(QStringLiteral("%1=%2 ").arg(pos).arg(url));
        }
        return q;
    }
    void record(int day, const QString &keyword, const QString &engine, int pos, const QString &url)
    {
        // Update is given no date, so the clock is set to 1 May 2024 plus day for the record and
        // then put back to the time of the run.
        vx::setFixedNow(QDateTime(QDate(2024, 5, 1).addDays(day), QTime(9, 0)));
        TRankingData data;
        data.Begin(historyFile);
        data.Update(pos, url, QStringLiteral("site.example"), engine, keyword);
        ASSERT_TRUE(data.End()) << data.LastError().toStdString();
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    }
    QString body() const { return BuildRankingTable({&project, queries, historyFile, vx::Now()}); }

    vx::test::TestEnv env;
    TZTProject project;
    TEngineQueryItems *queries = nullptr;
    QString historyFile, reports;
};

} // namespace

TEST_F(RankingReport, ARunWithoutHitsHasTheSummaryAndAnEmptyResultDivision)
{
    query(QStringLiteral("seo"), QStringLiteral("Google"), tsCompleted);
    query(QStringLiteral("seo"), QStringLiteral("Bing"), tsFailed);
    const QString html = body();
    EXPECT_TRUE(html.contains(QStringLiteral("<table class=\"summary\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"http://www.site.example/\" target=\"_blank\">")));
    // Neither a completed query without hits nor a failed one may leave a heading or a row in this
    // division.
    EXPECT_TRUE(html.contains(QStringLiteral("<div id=\"report_content\">\n</div>"))) << html.toStdString();
}

TEST_F(RankingReport, HeadingsPerKeywordAndEngineAndTheSummaryOfEachURL)
{
    const QString a = QStringLiteral("http://site.example/a");
    // Google goes 8, 5, 6: the row checked below shows position 6, previous 5, change 5 - 6 = -1,
    // best 5 and then 8. A smaller number is better, so the change is previous minus current, and
    // Bing's 3 to 1 gives +2.
    record(0, QStringLiteral("seo"), QStringLiteral("Google"), 8, a);
    record(1, QStringLiteral("seo"), QStringLiteral("Google"), 5, a);
    record(2, QStringLiteral("seo"), QStringLiteral("Google"), 6, a);
    record(2, QStringLiteral("seo"), QStringLiteral("Bing"), 3, a);
    record(3, QStringLiteral("seo"), QStringLiteral("Bing"), 1, a);
    query(QStringLiteral("seo"), QStringLiteral("Google"), tsCompleted, {{6, a}});
    query(QStringLiteral("seo"), QStringLiteral("Bing"), tsCompleted, {{1, a}});
    query(QStringLiteral("tools"), QStringLiteral("Bing"), tsCompleted, {{4, a}});
    const QString html = body();
    EXPECT_EQ(html.count(QStringLiteral("<h3>")), 2);
    // Each keyword names its engines: the second keyword's Bing too.
    EXPECT_EQ(html.count(QStringLiteral("<h4>")), 3);
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"center\">6</td>\n<td align=\"center\">5</td>\n"
                                             "<td align=\"center\"  style=\"color: DarkRed\">-1</td>\n"
                                             "<td align=\"center\">5</td>\n<td align=\"center\">8</td>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"center\" style=\"color: DarkGreen\">+2</td>")));
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"odd\">")), 2); // "tools" has no history yet
}

TEST_F(RankingReport, OutsideTextStaysText)
{
    // The quote and bracket would end an href attribute and start a script if the URL were written
    // unescaped.
    const QString url = QStringLiteral("http://site.example/?a=\"><script>x</script>");
    // The keyword looks like a template tag and also holds an ampersand and markup. It has to be
    // escaped before the template engine replaces its tags, or the footer would take its place.
    const QString keyword = QStringLiteral("<#FOOTER> & <b>bold</b>");
    record(0, keyword, QStringLiteral("<#TITLE>"), 2, url);
    query(keyword, QStringLiteral("<#TITLE>"), tsCompleted, {{2, url}});
    const QString html = body();
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<#")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;#FOOTER&gt; &amp; &lt;b&gt;bold&lt;/b&gt;")));

    // Through the template engine: the keyword is not replaced by the footer.
    const QString file = GenerateRankingReport2({&project, queries, historyFile, vx::Now()}, reports,
                                                project.RankHistoryItems()->Items(0)->QueryDate);
    const QString written = QString::fromUtf8(vx::test::readFile(file));
    EXPECT_TRUE(written.contains(QStringLiteral("&lt;#FOOTER&gt;"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("<#")));
    EXPECT_TRUE(QFile::exists(reports + QStringLiteral("/template_blue.css")));
}

TEST_F(RankingReport, OneFilePerRunNamedByItsMinute)
{
    TRankHistoryItem *run = project.RankHistoryItems()->Items(0);
    // 10:00 exactly must not become 9:59 through a binary fraction.
    run->QueryDate = vx::toTDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    // A report's number is the minutes since 30 December 1899: 45418 days times 1440, plus 600 for
    // ten o'clock, is 65402520. The day fraction 10/24 has no exact binary form, so cutting off
    // instead of rounding could give 65402519.
    const qint64 minutes = qint64(QDate(1899, 12, 30).daysTo(QDate(2024, 5, 6))) * 1440 + 600;
    const QString expected = reports + QStringLiteral("/ranking_%1.html").arg(minutes);
    EXPECT_EQ(RankingReportFileName(reports, run->QueryDate), expected);

    query(QStringLiteral("seo"), QStringLiteral("Google"), tsCompleted);
    const QString first = GenerateRankingReport2({&project, queries, historyFile, vx::Now()}, reports, run->QueryDate);
    EXPECT_EQ(first, expected);
    const QByteArray before = vx::test::readFile(first);
    // A second report of the same run replaces the first.
    query(QStringLiteral("more"), QStringLiteral("Google"), tsCompleted, {{3, QStringLiteral("http://site.example/")}});
    // The clock moves on, but the name comes from the run's QueryDate, so the later report goes to
    // the same file; the added query makes its content differ.
    vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(11, 30)));
    EXPECT_EQ(GenerateRankingReport2({&project, queries, historyFile, vx::Now()}, reports, run->QueryDate), expected);
    EXPECT_NE(vx::test::readFile(expected), before);
    EXPECT_EQ(QDir(reports).entryList({QStringLiteral("ranking_*.html")}).size(), 1);
}

TEST_F(RankingReport, HistoryListsOnlyNumberedReportsOfItsPrefix)
{
    // Only the last two names count: the others have a number that is zero or negative, no number,
    // another ending or another prefix.
    for (const char *name : {"ranking_0.html", "ranking_-5.html", "ranking_abc.html", "ranking_.html",
                             "ranking_12.htm", "submission_900.html", "ranking_1440.html", "ranking_64824480.html"})
        env.writeFile(QStringLiteral("Reports/") + QLatin1String(name), "x");
    QDir().mkpath(reports + QStringLiteral("/ranking_77.html")); // a folder
    const QList<TReportHistoryEntry> entries = LoadReportHistory(reports, QStringLiteral("ranking_"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).Number, 1440);
    // 1440 minutes is one day after 30 December 1899. For the other report 64824480 / 1440 = 45017
    // days, which is 1 April 2023.
    EXPECT_EQ(ReportNumberToDateTime(1440), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(entries.at(1).Caption, QDateTime(QDate(2023, 4, 1), QTime(0, 0)).toString(DateTimeFormat));
}

TEST_F(RankingReport, CSVHasALinePerHitOrPositionZeroAndLeavesOutFailures)
{
    query(QStringLiteral("seo tools"), QStringLiteral("Google"), tsCompleted,
          {{3, QStringLiteral("http://site.example/a")}, {7, QStringLiteral("http://site.example/b")}});
    // No hit within 40 results still gives a line, with position 0 and no URL, so it can be told
    // from a failed or stopped query, which gives none.
    query(QStringLiteral("seo"), QStringLiteral("Bing"), tsCompleted, {}, 40);
    query(QStringLiteral("failed"), QStringLiteral("Google"), tsFailed);
    query(QStringLiteral("stopped"), QStringLiteral("Google"), tsAborted);
    // A spreadsheet would take a cell that begins with an equals sign for a formula; the
    // apostrophe expected in front keeps it text.
    query(QStringLiteral("=cmd|calc"), QStringLiteral("Google"), tsCompleted, {}, 10);
    const TDateTime when = vx::toTDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    const QString date = QLocale::system().toString(QDate(2024, 5, 6), QLocale::ShortFormat);
    // The system's short date may hold a space in some locales, and a field with a space is
    // quoted, so the expected text follows the same rule.
    const QString d = date.contains(QLatin1Char(' ')) ? QLatin1Char('"') + date + QLatin1Char('"') : date;
    const QStringList lines = RankingCSVLines(queries, when);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("Date;Keyword;\"Search Engine\";\"Top Rank\";\"Top URL\";\"Total URLs\""));
    EXPECT_EQ(lines.at(1), d + QStringLiteral(";\"seo tools\";Google;3;\"http://site.example/a \";30"));
    EXPECT_EQ(lines.at(2), d + QStringLiteral(";\"seo tools\";Google;7;\"http://site.example/b \";30"));
    EXPECT_EQ(lines.at(3), d + QStringLiteral(";seo;Bing;0;;40"));
    EXPECT_EQ(lines.at(4), d + QStringLiteral(";'=cmd|calc;Google;0;;10"));

    const QString file = env.path(QStringLiteral("out/Ranking Report.csv"));
    QDir().mkpath(env.path(QStringLiteral("out")));
    ExportRankingCSV(queries, when, file);
    const QByteArray bytes = vx::test::readFile(file);
    // The byte order mark tells a spreadsheet that the file is UTF-8. The count of five below
    // shows that the last line ends in CR LF too.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\r\n"), 5);
}
