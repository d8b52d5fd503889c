/*
 * Checks how an analysis report gets its file name, when it is refused, how stored reports are
 * listed, and how rating history lines become chart points. GenerateAnalysisReport takes the
 * minute for the name from the analysis date, or from the clock if the project is modified, so the
 * tests steer it through Modified and the fixed clock. The chart comes from a hook that FakeChart
 * fills, which lets a test see the points, colour and size asked for. A FakeChart therefore has to
 * stay alive while reports are generated.
 */
#include "ReportFixture.h"

#include "analysis/ztAnalysisReport.h"
#include "core/ztProjectLock.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"

#include <QImage>

using vx::test::ReportFixture;

namespace {

// Records what the report asks the chart renderer for.
struct FakeChart
{
    // Installs itself as the chart hook by capturing this, so the object must not be copied or
    // moved and must outlive each report made with it.
    FakeChart()
    {
        TReportSources::RenderRatingChart = [this](const QList<TRatingPoint> &p, const QColor &c, QSize s) {
            points = p;
            color = c;
            size = s;
            ++calls;
            // A real image of the requested size is returned, so the saved picture can be read
            // back and measured.
            QImage image(s, QImage::Format_RGB32);
            image.fill(c);
            return image;
        };
    }
    QList<TRatingPoint> points;
    QColor color;
    QSize size;
    int calls = 0;
};

// To the nearest second: a stamp in days carries a binary fraction.
QDateTime at(const TRatingPoint &p)
{
    // Adding 500 before the integer division rounds instead of cutting off: 29999 ms becomes
    // 30499, then 30, then 30000. Cutting off would give 29 seconds.
    const qint64 ms = vx::toQDateTime(p.When).toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch((ms + 500) / 1000 * 1000);
}

} // namespace

TEST_F(ReportFixture, ReportIsNamedAfterTheAnalysisOrNow)
{
    FakeChart chart;
    const QString folder = ReportFolder(project.get());
    // Unchanged: the analysis date (2024-02-01 09:15:40), whatever the time.
    const qint64 analysisMinute = vx::reportMinuteNumber(project->AnalysisItem()->Date);
    const QString first = GenerateAnalysisReport(project.get());
    EXPECT_EQ(first, folder + QStringLiteral("analysis_%1.html").arg(analysisMinute));
    // The clock moves to the next day, but an unmodified project keeps the name made from its
    // analysis date.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
    EXPECT_EQ(GenerateAnalysisReport(project.get()), first);

    // Changed: the current minute, a new file each minute.
    project->Modified = true;
    const QString now1 = GenerateAnalysisReport(project.get());
    EXPECT_EQ(now1, folder + QStringLiteral("analysis_%1.html").arg(vx::reportMinuteNumber(vx::Now())));
    vx::setFixedNow(QDateTime(QDate(2024, 3, 6), QTime(8, 1)));
    const QString now2 = GenerateAnalysisReport(project.get());
    EXPECT_NE(now1, now2);
    // Four calls leave three files: the one for the analysis minute, written twice, and those for
    // 8:00 and 8:01.
    EXPECT_EQ(ListStoredReports(folder, QStringLiteral("analysis_")).size(), 3);

    // The page: frame, title, style and the chart beside the report.
    const QString html = QString::fromUtf8(vx::test::readFile(now2));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Analysis Report</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"template_blue.css\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Analysis Report</h1>")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("template_blue.css")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("def_logo.jpg")));
    // Drops the five characters of ".html"; the picture shares the page's base name.
    const QString png = now2.chopped(5) + QStringLiteral(".png");
    EXPECT_TRUE(html.contains(QUrl::fromLocalFile(png).toString(QUrl::FullyEncoded)));
    const QImage picture(png);
    EXPECT_EQ(picture.size(), QSize(800, 400));
    // Red 0x13, green 0x40 and blue 0x94 correspond to 0x944013 in the stored order.
    EXPECT_EQ(chart.color, QColor(0x13, 0x40, 0x94)) << "the stored colour is blue-green-red";
}

TEST_F(ReportFixture, SameMinuteReplacesTheReport)
{
    FakeChart chart;
    project->Modified = true;
    const QString first = GenerateAnalysisReport(project.get());
    project->Title = QStringLiteral("Renamed Shop");
    // From 14:30:15 to 14:30:59 the minute number must not change. Rounding to the nearest minute
    // would give 14:31 and a second file.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 59)));
    const QString second = GenerateAnalysisReport(project.get());
    EXPECT_EQ(first, second);
    EXPECT_TRUE(QString::fromUtf8(vx::test::readFile(second)).contains(QStringLiteral("Renamed Shop")));
    EXPECT_EQ(ListStoredReports(ReportFolder(project.get()), QStringLiteral("analysis_")).size(), 1);
}

TEST_F(ReportFixture, NeverAnalysedProjectHasNoReport)
{
    // A new project: its analysis dated at its creation, no check with a result.
    TZTProject fresh;
    fresh.SetProjectID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    // A zero date is one way to have no analysis; the fresh project, with no results, is the
    // other.
    project->AnalysisItem()->Date = 0;
    for (TZTProject *p : {project.get(), &fresh}) {
        // A modified project would be dated now and written, so the flag is cleared to reach the
        // refusal.
        p->Modified = false;
        try {
            GenerateAnalysisReport(p);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "a report was written";
        } catch (const vx::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("no analysis")));
        }
        // analysis_0.html is the name that a zero date would lead to.
        EXPECT_FALSE(QFile::exists(ReportFolder(p) + QStringLiteral("analysis_0.html")));
        EXPECT_TRUE(ListStoredReports(ReportFolder(p), QStringLiteral("analysis_")).isEmpty());
    }
    // With unsaved changes the report is dated now, and written.
    fresh.Modified = true;
    EXPECT_NO_THROW(GenerateAnalysisReport(&fresh));
}

TEST_F(ReportFixture, HistoryListsNumberedReportsOnly)
{
    const QString folder = ReportFolder(project.get());
    // Only 100 and 7 are plain positive numbers with the right prefix and extension. writeFile
    // takes a path relative to the home folder, so the home path and its slash are cut off the
    // front.
    for (const char *name : {"analysis_100.html", "analysis_7.html", "analysis_0.html", "analysis_-5.html",
                             "analysis_x12.html", "analysis_.html", "analysis_12a.html", "analysis_ 3.html",
                             "analysis_+4.html", "ranking_9.html", "analysis_8.htm", "general_5.html"})
        env.writeFile(folder.mid(env.home().size() + 1) + QLatin1String(name), "x");
    QDir().mkpath(folder + QStringLiteral("analysis_55.html")); // a folder, not a report
    const QList<TStoredReport> reports = ListStoredReports(folder, QStringLiteral("analysis_"));
    ASSERT_EQ(reports.size(), 2);
    // Sorted by number: as text, "100" would come before "7".
    EXPECT_EQ(reports[0].N, 7);
    EXPECT_EQ(reports[1].N, 100);
    EXPECT_EQ(reports[1].FileName, folder + QStringLiteral("analysis_100.html"));
    // The caption: the minute n counts from 1899-12-30 00:00.
    const qint64 n = vx::reportMinuteNumber(vx::toTDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 15))));
    // February 1, 2024 is day 45323, so n is 45323 * 1440 + 555 = 65265675, and the caption turns
    // it back into a date and time.
    EXPECT_EQ(ReportNumberCaption(n), QStringLiteral("2/1/24 9:15 AM"));
}

TEST_F(ReportFixture, RatingHistoryReadsLocaleFreeAndOlderLines)
{
    TStrings history;
    history.SetList({
        QStringLiteral("2024-01-02 10:20:30=55.25"),   // as stored now
        QStringLiteral("Tu 03.02.2024 11:00:00=60"),   // an older line: weekday prefix, dots
        QStringLiteral("2024-01-05 08:00:00=n/a"),     // not a number: skipped
        QStringLiteral("yesterday=70"),                // no date: drawn at now
        QStringLiteral("no separator"),
        QStringLiteral("2024-01-06 09:00:00=72,5"),    // the user's decimal comma of old
    });
    // German uses the comma as decimal sign, yet 55.25 must still be read with its dot.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<TRatingPoint> points = RatingHistoryPoints(&history, QStringLiteral("ddd dd.MM.yyyy"));
    // Of six lines, "n/a" and the one without a separator are dropped; the line with the
    // unreadable date stays.
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(at(points[0]), QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30)));
    EXPECT_DOUBLE_EQ(points[0].Value, 55.25);
    // The format passed in decides the order of day and month: 03.02.2024 is February 3.
    EXPECT_EQ(at(points[1]), QDateTime(QDate(2024, 2, 3), QTime(11, 0)));
    EXPECT_DOUBLE_EQ(points[1].Value, 60);
    // Exact equality works because the clock is fixed.
    EXPECT_EQ(points[2].When, vx::Now());
    EXPECT_DOUBLE_EQ(points[3].Value, 72.5);

    // Slashes in a US-style history.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    history.SetList({QStringLiteral("2/3/2024 1:05 PM=40")});
    const QList<TRatingPoint> us = RatingHistoryPoints(&history, QStringLiteral("M/d/yyyy"));
    // Month first this time, so 2/3/2024 is again February 3, and 1:05 PM becomes 13:05.
    ASSERT_EQ(us.size(), 1);
    EXPECT_EQ(at(us[0]), QDateTime(QDate(2024, 2, 3), QTime(13, 5)));
}

TEST_F(ReportFixture, ChartIsDrawnFromTheRatingHistory)
{
    FakeChart chart;
    // The lowest byte holds red, the reverse of the usual 0xRRGGBB.
    project->ChartColor = 0x0000FF; // red in the stored form
    project->RatingHistory()->SetList({QStringLiteral("2024-01-02 10:20:30=55"), QStringLiteral("2024-02-01 09:15:40=67.5")});
    GenerateAnalysisReport(project.get());
    EXPECT_EQ(chart.calls, 1);
    EXPECT_EQ(chart.size, QSize(800, 400));
    EXPECT_EQ(chart.color, QColor(Qt::red));
    // Both lines become points in their stored order, so index 1 is the newer rating.
    ASSERT_EQ(chart.points.size(), 2);
    EXPECT_DOUBLE_EQ(chart.points[1].Value, 67.5);
}

TEST_F(ReportFixture, ChartThatCannotBeWrittenEndsTheReport)
{
    FakeChart chart;
    const QString folder = ReportFolder(project.get());
    // The project is unmodified, so this is the name the report would get, and the picture's name
    // follows from it.
    const QString file = AnalysisReportFileName(folder, project->AnalysisItem()->Date);
    // A folder where the picture goes: it cannot be written.
    QDir().mkpath(file.chopped(5) + QStringLiteral(".png/x"));
    // A picture that fails must stop the report with an error, and no page may be left behind that
    // points to a missing chart.
    EXPECT_THROW(GenerateAnalysisReport(project.get()), vx::Error);
    EXPECT_FALSE(QFile::exists(file));
}
