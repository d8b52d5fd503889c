#include "analysis/ztWebPageFetcher.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "platform/Errors.h"
#include "web/WebBrowser2.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace {
constexpr int kFetcherAnswerWaitMs = 5000; // for the browser's answer to a question about its document
constexpr int kPaintWaitMs = 500;    // for the browser to paint a page it shows
}

TWebPageFetcher::TWebPageFetcher(QWidget *AOwner) : QObject(AOwner), m_owner(AOwner) {}

TWebPageFetcher::~TWebPageFetcher() = default;

bool TWebPageFetcher::NavigationAllowed(const QUrl &AURL)
{
    const QString url = AURL.toString();
    return !url.contains(QLatin1String("javascript:"), Qt::CaseInsensitive)
           && !url.contains(QLatin1String("mailto:"), Qt::CaseInsensitive)
           && !url.contains(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

TWebBrowser2 *TWebPageFetcher::Browser()
{
    if (m_browser)
        return m_browser;
    m_browser = new TWebBrowser2(m_owner);
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    m_browser->setGeometry(-2000, 0, 1600, 1200);
    m_browser->hide();
    QWebEnginePage *page = m_browser->page();
    connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest &request) {
        if (!NavigationAllowed(request.url())) {
            request.reject();
            return;
        }
        if (request.url().toString() != QLatin1String("about:blank"))
            emit navigating(request.url().toString());
    });
    // No window of its own for a page that asks for one: the request is
    // simply not answered.
    // Only the end of the load that was asked for ends a wait: an earlier
    // load may still report its end after the next one was asked for.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            if (info.url().matches(m_requested, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments))
                m_started = true;
            m_loading = true;
            return;
        }
        // The blank page reports its end once more after the next load began.
        const bool blank = info.url().toString() == QLatin1String("about:blank");
        if (!m_started || (blank && m_requested.toString() != QLatin1String("about:blank")))
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            m_loading = false;
            m_finished = true;
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            m_loading = false;
            m_finished = true;
            m_failed = true;
            m_error = info.errorString();
            break;
        }
    });
    connect(page, &QWebEnginePage::loadProgress, this, &TWebPageFetcher::loadProgress);
    return m_browser;
}

void TWebPageFetcher::LoadPage(const QString &AURL, int ATimeoutSec, const TWaitStep &AWaitStep)
{
    TWebBrowser2 *browser = Browser();
    // The document shown before, to tell it from the new one after a timeout.
    const QString before = askScript(QStringLiteral("location.href"), AWaitStep);
    m_finished = m_failed = m_started = false;
    m_error.clear();
    m_contentType.clear();
    m_requested = AURL == QLatin1String("about:blank") ? QUrl(AURL) : QUrl::fromUserInput(AURL);
    if (AURL == QLatin1String("about:blank"))
        browser->load(m_requested);
    else
        browser->Navigate(AURL);
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(std::max(1, ATimeoutSec)) * 1000;
    while (!m_finished && clock.elapsed() < limit)
        AWaitStep();
    if (!m_finished) {
        // A new document that became interactive is read as far as it came.
        const QString state = askScript(QStringLiteral("document.readyState + ' ' + location.href"), AWaitStep);
        browser->stop();
        m_loading = false;
        const qsizetype blank = state.indexOf(QLatin1Char(' '));
        const QString readiness = state.left(blank);
        const QString location = blank < 0 ? QString() : state.mid(blank + 1);
        const bool newDocument = !location.isEmpty() && location != before;
        if (!newDocument || (readiness != QLatin1String("interactive") && readiness != QLatin1String("complete")))
            throw vx::Error(AnalysisText(QStringLiteral("IDS_140")));
    } else if (m_failed) {
        throw vx::Error(m_error.isEmpty() ? AnalysisText(QStringLiteral("IDS_140")) : m_error);
    }
    m_contentType = askScript(QStringLiteral("document.contentType"), AWaitStep);
}

QString TWebPageFetcher::askScript(const QString &AScript, const TWaitStep &AWaitStep)
{
    if (!m_browser)
        return {};
    // The answer may come after the wait gave up: it lands in shared state.
    struct Answer
    {
        bool done = false;
        QString text;
    };
    auto answer = std::make_shared<Answer>();
    m_browser->page()->runJavaScript(AScript, QWebEngineScript::ApplicationWorld, [answer](const QVariant &v) {
        answer->text = v.toString();
        answer->done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!answer->done && clock.elapsed() < kFetcherAnswerWaitMs)
        AWaitStep();
    return answer->text;
}

QString TWebPageFetcher::GetBrowserSource(const TWaitStep &AWaitStep)
{
    if (!m_browser)
        return {};
    try {
        struct Answer
        {
            bool done = false;
            QString html;
        };
        auto answer = std::make_shared<Answer>();
        m_browser->page()->toHtml([answer](const QString &text) {
            answer->html = text;
            answer->done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!answer->done && clock.elapsed() < kFetcherAnswerWaitMs)
            AWaitStep();
        const QString html = answer->html;
        if (!html.isEmpty())
            return html;
        return askScript(QStringLiteral("document.body ? document.body.parentElement.outerHTML : ''"), AWaitStep);
    } catch (const vx::Error &) {
        return {};
    }
}

QString TWebPageFetcher::LocationURL() const
{
    return m_browser ? m_browser->url().toString() : QString();
}

bool TWebPageFetcher::IsHTMLDocument() const
{
    return m_contentType.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0
           || m_contentType.compare(QLatin1String("application/xhtml+xml"), Qt::CaseInsensitive) == 0;
}

void TWebPageFetcher::Stop()
{
    if (m_browser)
        m_browser->stop();
    m_loading = false;
}

QImage TWebPageFetcher::PageImage(int AWidth, int AHeight, const TWaitStep &AWaitStep)
{
    if (!m_browser)
        return {};
    // The browser draws only while it is shown: it is shown where no screen
    // has it, in the size asked for, until it has painted the page.
    const QRect before = m_browser->geometry();
    const bool hidden = m_browser->isHidden();
    const auto restore = qScopeGuard([this, before, hidden] {
        if (hidden)
            m_browser->hide();
        m_browser->setGeometry(before);
    });
    m_browser->setAttribute(Qt::WA_DontShowOnScreen, true);
    m_browser->resize(AWidth, AHeight);
    m_browser->show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kPaintWaitMs)
        AWaitStep();
    return m_browser->grab().toImage();
}
