/*
 * Decides which engines a project may be submitted to, what to recommend for each, and carries out
 * the submission. Run takes the engines one by one: it loads the engine's database details, builds
 * parameters and request, sends it, records the outcome in the engine, tells the hooks and stores
 * the reply page. One engine's failure becomes a line in Result::Errors and the next engine
 * follows, while a cancel ends the run at once. The project file is written only after the last
 * engine.
 */
#include "submission/ztSubmissionRun.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztProjectLock.h"
#include "core/ztTemplates.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "submission/ztSubmissionTexts.h"

#include <QDir>
#include <QFile>

#include <cmath>

bool IDListContains(const QString &AIDs, int AID)
{
    const QStringList ids = AIDs.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        bool ok = false;
        // toInt gives 0 for text that is no number, so without the ok test an entry like "x" would
        // match AID 0.
        if (id.trimmed().toInt(&ok) == AID && ok)
            return true;
    }
    return false;
}

bool IsEngineRestricted(const TEngineSubmissionItem &E, const TZTProject &P)
{
    // An empty list means no restriction, so it must be tested before the search, which would find
    // nothing in it.
    if (!E.Languages.isEmpty() && !IDListContains(E.Languages, P.Language))
        return true;
    if (!E.Countries.isEmpty() && !IDListContains(E.Countries, P.Country))
        return true;
    return E.SearchEngineIsDeactivated();
}

TSubmitRecommendation SubmissionRecommendation(const TEngineSubmissionItem &E, TDateTime ANow, int *ADaysLeft)
{
    if (E.SearchEngineIsDeactivated() || E.IndexStatus == ztClasses::isFound)
        return TSubmitRecommendation::NoAction;
    if (E.IndexStatus == ztClasses::isNotRecommended)
        return TSubmitRecommendation::NoSubmission;
    // Whole days since the last success: 12.4 days give 12 and 18 days left, 29.9 give 29 and 1
    // left, and from 30 on the advice is to submit now. An engine never submitted to, with
    // LastSubmitted 0, lies far beyond 30 days.
    const double days = std::floor(ANow - E.LastSubmitted);
    if (days < 30) {
        if (ADaysLeft)
            *ADaysLeft = 30 - int(days);
        return TSubmitRecommendation::Resubmit;
    }
    return TSubmitRecommendation::SubmitNow;
}

QString SubmissionRecommendationText(const TEngineSubmissionItem &E, TDateTime ANow)
{
    auto or_ = [](const QString &text, const char *english) {
        return text.isEmpty() ? QString::fromLatin1(english) : text;
    };
    int left = 0;
    switch (SubmissionRecommendation(E, ANow, &left)) {
    case TSubmitRecommendation::NoAction: return or_(ssNoAction, "Page found. No action required.");
    case TSubmitRecommendation::NoSubmission: return or_(ssNoSubmission, "No submission required.");
    case TSubmitRecommendation::Resubmit:
        // The number replaces the "%d" as plain text, so a translation without "%d" is shown
        // unchanged and no format string is evaluated.
        return or_(ssResubmit, "Re-submit in %d days.").replace(QLatin1String("%d"), QString::number(left));
    case TSubmitRecommendation::SubmitNow: break;
    }
    return or_(ssSubmitNow, "Submit now!");
}

bool IsSubmissionSuccess(int AStatusCode)
{
    return AStatusCode >= 200 && AStatusCode <= 299;
}

QString SubmissionReplyFileName(const QString &AFolder, int AEngineID)
{
    QString folder = AFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("sr_%1.html").arg(AEngineID);
}

QString GetSubmissionFolder(const TZTProject &AProject)
{
    const QString folder = GetProjectFolder(&AProject) + QStringLiteral("Submission/");
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

TSubmissionRun::Result TSubmissionRun::Run(TZTProject &AProject, const QString &AProjectFile,
                                           const QList<TEngineSubmissionItem *> &AEngines,
                                           const TSubmissionTemplateItem *ATemplate, int ATimeoutSec)
{
    Result result;
    auto checkAbort = [this] {
        if (m_hooks.CheckAbort)
            m_hooks.CheckAbort();
    };
    // Comes first because it throws when the folder cannot be created; at this point neither the
    // project nor an engine has been changed.
    const QString folder = GetSubmissionFolder(AProject);
    if (ATemplate)
        AProject.SubmissionTemplate = ATemplate->Name;
    // A cancelled run is not saved, but what it did to the engines is the
    // project's: the next save keeps it.
    const auto cancelled = [&] {
        result.Cancelled = true;
        if (result.Sent > 0)
            AProject.Modified = true;
        return result;
    };
    int position = 0;
    for (TEngineSubmissionItem *engine : AEngines) {
        try {
            checkAbort();
        } catch (const vx::SilentAbort &) {
            return cancelled();
        }
        // Counted before the database lookup, so the position matches the place in AEngines even
        // when an engine is skipped.
        ++position;
        TDetailEngine detail;
        if (!LoadDetailEngine(engine->ID, detail))
            continue; // no longer in the database
        if (m_hooks.Progress)
            m_hooks.Progress(position, engine->Name);
        // Counts the engines attempted, including one whose request cannot be built below. The
        // cancel path relies on it: above 0 means engine records may have changed.
        ++result.Sent;

        QString params, error;
        TSubmissionRequest request;
        TSubmissionReply reply;
        bool sent = false;
        const auto valueOf = [&](int id) { return GetFieldValue(id, AProject, ATemplate); };
        // True only when the engine has the password field and there is a value for it.
        const bool password = detail.FieldsID.contains(kPasswordFieldID) && !valueOf(kPasswordFieldID).isEmpty();
        if (!BuildSubmissionParams(detail, valueOf, params)) {
            error = SubmissionText(QStringLiteral("IDS_NoFields"), QStringLiteral("The engine accepts no field to submit."));
        } else if (BuildSubmissionRequest(detail, params, password, request, error)) {
            try {
                reply = m_sender.Send(request, ATimeoutSec, checkAbort);
                sent = true;
            } catch (const vx::SilentAbort &) {
                // The sender was interrupted, so the engine is recorded as failed before leaving.
                // This path adds no line to Errors and writes no reply file.
                engine->StatusCode = -1;
                engine->Status = tsFailed;
                if (m_hooks.EngineDone)
                    m_hooks.EngineDone(engine);
                ++result.Failed;
                return cancelled();
            } catch (const std::exception &e) {
                reply.StatusCode = -1;
                reply.Error = QString::fromLocal8Bit(e.what());
                // Counts as sent although the sender threw: the message then reaches Errors
                // through reply.Error, and the reply file is written from an empty Html.
                sent = true;
            }
        }
        // Without a request the code is -1 too, which keeps the engine in the report:
        // SubmissionReported wants a failed engine to have a code other than 0.
        engine->StatusCode = sent ? reply.StatusCode : -1;
        if (sent && IsSubmissionSuccess(reply.StatusCode)) {
            // Set on success only. A failure keeps the earlier date, from which
            // SubmissionRecommendation goes on counting its 30 days.
            engine->LastSubmitted = vx::Now();
            engine->Status = tsCompleted;
            ++result.Succeeded;
        } else {
            engine->Status = tsFailed;
            ++result.Failed;
            if (sent && error.isEmpty())
                error = reply.Error.isEmpty() ? QStringLiteral("HTTP status %1").arg(reply.StatusCode) : reply.Error;
            result.Errors << QStringLiteral("%1: %2").arg(engine->Name, error);
        }
        if (m_hooks.EngineDone)
            m_hooks.EngineDone(engine);
        // Comes after the outcome is recorded, so a reply file that cannot be written only adds an
        // error line; a successful engine stays completed.
        if (sent) {
            try {
                vx::saveFileSafely(SubmissionReplyFileName(folder, engine->ID), [&reply](QIODevice &out) {
                    if (out.write(reply.Html) != reply.Html.size())
                        throw vx::Error(out.errorString());
                });
            } catch (const vx::Error &e) {
                result.Errors << QStringLiteral("%1: %2").arg(engine->Name, e.message());
            }
        }
        try {
            // Asked again after the engine so that a cancel during the last one still returns as
            // cancelled, without saving the project.
            checkAbort();
        } catch (const vx::SilentAbort &) {
            return cancelled();
        }
    }
    AProject.Modified = true;
    if (!AProjectFile.isEmpty())
        AProject.SaveToFile(AProjectFile);
    return result;
}
