#pragma once
// The ranking check's browser in the program: the embedded Chromium frame
// (with its captcha window), made on first use outside the visible area of
// its owner, and the program-wide proxy of the embedded browsers.
#include "ranking/ztRankingQuery.h"

#include <QPointer>

class QWidget;
class TfrmBrowserChromium;

class TChromiumRankingBrowser : public TRankingBrowser
{
public:
    explicit TChromiumRankingBrowser(QWidget *AOwner);
    ~TChromiumRankingBrowser() override;

    void NavigateAndWait(const QString &AUrl, const std::function<void()> &ACheckCancel) override;
    QString GetDocumentSource() override;
    bool SetProxy(const QString &AProxy) override;
    void ClearProxy() override;

    TfrmBrowserChromium *Frame();

private:
    QWidget *m_owner;
    QPointer<TfrmBrowserChromium> m_frame;
};
