/*
 * Translates a set of download flags into settings of one page, and holds a new user agent back
 * until a navigation needs it. SetDownloadOptions and SetSilent both end in ApplyDownloadOptions,
 * which works out the page's state afresh from the flags and FSilent together.
 */
#include "web/WebBrowser2.h"

#include "web/SilentWebPage.h"

#include <QWebEngineNavigationRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

const char *const TWebBrowser2::DefaultUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";

QWebEngineProfile *TWebBrowser2::Profile()
{
    return vx::web::namedProfile(QStringLiteral("WebBrowser2"));
}

TWebBrowser2::TWebBrowser2(QWidget *parent)
    : QWebEngineView(parent),
      FPage(new vx::web::SilentWebPage(Profile(), this)),
      FUserAgent(QString::fromLatin1(DefaultUserAgent))
{
    // FPage must exist and be in place first, because the options are applied to it at once.
    setPage(FPage);
    SetDownloadOptions(DefaultDownloadOptions);
    // Links and scripts navigate too; their request may already be under way, so
    // the agent is handed over for the next one at the latest.
    connect(FPage, &QWebEnginePage::navigationRequested, this,
            [this](QWebEngineNavigationRequest &request) {
                if (request.isMainFrame())
                    ApplyUserAgent();
            });
}

void TWebBrowser2::SetDownloadOptions(TDownloadControlOptions options)
{
    FDownloadOptions = options;
    // The default set gives 0x40000190.
    FDownloadOptionValue = options.toInt();
    ApplyDownloadOptions();
}

bool TWebBrowser2::Silent() const { return FSilent; }

void TWebBrowser2::SetSilent(bool on)
{
    FSilent = on;
    ApplyDownloadOptions();
}

void TWebBrowser2::ApplyDownloadOptions()
{
    QWebEngineSettings *settings = FPage->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages,
                           FDownloadOptions.testFlag(DownloadImages));
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled,
                           !FDownloadOptions.testFlag(DontExecuteScripts));
    // Either source is enough to silence the page: with the default flags, SetSilent(false) alone
    // still leaves it silent.
    FPage->setSilent(FSilent || FDownloadOptions.testFlag(DownloadInSilentMode));
}

void TWebBrowser2::ApplyUserAgent()
{
    // FUserAgentSet starts empty, so the first navigation hands over the default agent.
    if (FUserAgent == FUserAgentSet)
        return;
    Profile()->setHttpUserAgent(FUserAgent);
    FUserAgentSet = FUserAgent;
}

void TWebBrowser2::Navigate(const QString &url)
{
    ApplyUserAgent();
    load(QUrl::fromUserInput(url));
}
