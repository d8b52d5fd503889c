#pragma once
// The analysis view's hidden browser: a browser control that is never shown,
// turned into the blocking page loads the analysis run waits on. Navigations
// to "javascript:", "mailto:" and "ftp://" addresses are refused, as are new
// windows.
#include "analysis/ztPageFetcher.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QWidget;
class TWebBrowser2;

class TWebPageFetcher : public QObject, public TPageFetcher
{
    Q_OBJECT
public:
    // The browser is made on first use, as a hidden child of AOwner.
    explicit TWebPageFetcher(QWidget *AOwner);
    ~TWebPageFetcher() override;

    TWebBrowser2 *Browser();

    void LoadPage(const QString &AURL, int ATimeoutSec, const TWaitStep &AWaitStep) override;
    QString GetBrowserSource(const TWaitStep &AWaitStep) override;
    QString LocationURL() const override;
    bool IsHTMLDocument() const override;
    bool Busy() const override { return m_loading; }
    void Stop() override;
    QImage PageImage(int AWidth, int AHeight, const TWaitStep &AWaitStep) override;

    // Whether the hidden browser may go to that address.
    static bool NavigationAllowed(const QUrl &AURL);

signals:
    // A navigation other than to "about:blank" started (status line 2).
    void navigating(const QString &AURL);
    // The page's load progress, 0 to 100 (bar 1).
    void loadProgress(int APercent);

private:
    QString askScript(const QString &AScript, const TWaitStep &AWaitStep);

    QWidget *m_owner;
    QPointer<TWebBrowser2> m_browser;
    bool m_loading = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_started = false; // the requested load has begun
    QUrl m_requested;
    QString m_error;
    QString m_contentType;
};
