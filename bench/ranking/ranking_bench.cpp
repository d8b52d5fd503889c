// The ranking history at a year's size: 500 keywords on 10 engines checked
// every day for 365 days, one hit each, about 1.8 million records.
//
//   ranking_bench [work folder]
//
// Prints the time of one day's upsert of 5,000 records (Begin, 5,000 Update,
// End), of the URL ranking summary of one keyword and engine, and of opening
// the ranking view's rank status table on that history. Targets: 0.5 s,
// 20 ms and 300 ms.
#include "core/ztRankingData.h"
#include "platform/DateTime.h"
#include "ranking/ztRankingHistory.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "ranking/ztRanking.h"
#include "ranking/ztRankingModels.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Together 500 * 10 * 365 = 1,825,000 records, of which each day adds 5,000.
constexpr int kKeywords = 500;
constexpr int kEngines = 10;
constexpr int kDays = 365;

QString keyword(int k) { return QStringLiteral("keyword number %1").arg(k); }
QString engine(int e) { return QStringLiteral("Engine %1").arg(e); }
// The page part moves on every 30 days, so a keyword and engine collect several URLs over the year
// for the summary to group. Keyword 40 on engine 2 at day 65 gives section 40 % 37 = 3 and page
// (40 + 2 + 2) % 11 = 0.
QString url(int k, int e, int day)
{
    return QStringLiteral("https://www.site.example/section-%1/page-%2.html").arg(k % 37).arg((k + e + day / 30) % 11);
}
// Stays within 1 to 50 and moves by one place a day, going back to 1 after 50. Keyword 40 on
// engine 2 at day 65 gives 1 + 351 % 50 = 2.
int position(int k, int e, int day) { return 1 + (k * 7 + e * 3 + day) % 50; }

// Update() takes no date, so the simulated day is passed on through the program's clock, fixed
// here at eight in the morning.
void setDay(int day)
{
    vx::setFixedNow(QDateTime(QDate(2023, 1, 1).addDays(day), QTime(8, 0)));
}

// Writes one day's records for every keyword and engine between Begin() and End(), and returns
// End()'s result. shift changes the positions but not the URLs, so writing a day again brings new
// values for the same keywords, engines and pages.
bool writeDay(TRankingData &data, const QString &file, int day, int shift = 0)
{
    setDay(day);
    data.Begin(file);
    for (int k = 0; k < kKeywords; ++k)
        for (int e = 0; e < kEngines; ++e)
            data.Update(position(k, e, day + shift), url(k, e, day), QStringLiteral("site.example"), engine(e),
                        keyword(k));
    return data.End();
}

// Takes a copy to sort, so the caller's times stay in the order they were measured and can be
// printed by round. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removed with its contents when main ends. A folder given on the command line stays, and a
    // later run with it finds the history and skips the long generation.
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Analysis/ranking.cds");

    TRankingData data;
    if (!QFileInfo::exists(file)) {
        QElapsedTimer all;
        all.start();
        for (int day = 0; day < kDays; ++day) {
            if (!writeDay(data, file, day)) {
                std::fprintf(stderr, "%s\n", qPrintable(data.LastError()));
                return 1;
            }
            // True at day numbers 72, 145 and so on, which gives five progress lines for the year.
            if (day % 73 == 72)
                std::printf("history: %d days written (%.1f s)\n", day + 1, all.elapsed() / 1000.0);
        }
    }
    std::printf("history: %s, %.0f MB\n", qPrintable(file), QFileInfo(file).size() / 1048576.0);

    // Further days, each written twice (the second run of a day updates).
    std::vector<double> upserts;
    // Rounds 0 and 1 write day 365, rounds 2 and 3 day 366, and rounds 4 and 5 day 367. The round
    // number is also the shift, so the second write of a day carries changed positions.
    for (int round = 0; round < 6; ++round) {
        QElapsedTimer t;
        t.start();
        if (!writeDay(data, file, kDays + round / 2, round)) {
            std::fprintf(stderr, "%s\n", qPrintable(data.LastError()));
            return 1;
        }
        upserts.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("upsert of one day (5,000 records): median %.0f ms, slowest %.0f ms (target 500 ms; rounds:",
                median(upserts), *std::max_element(upserts.begin(), upserts.end()));
    for (double u : upserts)
        std::printf(" %.0f", u);
    std::printf(")\n");

    std::vector<double> summaries, reads;
    int urls = 0;
    for (int i = 0; i < 21; ++i) {
        // The steps spread the samples over the keywords and engines: i = 6 takes keyword 582 %
        // 500 = 82 on engine 6.
        const int k = (i * 97) % kKeywords, e = i % kEngines;
        QElapsedTimer t;
        t.start();
        const TRankingRecords records = TRankingData::ReadRecords(file, keyword(k), engine(e));
        // The timer is not restarted after this, so the summary time below includes the reading.
        reads.push_back(t.nsecsElapsed() / 1e6);
        TURLRankingItems items;
        BuildURLRankingSummary(RecordsOfWebsite(records, QStringLiteral("http://www.site.example/")), &items);
        summaries.push_back(t.nsecsElapsed() / 1e6);
        urls = items.Count();
    }
    std::printf("URL ranking summary of one keyword and engine: %.1f ms, of which reading %.1f ms (target 20 ms; %d URLs)\n",
                median(summaries), median(reads), urls);

    // The view over a project whose data folder holds that history: what
    // showing it does (lists, filters, table and chart).
    TZTProject project;
    project.SetProjectID(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    project.URL = QStringLiteral("http://www.site.example/");
    AppDataFolder = folder + QStringLiteral("/AppData/");
    const QString projectFolder = AppDataFolder + QStringLiteral("Projects/") + project.ProjectID() + QLatin1Char('/');
    QDir().mkpath(projectFolder);
    // A link lets the project's folder share the large history without copying it. On a reused
    // work folder it is already there.
    if (!QFileInfo::exists(projectFolder + QStringLiteral("Analysis")))
        QFile::link(folder + QStringLiteral("/Analysis"), projectFolder + QStringLiteral("Analysis"));
    // LoadFromProject() gets no project argument, so the global has to be set before the view is
    // used.
    CurrentProject = &project;
    auto *view = new TfrmRanking;
    view->resize(1200, 760);
    std::vector<double> opens;
    int rows = 0;
    for (int i = 0; i < 11; ++i) {
        const int k = (i * 131) % kKeywords, e = (i * 3) % kEngines;
        project.SetPrimaryKeyword(keyword(k));
        project.Keywords()->SetList({keyword(k)});
        project.SelectedKeywords()->SetList({keyword(k)});
        project.SelectedEngines()->SetList({engine(e)});
        project.PrimaryEngines = engine(e);
        // Started after the project's keywords and engines are set, so only the loading and the
        // events it leaves waiting are timed.
        QElapsedTimer t;
        t.start();
        view->LoadFromProject();
        QCoreApplication::processEvents();
        opens.push_back(t.nsecsElapsed() / 1e6);
        rows = view->RankStatusModel()->rowCount();
    }
    std::printf("opening the rank status table (lists, filters, table, chart): %.1f ms (target 300 ms; %d rows)\n",
                median(opens), rows);
    // The view goes first, while the project and the global pointing to it are still valid; the
    // clock fixed by the last setDay() is released at the end.
    delete view;
    CurrentProject = nullptr;
    vx::resetClock();
    return 0;
}
