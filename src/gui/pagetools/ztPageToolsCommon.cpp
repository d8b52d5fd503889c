/*
 * Gives page tools a web preview confined to one address, along with translated text, action
 * lookup and warnings. NewPagePreview builds a view around a restricted page, and ShowPagePreview
 * later tells that page which address it may open and loads it. The other helpers share no state
 * with the preview.
 */
#include "pagetools/ztPageToolsCommon.h"

#include "core/ShellPrompts.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"

#include "web/SilentWebPage.h"

#include <QAction>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vx::pagetools {

namespace {

class PreviewPage : public vx::web::SilentWebPage
{
public:
    PreviewPage(const QString &profile, QObject *parent) : SilentWebPage(vx::web::namedProfile(profile), parent)
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    }
    QUrl Allowed;

protected:
    // Subframes pass unchecked. The main frame must match kBlank or the whole of Allowed, fragment
    // included: page.html#top does not equal page.html.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || url.toString() == kBlank || url == Allowed;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

QWebEngineView *NewPagePreview(QWidget *AParent, const QString &AObjectName, const QString &AProfile)
{
    auto *view = new QWebEngineView(AParent);
    view->setObjectName(AObjectName);
    // setPage takes no ownership; parenting the page to the view is what destroys them together.
    view->setPage(new PreviewPage(AProfile, view));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

void ShowPagePreview(QWebEngineView *AView, const QUrl &AURL)
{
    // Allowed must change before load, or the page would refuse the new address.
    if (auto *page = dynamic_cast<PreviewPage *>(AView->page()))
        page->Allowed = AURL;
    AView->load(AURL);
}

QString Text(const TFormLang *ALang, const char *AKey, const char *AFallback)
{
    const QString fallback = QString::fromUtf8(AFallback);
    return ALang ? ALang->Tr(QString::fromLatin1(AKey), fallback) : fallback;
}

QAction *FindAction(const QWidget *AWindow, const QString &AName)
{
    return AWindow->findChild<QAction *>(AName);
}

void Warn(QWidget *AOwner, const QString &AText)
{
    // An installed handler replaces the message box, so no dialog waits for a user.
    if (DMUserPrompts::Warning) {
        DMUserPrompts::Warning(AText);
        return;
    }
    vx::gui::showWarning(AOwner, AText);
}

} // namespace vx::pagetools
