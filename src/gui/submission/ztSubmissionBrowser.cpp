/*
 * Turns an asynchronous page load into one blocking call: a request goes in, the event loop is
 * waited on, and a reply with status, error text and page source comes out. The same view serves
 * each request, so Send has to disconnect its handler and stop an unfinished load before it
 * returns or throws.
 */
#include "submission/ztSubmissionBrowser.h"

#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "web/SilentWebPage.h"

#include <QElapsedTimer>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {
constexpr int kSubmitAnswerWaitMs = 5000;
}

TSubmissionBrowser::TSubmissionBrowser(QWidget *AOwner) : QObject(AOwner), m_owner(AOwner) {}

// The view belongs to AOwner, its parent widget, so nothing is released here.
TSubmissionBrowser::~TSubmissionBrowser() = default;

QWebEngineView *TSubmissionBrowser::View()
{
    // m_view is a QPointer, so a view destroyed by its parent reads as null and is made anew.
    if (m_view)
        return m_view;
    QWebEngineProfile *profile = vx::web::namedProfile(QStringLiteral("Submission"));
    m_view = new QWebEngineView(m_owner);
    m_view->setObjectName(QStringLiteral("wbSubmission"));
    auto *page = new vx::web::SilentWebPage(profile, m_view);
    // The engine's reply is only kept, never run.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_view->setPage(page);
    m_view->setGeometry(-2000, 0, 1200, 800);
    m_view->hide();
    return m_view;
}

TSubmissionReply TSubmissionBrowser::Send(const TSubmissionRequest &ARequest, int ATimeoutSec,
                                          const std::function<void()> &ACheckAbort)
{
    QWebEngineView *view = View();
    // Set for each request, so a changed g_UserAgent applies from the next one on.
    view->page()->profile()->setHttpUserAgent(g_UserAgent);

    struct State
    {
        bool started = false, done = false;
        int status = -1;
        QString error;
    };
    auto state = std::make_shared<State>();
    QWebEngineHttpRequest request(QUrl(ARequest.URL));
    if (ARequest.Method == QLatin1String("POST")) {
        request.setMethod(QWebEngineHttpRequest::Post);
        request.setPostData(ARequest.Body);
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    const QMetaObject::Connection c = connect(
        view->page(), &QWebEnginePage::loadingChanged, this, [state](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                state->started = true;
                return;
            }
            // An end reported before this load has started belongs to an earlier one; after the
            // first end the result stays fixed.
            if (!state->started || state->done)
                return;
            state->done = true;
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                // Success is reported without its exact code, so it counts as 200. An HTTP error
                // keeps its code, such as 404, and other failures give -1 with a text.
                state->status = 200;
            } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                state->status = info.errorCode();
            } else {
                state->status = -1;
                state->error = info.errorString();
            }
        });
    TSubmissionReply reply;
    try {
        view->page()->load(request);
        // A timeout of 0 or less still waits one second; 30 becomes 30000 ms.
        const bool finished = vx::waitUntil([state] { return state->done; }, qMax(1, ATimeoutSec) * 1000, ACheckAbort);
        disconnect(c);
        if (!finished) {
            view->stop();
            reply.StatusCode = -1;
            reply.Error = QStringLiteral("Timeout");
            return reply;
        }
    } catch (...) {
        // Reached when the wait throws, for instance out of ACheckAbort.
        disconnect(c);
        view->stop();
        throw;
    }
    reply.StatusCode = state->status;
    reply.Error = state->error;
    // The page as shown (an error page of the browser included).
    auto html = std::make_shared<std::pair<bool, QString>>(false, QString());
    view->page()->toHtml([html](const QString &text) {
        html->second = text;
        html->first = true;
    });
    // If the source does not arrive in time, Html stays empty and the status still stands. The
    // callback shares ownership of html, so a late answer writes to live memory.
    vx::waitUntil([html] { return html->first; }, kSubmitAnswerWaitMs);
    reply.Html = html->second.toUtf8();
    return reply;
}
