#include "ranking/ztRankingQuery.h"

#include "core/ztGlobals.h"
#include "core/ztRankingData.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "ranking/ztRankingTexts.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Set once the program is closing: every wait and loop of a run ends then.
bool g_closing = false;

constexpr int kPageAttempts = 2;

QString stoppedText()
{
    return RankingText(QStringLiteral("IDS_Stopped"));
}

} // namespace

void BuildQueryList(TEngineQueryItems *AQueries, const QStringList &AKeywords, const QList<TEngineInfo *> &AEngines)
{
    for (const QString &keyword : AKeywords) {
        for (TEngineInfo *engine : AEngines) {
            TEngineQueryItem *query = AQueries->Add();
            query->Keyword = keyword;
            query->Engine = engine->Text;
            query->EngineInfo = engine;
            query->CurrentPage = engine->StartNextMatches;
        }
    }
}

void UpdateTopRanks(TZTProject *AProject, const TEngineQueryItems *AQueries)
{
    struct Rank
    {
        int position;
        QString text;
    };
    QList<Rank> ranks;
    for (int i = 0; i < AQueries->Count(); ++i) {
        const TEngineQueryItem *q = AQueries->Items(i);
        if (q->TopPosition > 0)
            ranks.append({q->TopPosition, QStringLiteral("\"%1\" %2").arg(q->Keyword, q->Engine)});
    }
    std::stable_sort(ranks.begin(), ranks.end(), [](const Rank &a, const Rank &b) { return a.position < b.position; });
    TStrings *top = AProject->Summary()->TopRanks();
    top->Clear();
    for (qsizetype i = 0; i < ranks.size() && i < 10; ++i)
        top->Add(QStringLiteral("#%1. %2").arg(QString::number(ranks[i].position), ranks[i].text));
}

int PauseLength(int AMin, int AMax, const std::function<int(int)> &ARandom)
{
    const qint64 range = qint64(AMax) - AMin + 1000;
    if (range <= 0)
        return AMin;
    return AMin + ARandom(int(qMin<qint64>(range, std::numeric_limits<int>::max())));
}

void RandomizeProxies(QStringList &AList, const std::function<int(int)> &ARandom)
{
    const int count = int(AList.size());
    for (int i = 0; i < count; ++i) {
        const int j = ARandom(count);
        if (i != j)
            AList.swapItemsAt(i, j);
    }
}

TRankingQueryRun::TRankingQueryRun(TRankingBrowser *ABrowser, TRankingData *AHistory)
    : Random([](int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0; }),
      Sleep([](int AMs, const std::function<bool()> &AStop) { vx::waitUntil(AStop, AMs); }),
      m_browser(ABrowser), m_history(AHistory)
{
    static const bool hooked = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { g_closing = true; });
        return true;
    }();
    Q_UNUSED(hooked);
}

bool TRankingQueryRun::ShouldEnd() const
{
    return FAborted || g_closing;
}

void TRankingQueryRun::changed(TEngineQueryItem *AQuery)
{
    if (Hooks.QueryChanged)
        Hooks.QueryChanged(AQuery);
}

void TRankingQueryRun::CheckCancel()
{
    QCoreApplication::processEvents();
    if (ShouldEnd())
        throw vx::SilentAbort();
    QCoreApplication::processEvents();
}

TRankingQueryRun::Result TRankingQueryRun::Execute(TZTProject *AProject, const QString &AProjectFileName,
                                                   TEngineQueryItems *AQueries, const QString &AHistoryFile)
{
    Result result;
    if (FRunning)
        return result;
    m_project = AProject;
    m_queries = AQueries;
    AProject->MaxRankThreads = g_MaxThreads;
    m_history->Begin(AHistoryFile);
    FRunning = true;
    FAborted = false;
    FCurrentURL = 0;
    if (Hooks.ShowProgress)
        Hooks.ShowProgress(RankingText(QStringLiteral("IDS_0")));
    try {
        ExecuteAllQueries();
    } catch (const vx::SilentAbort &) {
        // A stop or the program closing: the run ends as any other.
    } catch (const vx::Error &e) {
        result.Errors << e.message();
    }
    FRunning = false;
    if (Hooks.HideProgress)
        Hooks.HideProgress();
    const bool historyWritten = m_history->End();
    UpdateTopRanks(AProject, AQueries);
    for (int i = 0; i < AQueries->Count(); ++i) {
        const TEngineQueryItem *q = AQueries->Items(i);
        switch (q->Status) {
        case tsCompleted: ++result.Completed; break;
        case tsFailed:
            ++result.Failed;
            result.Errors << QStringLiteral("\"%1\" %2: %3").arg(q->Keyword, q->Engine, q->ErrorText);
            break;
        case tsAborted: ++result.Aborted; break;
        default: break;
        }
    }
    if (!historyWritten)
        result.SaveErrors << m_history->LastError();
    if (!AProjectFileName.isEmpty()) {
        try {
            AProject->SaveToFile(AProjectFileName);
        } catch (const vx::Error &e) {
            result.SaveErrors << e.message();
        }
    }
    result.Errors << result.SaveErrors;
    result.Stopped = ShouldEnd();
    m_queries = nullptr;
    return result;
}

void TRankingQueryRun::Stop()
{
    FAborted = true;
    if (!m_queries)
        return;
    for (int i = m_queries->Count() - 1; i >= 0; --i) {
        TEngineQueryItem *q = m_queries->Items(i);
        if (q->Status == tsPending || q->Status == tsActive) {
            q->Status = tsAborted;
            changed(q);
        }
    }
}

void TRankingQueryRun::ExecuteAllQueries()
{
    if (ShouldEnd())
        return;
    const int pages = m_project->MaxRankPages();
    for (int i = 0; i < m_queries->Count(); ++i) {
        TEngineQueryItem *q = m_queries->Items(i);
        if (q->Status != tsPending)
            continue;
        CheckCancel();
        if (Hooks.UpdateProgress)
            Hooks.UpdateProgress(RankingText(QStringLiteral("IDS_24")), pages * FCurrentURL,
                                 int(m_queries->Count()) * pages);
        QueryEngine(q);
        QCoreApplication::processEvents();
        if (ShouldEnd())
            throw vx::SilentAbort();
    }
}

void TRankingQueryRun::QueryEngine(TEngineQueryItem *AQuery)
{
    AQuery->Status = tsActive;
    changed(AQuery);
    QCoreApplication::processEvents();
    if (ShouldEnd())
        return;
    const TEngineInfo *engine = AQuery->EngineInfo;
    if (!engine) {
        AQuery->ErrorText = RankingText(QStringLiteral("IDS_NoEngine"));
        AQuery->Status = tsFailed;
        changed(AQuery);
        return;
    }
    AQuery->List.clear();
    AQuery->ErrorText.clear();
    FMatches = 0;
    FCurrentPage = engine->StartNextMatches;
    QString url = BuildQueryURL(engine, AQuery->Keyword);

    try {
        CheckProxy(engine->HomeURL);
        if (g_VisitHomePage)
            HomePagePause();
    } catch (const vx::Error &e) {
        AQuery->ErrorText = e.message();
        AQuery->Status = tsFailed;
        changed(AQuery);
        return;
    } catch (const vx::SilentAbort &) {
        AQuery->ErrorText = stoppedText();
        AQuery->Status = tsFailed;
        changed(AQuery);
        return;
    }

    QStringList results;
    bool pageFailed = false;
    bool stoppedInLoad = false;
    bool more = true;
    while (more) {
        QCoreApplication::processEvents();
        if (ShouldEnd())
            return; // keeps the state the stop gave it
        bool loaded = false;
        for (int attempt = 1; attempt <= kPageAttempts && !loaded; ++attempt) {
            try {
                m_browser->NavigateAndWait(url, [this] { CheckCancel(); });
                loaded = true;
            } catch (const vx::Error &e) {
                AQuery->ErrorText = e.message();
            } catch (const vx::SilentAbort &) {
                AQuery->ErrorText = stoppedText();
            }
            if (!loaded && ShouldEnd()) {
                stoppedInLoad = true;
                break;
            }
        }
        if (!loaded) {
            pageFailed = true;
            break;
        }
        QueryPause();
        const QString source = m_browser->GetDocumentSource();
        // A captcha that was not passed, or a page the browser did not hand
        // over, says nothing about the ranking.
        if (source.contains(QLatin1String(kCaptchaMarker))) {
            AQuery->ErrorText = RankingText(QStringLiteral("IDS_Captcha"));
            pageFailed = true;
            break;
        }
        if (source.trimmed().isEmpty()) {
            AQuery->ErrorText = RankingText(QStringLiteral("IDS_EmptyPage"));
            pageFailed = true;
            break;
        }
        more = ExtractResultURLs(source, engine, results, FMatches, m_project->MaxRankPages());
        if (more)
            url = BuildNextQueryURL(engine, AQuery->Keyword, FCurrentPage);
        QCoreApplication::processEvents();
        if (ShouldEnd())
            break;
    }
    AQuery->List = results;
    if (!pageFailed)
        AQuery->ErrorText.clear();
    ++FCurrentURL;
    AQuery->Status = pageFailed ? tsFailed : tsCompleted;
    Evaluate(AQuery);
    if (stoppedInLoad)
        throw vx::SilentAbort();
}

void TRankingQueryRun::Evaluate(TEngineQueryItem *AQuery)
{
    AQuery->URLs()->Clear();
    AQuery->TopPosition = 0;
    AQuery->TotalFound = int(AQuery->List.size());
    const TStrings *userURLs = m_project->UserURLs();
    for (int p = 1; p <= AQuery->TotalFound; ++p) {
        const QString result = CanonicalizeURL(AQuery->List.at(p - 1), vx::urlNoEncode);
        for (const QString &own : *userURLs) {
            if (!SameHost(own, result) && !SameHost(PrepareURL(own), result))
                continue;
            if (AQuery->TopPosition == 0)
                AQuery->TopPosition = p;
            AQuery->URLs()->Add(QStringLiteral("%1=%2 ").arg(QString::number(p), result));
            m_history->Update(p, result, ExtractHostName(own), AQuery->Engine, AQuery->Keyword);
        }
    }
    changed(AQuery);
}

void TRankingQueryRun::CheckProxy(const QString &AHomeURL)
{
    const auto cancel = [this] { CheckCancel(); };
    if (g_ProxyActivate && !ProxyList.isEmpty()) {
        ++FProxyUsageCount;
        if (!FUsedProxy.isEmpty() && FProxyUsageCount <= g_ProxyMaxRequests)
            return;
        const int count = int(ProxyList.size());
        for (int tried = 0; tried < count; ++tried) {
            FCurrentProxy = (qMax(FCurrentProxy, -1) + 1) % count;
            const QString proxy = ProxyList.at(FCurrentProxy);
            if (!m_browser->SetProxy(proxy))
                continue; // not a proxy address
            if (!AHomeURL.isEmpty()) {
                try {
                    m_browser->NavigateAndWait(AHomeURL, cancel);
                } catch (const vx::Error &) {
                    if (ShouldEnd())
                        throw vx::SilentAbort();
                    continue;
                }
            }
            FUsedProxy = proxy;
            FProxyUsageCount = 1;
            return;
        }
        // None answered: this query goes without one, the next tries them again.
        FUsedProxy.clear();
        m_browser->ClearProxy();
        return;
    }
    m_browser->ClearProxy();
    FUsedProxy.clear();
    if (!AHomeURL.isEmpty())
        m_browser->NavigateAndWait(AHomeURL, cancel);
}

void TRankingQueryRun::Pause(int AMin, int AMax)
{
    const int ms = PauseLength(AMin, AMax, Random);
    try {
        Sleep(ms, [this] { return ShouldEnd(); });
    } catch (const std::exception &) {
        // Whatever breaks the pause ends it.
    }
}

void TRankingQueryRun::QueryPause()
{
    Pause(g_MinDelayQuery, g_MaxDelayQuery);
}

void TRankingQueryRun::HomePagePause()
{
    Pause(g_MinDelayHome, g_MaxDelayHome);
}
