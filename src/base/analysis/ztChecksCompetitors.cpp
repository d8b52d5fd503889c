/*
 * Queries search engines through the run's browser, looks for the project's host among the result
 * addresses and rates ranking checks by the place found. QueryResults gathers the addresses page
 * by page, FindRankingHit picks the first one of the project's host, and RateRankingHit and
 * recordPosition turn that hit into a rating and an entry of the ranking data. The competitor list
 * shares the project's top-ten items with the home page, which stays at index 0. PrepareTop10Pages
 * fills that list in manual mode and loads its pages, while CheckPrimaryRanking fills it from the
 * results in automatic mode.
 */
#include "analysis/ztChecksCompetitors.h"

#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztPageFetcher.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztRankingData.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QImage>
#include <QRandomGenerator>

namespace {

// Bounds the queries of one engine check; keywords after the fifth are not asked and get no
// sub-item.
constexpr int kMaxRankingKeywords = 5;
constexpr int kNotRanked = 65535; // the ranking history's "not found"
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;

// The run's own folder goes before the one derived from the project. Callers append file names
// directly, so the path must end with a separator.
QString dataFolder(TAnalysisRun &ARun)
{
    return ARun.DataFolderPath().isEmpty() ? TAnalysisRun::DataFolder(ARun.Project()) : ARun.DataFolderPath();
}

void writeFile(const QString &AFileName, const QByteArray &AData)
{
    vx::saveFileSafely(AFileName, [&](QIODevice &out) {
        // A short write, such as on a full disk, becomes an exception inside the save callback, so
        // it reaches the caller as an error.
        if (out.write(AData) != AData.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2").arg(AFileName, out.errorString()));
    });
}

// Does nothing without a browser; the error for that case comes from LoadBrowserPage.
void blank(TAnalysisRun &ARun)
{
    if (ARun.Fetcher)
        ARun.Fetcher->LoadPage(QStringLiteral("about:blank"), g_Timeout, [&ARun] { ARun.WaitStep(10); });
}

void pause(TAnalysisRun &ARun, int AMs)
{
    QElapsedTimer clock;
    clock.start();
    // Waits in short steps instead of one long sleep, so that the run's wait step can act on a
    // stop request during the pause.
    while (clock.elapsed() < AMs)
        ARun.WaitStep(10);
}

// Gives nullptr when the engine list is not there or does not hold the name; the checks turn that
// into TCheckFailed. The engine still belongs to the collection.
TEngineInfo *engineNamed(const QString &AName)
{
    if (!DM || !DM->RankEngines)
        return nullptr;
    TEnginesCollection *engines = DM->RankEngines->Engines();
    const int i = engines->Find(AName);
    return i < 0 ? nullptr : engines->Items(i);
}

void recordPosition(TAnalysisRun &ARun, const TRankingHit &AHit, const TEngineInfo *AEngine, const QString &AKeyword)
{
    const QString domain = ExtractHostName(ARun.Project()->URL);
    // Index counts from 0 and the ranking data from 1, so the first result is recorded as position
    // 1. A miss is recorded too, with kNotRanked and no address.
    if (AHit.Index >= 0)
        ARun.RankingData()->Update(AHit.Index + 1, AHit.URL, domain, AEngine->Text, AKeyword);
    else
        ARun.RankingData()->Update(kNotRanked, QString(), domain, AEngine->Text, AKeyword);
}

// The competitor list of the project: all but the home page freed.
void dropCompetitors(TZTProject *AProject)
{
    TTop10Items *items = AProject->Top10Items();
    // Deletes from the end and stops at one entry, so index 0 never moves.
    while (items->Count() > 1)
        items->Delete(items->Count() - 1);
}

// One competitor page: loaded, kept as "top_<n>.html" and parsed, and drawn
// into "top_<n>.jpg".
void loadCompetitor(TAnalysisRun &ARun, TTop10Item *AItem, int AIndex, const QString &AFolder)
{
    ARun.WaitStep();
    blank(ARun);
    ARun.Progress(QString(), AItem->URL);
    const QString source = LoadBrowserPage(ARun, AItem->URL);
    const QString page = AFolder + QStringLiteral("top_%1.html").arg(AIndex);
    // With a byte-order mark, so that the page reads back as it was.
    writeFile(page, QByteArray("\xEF\xBB\xBF") + source.toUtf8());
    // Parsed from the saved file and before the picture is taken, so a failing picture still
    // leaves the page read.
    AItem->LoadFromFile(page);
    const QImage shot = ARun.Fetcher->PageImage(1024, 768, [&ARun] { ARun.WaitStep(10); });
    // Without a picture no thumbnail is written, and one saved earlier under this number stays.
    if (shot.isNull())
        return;
    // The view of 1024 by 768 and the thumbnail of 160 by 120 are both 4:3, so ignoring the aspect
    // ratio does not distort a picture of the size asked for.
    const QImage thumbnail = shot.scaled(kThumbnailWidth, kThumbnailHeight, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB888);
    vx::saveImageSafely(thumbnail, AFolder + QStringLiteral("top_%1.jpg").arg(AIndex), "JPG");
}

} // namespace

// Returns a reference to the one shared function, so a caller can replace the random source, for
// example to get fixed pauses. A replacement gets an exclusive bound and should return 0 to bound
// - 1.
std::function<int(int)> &QueryPauseRandom()
{
    static std::function<int(int)> random = [](int ABound) {
        return ABound > 0 ? int(QRandomGenerator::global()->bounded(ABound)) : 0;
    };
    return random;
}

int QueryPauseMs()
{
    // With a minimum of 2000 and a maximum of 5000 the bound is 4000 and the pause runs from 2000
    // to 5999 ms. The lower limit of 1 covers a maximum far below the minimum: 5000 and 1000 give
    // a pause of exactly 5000.
    const int bound = std::max(g_MaxDelayQuery - g_MinDelayQuery + 1000, 1);
    return std::max(g_MinDelayQuery, 0) + QueryPauseRandom()(bound);
}

// The names are lookup keys for engineNamed, so they must match the names in the engine list.
QString RankingEngineName(int AID)
{
    switch (AID) {
    case 1538: return QStringLiteral("Google");
    case 1539: return QStringLiteral("Yahoo");
    case 1540: return QStringLiteral("Bing");
    case 1541: return QStringLiteral("Ask.com");
    default: return QString();
    }
}

// Expects the results in ranking order. With the project's host at indexes 1 and 4 the hit has
// Index 1, the address found there and Hits 2; without a match Index stays negative.
TRankingHit FindRankingHit(const QStringList &AResults, const QString &AProjectURL)
{
    TRankingHit hit;
    for (qsizetype i = 0; i < AResults.size(); ++i) {
        if (!SameHost(AResults.at(i), AProjectURL))
            continue;
        if (hit.Index < 0) {
            hit.Index = int(i);
            hit.URL = AResults.at(i);
        }
        ++hit.Hits;
    }
    return hit;
}

// Index 0 rates 100, and index 9 rates 91 and is shown as position 10. Index 150 rates 0 but is
// still shown as position 151. The text for a miss comes from the caller, as the checks word it
// differently.
TRating RateRankingHit(const TRankingHit &AHit, const QString &AMissingKey, const QStringList &AMissingArgs)
{
    TRating r;
    if (AHit.Index < 0) {
        r.Value = 0;
        r.Data = CheckText(AMissingKey, AMissingArgs);
        return r;
    }
    // A hit beyond the hundredth result keeps its real position.
    r.Value = std::max(100 - AHit.Index, 0);
    r.Data = CheckText(QStringLiteral("IDS_97"), {QString::number(AHit.Index + 1), AHit.URL});
    return r;
}

QStringList QueryResults(TAnalysisRun &ARun, const TEngineInfo *AEngine, const QString &AKeyword, int ALimit,
                         const QString &AProgressTitle)
{
    QStringList results;
    int counter = 0;
    double page = AEngine->StartNextMatches;
    QString url = BuildQueryURL(AEngine, AKeyword);
    bool more = true;
    for (int i = 1; more && !QCoreApplication::closingDown(); ++i) {
        ARun.WaitStep();
        if (!AProgressTitle.isEmpty())
            ARun.Progress(AProgressTitle, CheckText(QStringLiteral("IDS_ResultPage"), {QString::number(i)}));
        // A time-out raises vx::Error here, which the ranking checks pass on as TCheckFailed.
        const QString source = LoadBrowserPage(ARun, url);
        if (source.isEmpty() || !IsResultPage(source, AEngine)) {
            // What the engine would not show may hold the site: without a
            // hit so far the query tells nothing.
            if (FindRankingHit(results, ARun.Project()->URL).Index >= 0)
                break;
            throw TCheckFailed(NotAResultPageText(source, AEngine->Text));
        }
        more = ExtractResultURLs(source, AEngine, results, counter, ALimit);
        // The pause falls only between two result pages; after the last page the results go back
        // at once.
        if (more) {
            url = BuildNextQueryURL(AEngine, AKeyword, page);
            pause(ARun, QueryPauseMs());
        }
    }
    return results;
}

void PrepareTop10Pages(TAnalysisRun &ARun, TsviValueItem *)
{
    TZTProject *project = ARun.Project();
    ARun.Progress(CheckText(QStringLiteral("IDS_42")), QString());
    project->InitTop10(); // the home page stays the first entry
    switch (project->CompetitorMode) {
    case cmManual: {
        // The summary's list and the top-ten items are emptied and refilled together, so that both
        // hold the same addresses in the same order.
        dropCompetitors(project);
        TStrings *urls = project->CompetitorURLs();
        project->Summary()->Top10()->Clear();
        for (int i = 0; i < urls->Count(); ++i) {
            project->Summary()->Top10()->Add(urls->Strings(i));
            project->Top10Items()->Add()->URL = urls->Strings(i);
        }
        break;
    }
    case cmNone:
        dropCompetitors(project);
        project->Summary()->Top10()->Clear();
        break;
    // The list is not rebuilt here; CheckPrimaryRanking replaces it once its query has succeeded.
    case cmAuto:
        break;
    }
    // Without a browser the list above is still brought up to date, but no page is loaded.
    if (!ARun.Fetcher)
        return;
    const QString folder = dataFolder(ARun);
    // Starts after the home page, so the index is also the number in the file names: the first
    // competitor goes to "top_1.html".
    for (int n = 1; n < project->Top10Items()->Count(); ++n) {
        try {
            loadCompetitor(ARun, project->Top10Items()->Items(n), n, folder);
        } catch (const vx::Error &e) {
            // A page that cannot be loaded keeps what it held; the next follows.
            ARun.SetLastError(e.message());
        }
    }
}

void CheckPrimaryRanking(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    TZTProject *project = ARun.Project();
    const QString keyword = project->PrimaryKeyword();
    // The settings are tested before the browser is used, so a project without keyword or engine
    // fails without a query.
    if (keyword.trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_46")));
    if (project->PrimaryEngines.trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_52")));
    const TEngineInfo *engine = engineNamed(project->PrimaryEngines);
    if (!engine)
        throw TCheckFailed(CheckText(QStringLiteral("IDS_332")));

    QStringList results;
    try {
        if (g_VisitHomePage && ARun.Fetcher)
            ARun.Fetcher->LoadPage(engine->URL, g_Timeout, [&ARun] { ARun.WaitStep(10); });
        else
            blank(ARun);
        results = QueryResults(ARun, engine, keyword, project->MaxTop100, AItem->Title);
    } catch (const TCheckFailed &) {
        // Passed on with its own text; the handler below gives browser errors the same type, so a
        // failed query leaves this check as TCheckFailed.
        throw;
    } catch (const vx::Error &e) {
        throw TCheckFailed(e.message());
    }

    // The summary and the competitors change only from here on, after the query has succeeded; a
    // failed query leaves those of the last run.
    project->Summary()->Keyword = keyword;
    if (project->CompetitorMode == cmAuto) {
        dropCompetitors(project);
        project->Summary()->Top10()->Clear();
        // Takes ten results at most; with seven results the list holds the home page and seven
        // competitors.
        for (qsizetype i = 0; i < results.size() && i < 10; ++i) {
            project->Top10Items()->Add()->URL = results.at(i);
            project->Summary()->Top10()->Add(results.at(i));
        }
    }
    try {
        const QByteArray list = (results.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        // No results give an empty file instead of a single line break. A failed write is only
        // noted as the last error, and the rating goes on.
        writeFile(dataFolder(ARun) + QStringLiteral("top100.txt"), results.isEmpty() ? QByteArray() : list);
    } catch (const vx::Error &e) {
        ARun.SetLastError(e.message());
    }
    const TRankingHit hit = FindRankingHit(results, project->URL);
    ApplyRating(AItem, RateRankingHit(hit, QStringLiteral("IDS_91")));
    recordPosition(ARun, hit, engine, keyword);
    // RateRankingHit gives no recommendation, so this text applies whether the site was found or
    // not.
    AItem->Recommendation = CheckText(QStringLiteral("IDS_171"));
    AItem->RecCase = 1;
}

void CheckEngineRanking(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    TZTProject *project = ARun.Project();
    const TEngineInfo *engine = engineNamed(RankingEngineName(AItem->ID));
    if (!engine)
        throw TCheckFailed(CheckText(QStringLiteral("IDS_340")));
    const int limit = project->MaxRankPages();
    // Nothing asked is nothing rated: no 0 % for queries never made.
    if (project->Keywords()->Count() == 0)
        throw TCheckFailed(CheckText(QStringLiteral("IDS_NoKeywords")));

    // Every keyword is asked first; the sub-items change only when all
    // answered, so a blocked engine leaves the last result standing.
    struct TKeywordResult
    {
        QString Keyword;
        TRankingHit Hit;
    };
    QList<TKeywordResult> answers;
    try {
        blank(ARun);
        for (int k = 0; k < project->Keywords()->Count() && k < kMaxRankingKeywords; ++k) {
            ARun.WaitStep();
            const QString keyword = project->Keywords()->Strings(k);
            ARun.Progress(AItem->Title, keyword);
            const TRankingHit hit = FindRankingHit(QueryResults(ARun, engine, keyword, limit), project->URL);
            // Recorded at once, unlike the sub-items: when the third keyword fails, the positions
            // of the first two stay in the ranking data.
            recordPosition(ARun, hit, engine, keyword);
            answers.append({keyword, hit});
        }
    } catch (const TCheckFailed &) {
        throw;
    } catch (const vx::Error &e) {
        throw TCheckFailed(e.message());
    }

    // Comes before the new sub-items are made, because SubItemID avoids IDs already taken; with
    // the old ones still there, a repeated keyword would get another ID than in the last run.
    ARun.ClearSubItems(ANode, AItem);
    int hits = 0;
    for (const TKeywordResult &answer : answers) {
        TsviValueItem *sub = NewSubItem(ARun, ANode, AItem, answer.Keyword);
        sub->Title = answer.Keyword;
        sub->Description = CheckText(QStringLiteral("IDS_291"), {QString::number(limit), answer.Keyword, engine->Text});
        // Must come before FinishSubItem, which reads the value to decide between optimised and
        // not optimised: index 25 rates 75 and passes, index 26 rates 74 and does not.
        ApplyRating(sub, RateRankingHit(answer.Hit, QStringLiteral("IDS_292"), {QString::number(limit)}));
        sub->Recommendation = CheckText(QStringLiteral("IDS_288"), {answer.Keyword});
        FinishSubItem(ARun, sub, AItem);
        // Adds every result of the project's host, not just the first of each keyword: keywords
        // with 2, 0 and 1 hits give 3 in the check's text.
        hits += answer.Hit.Hits;
    }
    AItem->Data = CheckText(QStringLiteral("IDS_293"), {QString::number(hits)});
    AItem->Recommendation = CheckText(QStringLiteral("IDS_171"));
    AItem->RecCase = 1;
}
