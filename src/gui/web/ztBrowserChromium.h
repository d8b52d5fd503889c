#pragma once
// The embedded browser frame through which search-engine result pages and other
// pages that need a full browser are read. It turns the browser's asynchronous
// events into blocking calls for the GUI thread; every wait pumps events, obeys
// the caller's cancel check and the global time limit.
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QSplitter;
class QUrl;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
namespace vx::web {
class SilentWebPage;
}

// Raises (a silent abort) to stop a wait.
using TCheckCancelProc = std::function<void()>;

class TfrmBrowserChromium : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SettleDelayMs = 1000;    // a page is ready this long after its load ended
    static constexpr int RetryPauseMs = 3000;     // before each further load or HTML request
    static constexpr int MaxAttempts = 6;         // loads of a page that stays empty
    static constexpr int MaxCaptchaRounds = 3;    // captcha windows for one navigation
    static const char *const TimeoutMessage;      // "Web browser timeout expired!"

    explicit TfrmBrowserChromium(QWidget *parent = nullptr);
    ~TfrmBrowserChromium() override;

    bool IsReady() const { return FIsReady; }
    // Whether the page shown (or being loaded) is the one AUrl asked for,
    // also when the server redirected it elsewhere.
    bool ShowsPageOf(const QString &AUrl) const;

    // Starts loading and returns at once.
    void Navigate(const QString &AUrl);
    // Loads and returns once the page is ready; a page that stays empty is
    // loaded again (MaxAttempts in all), a captcha page opens the captcha window.
    // Raises vx::Error with TimeoutMessage when a load outlasts the time limit,
    // with the failure in words and "<text> (Code <n>)" in its details when the
    // connection fails, with the captcha window's message when an unattended
    // run meets an unsolved captcha; what the cancel check raises passes through.
    void NavigateAndWait(const QString &AUrl);
    void NavigateAndWait(const QString &AUrl, const TCheckCancelProc &ACheckCancel);

    // Asked of the browser afresh; empty when it does not answer in time.
    QString GetDocumentSource();
    QString GetDocumentText();
    QString GetDocumentTitle() const { return FDocumentTitle; }
    QString GetDocumentMetaDescriptionContent();
    QString GetDocumentMetaKeywordsContent();

    void ExecuteJavaScript(const QString &ACode, const QString &AScriptUrl = {}, int AStartLine = 0);

    void ShowDevTools();
    void ShowDevTools(const QPoint &APoint);
    void HideDevTools();

    // Cookies and storage shared by every frame and the captcha window.
    static QWebEngineProfile *Profile();
    // The limit of one wait: the global time-out setting.
    static int BrowserTimeoutMs();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    virtual void FrameShown();
    virtual void FrameHidden() {}

private:
    enum class TextKind { Html, PlainText };
    QString RequestText(TextKind kind);
    QString MetaContent(const char *name);
    void OnLoadingChanged(const QWebEngineLoadingInfo &info);
    void OnUrlChanged(const QUrl &url);
    void ScheduleReady(quint64 seq);
    void PollDocumentComplete(quint64 seq, int pollsLeft);
    static constexpr int DocumentPollMs = 100;
    bool Wait(const std::function<bool()> &done);
    void Pause(int ms);
    void ClearPageState();

    QWebEngineView *BrowserWindow;
    vx::web::SilentWebPage *crmBrowser;
    QSplitter *splDevTools;
    QWebEngineView *cwpDevTools;

    bool FIsReady = true;
    bool FIsRetrievingTextResult = false;
    QString FTextResult;
    QString FDocumentSource;
    QString FDocumentText;
    QString FDocumentTitle;
    TCheckCancelProc FCheckCancel;

    // Readiness belongs to the load that was asked for: each Navigate and each
    // load start takes a new number, and only a load end seen under the current
    // number may make the page ready after the settle delay.
    quint64 FLoadSeq = 0;
    bool FAwaitingStart = false;
    bool FStaleEndSeen = false;
    QString FRequestedUrl;
    quint64 FRequestSeq = 0;
    QString FLoadError;
    bool FShownOnce = false;
};
