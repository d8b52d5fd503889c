#pragma once
// The browser control of the preview, form and web-service windows: a web view
// whose download options decide what the page may load and run, and whose user
// agent is handed to its (shared) profile before a navigation when it changed.
#include <QFlags>
#include <QString>
#include <QWebEngineView>

enum TDownloadControlOption : quint32 {
    DownloadImages = 0x10,
    DownloadVideos = 0x20,
    DownloadBGSounds = 0x40,
    DontExecuteScripts = 0x80,
    DontExecuteJava = 0x100,
    DontExecuteActiveX = 0x200,
    DontDownloadActiveX = 0x400,
    DownloadButDontDisplay = 0x800,
    DontDownloadFrame = 0x1000,
    CheckPageResynchronize = 0x2000,
    DownloadAndIgnoreCache = 0x4000,
    DontDownloadBehaviors = 0x8000,
    SuppressedMetaCharset = 0x10000,
    DisableUrlIfEncodingUTF8 = 0x20000,
    EnableUrlIfEncodingUTF8 = 0x40000,
    ForceOfflineMode = 0x10000000,
    DontPerformClientPull = 0x20000000,
    DownloadInSilentMode = 0x40000000,
    WorkOffline = 0x80000000,
};
Q_DECLARE_FLAGS(TDownloadControlOptions, TDownloadControlOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDownloadControlOptions)

namespace vx::web {
class SilentWebPage;
}
class QWebEngineProfile;

class TWebBrowser2 : public QWebEngineView
{
    Q_OBJECT
public:
    static constexpr TDownloadControlOptions DefaultDownloadOptions =
        TDownloadControlOptions(DownloadImages | DontExecuteScripts | DontExecuteJava |
                                DownloadInSilentMode);
    static const char *const DefaultUserAgent;

    explicit TWebBrowser2(QWidget *parent = nullptr);

    TDownloadControlOptions DownloadOptions() const { return FDownloadOptions; }
    void SetDownloadOptions(TDownloadControlOptions options);
    // The download-control flags the page runs under (sum of the set's flags).
    quint32 DownloadOptionValue() const { return FDownloadOptionValue; }

    QString UserAgent() const { return FUserAgent; }
    void SetUserAgent(const QString &agent) { FUserAgent = agent; } // used from the next navigation

    // No dialog boxes of the engine (script dialogs, file pickers).
    bool Silent() const;
    void SetSilent(bool on);

    void Navigate(const QString &url);

    // The profile every such control shares: its user agent is process-wide.
    static QWebEngineProfile *Profile();

private:
    void ApplyUserAgent();
    void ApplyDownloadOptions();

    vx::web::SilentWebPage *FPage;
    TDownloadControlOptions FDownloadOptions;
    quint32 FDownloadOptionValue = 0;
    bool FSilent = true;
    QString FUserAgent;
    QString FUserAgentSet;
};
