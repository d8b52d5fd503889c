/*
 * Loads an address in an embedded Chromium page and turns its asynchronous signals into blocking
 * calls. Navigate resets the state and raises FLoadSeq; the load handlers, or a poll of the
 * document when load events do not come, lead to ScheduleReady, which sets FIsReady after a delay.
 * NavigateAndWait waits for that flag, fetches the source, repeats on an empty page and calls up
 * the captcha window when needed. The frame can be deleted during a wait; Wait and Pause then
 * throw SilentAbort instead of returning into a dead object.
 */
#include "web/ztBrowserChromium.h"

#include "core/ztGlobals.h"
#include "core/ztUtils.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "web/SilentWebPage.h"
#include "web/ztFailureText.h"
#include "web/ztGoogleCaptchaChromium.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

const char *const TfrmBrowserChromium::TimeoutMessage = "Web browser timeout expired!";

namespace {

// Chromium reports the URL in its own normal form (trailing slash, escapes).
bool sameUrl(const QUrl &a, const QUrl &b)
{
    // With these options the paths /a/../b/ and /b compare equal, while a different query or
    // fragment still makes two addresses differ.
    const auto form = QUrl::FullyEncoded | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return a.toString(form) == b.toString(form);
}

// A failure of the connection itself; an HTTP error status still brings a page
// (a search engine's captcha page comes with one).
bool isNetworkFailure(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return false;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::CertificateErrorDomain:
    // This domain stands for faults in the HTTP exchange itself. A status such as 404 is reported
    // under a domain of its own and falls to the default branch.
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::FtpErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return true;
    default:
        return false;
    }
}

// Looked for anywhere in the source, so a doctype in front of an empty document does not hide it.
const char *const EmptyDocument = "html><head></head><body></body></html>";

} // namespace

int TfrmBrowserChromium::BrowserTimeoutMs()
{
    // A stored zero or negative value would mean no wait or no end to it.
    return qMax(1, g_Timeout) * 1000;
}

QWebEngineProfile *TfrmBrowserChromium::Profile()
{
    QWebEngineProfile *profile = vx::web::namedProfile(QStringLiteral("BrowserChromium"));
    // Set only when it differs, so later calls leave the shared profile alone.
    if (profile->httpAcceptLanguage() != QLatin1String("en-US"))
        profile->setHttpAcceptLanguage(QStringLiteral("en-US"));
    return profile;
}

TfrmBrowserChromium::TfrmBrowserChromium(QWidget *parent)
    : QWidget(parent)
{
    splDevTools = new QSplitter(Qt::Vertical, this);
    splDevTools->setObjectName(QStringLiteral("splDevTools"));
    splDevTools->setChildrenCollapsible(false);

    BrowserWindow = new QWebEngineView(splDevTools);
    BrowserWindow->setObjectName(QStringLiteral("BrowserWindow"));
    // A view does not take ownership of a page given to it, so the frame is the parent here and
    // the page lives as long as the frame.
    crmBrowser = new vx::web::SilentWebPage(Profile(), this);
    crmBrowser->setObjectName(QStringLiteral("crmBrowser"));
    BrowserWindow->setPage(crmBrowser);

    cwpDevTools = new QWebEngineView(splDevTools);
    cwpDevTools->setObjectName(QStringLiteral("cwpDevTools"));
    cwpDevTools->setPage(new QWebEnginePage(Profile(), cwpDevTools));
    cwpDevTools->hide();

    splDevTools->addWidget(BrowserWindow);
    splDevTools->addWidget(cwpDevTools);
    splDevTools->setStretchFactor(0, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splDevTools);

    connect(crmBrowser, &QWebEnginePage::loadingChanged, this,
            &TfrmBrowserChromium::OnLoadingChanged);
    connect(crmBrowser, &QWebEnginePage::urlChanged, this, &TfrmBrowserChromium::OnUrlChanged);
    connect(crmBrowser, &QWebEnginePage::titleChanged, this,
            [this](const QString &title) { FDocumentTitle = title; });
}

TfrmBrowserChromium::~TfrmBrowserChromium()
{
    // The inspected page and the tools page have different parents; cutting the link first means
    // that neither refers to the other while Qt deletes the children.
    crmBrowser->setDevToolsPage(nullptr);
}

void TfrmBrowserChromium::ClearPageState()
{
    FIsReady = false;
    FIsRetrievingTextResult = false;
    FDocumentSource.clear();
    FDocumentText.clear();
    FDocumentTitle.clear();
    FTextResult.clear();
}

bool TfrmBrowserChromium::ShowsPageOf(const QString &AUrl) const
{
    const QUrl url = QUrl::fromUserInput(AUrl.trimmed());
    // After a redirect the current address is no longer the one asked for, so the requested
    // address is compared too.
    return sameUrl(crmBrowser->url(), url) || sameUrl(crmBrowser->requestedUrl(), url);
}

void TfrmBrowserChromium::Navigate(const QString &AUrl)
{
    ClearPageState();
    FLoadError.clear();
    // Raising the number cancels every delayed step that still carries the old one, such as a
    // pending ready mark of the previous page. The flags are set before load() so that its signals
    // find them in place.
    ++FLoadSeq;
    FAwaitingStart = true;
    FStaleEndSeen = false;
    const QUrl url = AUrl.trimmed().isEmpty() ? QUrl(QStringLiteral("about:blank"))
                                              : QUrl::fromUserInput(AUrl.trimmed());
    FRequestedUrl = url.toString();
    crmBrowser->load(url);
}

void TfrmBrowserChromium::OnLoadingChanged(const QWebEngineLoadingInfo &info)
{
    const QUrl requested(FRequestedUrl);
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // A page that starts another load during the settle delay, for example by a script
        // redirect, gets a new number here, so the first load's ready mark is dropped.
        ++FLoadSeq;
        FIsReady = false;
        FDocumentSource.clear();
        FDocumentText.clear();
        if (sameUrl(info.url(), requested))
            FAwaitingStart = false;
        // After a failure Chromium loads its own error page; the start of that load must not wipe
        // the error just recorded.
        if (!info.isErrorPage())
            FLoadError.clear();
        return;
    }
    // The end of a load that was under way before the last Navigate says nothing
    // about the page asked for.
    if (FAwaitingStart && !sameUrl(info.url(), requested) &&
        !sameUrl(crmBrowser->requestedUrl(), requested)) {
        FStaleEndSeen = true;
        return;
    }
    FAwaitingStart = false;
    // A failed load is scheduled as ready too: the waiting caller wakes up and finds FLoadError
    // instead of running into the time limit.
    if (isNetworkFailure(info))
        FLoadError = vx::DescribeFailure(QStringLiteral("%1 (Code %2)").arg(info.errorString()).arg(info.errorCode()))
                         .Joined();
    ScheduleReady(FLoadSeq);
}

void TfrmBrowserChromium::ScheduleReady(quint64 seq)
{
    RunDelayed([self = QPointer<TfrmBrowserChromium>(this), seq] {
        // The frame may be gone or a newer load may have begun by the time this runs.
        if (!self || seq != self->FLoadSeq)
            return;
        // The browser reports a title only when it changes: the same page
        // loaded again would keep the cleared one.
        if (self->FDocumentTitle.isEmpty())
            self->FDocumentTitle = self->crmBrowser->title();
        self->FIsReady = true;
    }, SettleDelayMs);
}

void TfrmBrowserChromium::OnUrlChanged(const QUrl &url)
{
    // A navigation asked for while the page's first document was loading
    // commits without load events of its own; its end is read from the page.
    if (FAwaitingStart && FStaleEndSeen && !url.isEmpty())
        PollDocumentComplete(FLoadSeq, BrowserTimeoutMs() / DocumentPollMs);
}

void TfrmBrowserChromium::PollDocumentComplete(quint64 seq, int pollsLeft)
{
    // Giving up needs no signal, since the caller's own wait runs out.
    if (pollsLeft <= 0)
        return;
    // The script runs in a separate JavaScript world, out of reach of variables the page has
    // redefined.
    crmBrowser->runJavaScript(
        QStringLiteral("[document.readyState, location.href]"), QWebEngineScript::ApplicationWorld,
        [self = QPointer<TfrmBrowserChromium>(this), seq, pollsLeft](const QVariant &answer) {
            // A start event for the requested address clears FAwaitingStart, and the normal load
            // events then take over from the poll.
            if (!self || seq != self->FLoadSeq || !self->FAwaitingStart)
                return;
            const QStringList state = answer.toStringList();
            // The old document may also answer "complete"; its address must match the page's
            // current one before the answer counts.
            if (state.value(0) == QLatin1String("complete") &&
                sameUrl(QUrl(state.value(1)), self->crmBrowser->url())) {
                self->FAwaitingStart = false;
                self->ScheduleReady(seq);
                return;
            }
            RunDelayed([self, seq, pollsLeft] {
                if (self)
                    self->PollDocumentComplete(seq, pollsLeft - 1);
            }, DocumentPollMs);
        });
}

bool TfrmBrowserChromium::Wait(const std::function<bool()> &done)
{
    QPointer<TfrmBrowserChromium> self(this);
    // A copy of its own, because the member disappears with the frame if that is deleted during
    // the wait.
    const TCheckCancelProc cancel = FCheckCancel;
    // The test for a deleted frame comes first, since done() reads members of it.
    const bool ok = vx::waitUntil([&] { return !self || done(); }, BrowserTimeoutMs(), cancel);
    if (!self)
        throw vx::SilentAbort();
    return ok;
}

void TfrmBrowserChromium::Pause(int ms)
{
    QPointer<TfrmBrowserChromium> self(this);
    vx::waitUntil([&] { return !self; }, ms, FCheckCancel);
    if (!self)
        throw vx::SilentAbort();
}

void TfrmBrowserChromium::NavigateAndWait(const QString &AUrl)
{
    // The empty callback also replaces one left over from an earlier call.
    NavigateAndWait(AUrl, TCheckCancelProc());
}

void TfrmBrowserChromium::NavigateAndWait(const QString &AUrl, const TCheckCancelProc &ACheckCancel)
{
    FCheckCancel = ACheckCancel;
    const bool blankUrl = AUrl.trimmed().isEmpty() || AUrl.trimmed() == QLatin1String("about:blank");
    for (int round = 0;; ++round) {
        QString html;
        for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
            Navigate(AUrl);
            // The new load is already under way during this pause.
            if (attempt > 1)
                Pause(RetryPauseMs);
            // A time-out or a load error ends the call at once; only an empty page is tried again.
            // If every attempt stays empty, the call returns normally.
            if (!Wait([this] { return FIsReady; })) {
                QCoreApplication::processEvents();
                throw vx::Error(QString::fromLatin1(TimeoutMessage));
            }
            if (!FLoadError.isEmpty())
                throw vx::Error(FLoadError);
            html = GetDocumentSource();
            const bool failed = blankUrl || html.isEmpty() ||
                                html.contains(QLatin1String(EmptyDocument));
            if (!failed)
                break;
        }
        // Each solved captcha may be followed by another one; the user is asked
        // a few times, not for ever.
        if (!html.contains(QLatin1String("captcha-form")) || round >= MaxCaptchaRounds)
            return;
        // The captcha window may stay open for a long time, and the frame can be deleted
        // meanwhile. Once it is solved, the next round loads the address again.
        QPointer<TfrmBrowserChromium> self(this);
        const bool solved = TfrmGoogleCaptchaChromium::Execute(
            AUrl, {QStringLiteral("SearchResultsPage"), QStringLiteral("advanced_search")});
        if (!self)
            throw vx::SilentAbort();
        if (!solved)
            return;
    }
}

QString TfrmBrowserChromium::RequestText(TextKind kind)
{
    QPointer<TfrmBrowserChromium> self(this);
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        if (attempt > 1)
            Pause(RetryPauseMs);
        // Each attempt has its own number, so an answer that arrives after its attempt was given
        // up cannot pass for the current one.
        const quint64 id = ++FRequestSeq;
        FIsRetrievingTextResult = true;
        FTextResult.clear();
        auto answer = [self, id](const QString &text) {
            if (!self || self->FRequestSeq != id)
                return;
            self->FTextResult = text;
            self->FIsRetrievingTextResult = false;
        };
        if (kind == TextKind::Html)
            crmBrowser->toHtml(answer);
        else
            crmBrowser->toPlainText(answer);
        // The result of Wait is not needed, as the flag tells whether the answer came. Each
        // attempt may use the full time limit. A Navigate during the wait clears the flag as well,
        // and the text is then empty.
        Wait([this] { return !FIsRetrievingTextResult; });
        if (!FIsRetrievingTextResult)
            return FTextResult;
    }
    FIsRetrievingTextResult = false;
    return {};
}

QString TfrmBrowserChromium::GetDocumentSource()
{
    FDocumentSource = RequestText(TextKind::Html);
    return FDocumentSource;
}

QString TfrmBrowserChromium::GetDocumentText()
{
    FDocumentText = RequestText(TextKind::PlainText);
    return FDocumentText;
}

QString TfrmBrowserChromium::MetaContent(const char *name)
{
    const QString html = GetDocumentSource();
    // A plain text search: it finds the tag only with name before content, single spaces and
    // double quotes, in upper or lower case. The value comes back as it stands in the source, with
    // entities not decoded.
    const QString opening = QStringLiteral("<meta name=\"%1\" content=\"").arg(QLatin1String(name));
    const qsizetype start = html.indexOf(opening, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const qsizetype from = start + opening.size();
    const qsizetype end = html.indexOf(QLatin1Char('"'), from);
    // A value without a closing quote counts as missing.
    return end < 0 ? QString() : html.mid(from, end - from);
}

QString TfrmBrowserChromium::GetDocumentMetaDescriptionContent() { return MetaContent("description"); }
QString TfrmBrowserChromium::GetDocumentMetaKeywordsContent() { return MetaContent("keywords"); }

void TfrmBrowserChromium::ExecuteJavaScript(const QString &ACode, const QString &AScriptUrl,
                                            int AStartLine)
{
    // Script URL and start line only label the code in the developer tools.
    Q_UNUSED(AScriptUrl);
    Q_UNUSED(AStartLine);
    // Returns without waiting for the script and drops its result.
    crmBrowser->runJavaScript(ACode);
}

void TfrmBrowserChromium::ShowDevTools()
{
    cwpDevTools->show();
    // A height of 800 gives the page 600 and the tools 200.
    const int devHeight = height() / 4;
    splDevTools->setSizes({height() - devHeight, devHeight});
    crmBrowser->setDevToolsPage(cwpDevTools->page());
}

void TfrmBrowserChromium::ShowDevTools(const QPoint &APoint)
{
    // The view offers no inspection of an arbitrary point; the tools open on
    // the document and the user picks the element there.
    Q_UNUSED(APoint);
    ShowDevTools();
}

void TfrmBrowserChromium::HideDevTools()
{
    crmBrowser->setDevToolsPage(nullptr);
    cwpDevTools->hide();
    splDevTools->setSizes({height(), 0});
}

void TfrmBrowserChromium::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show resets the tools, so a panel left open survives hiding and showing the
    // frame again, whereas FrameHidden runs at each hide.
    if (!FShownOnce) {
        FShownOnce = true;
        FrameShown();
    }
}

void TfrmBrowserChromium::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FrameHidden();
}

void TfrmBrowserChromium::FrameShown()
{
    // A new page already shows an empty document. Loading "about:blank" here
    // would also be harmful: a navigation asked for while that first load runs
    // gets no load events of its own and would never become ready.
    HideDevTools();
}
