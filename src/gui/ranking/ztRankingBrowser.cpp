/*
 * Sends the ranking check's page loads to one embedded Chromium frame that lives off screen under
 * the owner widget. Navigation goes through Frame(), which builds the frame when there is none;
 * reading the page source does not build one. The proxy calls bypass the frame and go to the
 * functions shared by the embedded browsers.
 */
#include "ranking/ztRankingBrowser.h"

#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "web/ztBrowserChromium.h"

TChromiumRankingBrowser::TChromiumRankingBrowser(QWidget *AOwner) : m_owner(AOwner) {}

TChromiumRankingBrowser::~TChromiumRankingBrowser() = default;

TfrmBrowserChromium *TChromiumRankingBrowser::Frame()
{
    // The QPointer turns null if the owner deletes the frame, so the next call builds a new one.
    if (!m_frame) {
        // Result pages are laid out at a desktop's size, but never seen.
        m_frame = new TfrmBrowserChromium(m_owner);
        m_frame->setObjectName(QStringLiteral("frmBrowserChromium"));
        m_frame->setGeometry(-4000, 0, 1280, 1024);
        m_frame->show();
    }
    return m_frame;
}

void TChromiumRankingBrowser::NavigateAndWait(const QString &AUrl, const std::function<void()> &ACheckCancel)
{
    Frame()->NavigateAndWait(AUrl, ACheckCancel);
}

QString TChromiumRankingBrowser::GetDocumentSource()
{
    // Without a frame no page was loaded, so the source is empty.
    return m_frame ? m_frame->GetDocumentSource() : QString();
}

bool TChromiumRankingBrowser::SetProxy(const QString &AProxy)
{
    return SetBrowserProxy(AProxy);
}

void TChromiumRankingBrowser::ClearProxy()
{
    ClearBrowserProxy();
}
