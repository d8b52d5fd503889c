#pragma once
// The ranking check: for every checked keyword on every checked engine the
// engine's result pages are loaded in a browser, the ranked result URLs cut
// out with the engine's markers, and every result on a host of the project's
// URLs recorded in the ranking history. Queries run one after another with
// random pauses, optionally through a rotating list of proxies.
//
// Everything runs on the GUI thread: every wait lets the event loop run, so
// a stop (Stop, from a button or the progress window) arrives in the middle
// of a run and is seen at the next check.
#include "core/ztClasses.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TEngineInfo;
class TRankingData;

// The browser the queries load their pages in: the program's embedded
// browser, a stand-in in tests.
class TRankingBrowser
{
public:
    virtual ~TRankingBrowser() = default;
    // Loads AUrl and returns once the page is ready. vx::Error when it cannot
    // be loaded; what ACheckCancel raises (a silent abort) passes through.
    virtual void NavigateAndWait(const QString &AUrl, const std::function<void()> &ACheckCancel) = 0;
    // The HTML of the page loaded last.
    virtual QString GetDocumentSource() = 0;
    // Routes the browser through AProxy ("host:port"); false when that is
    // not a proxy address. ClearProxy goes back to the system's connection.
    virtual bool SetProxy(const QString &AProxy) = 0;
    virtual void ClearProxy() = 0;
};

// What a result page that is still a captcha page contains.
inline constexpr const char *kCaptchaMarker = "captcha-form";

// One query per checked keyword and engine, keyword by keyword, each over
// all engines in their order: Keyword, Engine (the template's Text),
// EngineInfo and CurrentPage (the template's StartNextMatches) set, pending.
void BuildQueryList(TEngineQueryItems *AQueries, const QStringList &AKeywords, const QList<TEngineInfo *> &AEngines);

// The project's top ranks: every query of AQueries with a position, as
// "#<position>. "<keyword>" <engine>", best first, at most ten.
void UpdateTopRanks(TZTProject *AProject, const TEngineQueryItems *AQueries);

// A pause of AMin plus a random share of AMax - AMin + 1000 ms: ARandom(n)
// gives 0..n-1. With AMax 1000 or more below AMin the pause is AMin.
int PauseLength(int AMin, int AMax, const std::function<int(int)> &ARandom);

// Shuffles AList in place: each line i changes place with line ARandom(count).
void RandomizeProxies(QStringList &AList, const std::function<int(int)> &ARandom);

class TRankingQueryRun
{
public:
    // What the view does around the run; every hook may be left empty.
    struct Events
    {
        std::function<void(const QString &ACaption)> ShowProgress;
        std::function<void(const QString &AStatus, int APosition, int ACount)> UpdateProgress;
        std::function<void()> HideProgress;
        // A query's state or hits changed: repaint its rows.
        std::function<void(TEngineQueryItem *AQuery)> QueryChanged;
    };

    // How a run ended.
    struct Result
    {
        int Completed = 0;
        int Failed = 0;
        int Aborted = 0;
        bool Stopped = false;  // by Stop or the program closing
        QStringList Errors;    // the failed queries' texts, then what the end could not save
        QStringList SaveErrors; // what the end could not save (the history, the project), also in Errors
        bool Succeeded() const { return !Stopped && Failed == 0 && Aborted == 0 && Errors.isEmpty(); }
    };

    // Neither is owned; both must outlive the run.
    TRankingQueryRun(TRankingBrowser *ABrowser, TRankingData *AHistory);

    // Another browser for the next run (not while one is going).
    void SetBrowser(TRankingBrowser *ABrowser) { m_browser = ABrowser; }

    Events Hooks;
    // Random(n): 0..n-1 (pauses, proxy order). Tests fix it.
    std::function<int(int)> Random;
    // Waits about AMs, letting the event loop run, and returns early once
    // AStop() is true. Tests record the pauses instead.
    std::function<void(int AMs, const std::function<bool()> &AStop)> Sleep;

    // Runs every pending query of AQueries for AProject, records the hits in
    // the history file AHistoryFile, saves the project to AProjectFileName
    // and updates its top ranks. Returns when all queries have ended or the
    // run was stopped; a silent abort of the program's closing is not raised.
    Result Execute(TZTProject *AProject, const QString &AProjectFileName, TEngineQueryItems *AQueries,
                   const QString &AHistoryFile);
    // Ends the run at its next check: queries not yet done become aborted,
    // one inside a page load failed, one inside a pause completes with the
    // page it read. The run still writes the history and saves the project.
    void Stop();

    bool Running() const { return FRunning; }
    bool Aborted() const { return FAborted; }
    // The proxy in use, empty when none.
    QString UsedProxy() const { return FUsedProxy; }

    // The steps, public for the view and for tests.
    void QueryEngine(TEngineQueryItem *AQuery);
    void CheckProxy(const QString &AHomeURL);
    void QueryPause();
    void HomePagePause();
    // Lets the event loop run; a silent abort once stopped or closing.
    void CheckCancel();

private:
    void ExecuteAllQueries();
    void LoadPage(TEngineQueryItem *AQuery, const QString &AURL);
    void Evaluate(TEngineQueryItem *AQuery);
    void Pause(int AMin, int AMax);
    bool ShouldEnd() const;
    void changed(TEngineQueryItem *AQuery);

    TRankingBrowser *m_browser;
    TRankingData *m_history;
    TZTProject *m_project = nullptr;
    TEngineQueryItems *m_queries = nullptr;

    bool FRunning = false;
    bool FAborted = false;
    int FCurrentURL = 0;     // queries finished in this run
    int FMatches = 0;        // result URLs of the current query
    double FCurrentPage = 0; // page value of the current query
    // The proxy rotation lives as long as the run object, across runs.
    int FCurrentProxy = -1;  // index in ProxyList of the proxy last taken
    int FProxyUsageCount = 0;
    QString FUsedProxy;
};
