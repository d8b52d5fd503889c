#pragma once
// One site value rating run: take a fresh stored or received rating, or
// measure the fifteen rated items, compute the overall rating and post it to
// the site-value service. The pages that need a browser come through
// TSVIBrowsers (the analyzer window gives its browsers, tests give stand-ins);
// every wait goes through WaitStep, which raises vx::SilentAbort once the run
// is cancelled.
#include "offpage/ztSVIScoring.h"
#include "offpage/ztSVIService.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TsviProject;
class TsviValueItemX;

// One round of a scripted page: run Script (when not empty), then wait
// PauseMs in WaitStep rounds.
struct TSVIScriptStep
{
    QString Script;
    int PauseMs = 0;
};

class TSVIBrowsers
{
public:
    virtual ~TSVIBrowsers() = default;
    // The HTML of the page at AURL as a browser shows it; empty when it shows
    // nothing. Raises vx::Error on failure or time-out.
    virtual QString LoadPage(const QString &AURL) = 0;
    // Loads AURL in the script browser, runs the steps and gives the page's
    // source afterwards.
    virtual QString ScriptPage(const QString &AURL, const QList<TSVIScriptStep> &ASteps) = 0;
    // Loads AURL, puts AValue into the input "name" of its first POST form,
    // submits it and waits (at most 45 s) for an address that contains
    // AValue; gives that address, or AURL when none came. Raises vx::Error
    // when the page has no such form.
    virtual QString SubmitSearchForm(const QString &AURL, const QString &AValue) = 0;
    // Lets the browsers drop what they show at the end of a run.
    virtual void Clear() {}
};

enum class TSVIOutcome { Rated, RatedWithFailures, Aborted };

// The text of an aborted run (the system's text for code 995).
QString SVIAbortedText();

class TSVIAnalyzerRun
{
public:
    static constexpr int kStepCount = 16;
    static constexpr int kSiteAgeStep = 3;

    explicit TSVIAnalyzerRun(TSVIBrowsers *ABrowsers);

    // Pumps events up to 100 ms; raises vx::SilentAbort after a cancel.
    std::function<void()> WaitStep;
    // Before each step: its number (1..16), the bar's maximum and its status text.
    std::function<void(int APos, int AMax, const QString &AStatus)> Progress;
    // Status and result texts by key (the analyzer window's table).
    TSVIText Texts;
    // The link-metrics look-ups; false when the service gave no answer. They
    // wait through WaitStep, so a cancel ends them too.
    std::function<bool(const QString &AURL, qint64 &ACount)> LinksCount;
    std::function<bool(const QString &AURL, double &AAuthority)> DomainAuthority;

    TSVIService Service;

    // Rates ADoc (the window's document) for the site at ABaseURL.
    TSVIOutcome AnalyzeSite(TsviProject *ADoc, const QString &ABaseURL);
    // The failing step's status and message, or the aborted text.
    QString LastError;
    // Whether the last run posted its result.
    bool Posted = false;
    // Whether the last run measured (false: a fresh rating was taken).
    bool Measured = false;

private:
    QString text(const char *key, const char *english) const;
    // The cancel check of a request: one WaitStep (which raises once the run
    // is cancelled); never true itself.
    bool waitStep() const;
    bool runStep(int AStep, const char *AKey, const char *AStatus, const QString &AItem, int AMax,
                 const std::function<void(TsviValueItemX *)> &ABody);
    void measure();
    void readPage(const QString &AHTML);
    const TSVIPageFacts &requirePage(bool ADocument) const;

    TSVIBrowsers *FBrowsers;
    TsviProject *FDoc = nullptr;
    QString FBaseURL;
    QString FHost;
    QString FPageText;
    QString FPageFile;
    QString FPageFileError; // why the page's copy could not be written
    TSVIPageFacts FFacts;
    bool FStepOK[kStepCount + 1] = {};
};

// The address of an outside service's page: its host setting (scheme and
// host, maybe a base path) followed by APath. Raises vx::Error when the
// setting is empty.
QString SVIServicePage(const QString &ASetting, const QString &APath);
