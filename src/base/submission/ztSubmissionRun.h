#pragma once
// The automatic submission: which engines may be submitted to, what the lists
// recommend, how a reply is judged, and the run over the checked engines that
// sends each engine's request through a sender (the view's hidden browser;
// tests use their own) and records the outcome in the project.
#include "submission/ztSubmissionFields.h"

#include "platform/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TZTProject;
class TEngineSubmissionItem;
class TSubmissionTemplateItem;

// AIDs: IDs each followed by ";" ("1;12;"). True when AID is one of them.
bool IDListContains(const QString &AIDs, int AID);
// The engine does not accept the project's language or country, or is
// switched off in the database: its row cannot be checked.
bool IsEngineRestricted(const TEngineSubmissionItem &AEngine, const TZTProject &AProject);

enum class TSubmitRecommendation { NoAction, NoSubmission, Resubmit, SubmitNow };
// What the lists recommend at ANow; ADaysLeft is set for Resubmit.
TSubmitRecommendation SubmissionRecommendation(const TEngineSubmissionItem &AEngine, TDateTime ANow,
                                               int *ADaysLeft = nullptr);
// Its text in the active language.
QString SubmissionRecommendationText(const TEngineSubmissionItem &AEngine, TDateTime ANow);

// Only a 2xx reply is a submission that went through; redirects are followed
// by the sender and report their final status.
bool IsSubmissionSuccess(int AStatusCode);

// What one request brought back.
struct TSubmissionReply
{
    int StatusCode = -1; // -1: no HTTP status (network error, time-out)
    QByteArray Html;     // the page shown after the request
    QString Error;
};

class TSubmissionSender
{
public:
    virtual ~TSubmissionSender() = default;
    // Sends ARequest and waits at most ATimeoutSec for the reply. ACheckAbort
    // is called in every pass of the wait and throws vx::SilentAbort on
    // cancel, which the sender lets through after stopping the request.
    virtual TSubmissionReply Send(const TSubmissionRequest &ARequest, int ATimeoutSec,
                                  const std::function<void()> &ACheckAbort) = 0;
};

// "sr_<ID>.html" in AFolder.
QString SubmissionReplyFileName(const QString &AFolder, int AEngineID);
// The project's "Submission" folder (created), with a trailing '/'.
QString GetSubmissionFolder(const TZTProject &AProject);

class TSubmissionRun
{
public:
    struct Hooks
    {
        // Before each engine: its position (1-based) and name.
        std::function<void(int APosition, const QString &AEngineName)> Progress;
        // Throws vx::SilentAbort when the user cancelled.
        std::function<void()> CheckAbort;
        // After each engine's record changed.
        std::function<void(TEngineSubmissionItem *AEngine)> EngineDone;
    };
    struct Result
    {
        int Sent = 0;
        int Succeeded = 0;
        int Failed = 0;
        bool Cancelled = false;
        QStringList Errors; // one line per failed engine
    };

    TSubmissionRun(TSubmissionSender &ASender, Hooks AHooks) : m_sender(ASender), m_hooks(std::move(AHooks)) {}

    // Submits AProject to AEngines in their order; ATemplate (may be null) gives
    // the contact values. Each engine's reply is kept in the project's
    // "Submission" folder. After the last engine the project is saved to
    // AProjectFile (when not empty; vx::Error when that fails). A cancel stops
    // at once: the engine being sent fails with -1 and gets no reply file, the
    // project is not saved but marked modified once an engine was sent to.
    Result Run(TZTProject &AProject, const QString &AProjectFile, const QList<TEngineSubmissionItem *> &AEngines,
               const TSubmissionTemplateItem *ATemplate, int ATimeoutSec);

private:
    TSubmissionSender &m_sender;
    Hooks m_hooks;
};
