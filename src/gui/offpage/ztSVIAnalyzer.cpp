/*
 * Drives the rating of one or several sites from a small progress window. RateSite and RateSites
 * disable the main window, open the analyzer, copy a document in, run AnalyzeSite on it and copy
 * the result back. The run asks FBrowsers for pages; by default that is TWindowBrowsers, which
 * uses the window's two lazily created browsers. Everything stays on the calling thread: each wait
 * loops on WaitStep, which pumps events and throws SilentAbort once FAborted is set, so code
 * between waits must clean up when an exception passes through.
 */
#include "offpage/ztSVIAnalyzer.h"

#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "offpage/ztRating.h"
#include "platform/Errors.h"
#include "ui_ztSVIAnalyzer.h"
#include "web/WebBrowser2.h"
#include "web/ztBrowserChromium.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <optional>

std::function<std::unique_ptr<TSVIBrowsers>(TfrmSVIAnalyzer *)> TfrmSVIAnalyzer::BrowsersFactory;

namespace {

constexpr int kFormWaitMs = 3000;
// Upper limit, counted from the submit, for the answer's address to appear and finish loading.
constexpr int kAddressWaitMs = 45000;

// The window's two browsers as the run needs them. Page loads (the control
// with its download options) run no page scripts; the scripted pages load in
// the Chromium frame, which runs them.
class TWindowBrowsers : public TSVIBrowsers
{
public:
    explicit TWindowBrowsers(TfrmSVIAnalyzer *AOwner) : FOwner(AOwner) {}

    QString LoadPage(const QString &AURL) override
    {
        TWebBrowser2 *b = FOwner->PageBrowser();
        navigate(b, AURL);
        return html(b);
    }

    // An empty Script makes a step a plain pause. The source is read after the last pause, so it
    // includes what the scripts changed by then.
    QString ScriptPage(const QString &AURL, const QList<TSVIScriptStep> &ASteps) override
    {
        TfrmBrowserChromium *b = FOwner->ScriptBrowser();
        b->NavigateAndWait(AURL, [this] { FOwner->WaitStep(); });
        for (const TSVIScriptStep &step : ASteps) {
            if (!step.Script.isEmpty())
                b->ExecuteJavaScript(step.Script);
            pause(step.PauseMs);
        }
        return b->GetDocumentSource();
    }

    QString SubmitSearchForm(const QString &AURL, const QString &AValue) override
    {
        TWebBrowser2 *b = FOwner->PageBrowser();
        navigate(b, AURL);
        // The search page's own address may hold the value too: only a new
        // address counts as the answer.
        const QUrl searchPage = b->url();
        // Only the first POST form is considered: if it has no input called "name", in any letter
        // case, the script returns false without trying later forms. The placeholder stands
        // without quotes, so SVIScriptLiteral has to supply them. The form is kept on window for
        // the submit below, which works because run() uses the same script world each time.
        const QString fill = QStringLiteral(
                                 "(function(){var fs=document.forms;for(var i=0;i<fs.length;i++){"
                                 "if((fs[i].method||'').toLowerCase()!=='post')continue;"
                                 "var es=fs[i].elements;for(var j=0;j<es.length;j++){"
                                 "if(es[j].tagName==='INPUT'&&(es[j].name||'').toLowerCase()==='name'){"
                                 "es[j].value=%1;window.__vxForm=fs[i];return true;}}return false;}return false;})()")
                                 .arg(SVIScriptLiteral(AValue));
        if (!run(b, fill).toBool())
            throw vx::Error(QStringLiteral("The search page has no search form."));
        pause(kFormWaitMs);
        // The answer counts once its own page has loaded: the next load of
        // the same address would otherwise meet this one still running and
        // read a half-replaced page.
        QUrl loaded;
        // Connected before the submit so that a quick answer is not missed. The lambda writes to a
        // local, and WaitStep may throw, so the guard must cut the connection on every way out.
        const QMetaObject::Connection c =
            QObject::connect(b, &QWebEngineView::loadFinished, b, [&](bool) { loaded = b->url(); });
        const auto disconnect = qScopeGuard([&] { QObject::disconnect(c); });
        run(b, QStringLiteral("window.__vxForm.submit();true"));
        QString answer;
        QElapsedTimer t;
        t.start();
        // With the value "abc", a new address containing "ABC" is taken as the answer, but the
        // loop goes on until that same address has also finished loading. If time runs out first,
        // the address seen so far is still returned; if none matched, the caller gets AURL back.
        while (t.elapsed() < kAddressWaitMs) {
            const QUrl url = b->url();
            if (url != searchPage && url.toString().contains(AValue, Qt::CaseInsensitive)) {
                answer = url.toString();
                if (loaded == url)
                    break;
            }
            FOwner->WaitStep();
        }
        return answer.isEmpty() ? AURL : answer;
    }

    void Clear() override
    {
        // Looked up by the object name set in PageBrowser(), because calling PageBrowser() here
        // would create a browser just to blank it. Keep the two names equal.
        if (auto *b = FOwner->findChild<TWebBrowser2 *>(QStringLiteral("wbPage")))
            b->setHtml(QString());
        QCoreApplication::processEvents();
    }

private:
    // The body runs before the time is checked, so a pause of 0 still processes events once and
    // still notices Cancel.
    void pause(int ms)
    {
        QElapsedTimer t;
        t.start();
        do
            FOwner->WaitStep();
        while (t.elapsed() < ms);
    }

    // Loads AURL and waits at most g_Timeout; a load that outlasts it is
    // stopped and the page is taken as it is.
    void navigate(TWebBrowser2 *b, const QString &AURL)
    {
        bool done = false;
        bool ok = true;
        // Connected before Navigate, as the load could otherwise finish unseen. The lambda refers
        // to locals of this call, hence the disconnect on both the normal and the exception path.
        const QMetaObject::Connection c = QObject::connect(b, &QWebEngineView::loadFinished, b, [&](bool success) {
            done = true;
            ok = success;
        });
        b->Navigate(AURL);
        QElapsedTimer t;
        t.start();
        // g_Timeout is in seconds and counts as at least 1: 0 gives 1000 ms, 30 gives 30000 ms.
        // The cast comes before the multiplication so that a large setting can't overflow int.
        const qint64 limit = qint64(qMax(1, g_Timeout)) * 1000;
        try {
            while (!done) {
                FOwner->WaitStep();
                if (t.elapsed() > limit) {
                    b->stop();
                    break;
                }
            }
        } catch (...) {
            QObject::disconnect(c);
            b->stop();
            throw;
        }
        QObject::disconnect(c);
        // A timeout ends in an exception, so the callers never go on to read a page that was cut
        // off.
        if (!done)
            throw vx::Error(QString::fromLatin1(TfrmBrowserChromium::TimeoutMessage));
        if (!ok)
            throw vx::Error(QStringLiteral("The page %1 could not be loaded.").arg(AURL));
    }

    QVariant run(TWebBrowser2 *b, const QString &AScript)
    {
        // Shared with the callback: an answer that comes after the wait
        // must not write into a finished call.
        const auto result = std::make_shared<std::optional<QVariant>>();
        b->page()->runJavaScript(AScript, QWebEngineScript::ApplicationWorld,
                                 [result](const QVariant &v) { *result = v; });
        QElapsedTimer t;
        t.start();
        // After 10 seconds without an answer the result is an invalid QVariant, whose toBool() is
        // false. SubmitSearchForm therefore treats a silent page like one without a form.
        while (!*result && t.elapsed() < 10000)
            FOwner->WaitStep();
        return result->value_or(QVariant());
    }

    QString html(TWebBrowser2 *b)
    {
        const auto result = std::make_shared<std::optional<QString>>();
        b->page()->toHtml([result](const QString &s) { *result = s; });
        QElapsedTimer t;
        t.start();
        while (!*result && t.elapsed() < 10000)
            FOwner->WaitStep();
        // Not an empty page: a page whose text never came is no answer.
        if (!*result)
            throw vx::Error(QStringLiteral("The browser did not hand over the page %1 in time.").arg(b->url().toString()));
        const QString text = **result;
        // An empty document is an empty page.
        static const QRegularExpression emptyDoc(
            QStringLiteral("^\\s*<html>\\s*<head>\\s*</head>\\s*<body>\\s*</body>\\s*</html>\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        // The browser returns an html skeleton even for a blank page; it becomes an empty string
        // here. Any head content or body text prevents the match, and the text is then returned
        // unchanged.
        return emptyDoc.match(text).hasMatch() ? QString() : text;
    }

    TfrmSVIAnalyzer *FOwner;
};

} // namespace

TfrmSVIAnalyzer::TfrmSVIAnalyzer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::TfrmSVIAnalyzer>()), FDocument(std::make_unique<TsviProject>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSVIAnalyzer"));
    FLang = new TFormLang(this, QStringLiteral("frmSVIAnalyzer"));
    FLang->Apply();
    // Without the rating view the tree is built with the English texts, the keys being ignored.
    // RateSite and RateSites later overwrite this document with the caller's.
    if (frmRating)
        frmRating->InitProject2(FDocument.get());
    else
        BuildSVITree(FDocument.get(), [](const char *, const char *e) { return QString::fromUtf8(e); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmSVIAnalyzer::btnCancelClick);
    // The factory is read once per window, so replacing it affects only windows created
    // afterwards. The browsers object keeps a plain pointer to this window, which owns it.
    FBrowsers = BrowsersFactory ? BrowsersFactory(this) : std::make_unique<TWindowBrowsers>(this);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TfrmSVIAnalyzer::~TfrmSVIAnalyzer() = default;

QString TfrmSVIAnalyzer::Text(const char *AKey, const char *AEnglish) const
{
    return FLang->Tr(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

TWebBrowser2 *TfrmSVIAnalyzer::PageBrowser()
{
    if (!FPageBrowser) {
        FPageBrowser = new TWebBrowser2(this);
        FPageBrowser->setObjectName(QStringLiteral("wbPage"));
        FPageBrowser->SetDownloadOptions(TDownloadControlOptions(DownloadImages | DontExecuteScripts | DontExecuteJava
                                                                 | DontExecuteActiveX | DownloadInSilentMode));
        FPageBrowser->SetSilent(true);
        FPageBrowser->hide();
    }
    return FPageBrowser;
}

TfrmBrowserChromium *TfrmSVIAnalyzer::ScriptBrowser()
{
    if (!FScriptBrowser) {
        FScriptBrowser = new TfrmBrowserChromium(this);
        FScriptBrowser->setObjectName(QStringLiteral("frmBrowser"));
        FScriptBrowser->hide();
    }
    return FScriptBrowser;
}

// Only sets the flag, as this runs inside event handling, where an exception must not escape.
// WaitStep throws once control is back in the run.
void TfrmSVIAnalyzer::btnCancelClick()
{
    FAborted = true;
    ui->btnCancel->setEnabled(false);
}

void TfrmSVIAnalyzer::reject()
{
    // Escape cancels the run; the run closes the window.
    btnCancelClick();
}

// The close is refused because the run is still using this window further up the call stack; its
// unique_ptr in RateSite or RateSites destroys it afterwards.
void TfrmSVIAnalyzer::closeEvent(QCloseEvent *event)
{
    btnCancelClick();
    event->ignore();
}

// processEvents returns at once when nothing is pending, so the 20 ms loop keeps the waiting loops
// from spinning. The flag is tested after both, so a Cancel click handled in this step takes
// effect in this step.
void TfrmSVIAnalyzer::WaitStep()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    if (FAborted || QCoreApplication::closingDown())
        throw vx::SilentAbort();
}

TSVIOutcome TfrmSVIAnalyzer::AnalyzeSite(const QString &ABaseURL)
{
    // Reset for each site, since one window may rate several in a row.
    FAborted = false;
    ui->btnCancel->setEnabled(true);
    TSVIAnalyzerRun run(FBrowsers.get());
    run.WaitStep = [this] { WaitStep(); };
    run.Texts = [this](const char *k, const char *e) { return Text(k, e); };
    run.Progress = [this](int pos, int max, const QString &status) {
        // The maximum goes first because QProgressBar ignores values outside its current range. A
        // position of 12 with a maximum of 10 is shown as 10.
        ui->ProgressBar1->setMaximum(max);
        ui->ProgressBar1->setValue(qMin(pos, max));
        ui->lblStatus->setText(status);
    };
    const TSVIOutcome outcome = run.AnalyzeSite(FDocument.get(), ABaseURL);
    // Taken over whatever the outcome, so callers can read the error after an abort too.
    FLastError = run.LastError;
    return outcome;
}

namespace {

// The main window is disabled while the analyzer is up, and enabled again
// however the call ends.
struct MainWindowDisabled
{
    MainWindowDisabled()
    {
        if (frmMain && frmMain->Window())
            frmMain->Window()->setEnabled(false);
    }
    // frmMain is checked afresh, as events were processed since the constructor ran.
    ~MainWindowDisabled()
    {
        if (frmMain && frmMain->Window())
            frmMain->Window()->setEnabled(true);
    }
};

std::unique_ptr<TfrmSVIAnalyzer> showAnalyzer()
{
    QWidget *parent = frmMain ? frmMain->Window() : nullptr;
    auto w = std::make_unique<TfrmSVIAnalyzer>(parent);
    w->setWindowModality(Qt::NonModal);
    w->show();
    // A parent centred at (800, 500) and a 400 by 100 window, whose own centre is (199, 49), give
    // a top left corner of (601, 451).
    if (parent)
        w->move(parent->geometry().center() - w->rect().center());
    return w;
}

} // namespace

bool RateSite(TsviProject *ADoc, QString &ALastError)
{
    // Declared before the window and so destroyed after it: the main window stays disabled until
    // the analyzer is gone.
    MainWindowDisabled disabled;
    std::unique_ptr<TfrmSVIAnalyzer> w = showAnalyzer();
    const QString base = ADoc->URL;
    // The run works on a copy, which leaves ADoc as it was if the run is aborted or throws.
    w->Document()->AssignFrom(ADoc);
    w->setWindowTitle(w->windowTitle() + QStringLiteral(" - ") + base);
    const TSVIOutcome outcome = w->AnalyzeSite(base);
    ALastError = w->LastError();
    if (outcome == TSVIOutcome::Aborted)
        return false;
    ADoc->AssignFrom(w->Document());
    // Set after AssignFrom so that the copy can't overwrite it.
    ADoc->Failed = outcome == TSVIOutcome::RatedWithFailures;
    return true;
}

bool RateSites(const TsviProjectsArray &ADocs, QString &ALastError)
{
    MainWindowDisabled disabled;
    std::unique_ptr<TfrmSVIAnalyzer> w = showAnalyzer();
    // Results are copied back site by site: if the second of three is aborted, the first keeps its
    // new rating while the second and third stay unchanged. ALastError ends up with the last
    // site's error only, and an empty array leaves it untouched and returns true.
    for (TsviProject *doc : ADocs) {
        const QString base = doc->URL;
        // The site's own document replaces the header and every value.
        w->Document()->AssignFrom(doc);
        const TSVIOutcome outcome = w->AnalyzeSite(base);
        ALastError = w->LastError();
        if (outcome == TSVIOutcome::Aborted)
            throw vx::SilentAbort();
        doc->AssignFrom(w->Document());
        doc->Failed = outcome == TSVIOutcome::RatedWithFailures;
    }
    return true;
}
